/*
 * Counts overlapping actions: begin() turns the quiet on at once, and each endLater() lowers the
 * count After later, ending the quiet at zero.
 */
#include "controller/actionsuppression.h"

#include "clock/clock.h"

ActionSuppression::ActionSuppression(Clock &clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
{
}

void ActionSuppression::begin()
{
    ++m_running;
    setActive(true);
}

void ActionSuppression::endLater()
{
    m_clock.singleShot(After, this, [this] {
        // Kept at or above zero.
        if (m_running > 0)
            --m_running;
        if (m_running == 0)
            setActive(false);
    });
}

void ActionSuppression::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    emit activeChanged(active);
}
