// The host as a process: how it ends and what it says when start-up fails.

#include <QProcess>
#include <QTest>

namespace {

// Starts the host probe as a child process with a scenario argument, waits for it to end, and
// checks its exit status, exit code and output. runProbe returns everything in a ProbeRun for the
// test slots to compare. If the probe fails to start or hangs, only err is filled in, so the
// test's exit checks fail and print that text.
struct ProbeRun
{
    // Stays -1, with a CrashExit status, unless the probe ran to its end.
    int exitCode = -1;
    QProcess::ExitStatus exitStatus = QProcess::CrashExit;
    QByteArray out;
    QByteArray err;
};

ProbeRun runProbe(const QStringList &args)
{
    QProcess probe;
    probe.start(QStringLiteral(KESTRAP_HOST_PROBE), args);
    ProbeRun run;
    if (!probe.waitForStarted(5000)) {
        run.err = probe.errorString().toUtf8();
        return run;
    }
    // After 20 s the probe is killed and given 2 s more to be reaped, so a hang fails the test
    // instead of stalling it.
    if (!probe.waitForFinished(20000)) {
        probe.kill();
        probe.waitForFinished(2000);
        run.err = "the probe did not end";
        return run;
    }
    run.exitCode = probe.exitCode();
    run.exitStatus = probe.exitStatus();
    // Both streams are read only after the process has finished, so each holds the whole output.
    run.out = probe.readAllStandardOutput();
    run.err = probe.readAllStandardError();
    return run;
}

} // namespace

class TestHostStartup : public QObject
{
    Q_OBJECT

private slots:
    void quitFromTrayWhileHiddenExitsWithZero()
    {
        const ProbeRun run = runProbe({QStringLiteral("quit-from-tray")});
        QCOMPARE(run.exitStatus, QProcess::NormalExit);
        QVERIFY2(run.out.contains("probe: window hidden, still running\n"), run.out + run.err);
        QCOMPARE(run.exitCode, 0);
    }

    void failingConfigurationExitsWith101_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QByteArray>("mentioned");
        QTest::newRow("plain message") << "the update key is malformed" << QByteArray("the update key is malformed");
        // A message with line breaks must still come out as one line.
        QTest::newRow("message with line breaks") << "first part\nsecond part\r\n" << QByteArray("first part");
        // With no text given, the message must still name the configuration.
        QTest::newRow("empty message") << "" << QByteArray("configuration");
    }

    void failingConfigurationExitsWith101()
    {
        QFETCH(QString, failure);
        QFETCH(QByteArray, mentioned);
        const ProbeRun run = runProbe({QStringLiteral("fail-config"), failure});
        QCOMPARE(run.exitStatus, QProcess::NormalExit);
        QCOMPARE(run.exitCode, 101);
        QVERIFY2(run.err.endsWith('\n'), run.err);
        // Exactly one newline, and it comes last: even a message with line breaks is printed as
        // one line.
        QCOMPARE(run.err.count('\n'), 1);
        QVERIFY2(!run.err.contains('\r'), run.err);
        QVERIFY2(run.err.contains(mentioned), run.err);
        // Only the row with line breaks: its second part must survive on that same line.
        if (failure.contains(QLatin1String("second part")))
            QVERIFY2(run.err.contains("second part"), run.err);
        QVERIFY(run.out.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestHostStartup)
#include "tst_hoststartup.moc"
