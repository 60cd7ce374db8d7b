// The crash alert against real OBS Studio live-streaming to a local RTMP server: the stream is
// started through the cloud command queue, OBS is killed, and the service hears exactly once.

#include "linkrig.h"
#include "realobs.h"

#include <QRegularExpression>

using Cloud = FakeCloudServer;

class TestCrashAlertRealObs : public QObject
{
    Q_OBJECT

private slots:
    void killedWhileLive();
};

void TestCrashAlertRealObs::killedWhileLive()
{
    if (!RealObs::available() || !RtmpServer::available())
        QSKIP("OBS Studio, xvfb-run or nginx with the RTMP module is not installed");
    RtmpServer rtmp;
    QVERIFY2(rtmp.start(), qPrintable(rtmp.failure()));
    RealObs obs;
    QVERIFY2(obs.start(QStringLiteral("obs-secret"), rtmp.port()), qPrintable(obs.failure()));

    LinkRig rig;
    rig.config.obsUrl = obs.url();
    QVERIFY(rig.restoreConnected());
    QVERIFY(!rig.c->streaming());

    rig.cloud.queueCommands({QStringLiteral("#KestrapLink_Cmd: StartStream")});
    QTRY_VERIFY_WITH_TIMEOUT(rig.c->streaming(), 30000);
    QVERIFY(rig.logHas(QStringLiteral("Stream started"), Activity::Kind::Success));
    QCOMPARE(rig.cloud.count(Cloud::CrashAlert), 0);

    obs.kill();
    QVERIFY(rig.cloud.waitForCount(Cloud::CrashAlert, 1, 10000));
    // The failed reconnection attempts that follow raise nothing more.
    QTRY_VERIFY(!rig.c->obsConnected());
    for (int attempt = 0; attempt < 3; ++attempt) {
        rig.untilReconnectAttempt();
        QTRY_VERIFY_WITH_TIMEOUT(!rig.c->reconnecting(), 20000);
    }
    QVERIFY(rig.c->reconnectCountdown() > 0);
    // One alert (a retry would repeat its eventId).
    QCOMPARE(rig.crashAlertEvents(), 1);
    const auto alerts = rig.cloud.requests(Cloud::CrashAlert);
    QCOMPARE(alerts.first().method, QByteArray("POST"));
    QCOMPARE(alerts.first().header("Content-Type"), QByteArray("application/json"));
    const QRegularExpression body(QStringLiteral(
        R"re(^\{"serverId":"srv-1","linkToken":"tok-1","eventId":"[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}"\}$)re"));
    QVERIFY2(body.match(QString::fromUtf8(alerts.first().body)).hasMatch(), alerts.first().body.constData());
    QVERIFY(rig.logHas(
        QStringLiteral("OBS Connection lost unexpectedly! (Was streaming recently)"), Activity::Kind::Error));
    QCOMPARE(rig.screen(), QStringLiteral("connected"));
}

QTEST_MAIN(TestCrashAlertRealObs)
#include "tst_crashalert_realobs.moc"
