#pragma once

#include "obs/obsclient.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <coroutine>
#include <memory>
#include <optional>

class Clock;
class ClockTimer;

// Follows OBS's stream output while a start or a stop is under way, and tells whether it got
// there.
//
// OBS answers StartStream as soon as it takes the request; whether the stream goes live comes
// only afterwards, as StreamStateChanged: STARTING, then STARTED, or STOPPED when the stream
// server cannot be reached, a key is refused or there is no network. A stop is done at STOPPED.
// The watch is made before the request goes out, because OBS may report its output before its
// answer arrives, and it ends on the first of: the state reached, the start given up, the
// connection to OBS gone, the deadline, or the end of the owner that waits on it. So nobody
// waits on it for ever.
class OutputWatch
{
public:
    enum class Goal { Live, Stopped };
    enum class Outcome {
        Reached, // the output went live (Live) or stopped (Stopped)
        GaveUp, // a start that ended stopped without going live
        Lost, // the connection to OBS ended first (loss() says how)
        TimedOut,
        Abandoned, // the owner or the OBS client went away
    };

    // obs and owner are watched; either may go first. Without a client there is nothing to
    // wait for: the outcome is Abandoned at once.
    OutputWatch(ObsClient *obs, QObject &owner, Goal goal);
    ~OutputWatch();
    OutputWatch(const OutputWatch &) = delete;
    OutputWatch &operator=(const OutputWatch &) = delete;

    // OBS took the request: an output that reports stopped from now on did so for this request.
    // Before it, a stop only counts after the start or stop that this request began (a stopped
    // state still on its way from earlier is not this request's).
    void accepted() { m_accepted = true; }

    struct Wait
    {
        OutputWatch *watch;
        bool await_ready() const noexcept { return watch->m_outcome.has_value(); }
        void await_suspend(std::coroutine_handle<> h) const noexcept { watch->m_waiting = h; }
        Outcome await_resume() const noexcept { return *watch->m_outcome; }
    };
    // Resumes with the outcome; at once when it is known already, else at the latest when
    // `deadline` has passed on `clock`.
    Wait until(Clock &clock, std::chrono::milliseconds deadline);

    // The outputState OBS reported last; empty when it reported none.
    const QString &lastState() const { return m_lastState; }
    // The close that ended the wait (Lost).
    const std::optional<Failure> &loss() const { return m_loss; }

private:
    void onStreamState(const QJsonObject &data);
    void settle(Outcome outcome);

    Goal m_goal;
    bool m_accepted = false;
    bool m_begun = false; // OBS reported STARTING (Live) or STOPPING (Stopped)
    QString m_lastState;
    std::optional<Failure> m_loss;
    std::optional<Outcome> m_outcome;
    std::coroutine_handle<> m_waiting;
    std::shared_ptr<ClockTimer> m_deadline;
    // Holds the connections, so that they end with the watch.
    QObject m_context;
};
