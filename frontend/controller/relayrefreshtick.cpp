/*
 * Counter that goes up by one on each raise() and emits its new value.
 */
#include "controller/relayrefreshtick.h"

RelayRefreshTick::RelayRefreshTick(QObject *parent)
    : QObject(parent)
{
}

void RelayRefreshTick::raise()
{
    ++m_value;
    emit changed(m_value);
}
