#pragma once

// When losing OBS raises a crash alert: only within five minutes of the last change of the stream
// state that was seen. Liveness is tested against these cases on its own, and the controller
// through the whole front end.

#include <QTest>

// The columns: sawStream (a stop was reported), sinceChangeMs (how long before OBS goes) and
// alert (whether one is raised).
inline void addCrashWindowCases()
{
    QTest::addColumn<bool>("sawStream");
    QTest::addColumn<qint64>("sinceChangeMs");
    QTest::addColumn<bool>("alert");
    QTest::newRow("stopped 299 s ago") << true << qint64(299000) << true;
    QTest::newRow("stopped 300 s ago") << true << qint64(300000) << false;
    QTest::newRow("no stream seen since start") << false << qint64(0) << false;
}
