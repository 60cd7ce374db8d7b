/*
 * Implements a virtual clock whose time moves only inside advance(). A shared State holds the
 * current time, a start-order counter and every live FakeTimer; each timer registers itself on
 * construction and removes itself on destruction, holding only a weak_ptr so a timer that outlives
 * its clock does nothing. advance() repeatedly picks the active timer with the earliest deadline
 * up to the target, breaking ties by start order, sets the time to that deadline, fires it and
 * pumps events, until no timer is due.
 */
#include "fakeclock.h"

#include <QCoreApplication>

#include <algorithm>
#include <vector>

class FakeTimer;

struct FakeClock::State
{
    qint64 now = 0;
    // Increments on every start and every repeat, giving each arming a unique rank used to break
    // ties.
    quint64 nextOrder = 0;
    std::vector<FakeTimer *> timers;
};

class FakeTimer final : public ClockTimer
{
public:
    explicit FakeTimer(std::weak_ptr<FakeClock::State> state)
        : m_state(std::move(state))
    {
        if (auto s = m_state.lock())
            s->timers.push_back(this);
    }
    ~FakeTimer() override
    {
        if (auto s = m_state.lock())
            std::erase(s->timers, this);
    }

    void start(std::chrono::milliseconds interval) override
    {
        auto s = m_state.lock();
        if (!s)
            return;
        // A negative interval is clamped to 0, so the timer is due at once.
        m_interval = std::max<qint64>(interval.count(), 0);
        m_due = s->now + m_interval;
        m_order = s->nextOrder++;
        m_active = true;
    }
    void stop() override { m_active = false; }
    bool isActive() const override { return m_active; }

    qint64 due() const { return m_due; }
    quint64 order() const { return m_order; }

    void fire()
    {
        auto s = m_state.lock();
        // A single-shot timer is cleared before timeout() is emitted, so a handler that restarts
        // it leaves it active.
        if (isSingleShot()) {
            m_active = false;
        } else if (s) {
            // A repeating timer never fires twice at one instant: a zero period still waits 1 ms.
            m_due = s->now + std::max<qint64>(m_interval, 1);
            m_order = s->nextOrder++;
        }
        emit timeout();
    }

private:
    std::weak_ptr<FakeClock::State> m_state;
    qint64 m_interval = 0;
    qint64 m_due = 0;
    quint64 m_order = 0;
    bool m_active = false;
};

FakeClock::FakeClock(qint64 startMs)
    : m_state(std::make_shared<State>())
{
    m_state->now = startMs;
}

FakeClock::~FakeClock() = default;

qint64 FakeClock::nowMs() const
{
    return m_state->now;
}

std::unique_ptr<ClockTimer> FakeClock::createTimer()
{
    return std::make_unique<FakeTimer>(m_state);
}

int FakeClock::activeTimers() const
{
    return int(
        std::count_if(m_state->timers.begin(), m_state->timers.end(), [](FakeTimer *t) { return t->isActive(); }));
}

void FakeClock::advance(std::chrono::milliseconds by)
{
    // A negative step is treated as 0, so time never moves backwards.
    const qint64 target = m_state->now + std::max<qint64>(by.count(), 0);
    QCoreApplication::processEvents();
    for (;;) {
        FakeTimer *next = nullptr;
        for (FakeTimer *t : m_state->timers) {
            if (!t->isActive() || t->due() > target)
                continue;
            // Example: if two timers are both due at 100, the one started earlier has the lower
            // order and fires first.
            if (!next || t->due() < next->due() || (t->due() == next->due() && t->order() < next->order()))
                next = t;
        }
        if (!next)
            break;
        // Time moves to the timer's deadline, never backwards, so the handler sees nowMs() equal
        // to the moment it fell due.
        m_state->now = std::max(m_state->now, next->due());
        next->fire();
        // Pumping events after each firing lets queued work run, and possibly start new timers,
        // before the next timer is chosen.
        QCoreApplication::processEvents();
    }
    // The time lands on the target even when no timer fell due exactly then.
    m_state->now = target;
    QCoreApplication::processEvents();
}
