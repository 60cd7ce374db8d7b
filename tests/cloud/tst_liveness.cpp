// Liveness on its own: the heartbeat, the command queue and the crash alert against the fake
// cloud service and a fake OBS, with a fake clock. What it reports is what the controller acts on.

#include "cloud/cloudapi.h"
#include "cloud/liveness.h"
#include "crashwindowcases.h"
#include "fakeclock.h"
#include "fakecloudserver.h"
#include "fakeobsserver.h"
#include "loglines.h"
#include "obs/obsclient.h"

#include <QCoroTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using Cloud = FakeCloudServer;
using namespace std::chrono_literals;

namespace {
QString cmd(const QString &word)
{
    return QStringLiteral("#KestrapLink_Cmd: ") + word;
}

QString takenLine(const QString &eventId)
{
    return QStringLiteral("Crash alert %1 taken by the service").arg(eventId);
}

const LinkCredentials kCredentials{QStringLiteral("srv-1"), QStringLiteral("tok-1")};
const QByteArray kCredentialsBody = R"({"serverId":"srv-1","linkToken":"tok-1"})";

// Liveness wired to the fakes. Commands handed on are recorded; each waits for the clock to move
// `commandTakes` before it counts as carried out.
struct Rig
{
    FakeCloudServer cloud;
    FakeObsServer obs;
    FakeClock clock;
    ObsClient client;
    std::unique_ptr<CloudApi> api;
    std::unique_ptr<Liveness> liveness;
    QStringList handled;
    std::chrono::milliseconds commandTakes{0};
    int expired = 0;
    int unconfirmed = 0;
    int alerts = 0;

    Rig()
    {
        const bool listening = cloud.listen() && obs.listen();
        Q_ASSERT(listening);
        api = std::make_unique<CloudApi>(cloud.baseUrl());
        api->setClock(clock);
        liveness = std::make_unique<Liveness>(*api, client, clock, [this](QString command) -> QCoro::Task<> {
            handled << QStringLiteral("start ") + command;
            if (commandTakes.count() > 0)
                co_await clock.sleep(commandTakes);
            handled << QStringLiteral("end ") + command;
        });
        QObject::connect(liveness.get(), &Liveness::linkExpired, [this] { ++expired; });
        QObject::connect(liveness.get(), &Liveness::heartbeatUnconfirmed, [this] { ++unconfirmed; });
        QObject::connect(liveness.get(), &Liveness::crashAlertRaised, [this] { ++alerts; });
    }

    ~Rig()
    {
        liveness.reset();
        api.reset();
    }

    void link(bool hasChannel = true) { liveness->setLink(kCredentials, hasChannel); }

    bool connectObs() { return obsConnect(client, obs.url()); }

    // Linked and shown as connected, with the first poll held by the service.
    bool connected()
    {
        link();
        liveness->setShownConnected(true);
        return cloud.waitForCount(Cloud::Heartbeat, 1) && cloud.waitForHeld(Cloud::Commands, 1);
    }

    // OBS streaming, its state read, and the link shown as connected: a loss of OBS now is a crash.
    bool streamingAndConnected()
    {
        obs.setStreamActive(true);
        if (!connectObs())
            return false;
        QCoro::waitFor(liveness->readStreamStatus());
        return liveness->streaming() && connected();
    }

    // Sends a heartbeat and waits for its result.
    bool heartbeat() { return QCoro::waitFor(liveness->sendHeartbeat()); }
};
} // namespace

class TestLiveness : public QObject
{
    Q_OBJECT

private slots:
    void orderedBodies();
    void wireForm();
    void nothingSentWithoutCredentials();
    void heartbeatAnswers_data();
    void heartbeatAnswers();
    void heartbeatEveryThirtySecondsWhileConnected();
    void emptyAnswersKeepAGap_data();
    void emptyAnswersKeepAGap();
    void nonTextEntrySkipped();
    void commandsRunInOrder();
    void forbiddenStopsPolling();
    void failedPollPauses_data();
    void failedPollPauses();
    void leavingConnectedCancelsPoll();
    void crashAlertOncePerConnection();
    void crashAlertWindow_data();
    void crashAlertWindow();
    void crashAlertConditions_data();
    void crashAlertConditions();
    void diagnosticsGoToTheConsole();
    void silentServiceFailsRequests();
    void crashAlertRetried_data();
    void crashAlertRetried();
    void crashAlertGivenUpAfterCap();
    void destroyedWithRequestsInFlight();
};

void TestLiveness::orderedBodies()
{
    QCOMPARE(orderedJsonObject({{"serverId", "b"}, {"linkToken", "a"}, {"eventId", "c"}}),
        QByteArray("{\"serverId\":\"b\",\"linkToken\":\"a\",\"eventId\":\"c\"}"));
    // Texts are escaped as JSON, whatever they hold.
    QCOMPARE(
        orderedJsonObject({{"serverId", "q\"\\\n"}, {"n", 5}}), QByteArray("{\"serverId\":\"q\\\"\\\\\\n\",\"n\":5}"));
    QCOMPARE(credentialsBody(kCredentials), kCredentialsBody);
}

void TestLiveness::wireForm()
{
    FakeCloudServer cloud;
    QVERIFY(cloud.listen());
    CloudApi api(cloud.baseUrl());
    // A bodiless POST carries neither body nor Content-Type; cookies set by the service are
    // never sent back.
    CloudAnswer withCookie = CloudAnswer::json({{"ok", true}});
    withCookie.extraHeaders = "Set-Cookie: session=abc; Path=/\r\n";
    cloud.queueAnswer(Cloud::DeviceStart, withCookie);
    const CloudReply first = QCoro::waitFor(api.post(Cloud::DeviceStart, std::nullopt));
    QCOMPARE(first.status, 200);
    QCOMPARE(first.json()->value("ok").toBool(), true);
    QCoro::waitFor(api.post(Cloud::Heartbeat, kCredentialsBody));
    const auto all = cloud.requests();
    QCOMPARE(all.size(), 2);
    QCOMPARE(all[0].body, QByteArray());
    QVERIFY(!all[0].hasHeader("Content-Type"));
    QCOMPARE(all[1].header("Content-Type"), QByteArray("application/json"));
    QVERIFY(!all[1].hasHeader("Cookie"));
    QVERIFY(!all[1].hasHeader("Authorization"));

    // Every status comes back as an answer; no answer at all is a cloud Failure.
    cloud.queueAnswer(Cloud::Heartbeat, CloudAnswer::withStatus(418));
    QCOMPARE(QCoro::waitFor(api.post(Cloud::Heartbeat, QByteArray("{}"))).status, 418);
    cloud.setAnswer(Cloud::Heartbeat, CloudAnswer::close());
    bool threw = false;
    QCoro::waitFor([&]() -> QCoro::Task<> {
        try {
            co_await api.post(Cloud::Heartbeat, QByteArray("{}"));
        } catch (const Failure &e) {
            threw = e.kind() == Failure::Kind::Cloud;
        }
    }());
    QVERIFY(threw);
}

void TestLiveness::nothingSentWithoutCredentials()
{
    Rig rig;
    QCOMPARE(rig.heartbeat(), false);
    QCoro::waitFor(rig.liveness->disconnectLink());
    // Shown connected without credentials: no heartbeat and no polling.
    rig.liveness->setShownConnected(true);
    rig.clock.advance(Liveness::HeartbeatInterval);
    rig.link();
    QVERIFY(rig.heartbeat());
    QCOMPARE(rig.cloud.count(Cloud::Heartbeat), 1); // only the one asked for with credentials
    QCOMPARE(rig.cloud.requests().size(), 1);
    QCOMPARE(rig.expired, 0);
}

void TestLiveness::heartbeatAnswers_data()
{
    QTest::addColumn<CloudAnswer>("answer");
    QTest::addColumn<bool>("result");
    QTest::addColumn<int>("expired");
    QTest::addColumn<int>("unconfirmed");
    QTest::newRow("ok") << CloudAnswer::json({}) << true << 0 << 0;
    QTest::newRow("403") << CloudAnswer::withStatus(403) << false << 1 << 0;
    QTest::newRow("500") << CloudAnswer::withStatus(500, {{"error", "down"}}) << true << 0 << 1;
    QTest::newRow("401") << CloudAnswer::withStatus(401) << true << 0 << 1;
    QTest::newRow("no answer") << CloudAnswer::close() << true << 0 << 1;
}

void TestLiveness::heartbeatAnswers()
{
    QFETCH(CloudAnswer, answer);
    QFETCH(bool, result);
    QFETCH(int, expired);
    QFETCH(int, unconfirmed);
    Rig rig;
    rig.link();
    rig.cloud.setAnswer(Cloud::Heartbeat, answer);
    if (answer.kind == CloudAnswer::Kind::Close)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Failed to send Link heartbeat")));
    QCOMPARE(rig.heartbeat(), result);
    QCOMPARE(rig.expired, expired);
    QCOMPARE(rig.unconfirmed, unconfirmed);
    const auto beat = rig.cloud.requests(Cloud::Heartbeat).first();
    QCOMPARE(beat.method, QByteArray("POST"));
    QCOMPARE(beat.body, kCredentialsBody);
    QCOMPARE(beat.header("Content-Type"), QByteArray("application/json"));
}

void TestLiveness::heartbeatEveryThirtySecondsWhileConnected()
{
    Rig rig;
    QVERIFY(rig.connected());
    QCOMPARE(rig.cloud.count(Cloud::Heartbeat), 1); // at once on entering
    // Each tick sends one, answered or not.
    rig.cloud.setAnswer(Cloud::Heartbeat, CloudAnswer::hold());
    for (int tick = 1; tick <= 3; ++tick) {
        rig.clock.advance(Liveness::HeartbeatInterval - 1ms);
        QCOMPARE(rig.cloud.count(Cloud::Heartbeat), tick);
        rig.clock.advance(1ms);
        QVERIFY(rig.cloud.waitForCount(Cloud::Heartbeat, tick + 1));
    }

    // Leaving "connected" stops the timer.
    rig.liveness->setShownConnected(false);
    rig.clock.advance(10 * Liveness::HeartbeatInterval);
    QCOMPARE(rig.cloud.count(Cloud::Heartbeat), 4);
    QCOMPARE(rig.clock.activeTimers(), 0);
}

void TestLiveness::emptyAnswersKeepAGap_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("no commands field") << QByteArray("{}");
    QTest::newRow("empty list") << QByteArray(R"({"commands":[]})");
    QTest::newRow("null list") << QByteArray(R"({"commands":null})");
    // JSON that is not an object carries no list: an empty one, and no pause.
    QTest::newRow("array") << QByteArray("[]");
    QTest::newRow("text") << QByteArray(R"("nothing")");
    QTest::newRow("number") << QByteArray("7");
    QTest::newRow("null") << QByteArray("null");
}

// An answer with nothing to do that comes at once: the next poll waits out the gap, so a queue
// that never holds cannot make the poll spin; one the service held for a while is followed at once.
void TestLiveness::emptyAnswersKeepAGap()
{
    QFETCH(QByteArray, body);
    Rig rig;
    rig.cloud.setAnswer(Cloud::Commands, CloudAnswer::raw(body, 200, "application/json"));
    rig.link();
    rig.liveness->setShownConnected(true);
    for (int poll = 1; poll <= 3; ++poll) {
        QVERIFY(rig.cloud.waitForCount(Cloud::Commands, poll));
        // The heartbeat's timer and the gap.
        QTRY_VERIFY(rig.api->requestsInFlight() == 0 && rig.clock.activeTimers() == 2);
        rig.clock.advance(Liveness::EmptyPollGap - 1ms);
        QCoreApplication::processEvents();
        QCOMPARE(rig.cloud.count(Cloud::Commands), poll);
        rig.clock.advance(1ms);
    }
    for (const auto &poll : rig.cloud.requests(Cloud::Commands))
        QCOMPARE(poll.body, kCredentialsBody);
    QVERIFY(rig.handled.isEmpty());

    // A long-poll released empty after a while: straight back to the queue.
    rig.cloud.setCommandsLongPoll();
    QVERIFY(rig.cloud.waitForHeld(Cloud::Commands, 1));
    const int polls = rig.cloud.count(Cloud::Commands);
    rig.clock.advance(Liveness::EmptyPollGap);
    rig.cloud.releaseCommands();
    QVERIFY(rig.cloud.waitForCount(Cloud::Commands, polls + 1));
    rig.liveness->setShownConnected(false);
}

// One entry that is not text is skipped; the others in the same answer are carried out.
void TestLiveness::nonTextEntrySkipped()
{
    Rig rig;
    QVERIFY(rig.connected());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("not text")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("not text")));
    rig.cloud.queueCommands({42, cmd("StartStream"), QJsonObject{{"x", 1}}, cmd("StopStream")});
    QTRY_COMPARE(rig.handled,
        (QStringList{"start " + cmd("StartStream"), "end " + cmd("StartStream"), "start " + cmd("StopStream"),
            "end " + cmd("StopStream")}));
    QVERIFY(rig.cloud.waitForHeld(Cloud::Commands, 1)); // back to the queue without a pause
    rig.liveness->setShownConnected(false);
}

void TestLiveness::commandsRunInOrder()
{
    Rig rig;
    rig.commandTakes = 1000ms;
    QVERIFY(rig.connected());
    rig.cloud.queueCommands({cmd("StartStream"), cmd("SceneSwitch: Other")});
    QTRY_COMPARE(rig.handled, QStringList{"start " + cmd("StartStream")});
    // The second waits for the first to be carried out, and no request goes out meanwhile.
    QCOMPARE(rig.cloud.heldCount(Cloud::Commands), 0);
    const int polls = rig.cloud.count(Cloud::Commands);
    rig.clock.advance(1000ms);
    QTRY_COMPARE(rig.handled.size(), 3);
    QCOMPARE(rig.handled,
        (QStringList{
            "start " + cmd("StartStream"), "end " + cmd("StartStream"), "start " + cmd("SceneSwitch: Other")}));
    QCOMPARE(rig.cloud.count(Cloud::Commands), polls);
    rig.clock.advance(1000ms);
    // Then straight back to the queue.
    QVERIFY(rig.cloud.waitForHeld(Cloud::Commands, 1));
    QCOMPARE(rig.handled.size(), 4);
}

void TestLiveness::forbiddenStopsPolling()
{
    Rig rig;
    rig.cloud.setAnswer(Cloud::Commands, CloudAnswer::withStatus(403));
    rig.link();
    rig.liveness->setShownConnected(true);
    QVERIFY(rig.cloud.waitForCount(Cloud::Commands, 1));
    QTRY_COMPARE(rig.api->requestsInFlight(), 0);
    // Heartbeats go on; the queue is left alone for this stay, silently.
    for (int tick = 1; tick <= 3; ++tick) {
        rig.clock.advance(Liveness::HeartbeatInterval);
        QVERIFY(rig.cloud.waitForCount(Cloud::Heartbeat, tick + 1));
        QTRY_COMPARE(rig.api->requestsInFlight(), 0);
    }
    QCOMPARE(rig.cloud.count(Cloud::Commands), 1);
    QCOMPARE(rig.expired + rig.unconfirmed, 0);

    // The next stay polls afresh.
    rig.cloud.setCommandsLongPoll();
    rig.liveness->setShownConnected(false);
    rig.liveness->setShownConnected(true);
    QVERIFY(rig.cloud.waitForHeld(Cloud::Commands, 1));
    QCOMPARE(rig.cloud.count(Cloud::Commands), 2);
}

void TestLiveness::failedPollPauses_data()
{
    QTest::addColumn<CloudAnswer>("failure");
    QTest::newRow("500") << CloudAnswer::withStatus(500);
    QTest::newRow("no answer") << CloudAnswer::close();
    QTest::newRow("not JSON") << CloudAnswer::raw("<html>busy</html>");
    QTest::newRow("list that is not a list") << CloudAnswer::json({{"commands", "StartStream"}});
}

void TestLiveness::failedPollPauses()
{
    QFETCH(CloudAnswer, failure);
    Rig rig;
    rig.cloud.setAnswer(Cloud::Commands, failure);
    rig.link();
    rig.liveness->setShownConnected(true);
    QVERIFY(rig.cloud.waitForCount(Cloud::Commands, 1));
    // The failure is known once the poll's sleep is the only timer besides the heartbeat.
    QTRY_VERIFY(rig.api->requestsInFlight() == 0 && rig.clock.activeTimers() == 2);
    for (int round = 1; round <= 2; ++round) {
        // (Qt's HTTP client re-sends a dropped request itself, so one attempt may be more than
        // one request.)
        const int before = rig.cloud.count(Cloud::Commands);
        rig.clock.advance(Liveness::PollRetryPause - 1ms);
        QCOMPARE(rig.cloud.count(Cloud::Commands), before);
        rig.clock.advance(1ms);
        QVERIFY(rig.cloud.waitForCount(Cloud::Commands, before + 1));
        QTRY_VERIFY(rig.api->requestsInFlight() == 0 && rig.clock.activeTimers() == 2);
    }
    // The rest of a failed answer is dropped.
    QVERIFY(!rig.handled.contains("start " + cmd("StartStream")));
    QCOMPARE(rig.expired + rig.unconfirmed, 0);
    rig.liveness->setShownConnected(false);
}

void TestLiveness::leavingConnectedCancelsPoll()
{
    Rig rig;
    QVERIFY(rig.connected());
    // Leaving aborts the request in flight.
    rig.liveness->setShownConnected(false);
    QTRY_COMPARE(rig.cloud.heldCount(Cloud::Commands), 0);
    QVERIFY(!rig.liveness->polling());

    // A cancel during the pause after a failure: no request once the pause is over.
    rig.cloud.queueAnswer(Cloud::Commands, CloudAnswer::withStatus(500));
    rig.liveness->setShownConnected(true);
    QVERIFY(rig.cloud.waitForCount(Cloud::Commands, 2));
    QTRY_VERIFY(rig.api->requestsInFlight() == 0 && rig.clock.activeTimers() == 2); // the heartbeat and the pause
    rig.liveness->setShownConnected(false);
    rig.clock.advance(Liveness::PollRetryPause);
    QCOMPARE(rig.clock.activeTimers(), 0);
    QCOMPARE(rig.cloud.count(Cloud::Commands), 2);
}

void TestLiveness::crashAlertOncePerConnection()
{
    LogLines info("kestrap.cloud");
    Rig rig;
    QVERIFY(rig.streamingAndConnected());
    // Finding the stream live counts as a change of its state.
    QCOMPARE(rig.liveness->lastStreamStateTime(), rig.clock.nowMs());

    // The socket goes without a close frame: an error and a close, one alert.
    rig.obs.setPassword(QStringLiteral("refuse-for-now"));
    rig.obs.dropAll();
    QVERIFY(rig.cloud.waitForCount(Cloud::CrashAlert, 1));
    QCOMPARE(rig.alerts, 1);
    // A failed reconnection raises nothing more.
    QVERIFY(!obsAwait(rig.client.open(rig.obs.url(), QString(), QJsonObject{{"rpcVersion", 1}})).ok());
    QCOMPARE(rig.alerts, 1);

    const QRegularExpression body(QStringLiteral(
        R"re(^\{"serverId":"srv-1","linkToken":"tok-1","eventId":"([0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12})"\}$)re"));
    const auto first = body.match(QString::fromUtf8(rig.cloud.requests(Cloud::CrashAlert).first().body));
    QVERIFY2(first.hasMatch(), rig.cloud.requests(Cloud::CrashAlert).first().body.constData());
    QCOMPARE(rig.cloud.requests(Cloud::CrashAlert).first().header("Content-Type"), QByteArray("application/json"));
    // The log keeps which alert the service took.
    QTRY_COMPARE(info.lines, QStringList{takenLine(first.captured(1))});

    // Identified again re-arms it: the next loss while live raises a second alert, fresh id.
    rig.obs.setPassword(QString());
    QVERIFY(rig.connectObs());
    rig.obs.closeAll(1006, QString());
    QVERIFY(rig.cloud.waitForCount(Cloud::CrashAlert, 2));
    QCOMPARE(rig.alerts, 2);
    const auto second = body.match(QString::fromUtf8(rig.cloud.requests(Cloud::CrashAlert).at(1).body));
    QVERIFY(second.hasMatch());
    QVERIFY(second.captured(1) != first.captured(1));
    QTRY_COMPARE(info.lines, (QStringList{takenLine(first.captured(1)), takenLine(second.captured(1))}));
}

void TestLiveness::crashAlertWindow_data()
{
    addCrashWindowCases();
}

void TestLiveness::crashAlertWindow()
{
    QFETCH(bool, sawStream);
    QFETCH(qint64, sinceChangeMs);
    QFETCH(bool, alert);
    Rig rig;
    QVERIFY(rig.connectObs());
    QVERIFY(rig.connected());
    if (sawStream) {
        // A stop counts as a change of the stream state, and stamps the time.
        rig.obs.emitEvent(QStringLiteral("StreamStateChanged"),
            QJsonObject{{"outputActive", false}, {"outputState", "OBS_WEBSOCKET_OUTPUT_STOPPED"}});
        QTRY_COMPARE(rig.liveness->lastStreamStateTime(), rig.clock.nowMs());
    }
    QVERIFY(!rig.liveness->streaming());
    rig.clock.advance(std::chrono::milliseconds(sinceChangeMs));
    QSignalSpy closed(&rig.client, &ObsClient::closed);
    rig.obs.closeAll(1006, QString());
    QTRY_COMPARE(closed.size(), 1);
    QCOMPARE(rig.alerts, alert ? 1 : 0);
    QVERIFY(rig.cloud.waitForCount(Cloud::CrashAlert, alert ? 1 : 0));
}

void TestLiveness::crashAlertConditions_data()
{
    QTest::addColumn<bool>("shownConnected");
    QTest::addColumn<bool>("hasChannel");
    QTest::addColumn<bool>("suppressed");
    QTest::addColumn<bool>("linked");
    QTest::newRow("not on connected") << false << true << false << true;
    QTest::newRow("no channel") << true << false << false << true;
    QTest::newRow("the user is ending the link") << true << true << true << true;
    QTest::newRow("no credentials") << true << true << false << false;
}

void TestLiveness::crashAlertConditions()
{
    QFETCH(bool, shownConnected);
    QFETCH(bool, hasChannel);
    QFETCH(bool, suppressed);
    QFETCH(bool, linked);
    Rig rig;
    rig.obs.setStreamActive(true);
    QVERIFY(rig.connectObs());
    QCoro::waitFor(rig.liveness->readStreamStatus());
    if (linked)
        rig.link(hasChannel);
    rig.liveness->setShownConnected(shownConnected);
    rig.liveness->setSuppressed(suppressed);
    QSignalSpy closed(&rig.client, &ObsClient::closed);
    rig.obs.dropAll();
    QTRY_COMPARE(closed.size(), 1);
    QCOMPARE(rig.alerts, 0);
    rig.liveness->setShownConnected(false);
    QCOMPARE(rig.cloud.count(Cloud::CrashAlert), 0);
}

void TestLiveness::diagnosticsGoToTheConsole()
{
    LogLines info("kestrap.cloud");
    Rig rig;
    QVERIFY(rig.streamingAndConnected());

    // A crash alert the service refuses for good is reported to developers only, and not sent
    // again.
    rig.cloud.setAnswer(Cloud::CrashAlert, CloudAnswer::withStatus(400));
    QTest::ignoreMessage(
        QtWarningMsg, QRegularExpression(QStringLiteral("Failed to send crash alert.*Crash alert failed: 400")));
    rig.obs.dropAll();
    QVERIFY(rig.cloud.waitForCount(Cloud::CrashAlert, 1));
    QTRY_VERIFY(rig.cloud.requests(Cloud::CrashAlert).size() == 1 && rig.alerts == 1);
    QTRY_COMPARE(rig.api->requestsInFlight(), 1); // only the long-poll: the alert's answer is in
    QVERIFY(info.lines.isEmpty()); // a refused alert is not one the service took

    // A disconnect call without an answer: console only.
    rig.cloud.setAnswer(Cloud::Disconnect, CloudAnswer::close());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Failed to disconnect Link session")));
    QCoro::waitFor(rig.liveness->disconnectLink());
    QCOMPARE(rig.expired + rig.unconfirmed, 0);
    rig.liveness->setShownConnected(false);
}

// A service that accepts and then says nothing: each call fails once its allowance of silence is
// used up, so the heartbeat goes on and the command queue is polled again.
void TestLiveness::silentServiceFailsRequests()
{
    Rig rig;
    rig.link();
    rig.cloud.setAnswer(Cloud::Heartbeat, CloudAnswer::hold());
    std::optional<QString> failure;
    const auto call = [&]() -> QCoro::Task<> {
        try {
            co_await rig.api->post(Cloud::Heartbeat, kCredentialsBody);
            failure = QStringLiteral("answered");
        } catch (const Failure &e) {
            failure = e.text();
        }
    };
    call();
    QVERIFY(rig.cloud.waitForHeld(Cloud::Heartbeat, 1));
    rig.clock.advance(CloudApi::StallDeadline - 1ms);
    QCoreApplication::processEvents();
    QVERIFY(!failure);
    rig.clock.advance(1ms);
    QTRY_VERIFY(failure.has_value());
    QCOMPARE(*failure, CloudApi::StalledMessage);

    // A silent heartbeat leaves the link as it is, unconfirmed.
    QTest::ignoreMessage(
        QtWarningMsg, QRegularExpression(QStringLiteral("Failed to send Link heartbeat.*did not answer in time")));
    auto beat = rig.liveness->sendHeartbeat();
    QVERIFY(rig.cloud.waitForHeld(Cloud::Heartbeat, 1));
    rig.clock.advance(CloudApi::StallDeadline);
    QTRY_VERIFY(beat.isReady());
    QCOMPARE(rig.unconfirmed, 1);
    QCOMPARE(rig.expired, 0);

    // The long-poll may stay quiet for a minute; past its allowance it fails, and after the pause
    // the queue is polled again and delivers.
    rig.cloud.setAnswer(Cloud::Heartbeat, CloudAnswer::json({}));
    rig.liveness->setShownConnected(true);
    QVERIFY(rig.cloud.waitForHeld(Cloud::Commands, 1));
    rig.clock.advance(60s);
    QCOMPARE(rig.cloud.count(Cloud::Commands), 1);
    rig.clock.advance(CloudApi::LongPollStallDeadline - 60s);
    QTRY_VERIFY(rig.api->requestsInFlight() == 0 && rig.clock.activeTimers() == 2); // the heartbeat and the pause
    rig.clock.advance(Liveness::PollRetryPause);
    QVERIFY(rig.cloud.waitForCount(Cloud::Commands, 2));
    rig.cloud.queueCommands({cmd("StartStream")});
    QTRY_VERIFY(rig.handled.contains("end " + cmd("StartStream")));
    rig.liveness->setShownConnected(false);
}

void TestLiveness::crashAlertRetried_data()
{
    QTest::addColumn<CloudAnswer>("failure");
    QTest::newRow("503") << CloudAnswer::withStatus(503);
    QTest::newRow("429") << CloudAnswer::withStatus(429);
    QTest::newRow("no answer") << CloudAnswer::close();
}

// A crash alert the service cannot take now is sent again, with the same eventId, after growing
// pauses, until it is accepted; a service that never takes it is given up on after the cap.
void TestLiveness::crashAlertRetried()
{
    QFETCH(CloudAnswer, failure);
    LogLines info("kestrap.cloud");
    Rig rig;
    QTest::failOnWarning(QRegularExpression(QStringLiteral("Gave up")));
    QVERIFY(rig.streamingAndConnected());
    rig.cloud.setAnswer(Cloud::CrashAlert, failure);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Failed to send crash alert")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Failed to send crash alert")));
    rig.obs.dropAll();
    QVERIFY(rig.cloud.waitForCount(Cloud::CrashAlert, 1));

    // Two failures, then the service takes it: 2 s, then 4 s later.
    int sent = 0;
    auto pauseThenNext = [&](std::chrono::milliseconds pause) {
        // The long-poll is held; the timers are the heartbeat, its stall allowance and the pause.
        QTRY_VERIFY(rig.api->requestsInFlight() == 1 && rig.clock.activeTimers() == 3);
        sent = rig.cloud.count(Cloud::CrashAlert);
        rig.clock.advance(pause - 1ms);
        QCOMPARE(rig.cloud.count(Cloud::CrashAlert), sent);
        rig.clock.advance(1ms);
        QVERIFY(rig.cloud.waitForCount(Cloud::CrashAlert, sent + 1));
    };
    pauseThenNext(Liveness::CrashAlertFirstPause);
    rig.cloud.setAnswer(Cloud::CrashAlert, CloudAnswer::json({}));
    pauseThenNext(2 * Liveness::CrashAlertFirstPause);
    QTRY_COMPARE(rig.api->requestsInFlight(), 1); // only the long-poll
    const int total = rig.cloud.count(Cloud::CrashAlert);
    rig.clock.advance(Liveness::CrashAlertRetryCap);
    QCOMPARE(rig.cloud.count(Cloud::CrashAlert), total);
    QCOMPARE(rig.alerts, 1);
    // Every try carries the one eventId.
    QSet<QByteArray> bodies;
    for (const auto &r : rig.cloud.requests(Cloud::CrashAlert))
        bodies.insert(r.body);
    QCOMPARE(bodies.size(), 1);
    QVERIFY(bodies.begin()->contains("\"eventId\""));
    // Taken once, after the failed tries, and logged once.
    const QString eventId = QJsonDocument::fromJson(*bodies.begin()).object().value("eventId").toString();
    QCOMPARE(info.lines, QStringList{takenLine(eventId)});
    rig.liveness->setShownConnected(false);
}

// A service that never takes the alert: the tries stop once the next pause would pass the cap
// (at 0, 2, 6, 14, 30, 62, 122, 182 and 242 s; the next would come at 302 s).
void TestLiveness::crashAlertGivenUpAfterCap()
{
    Rig rig;
    QVERIFY(rig.streamingAndConnected());
    rig.cloud.setAnswer(Cloud::CrashAlert, CloudAnswer::withStatus(503));
    for (int i = 0; i < 9; ++i)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Failed to send crash alert")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Gave up sending crash alert")));
    rig.obs.dropAll();
    QVERIFY(rig.cloud.waitForCount(Cloud::CrashAlert, 1));
    // Only the alert's own pause is left running from here on.
    rig.liveness->setShownConnected(false);
    const qint64 start = rig.clock.nowMs();
    for (int step = 0; step < 400; ++step) {
        QTRY_VERIFY(rig.api->requestsInFlight() == 0 && rig.clock.activeTimers() <= 1);
        if (rig.clock.activeTimers() == 0)
            break;
        rig.clock.advance(1s);
    }
    QCOMPARE(rig.clock.activeTimers(), 0);
    QCOMPARE(rig.cloud.count(Cloud::CrashAlert), 9);
    QVERIFY(rig.clock.nowMs() - start <= Liveness::CrashAlertRetryCap.count());
    QCOMPARE(rig.alerts, 1);
}

// Calls still waiting for the service when the front end goes must end, not stay suspended.
void TestLiveness::destroyedWithRequestsInFlight()
{
    Rig rig;
    rig.cloud.setAnswer(Cloud::Heartbeat, CloudAnswer::hold());
    QVERIFY(rig.connected());
    bool finished = false;
    [](Liveness &liveness, bool &finished) -> QCoro::Task<> {
        co_await liveness.sendHeartbeat();
        finished = true;
    }(*rig.liveness, finished);
    QVERIFY(rig.cloud.waitForHeld(Cloud::Heartbeat, 2));
    rig.liveness.reset();
    rig.api.reset();
    QVERIFY(finished);
}

QTEST_MAIN(TestLiveness)
#include "tst_liveness.moc"
