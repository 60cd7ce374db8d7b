#pragma once

#include <QObject>

// The counter the relay card watches: every raise asks it to fetch the relay again. It only ever
// goes up, so a watcher that compares values never misses a raise that happened while it was busy.
class RelayRefreshTick : public QObject
{
    Q_OBJECT
    Q_PROPERTY(quint64 value READ value NOTIFY changed)
public:
    explicit RelayRefreshTick(QObject *parent = nullptr);

    quint64 value() const { return m_value; }
    void raise();

signals:
    void changed(quint64 value);

private:
    quint64 m_value = 0;
};
