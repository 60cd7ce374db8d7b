// The restart into an update as the desktop program does it, the one call the update service is
// handed: the lock goes first, then the successor starts, then this program ends.
#include "host/desktop/processrestart.h"

#include <QTimer>
#include <QtTest>

class TestProcessRestart : public QObject
{
    Q_OBJECT

private slots:
    // The successor must find the one-running-copy lock free, so the lock goes before anything
    // starts; once the successor runs, this program ends with status 0.
    void restartHandsOverAndEnds()
    {
        QStringList steps;
        const RestartEntry restart = ProcessRestart([&steps] { steps << QStringLiteral("lock released"); },
            [&steps](const QString &program, const QStringList &arguments) {
                steps << QStringLiteral("start ") + program + QLatin1Char(' ') + arguments.join(QLatin1Char(' '));
                return true;
            });
        Result<void> restarted;
        QObject scope;
        QTimer::singleShot(0, &scope, [&] {
            restarted = restart(
                QStringLiteral("/opt/kestrap-link/kestrap-link"), {QStringLiteral("--hidden"), QStringLiteral("-v")});
        });
        // Should the restart not end the event loop, this does, with another status.
        QTimer::singleShot(10000, &scope, [] { QCoreApplication::exit(99); });
        QCOMPARE(QCoreApplication::exec(), 0);
        QVERIFY2(restarted.ok, qPrintable(restarted.error));
        QCOMPARE(steps,
            (QStringList{
                QStringLiteral("lock released"), QStringLiteral("start /opt/kestrap-link/kestrap-link --hidden -v")}));
    }

    void restartThatCannotStartRunsOn()
    {
        int released = 0;
        const RestartEntry restart =
            ProcessRestart([&released] { ++released; }, [](const QString &, const QStringList &) { return false; });
        const Result<void> restarted = restart(QStringLiteral("/opt/kestrap-link/kestrap-link"), {});
        QVERIFY(!restarted.ok);
        QCOMPARE(restarted.error, QStringLiteral("could not start /opt/kestrap-link/kestrap-link"));
        QCOMPARE(released, 1);
    }
};

QTEST_GUILESS_MAIN(TestProcessRestart)
#include "tst_processrestart.moc"
