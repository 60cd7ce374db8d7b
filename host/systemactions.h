#pragma once

#include "host/result.h"

#include <QObject>

// What the front end may ask of the operating system. The host hands one to the front end at
// construction; the front end reaches the computer only through it. A QObject, so that work
// scheduled on it (a shutdown asked for a moment from now) lives exactly as long as it does and
// no longer depends on the front end object that asked.
class SystemActions : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // A failure carries a text fit for the activity log.
    virtual Result<void> launchObs() = 0;
    virtual Result<void> shutdownPc() = 0;
};
