/*
 * Watches the target's focus events through an event filter and keeps active true only while the
 * focus arrived by Tab, Backtab or a shortcut; a focus out or a new target clears it.
 */
#include "view/keyboardfocus.h"

#include <QFocusEvent>

KeyboardFocus::KeyboardFocus(QObject *parent)
    : QObject(parent)
{
}

void KeyboardFocus::setTarget(QQuickItem *target)
{
    if (m_target == target)
        return;
    if (m_target)
        m_target->removeEventFilter(this);
    m_target = target;
    if (m_target)
        m_target->installEventFilter(this);
    // A new target starts inactive, since no focus it already holds came through this filter.
    setActive(false);
    emit targetChanged();
}

bool KeyboardFocus::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_target) {
        if (event->type() == QEvent::FocusIn) {
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            setActive(
                reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason);
        } else if (event->type() == QEvent::FocusOut) {
            setActive(false);
        }
    }
    // The event is never consumed, so the item still gets it.
    return QObject::eventFilter(watched, event);
}

void KeyboardFocus::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    emit activeChanged();
}
