#pragma once

#include <QDateTime>

#include <functional>

// Every period the link logic waits for, in one place so tests can shrink them and move the
// clock. The shipped program uses these defaults.
struct LinkTimings
{
    int reconnectTickMs = 1000; // one countdown step while waiting for OBS
    int reconnectTicks = 30; // steps between two automatic reconnect attempts
    int suppressionMs = 1000; // crash alerts stay quiet this long after a user action ends
    int heartbeatMs = 30000;
    int pollRetryMs = 5000; // pause after a failed command poll
    int signInIntervalFloorMs = 1000;
    int signInIntervalDefaultMs = 2000;
    qint64 crashWindowMs = 300000; // a lost OBS this soon after a stream change raises an alert

    // Wall clock in milliseconds since the epoch: the crash window and the sign-in deadline.
    std::function<qint64()> now = [] { return QDateTime::currentMSecsSinceEpoch(); };
};
