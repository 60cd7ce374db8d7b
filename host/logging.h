#pragma once

// The one logging category of the host ("kestrap.host"), which the desktop (host/desktop) logs
// through too: to the person reading the log file they are one part of the program.

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcHost)
