#pragma once

// The one seam through which the front end reads the time and waits. The shipped program uses
// Clock::system(); tests hand in a FakeClock and move it forward instead of sleeping, so a
// 30-second heartbeat or a 60-minute refresh is one call away.

#include <QCoroTask>
#include <QObject>

#include <chrono>
#include <functional>
#include <memory>

// A timer handed out by a Clock: single-shot or repeating, stopped when destroyed.
class ClockTimer : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Starts, or restarts from now, with the given period.
    virtual void start(std::chrono::milliseconds interval) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;

    void setSingleShot(bool singleShot) { m_singleShot = singleShot; }
    bool isSingleShot() const { return m_singleShot; }

signals:
    void timeout();

private:
    bool m_singleShot = false;
};

class Clock
{
public:
    virtual ~Clock() = default;

    // Wall-clock milliseconds since the epoch.
    virtual qint64 nowMs() const = 0;
    virtual std::unique_ptr<ClockTimer> createTimer() = 0;

    // Calls `fn` once after `delay`, unless `context` dies first.
    void singleShot(std::chrono::milliseconds delay, QObject *context, std::function<void()> fn);

    // Completes after `delay`, or earlier when `context` (if given) is destroyed, so a waiting
    // coroutine always finishes and its frame is freed; callers re-check what they still own
    // afterwards. The timer lives in the coroutine frame.
    QCoro::Task<> sleep(std::chrono::milliseconds delay, QObject *context = nullptr);

    // The real clock: QTimer and the system's wall clock. Lives for the whole process.
    static Clock &system();
};
