// Heartbeat, command queue and the cloud calls' wire form, driven through a whole front end.

#include "../controller/linkrig.h"

#include "cloud/cloudapi.h"
#include "cloud/liveness.h"

#include <QRegularExpression>

using Cloud = FakeCloudServer;

namespace {
QString cmd(const QString &word)
{
    return QStringLiteral("#KestrapLink_Cmd: ") + word;
}

QStringList obsRequestTypes(const FakeObsServer &obs)
{
    QStringList types;
    for (const auto &r : obs.requests())
        types << r.requestType;
    return types;
}
} // namespace

class TestLiveness : public QObject
{
    Q_OBJECT

private slots:
    void orderedBodies();
    void wireForm();
    void nothingSentWithoutCredentials();
    void heartbeatTrouble_data();
    void heartbeatTrouble();
    void heartbeatTimerOnlyWhileConnected();
    void emptyAnswersPollBackToBack_data();
    void emptyAnswersPollBackToBack();
    void commandsRunInOrder();
    void forbiddenStopsPolling();
    void failedPollPauses_data();
    void failedPollPauses();
    void leavingConnectedCancelsPoll();
    void diagnosticsGoToTheConsole();
};

void TestLiveness::orderedBodies()
{
    QCOMPARE(orderedJsonObject({{"serverId", "b"}, {"linkToken", "a"}, {"eventId", "c"}}),
        QByteArray("{\"serverId\":\"b\",\"linkToken\":\"a\",\"eventId\":\"c\"}"));
    // Texts are escaped as JSON, whatever they hold.
    QCOMPARE(
        orderedJsonObject({{"serverId", "q\"\\\n"}, {"n", 5}}), QByteArray("{\"serverId\":\"q\\\"\\\\\\n\",\"n\":5}"));
}

void TestLiveness::wireForm()
{
    LinkRig rig;
    CloudApi api(rig.cloud.baseUrl());
    // A bodiless POST carries neither body nor Content-Type; cookies set by the service are
    // never sent back.
    CloudAnswer withCookie = CloudAnswer::json({{"ok", true}});
    withCookie.extraHeaders = "Set-Cookie: session=abc; Path=/\r\n";
    rig.cloud.queueAnswer(Cloud::DeviceStart, withCookie);
    const CloudReply first = QCoro::waitFor(api.post(Cloud::DeviceStart, std::nullopt));
    QCOMPARE(first.status, 200);
    QCOMPARE(first.json()->value("ok").toBool(), true);
    QCoro::waitFor(api.post(Cloud::Heartbeat, LinkRig::credentialsBody()));
    const auto all = rig.cloud.requests();
    QCOMPARE(all.size(), 2);
    QCOMPARE(all[0].body, QByteArray());
    QVERIFY(!all[0].hasHeader("Content-Type"));
    QCOMPARE(all[1].header("Content-Type"), QByteArray("application/json"));
    QVERIFY(!all[1].hasHeader("Cookie"));
    QVERIFY(!all[1].hasHeader("Authorization"));

    // Every status comes back as an answer; no answer at all is a CloudError.
    rig.cloud.queueAnswer(Cloud::Heartbeat, CloudAnswer::withStatus(418));
    QCOMPARE(QCoro::waitFor(api.post(Cloud::Heartbeat, QByteArray("{}"))).status, 418);
    rig.cloud.setAnswer(Cloud::Heartbeat, CloudAnswer::close());
    bool threw = false;
    QCoro::waitFor([&]() -> QCoro::Task<> {
        try {
            co_await api.post(Cloud::Heartbeat, QByteArray("{}"));
        } catch (const CloudError &) {
            threw = true;
        }
    }());
    QVERIFY(threw);
}

void TestLiveness::nothingSentWithoutCredentials()
{
    LinkRig rig;
    rig.make();
    QCOMPARE(QCoro::waitFor(rig.c->liveness()->sendHeartbeat()), false);
    QCoro::waitFor(rig.c->liveness()->disconnectLink());
    QTest::qWait(30);
    QCOMPARE(rig.cloud.requests().size(), 0);
}

void TestLiveness::heartbeatTrouble_data()
{
    QTest::addColumn<CloudAnswer>("answer");
    QTest::newRow("500") << CloudAnswer::withStatus(500, {{"error", "down"}});
    QTest::newRow("no answer") << CloudAnswer::close();
}

void TestLiveness::heartbeatTrouble()
{
    QFETCH(CloudAnswer, answer);
    LinkRig rig;
    rig.timings.heartbeatMs = 150;
    QVERIFY(rig.restoreConnected());
    QVERIFY(rig.cloud.waitForCount(Cloud::Heartbeat, 2));
    const QString info = QStringLiteral("Could not verify the chat/profile link yet. Retrying in the background.");
    QVERIFY(!rig.logHas(info));

    if (answer.kind == CloudAnswer::Kind::Close)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Failed to send Link heartbeat")));
    rig.cloud.setAnswer(Cloud::Heartbeat, answer);
    QVERIFY(rig.cloud.waitForCount(Cloud::Heartbeat, 3));
    QTRY_VERIFY(rig.logHas(info, QStringLiteral("info")));
    rig.cloud.setAnswer(Cloud::Heartbeat, CloudAnswer::json({{"ok", true}}));
    const int beats = rig.cloud.count(Cloud::Heartbeat);
    QCOMPARE(rig.c->screen(), QStringLiteral("connected"));
    QVERIFY(rig.c->linked());
    // The next tick still goes out, and an ok answer adds nothing.
    QVERIFY(rig.cloud.waitForCount(Cloud::Heartbeat, beats + 1));
    QTest::qWait(20);
    QCOMPARE(rig.c->activityLog()->entries().count(LogEntry{info, QStringLiteral("info")}), 1);
}

void TestLiveness::heartbeatTimerOnlyWhileConnected()
{
    LinkRig rig;
    rig.timings.heartbeatMs = 60;
    QVERIFY(rig.restoreConnected());
    QVERIFY(rig.cloud.waitForCount(Cloud::Heartbeat, 5));
    const auto beats = rig.cloud.requests(Cloud::Heartbeat);
    // After the gate and the one on entering, one per period.
    for (int i = 2; i < 5; ++i)
        QVERIFY2(beats[i].elapsedMs - beats[i - 1].elapsedMs >= 50,
            qPrintable(QString::number(beats[i].elapsedMs - beats[i - 1].elapsedMs)));
    rig.c->switchProfile();
    QTRY_COMPARE(rig.c->screen(), QStringLiteral("pairing"));
    const int count = rig.cloud.count(Cloud::Heartbeat);
    QTest::qWait(200);
    QCOMPARE(rig.cloud.count(Cloud::Heartbeat), count);
}

void TestLiveness::emptyAnswersPollBackToBack_data()
{
    QTest::addColumn<QJsonObject>("answer");
    QTest::newRow("no commands field") << QJsonObject();
    QTest::newRow("empty list") << QJsonObject{{"commands", QJsonArray()}};
    QTest::newRow("null list") << QJsonObject{{"commands", QJsonValue::Null}};
}

void TestLiveness::emptyAnswersPollBackToBack()
{
    QFETCH(QJsonObject, answer);
    LinkRig rig;
    rig.timings.pollRetryMs = 5000; // any pause would show
    rig.cloud.setAnswer(Cloud::Commands, CloudAnswer::json(answer));
    QVERIFY(rig.restoreConnected());
    QVERIFY(rig.cloud.waitForCount(Cloud::Commands, 6, 2000));
    for (const auto &poll : rig.cloud.requests(Cloud::Commands))
        QCOMPARE(poll.body, LinkRig::credentialsBody());
    rig.c->setScreen(QStringLiteral("pairing")); // stop the loop before the rig goes
}

void TestLiveness::commandsRunInOrder()
{
    LinkRig rig;
    rig.obs.addScene(QStringLiteral("Other"));
    QVERIFY(rig.restoreConnected());
    QVERIFY(rig.cloud.waitForHeld(Cloud::Commands, 1));
    rig.obs.clearRequests();
    rig.obs.holdResponses(true);
    rig.cloud.queueCommands({cmd("StartStream"), cmd("SceneSwitch: Other")});
    QTRY_VERIFY(obsRequestTypes(rig.obs).contains("StartStream"));
    QTest::qWait(50);
    // The second command waits for the first to be carried out.
    QVERIFY(!obsRequestTypes(rig.obs).contains("SetCurrentProgramScene"));
    QCOMPARE(rig.cloud.heldCount(Cloud::Commands), 0);
    rig.obs.holdResponses(false);
    rig.obs.releaseHeld();
    QTRY_VERIFY(obsRequestTypes(rig.obs).contains("SetCurrentProgramScene"));
    QTRY_COMPARE(rig.obs.programScene(), QStringLiteral("Other"));
    QVERIFY(rig.logHas(QStringLiteral("Start stream requested"), QStringLiteral("incoming")));
    QVERIFY(
        obsRequestTypes(rig.obs).indexOf("StartStream") < obsRequestTypes(rig.obs).indexOf("SetCurrentProgramScene"));
    // Then straight back to the queue.
    QVERIFY(rig.cloud.waitForHeld(Cloud::Commands, 1));
}

void TestLiveness::forbiddenStopsPolling()
{
    LinkRig rig;
    rig.timings.heartbeatMs = 40;
    rig.cloud.setAnswer(Cloud::Commands, CloudAnswer::withStatus(403));
    QVERIFY(rig.restoreConnected());
    QVERIFY(rig.cloud.waitForCount(Cloud::Commands, 1));
    const int beats = rig.cloud.count(Cloud::Heartbeat);
    QVERIFY(rig.cloud.waitForCount(Cloud::Heartbeat, beats + 3));
    QCOMPARE(rig.cloud.count(Cloud::Commands), 1);
    QCOMPARE(rig.c->screen(), QStringLiteral("connected"));
    QCOMPARE(rig.c->errorText(), QString());

    // The next stay on "connected" polls afresh.
    rig.cloud.setCommandsLongPoll();
    rig.c->setScreen(QStringLiteral("pairing"));
    rig.c->setScreen(QStringLiteral("connected"));
    QVERIFY(rig.cloud.waitForHeld(Cloud::Commands, 1));
    QCOMPARE(rig.cloud.count(Cloud::Commands), 2);
}

void TestLiveness::failedPollPauses_data()
{
    QTest::addColumn<CloudAnswer>("failure");
    QTest::newRow("500") << CloudAnswer::withStatus(500);
    QTest::newRow("no answer") << CloudAnswer::close();
    QTest::newRow("not JSON") << CloudAnswer::raw("<html>busy</html>");
    QTest::newRow("non-text element") << CloudAnswer::json({{"commands", QJsonArray{42, cmd("StartStream")}}});
}

void TestLiveness::failedPollPauses()
{
    QFETCH(CloudAnswer, failure);
    LinkRig rig;
    rig.timings.pollRetryMs = 200;
    rig.cloud.setAnswer(Cloud::Commands, failure);
    QVERIFY(rig.restoreConnected());
    // Attempts: requests closer than 100 ms apart are the HTTP client's own re-sends of one
    // dropped request.
    QList<qint64> attempts;
    QVERIFY(QTest::qWaitFor(
        [&] {
            attempts.clear();
            qint64 last = -1000;
            for (const auto &poll : rig.cloud.requests(Cloud::Commands)) {
                if (poll.elapsedMs - last >= 100)
                    attempts << poll.elapsedMs;
                last = poll.elapsedMs;
            }
            return attempts.size() >= 3;
        },
        5000));
    for (int i = 1; i < 3; ++i)
        QVERIFY2(attempts[i] - attempts[i - 1] >= 180, // coarse timers may fire 5% early
            qPrintable(QString::number(attempts[i] - attempts[i - 1])));
    // The rest of a failed answer is dropped; the polling writes nothing to the log.
    QVERIFY(!obsRequestTypes(rig.obs).contains("StartStream"));
    QVERIFY(!rig.logHas(QStringLiteral("Start stream requested")));
    QCOMPARE(rig.c->screen(), QStringLiteral("connected"));
    rig.c->setScreen(QStringLiteral("pairing"));
}

void TestLiveness::leavingConnectedCancelsPoll()
{
    LinkRig rig;
    rig.timings.pollRetryMs = 200;
    QVERIFY(rig.restoreConnected());
    QVERIFY(rig.cloud.waitForHeld(Cloud::Commands, 1));
    // Leaving aborts the request in flight.
    rig.c->setScreen(QStringLiteral("pairing"));
    QTRY_COMPARE(rig.cloud.heldCount(Cloud::Commands), 0);
    QTest::qWait(100);
    QCOMPARE(rig.cloud.count(Cloud::Commands), 1);

    // A cancel during the pause after a failure: no request once the pause is over.
    rig.cloud.queueAnswer(Cloud::Commands, CloudAnswer::withStatus(500));
    rig.c->setScreen(QStringLiteral("connected"));
    QVERIFY(rig.cloud.waitForCount(Cloud::Commands, 2));
    QTest::qWait(30);
    rig.c->setScreen(QStringLiteral("pairing"));
    QTest::qWait(300);
    QCOMPARE(rig.cloud.count(Cloud::Commands), 2);
}

void TestLiveness::diagnosticsGoToTheConsole()
{
    LinkRig rig;
    rig.obs.setStreamActive(true);
    QVERIFY(rig.restoreConnected());

    // A crash alert the service refuses is reported to developers only, and not sent again.
    rig.cloud.setAnswer(Cloud::CrashAlert, CloudAnswer::withStatus(500));
    QTest::ignoreMessage(
        QtWarningMsg, QRegularExpression(QStringLiteral("Failed to send crash alert.*Crash alert failed: 500")));
    rig.obs.dropAll();
    QVERIFY(rig.cloud.waitForCount(Cloud::CrashAlert, 1));
    QTest::qWait(50);
    QCOMPARE(rig.cloud.count(Cloud::CrashAlert), 1);
    const int entries = rig.c->activityLog()->count();

    // A disconnect call without an answer: console only, and the action goes on.
    rig.cloud.setAnswer(Cloud::Disconnect, CloudAnswer::close());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Failed to disconnect Link session")));
    QCoro::waitFor(rig.c->switchProfileTask());
    QCOMPARE(rig.c->screen(), QStringLiteral("pairing"));
    QCOMPARE(rig.c->activityLog()->count(), entries + 1); // only "Ready to pair with a different chat/profile."
}

QTEST_MAIN(TestLiveness)
#include "tst_liveness.moc"
