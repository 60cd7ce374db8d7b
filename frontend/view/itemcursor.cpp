/*
 * Keeps the chosen shape as the target item's own cursor: whichever of the two changes, apply()
 * sets it again.
 */
#include "view/itemcursor.h"

#include <QCursor>

ItemCursor::ItemCursor(QObject *parent)
    : QObject(parent)
{
}

void ItemCursor::setTarget(QQuickItem *target)
{
    if (m_target == target)
        return;
    // The old target goes back to its default cursor.
    if (m_target)
        m_target->unsetCursor();
    m_target = target;
    apply();
    emit targetChanged();
}

void ItemCursor::setShape(Qt::CursorShape shape)
{
    if (m_shape == shape)
        return;
    m_shape = shape;
    apply();
    emit shapeChanged();
}

void ItemCursor::apply()
{
#if QT_CONFIG(cursor)
    if (m_target)
        m_target->setCursor(QCursor(m_shape));
#endif
}
