#pragma once

#include "host/update/manifest.h"

#include <QCoroTask>
#include <QObject>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// One progress message of a download: "Started" (with the Content-Length, when the response
// has one), "Progress" for every chunk of the body, "Finished" after the last chunk.
struct DownloadEvent
{
    enum class Kind { Started, Progress, Finished };
    Kind kind = Kind::Started;
    std::optional<qint64> contentLength;
    qint64 chunkLength = 0;
};

using DownloadEvents = std::function<void(const DownloadEvent &)>;

// Starts a single-shot timer that calls `expired` once `interval` has passed; destroying what it
// returns stops it. The service's stall deadlines run on it, so whoever owns the time (the front
// end's clock, a test's fake one) decides when they expire.
using UpdateTimerStart =
    std::function<std::unique_ptr<QObject>(std::chrono::milliseconds interval, std::function<void()> expired)>;

// What the page needs of the update service. Every failure is an UpdateError carrying the text
// that may reach the user (and whether an install was refused); the front end converts it to its
// own Failure where it calls.
class UpdateService : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Nothing when there is no newer version for this platform.
    virtual QCoro::Task<std::optional<UpdateRelease>> check() = 0;
    // Completes once the new bundle is in place.
    virtual QCoro::Task<> downloadAndInstall(UpdateRelease release, DownloadEvents onEvent) = 0;
    // Starts the installed program and ends this one.
    virtual void restart() = 0;
    // False for a copy that cannot replace itself (a system package, a build tree): it is updated
    // the way it was installed, and downloadAndInstall() fails at once. Fixed for the service's life.
    virtual bool canInstall() const = 0;
};
