#include "controller/reconnectcountdown.h"

#include "clock/clock.h"

ReconnectCountdown::ReconnectCountdown(Clock &clock, QObject *parent)
    : QObject(parent)
    , m_timer(clock.createTimer())
{
    connect(m_timer.get(), &ClockTimer::timeout, this, &ReconnectCountdown::tick);
}

ReconnectCountdown::~ReconnectCountdown() = default;

void ReconnectCountdown::setWaiting(bool waiting)
{
    if (waiting && !m_timer->isActive()) {
        setValue(Ticks);
        m_timer->start(Tick);
    } else if (!waiting && m_timer->isActive()) {
        m_timer->stop();
        setValue(-1);
    }
}

void ReconnectCountdown::tick()
{
    const int next = m_value - 1;
    if (next > 0) {
        setValue(next);
        return;
    }
    // Back to 30 first: the attempt may end the wait at once, and that must stop a full countdown.
    setValue(Ticks);
    emit attemptDue();
}

void ReconnectCountdown::setValue(int value)
{
    if (m_value == value)
        return;
    m_value = value;
    emit valueChanged();
}
