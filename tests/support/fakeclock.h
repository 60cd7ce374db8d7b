#pragma once

// A clock that only moves when the test says so. advance() fires every timer that falls due on
// the way, in deadline order, letting the event loop run after each so that resumed coroutines
// and queued signals carry on before the next timer fires.

#include "clock/clock.h"

#include <memory>

class FakeClock : public Clock
{
public:
    static constexpr qint64 Epoch = 1'765'000'000'000;

    explicit FakeClock(qint64 startMs = Epoch);
    ~FakeClock() override;

    qint64 nowMs() const override;
    std::unique_ptr<ClockTimer> createTimer() override;

    // Moves the time forward by `by`, firing what falls due.
    void advance(std::chrono::milliseconds by);
    // Fires what is due now (timers started with a zero period).
    void fireDue() { advance(std::chrono::milliseconds(0)); }
    // Timers running now.
    int activeTimers() const;

    struct State;

private:
    std::shared_ptr<State> m_state;
};
