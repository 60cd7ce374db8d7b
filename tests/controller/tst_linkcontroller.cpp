// The controller's flows as the user and the peers see them: screens, texts, log entries, the
// stored Session, and what goes over the wire to OBS, the cloud service and the chat server.

#include "crashwindowcases.h"
#include "linkrig.h"
#include "loglines.h"
#include "relay/relaycard.h"

#include <QRegularExpression>
#include <QSignalSpy>

#include <functional>

using Cloud = FakeCloudServer;
using namespace std::chrono_literals;

namespace {
const QString kLost = QStringLiteral("OBS Connection lost unexpectedly! (Was streaming recently)");
} // namespace

class TestLinkController : public QObject
{
    Q_OBJECT

private slots:
    void restoreWithObsRunning();
    void restoreWithoutObs();
    void restoreWhileObsLoads();
    void restoreRefusedByService();
    void restoreWithSilentService();
    void silentObsDoesNotWedgeReconnect();
    void restoreWithoutLink_data();
    void restoreWithoutLink();
    void connectFormFailures_data();
    void connectFormFailures();
    void connectPressedTwice();
    void connectFormWithoutLinkGoesToPairing();
    void connectFormResumesHeldLink();
    void connectFormSaveFailureIsNotAnObsFailure();
    void pairingSaveFailureKeepsTheLink();
    void obsSettingsFillTheForm_data();
    void obsSettingsFillTheForm();
    void refusedSavedPassword_data();
    void refusedSavedPassword();
    void countdownAndRetryNow();
    void reconnectAfterObsQuits();
    void obsOpeningIsNoticed_data();
    void obsOpeningIsNoticed();
    void serverOffAdvice_data();
    void serverOffAdvice();
    void kickSendsHeartbeatPerReconnect();
    void twitchReconnectKeepsChatSlot();
    void actions_data();
    void actions();
    void crashAlertOncePerConnection();
    void crashAlertWindow_data();
    void crashAlertWindow();
    void crashAlertOffConnected();
    void crashAlertSuppressedDuringAction();
    void crashAlertSuppressedAfterAction();
    void overlappingActionsKeepSuppression();
    void logKeepsNewestTen();
    void versionAndShellActions();
};

void TestLinkController::restoreWithObsRunning()
{
    LinkRig rig;
    QVERIFY(rig.restoreConnected());
    QVERIFY(rig.cloud.waitForCount(Cloud::Heartbeat, 2));

    QStringList expected{QStringLiteral("Restoring previous session..."), QStringLiteral("Connected to OBS Studio")};
    const QStringList log = rig.logTexts();
    QCOMPARE(log.mid(0, 2), expected);
    QVERIFY(log.contains(QStringLiteral("Restored link to #mychannel")));
    QVERIFY(rig.logHas(QStringLiteral("Connecting to your command channel...")));
    QCOMPARE(rig.c->reconnectCountdown(), -1);
    QCOMPARE(rig.c->obsPassword(), QStringLiteral("obs-secret"));
    QCOMPARE(rig.c->setupCode(), QStringLiteral("123456"));
    QCOMPARE(rig.c->channel(), QStringLiteral("mychannel"));
    QCOMPARE(rig.c->platformLabel(), QStringLiteral("Twitch"));
    QVERIFY(rig.c->linked());

    // The gating heartbeat and the one on entering "connected" (the poll started right after it);
    // both carry only the ordered credentials as JSON.
    QVERIFY(rig.cloud.waitForHeld(Cloud::Commands, 1));
    const auto beats = rig.cloud.requests(Cloud::Heartbeat);
    QCOMPARE(beats.size(), 2);
    for (const auto &beat : beats) {
        QCOMPARE(beat.method, QByteArray("POST"));
        QCOMPARE(beat.body, LinkRig::credentialsBody());
        QCOMPARE(beat.header("Content-Type"), QByteArray("application/json"));
        QVERIFY(!beat.hasHeader("Authorization"));
        QVERIFY(!beat.hasHeader("Cookie"));
    }
    // The chat listener joined the channel; the identify asked for rpcVersion 1 with the password.
    QTRY_VERIFY(rig.chat.connectionCount() == 1);
    QCOMPARE(rig.obs.identifyMessages().last().value("rpcVersion").toInt(), 1);
    QVERIFY(rig.obs.identifyMessages().last().contains("authentication"));
    // The restore writes no Session.
    QVERIFY(rig.sessions.saves.isEmpty());
    QCOMPARE(rig.storedSession(), std::optional(LinkRig::linkedSession()));
    // The command queue is polled while "connected".
    QVERIFY(rig.cloud.waitForHeld(Cloud::Commands, 1));
}

// OBS 30 identifies a client while it is still loading and, for a moment, refuses every request
// with 207; the program connects that early. What it reads on connecting is OBS's real state once
// loading ends, and a command that comes while OBS loads again is carried out.
void TestLinkController::restoreWhileObsLoads()
{
    const QString relayUrl = QStringLiteral("srt://127.0.0.1:9701?streamid=kestrap-test");
    LinkRig rig;
    rig.obs.addScene(QStringLiteral("Live"));
    rig.obs.setStreamActive(true);
    rig.obs.addInput(QStringLiteral("Kestrap Relay"), QStringLiteral("ffmpeg_source"),
        QJsonObject{{QStringLiteral("input"), relayUrl}, {QStringLiteral("kestrap_managed"), true},
            {QStringLiteral("kestrap_applied_url"), relayUrl}});
    rig.cloud.setAnswer(FakeCloudServer::RelaySource,
        CloudAnswer::json({{QStringLiteral("relay"), QJsonObject{{QStringLiteral("readUrl"), relayUrl}}}}));
    rig.obs.setLoading(true);
    rig.storeSession(LinkRig::linkedSession());
    rig.start();
    const auto asked = [&rig](const QString &type) {
        const auto requests = rig.obs.requests();
        return std::count_if(requests.begin(), requests.end(),
            [&type](const FakeObsServer::Request &r) { return r.requestType == type; });
    };
    // Moves the clock a pause at a time until `done`.
    const auto settles = [&rig](const std::function<bool()> &done) {
        for (int i = 0; i < 20 && !done(); ++i) {
            rig.clock.advance(ObsClient::NotReadyPause);
            (void)QTest::qWaitFor(done, 250);
        }
        return done();
    };
    // Refused, and asked again.
    QTRY_VERIFY(asked(QStringLiteral("GetStreamStatus")) >= 1);
    QVERIFY(settles([&] { return asked(QStringLiteral("GetStreamStatus")) >= 2; }));
    QVERIFY(!rig.c->streaming());
    rig.obs.setLoading(false);
    RelayCard *card = nullptr;
    QVERIFY(settles([&] {
        card = rig.c->relayCard();
        return rig.c->screen() == LinkController::Screen::Connected && card && !card->running()
            && card->state() != RelayCard::State::Loading;
    }));
    QVERIFY(rig.c->streaming());
    QCOMPARE(card->status(), RelayCard::Status::Ok);
    QCOMPARE(card->message(), QStringLiteral("In OBS as “Kestrap Relay”. Link keeps its address up to date."));
    QCOMPARE(rig.logTexts().mid(0, 2),
        (QStringList{QStringLiteral("Restoring previous session..."), QStringLiteral("Connected to OBS Studio")}));

    QVERIFY(rig.cloud.waitForHeld(Cloud::Commands, 1));
    rig.obs.setLoading(true);
    const auto switches = asked(QStringLiteral("SetCurrentProgramScene"));
    rig.cloud.queueCommands({QStringLiteral("#KestrapLink_Cmd: SceneSwitch: Live")});
    QTRY_VERIFY(asked(QStringLiteral("SetCurrentProgramScene")) > switches);
    rig.obs.setLoading(false);
    QVERIFY(settles([&rig] { return rig.logHas(QStringLiteral("Scene changed to Live"), Activity::Kind::Success); }));
    QCOMPARE(rig.obs.programScene(), QStringLiteral("Live"));
    QVERIFY(!rig.logTexts().join(QLatin1Char('\n')).contains(QStringLiteral("not ready")));
}

void TestLinkController::restoreWithoutObs()
{
    LinkRig rig;
    rig.obsDown();
    rig.storeSession(LinkRig::linkedSession());
    QList<int> countdown;
    rig.make();
    QObject::connect(
        rig.c, &LinkController::reconnectCountdownChanged, [&] { countdown << rig.c->reconnectCountdown(); });
    rig.start();
    QTRY_COMPARE(rig.screen(), QStringLiteral("connected"));
    QCOMPARE(rig.c->obsConnected(), false);
    QCOMPARE(countdown.value(0), 30);
    const QStringList log = rig.logTexts();
    QCOMPARE(log.value(0), QStringLiteral("Restoring previous session..."));
    QCOMPARE(log.value(1), QStringLiteral("Waiting for OBS — open it and I'll connect automatically."));
    QVERIFY(!log.contains(QStringLiteral("Restored link to #mychannel")));
    QTRY_COMPARE(rig.chat.connectionCount(), 1);
    QVERIFY(rig.cloud.waitForHeld(Cloud::Commands, 1));
    QCOMPARE(rig.cloud.count(Cloud::Heartbeat), 2);
    // The first automatic attempt comes 30 seconds after the wait began.
    QSignalSpy attempts(rig.c, &LinkController::reconnectingChanged);
    rig.clock.advance(29s);
    QCOMPARE(rig.c->reconnectCountdown(), 1);
    QCOMPARE(attempts.size(), 0);
    rig.clock.advance(1s);
    QVERIFY(attempts.size() >= 1);
    QCOMPARE(rig.c->reconnectCountdown(), 30);
    QTRY_VERIFY(!rig.c->reconnecting());
}

void TestLinkController::restoreRefusedByService()
{
    LinkRig rig;
    rig.cloud.setAnswer(Cloud::Heartbeat, CloudAnswer::withStatus(403));
    rig.storeSession(LinkRig::linkedSession());
    rig.make();
    QSignalSpy expired(rig.c, &LinkController::linkExpired);
    rig.start();
    QTRY_COMPARE(rig.screen(), QStringLiteral("pairing"));
    QCOMPARE(expired.count(), 1); // what the host turns into a notification
    QCOMPARE(rig.cloud.count(Cloud::Heartbeat), 1);
    QCOMPARE(rig.cloud.count(Cloud::Commands), 0);
    QVERIFY(!rig.logTexts().contains(QStringLiteral("Restored link to #mychannel")));
    QVERIFY(rig.logHas(
        QStringLiteral("This Link session is no longer active. Enter a new setup code."), Activity::Kind::Error));
    QCOMPARE(rig.c->noticeText(),
        QStringLiteral(
            "This app is connected to OBS, but the chat/profile link has expired or was replaced. Enter a new "
            "setup code to choose the right stream profile."));
    QVERIFY(!rig.c->linked());
    QCOMPARE(rig.c->channel(), QString());
    QCOMPARE(rig.c->setupCode(), QString());
    // The unlinked Session keeps only the OBS password.
    QCOMPARE(rig.storedSession(),
        std::optional(
            Session{QStringLiteral("obs-secret"), QString(), QString(), std::nullopt, std::nullopt, std::nullopt}));
    // The chat connection was closed and removed without a disconnect entry.
    QTRY_VERIFY(rig.chat.connectionCount() == 0 || !rig.chat.isOpen(0));
    QVERIFY(!rig.c->chatHeld());
    QVERIFY(!rig.logTexts().contains(QStringLiteral("Command channel disconnected")));
}

// A service that accepts and never answers: the restore's heartbeat fails once its allowance is
// used up, and the link is shown as held but unconfirmed instead of "loading" for ever.
void TestLinkController::restoreWithSilentService()
{
    LinkRig rig;
    rig.cloud.setAnswer(Cloud::Heartbeat, CloudAnswer::hold());
    rig.storeSession(LinkRig::linkedSession());
    rig.start();
    QVERIFY(rig.cloud.waitForHeld(Cloud::Heartbeat, 1));
    QTRY_VERIFY(rig.c->obsConnected());
    QCOMPARE(rig.screen(), QStringLiteral("loading"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("did not answer in time")));
    rig.clock.advance(CloudApi::StallDeadline);
    QTRY_COMPARE(rig.screen(), QStringLiteral("connected"));
    QVERIFY(rig.logHas(QStringLiteral("Could not verify the chat/profile link yet. Retrying in the background.")));
    QVERIFY(rig.c->linked());
}

void TestLinkController::restoreWithoutLink_data()
{
    QTest::addColumn<std::optional<Session>>("session");
    QTest::addColumn<bool>("loadFails");
    Session unlinked{QStringLiteral("stored-pw"), QString(), QString(), std::nullopt, std::nullopt, std::nullopt};
    Session noChannel = LinkRig::linkedSession();
    noChannel.twitch_channel.clear();
    Session emptyToken = LinkRig::linkedSession();
    emptyToken.link_token = QString();
    QTest::newRow("no session") << std::optional<Session>() << false;
    QTest::newRow("unlinked session") << std::optional(unlinked) << false;
    QTest::newRow("no channel") << std::optional(noChannel) << false;
    QTest::newRow("empty token") << std::optional(emptyToken) << false;
    QTest::newRow("unreadable file") << std::optional<Session>() << true;
}

void TestLinkController::restoreWithoutLink()
{
    QFETCH(std::optional<Session>, session);
    QFETCH(bool, loadFails);
    LinkRig rig;
    if (session)
        rig.storeSession(*session);
    if (loadFails)
        rig.sessions.loadFailure = QStringLiteral("expected a key in double quotation marks at line 1 column 2");
    rig.start();
    QTRY_COMPARE(rig.screen(), QStringLiteral("obs"));
    QCOMPARE(rig.c->obsPassword(), QString());
    QCOMPARE(rig.logTexts(), QStringList());
    QCOMPARE(rig.obs.identifyMessages().size(), 0);
    QCOMPARE(rig.cloud.requests().size(), 0);
    // What could not be read is left for the user to find, not overwritten.
    QVERIFY(rig.sessions.saves.isEmpty());
    QCOMPARE(rig.sessions.clears, 0);
}

void TestLinkController::connectFormFailures_data()
{
    QTest::addColumn<bool>("obsRunning");
    QTest::addColumn<QString>("errorText");
    QTest::newRow("wrong password") << true << QStringLiteral("OBS Error: Authentication failed.");
    // The port named is the one of the configured OBS address.
    QTest::newRow("OBS not running") << false << QStringLiteral("OBS Error: Could not connect on port %1");
}

void TestLinkController::connectFormFailures()
{
    QFETCH(bool, obsRunning);
    QFETCH(QString, errorText);
    LinkRig rig;
    if (!obsRunning) {
        rig.obsDown();
        QVERIFY(rig.config.obsUrl.port() != 4455);
        errorText = errorText.arg(rig.config.obsUrl.port());
    }
    rig.start();
    QTRY_COMPARE(rig.screen(), QStringLiteral("obs"));
    // The log file says why, a refused password included, but never the password.
    QTest::ignoreMessage(QtInfoMsg,
        obsRunning
            ? "connecting to OBS failed: Authentication failed."
            : qPrintable(
                QStringLiteral("connecting to OBS failed: nothing answered on port %1").arg(rig.config.obsUrl.port())));
    rig.c->setObsPassword(QStringLiteral("wrong"));
    rig.c->connectObs();
    QTRY_COMPARE(rig.c->errorText(), errorText);
    QCOMPARE(rig.logTexts(),
        (QStringList{
            QStringLiteral("Connecting to OBS Studio on this computer..."), QStringLiteral("OBS Connection failed")}));
    QCOMPARE(rig.c->activityLog()->entries().last().type, Activity::Kind::Error);
    QCOMPARE(rig.screen(), QStringLiteral("obs"));
    QCOMPARE(rig.c->obsPassword(), QStringLiteral("wrong"));
    QVERIFY(rig.sessions.saves.isEmpty());

    // The next submit clears the error before it tries again.
    rig.c->setObsPassword(QStringLiteral("obs-secret"));
    if (!obsRunning)
        return;
    rig.c->connectObs();
    QCOMPARE(rig.c->errorText(), QString());
    QTRY_COMPARE(rig.screen(), QStringLiteral("pairing"));
}

// Enter and then the button: the second submit while the first attempt runs must not tear down
// its socket and report a failure while OBS connects.
void TestLinkController::connectPressedTwice()
{
    LinkRig rig;
    rig.start();
    QTRY_COMPARE(rig.screen(), QStringLiteral("obs"));
    rig.c->setObsPassword(QStringLiteral("obs-secret"));
    rig.c->connectObs();
    rig.c->connectObs();
    QTRY_COMPARE(rig.screen(), QStringLiteral("pairing"));
    QVERIFY(rig.c->obsConnected());
    QCOMPARE(rig.c->errorText(), QString());
    QVERIFY(!rig.logTexts().contains(QStringLiteral("OBS Connection failed")));
    QCOMPARE(rig.obs.identifyMessages().size(), 1);
    QCOMPARE(rig.obs.connectionCount(), 1);
    QCOMPARE(rig.logTexts().count(QStringLiteral("Connecting to OBS Studio on this computer...")), 1);

    // Once the attempt has ended, the form connects again as before.
    rig.obs.closeAll(1001, QStringLiteral("OBS quit"));
    QTRY_VERIFY(!rig.c->obsConnected());
    rig.c->connectObs();
    QTRY_VERIFY(rig.c->obsConnected());
    QCOMPARE(rig.obs.identifyMessages().size(), 2);
}

void TestLinkController::connectFormWithoutLinkGoesToPairing()
{
    LinkRig rig;
    rig.obs.setStreamActive(true);
    QVERIFY(rig.pairingWithObs());
    QVERIFY(rig.c->streaming());
    QCOMPARE(rig.logTexts(),
        (QStringList{QStringLiteral("Connecting to OBS Studio on this computer..."),
            QStringLiteral("Connected to OBS Studio")}));
    QCOMPARE(rig.storedSession(),
        std::optional(
            Session{QStringLiteral("obs-secret"), QString(), QString(), std::nullopt, std::nullopt, std::nullopt}));
    QCOMPARE(rig.cloud.requests().size(), 0);
}

void TestLinkController::connectFormResumesHeldLink()
{
    // The form resumes a link held on the "obs" screen: a setup-code attempt that finds OBS gone
    // moves there and keeps the link it established earlier.
    LinkRig rig;
    QVERIFY(rig.pairingWithObs());
    rig.cloud.queueAnswer(
        Cloud::Init, CloudAnswer::json({{"serverId", "srv-9"}, {"linkToken", "tok-9"}, {"channel", "other"}}));
    rig.c->setSetupCode(QStringLiteral("654321"));
    rig.c->submitSetupCode();
    QTRY_COMPARE(rig.screen(), QStringLiteral("connected"));
    rig.obs.closeAll(1001, QStringLiteral("OBS quit"));
    QTRY_VERIFY(!rig.c->obsConnected());
    rig.c->submitSetupCode(); // OBS not identified: back to "obs", link still held
    QTRY_COMPARE(rig.screen(), QStringLiteral("obs"));
    QCOMPARE(
        rig.c->errorText(), QStringLiteral("OBS is not connected. Connect OBS first, then enter your setup code."));
    QVERIFY(rig.c->linked());

    const int beatsBefore = rig.cloud.count(Cloud::Heartbeat);
    rig.c->connectObs();
    QTRY_COMPARE(rig.screen(), QStringLiteral("connected"));
    QVERIFY(rig.logHas(QStringLiteral("Resumed link to #other"), Activity::Kind::Success));
    QCOMPARE(rig.c->noticeText(), QString());
    QCOMPARE(rig.c->errorText(), QString());
    QVERIFY(rig.cloud.waitForCount(Cloud::Heartbeat, beatsBefore + 2));
    QCOMPARE(rig.storedSession(),
        std::optional(Session{QStringLiteral("obs-secret"), QStringLiteral("654321"), QStringLiteral("other"),
            QStringLiteral("srv-9"), QStringLiteral("tok-9"), QStringLiteral("twitch")}));
}

void TestLinkController::connectFormSaveFailureIsNotAnObsFailure()
{
    LinkRig rig;
    rig.sessions.saveFailure = QStringLiteral("File exists (os error 17)");
    rig.start();
    QTRY_COMPARE(rig.screen(), QStringLiteral("obs"));
    rig.c->setObsPassword(QStringLiteral("obs-secret"));
    rig.c->connectObs();
    QTRY_COMPARE(rig.screen(), QStringLiteral("pairing"));
    const QString text = QStringLiteral("Could not save this setup: File exists (os error 17)");
    QTRY_COMPARE(rig.c->errorText(), text);
    QVERIFY(rig.logHas(text, Activity::Kind::Error));
    QVERIFY(!rig.logTexts().contains(QStringLiteral("OBS Connection failed")));
    QVERIFY(rig.c->obsConnected());
    // The save that failed was of the unlinked Session the form had reached.
    QCOMPARE(rig.sessions.saves, QList<Session>{Session::unlinked(QStringLiteral("obs-secret"))});
    QVERIFY(!rig.storedSession());
}

// A pairing whose Session cannot be saved keeps the link it established and shows the
// storage's own text.
void TestLinkController::pairingSaveFailureKeepsTheLink()
{
    LinkRig rig;
    QVERIFY(rig.pairingWithObs());
    rig.sessions.saveFailure = QStringLiteral("No space left on device (os error 28)");
    rig.cloud.queueAnswer(
        Cloud::Init, CloudAnswer::json({{"serverId", "srv-9"}, {"linkToken", "tok-9"}, {"channel", "other"}}));
    rig.c->setSetupCode(QStringLiteral("654321"));
    rig.c->submitSetupCode();
    QTRY_COMPARE(rig.c->errorText(), QStringLiteral("No space left on device (os error 28)"));
    QCOMPARE(rig.screen(), QStringLiteral("connected"));
    QVERIFY(rig.c->linked());
    QVERIFY(rig.logHas(QStringLiteral("No space left on device (os error 28)"), Activity::Kind::Error));
    QCOMPARE(rig.sessions.saves.last(),
        (Session{QStringLiteral("obs-secret"), QStringLiteral("654321"), QStringLiteral("other"),
            QStringLiteral("srv-9"), QStringLiteral("tok-9"), QStringLiteral("twitch")}));
    // What was stored before (the unlinked Session of the form) stays.
    QCOMPARE(rig.storedSession(), std::optional(Session::unlinked(QStringLiteral("obs-secret"))));
}

// OBS's own settings on this computer, read on the "obs" screen: the password goes into the
// field so that "Connect OBS" needs no typing, the port found is the one connected to and named,
// and a server that is turned off is said before anything is pressed. What the user types wins.
void TestLinkController::obsSettingsFillTheForm_data()
{
    QTest::addColumn<bool>("found");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("errorText");
    const QString off = QStringLiteral("OBS's WebSocket server is turned off. In OBS, open Tools > WebSocket Server "
                                       "Settings and tick Enable WebSocket server.");
    QTest::newRow("found") << true << true << QString() << QStringLiteral("obs-secret") << QString();
    QTest::newRow("found, server off") << true << false << QString() << QStringLiteral("obs-secret") << off;
    QTest::newRow("typed over what was found")
        << true << true << QStringLiteral("typed") << QStringLiteral("typed") << QString();
    QTest::newRow("nothing found") << false << true << QString() << QString() << QString();
}

void TestLinkController::obsSettingsFillTheForm()
{
    QFETCH(bool, found);
    QFETCH(bool, enabled);
    QFETCH(QString, typed);
    QFETCH(QString, field);
    QFETCH(QString, errorText);
    LinkRig rig;
    // The configured address leads nowhere; only OBS's own port setting reaches the fake OBS.
    const int obsPort = rig.obs.url().port();
    rig.obsDown();
    const int configuredPort = rig.config.obsUrl.port();
    if (found)
        rig.obsSettings.settings = FakeObsSettings::with(QStringLiteral("obs-secret"), obsPort, enabled);
    rig.start();
    QTRY_COMPARE(rig.screen(), QStringLiteral("obs"));
    QCOMPARE(rig.c->errorText(), errorText);
    QCOMPARE(rig.c->obsPort(), found ? obsPort : configuredPort);
    if (!typed.isEmpty())
        rig.c->setObsPassword(typed);
    QCOMPARE(rig.c->obsPassword(), field);
    QCOMPARE(rig.c->obsPasswordFound(), found && typed.isEmpty());

    rig.c->connectObs();
    if (!found) {
        QTRY_COMPARE(rig.c->errorText(), QStringLiteral("OBS Error: Could not connect on port %1").arg(configuredPort));
    } else if (!typed.isEmpty()) {
        QTRY_COMPARE(rig.c->errorText(), QStringLiteral("OBS Error: Authentication failed."));
        QCOMPARE(rig.obs.identifyMessages().size(), 1);
    } else {
        QTRY_COMPARE(rig.screen(), QStringLiteral("pairing"));
        QCOMPARE(rig.c->errorText(), QString());
        QCOMPARE(rig.sessions.saves.last(), Session::unlinked(QStringLiteral("obs-secret")));
    }
}

// The streamer changed the password in OBS: the saved one is refused, at a start or when OBS
// comes back after it went away. That is not "OBS is closed", and waiting cannot mend it: the form
// asks for the new password, without the countdown, and the link is kept (with the chat that
// listens all along), so that a connect goes straight back to "connected" and saves it. When OBS's
// own settings hold another password, it is tried first.
enum class Refused { AtStart, WhenObsCameBack };
Q_DECLARE_METATYPE(Refused)

void TestLinkController::refusedSavedPassword_data()
{
    QTest::addColumn<Refused>("when");
    QTest::addColumn<QString>("inObsSettings");
    QTest::addColumn<bool>("asked");
    for (const auto &[when, name] :
        {std::pair{Refused::AtStart, "at start"}, std::pair{Refused::WhenObsCameBack, "when OBS came back"}}) {
        QTest::addRow("%s, nothing found", name) << when << QString() << true;
        QTest::addRow("%s, OBS's settings hold the new password", name)
            << when << QStringLiteral("new-secret") << false;
        QTest::addRow("%s, OBS's settings hold the refused one", name) << when << QStringLiteral("old-secret") << true;
        QTest::addRow("%s, OBS's settings hold another refused one", name) << when << QStringLiteral("stale") << true;
    }
}

void TestLinkController::refusedSavedPassword()
{
    QFETCH(Refused, when);
    QFETCH(QString, inObsSettings);
    QFETCH(bool, asked);
    LinkRig rig;
    Session stored = LinkRig::linkedSession();
    stored.obs_password = QStringLiteral("old-secret");
    rig.storeSession(stored);
    Session resaved = stored;
    resaved.obs_password = QStringLiteral("new-secret");
    if (when == Refused::WhenObsCameBack) {
        rig.obs.setPassword(QStringLiteral("old-secret"));
        rig.start();
        QTRY_VERIFY(rig.screen() == QStringLiteral("connected") && rig.c->obsConnected());
        QTRY_VERIFY(rig.chat.isOpen(0));
        rig.obs.closeAll(1001, QStringLiteral("OBS quit"));
        QTRY_VERIFY(!rig.c->obsConnected());
        QCOMPARE(rig.c->reconnectCountdown(), 30);
    }
    rig.obs.setPassword(QStringLiteral("new-secret"));
    if (!inObsSettings.isEmpty())
        rig.obsSettings.settings = FakeObsSettings::with(inObsSettings, rig.obs.url().port());
    const qsizetype savesBefore = rig.sessions.saves.size();
    const qsizetype identifiesBefore = rig.obs.identifyMessages().size();

    if (asked)
        QTest::ignoreMessage(QtInfoMsg, "OBS refused the saved password; asking for the new one");
    LogLines diagnostics("kestrap.controller");
    if (when == Refused::AtStart)
        rig.start();
    else
        rig.clock.advance(ObsPortWatch::Period); // OBS's port answers again at the next look

    if (asked) {
        QTRY_COMPARE(rig.screen(), QStringLiteral("obs"));
        // Said as what happened, above the field, with the account still linked.
        QCOMPARE(rig.c->errorText(), QString());
        QCOMPARE(rig.c->noticeText(),
            QStringLiteral("OBS's WebSocket password has changed. Enter the new one from Tools > WebSocket Server "
                           "Settings; your Kestrap account stays linked."));
        QCOMPARE(rig.c->noticeFor(), LinkController::NoticeFor::ObsPassword);
        // Nothing refused is offered again; the link stays, the stored Session too.
        QCOMPARE(rig.c->obsPassword(), QString());
        QVERIFY(rig.c->linked());
        QCOMPARE(rig.c->channel(), QStringLiteral("mychannel"));
        QCOMPARE(rig.sessions.saves.size(), savesBefore);
        QCOMPARE(rig.c->reconnectCountdown(), -1);

        rig.c->setObsPassword(QStringLiteral("new-secret"));
        rig.c->connectObs();
        QTRY_COMPARE(rig.screen(), QStringLiteral("connected"));
        QVERIFY(rig.logHas(QStringLiteral("Resumed link to #mychannel"), Activity::Kind::Success));
        QCOMPARE(diagnostics.lines.filter(QStringLiteral("accepted")),
            QStringList{"OBS accepted the password entered here; the link to #mychannel goes on"});
        QCOMPARE(rig.c->noticeText(), QString());
    } else {
        QTRY_VERIFY(rig.c->obsConnected());
        QCOMPARE(rig.obs.identifyMessages().size(), identifiesBefore + 2);
        QCOMPARE(diagnostics.lines.filter(QStringLiteral("accepted")),
            QStringList{"OBS accepted the password in its own settings; it had been changed in OBS"});
        if (when == Refused::AtStart)
            QTRY_VERIFY(rig.logHas(QStringLiteral("Restored link to #mychannel"), Activity::Kind::Success));
    }
    QTRY_VERIFY(rig.c->obsConnected());
    QCOMPARE(rig.screen(), QStringLiteral("connected"));
    QCOMPARE(rig.c->errorText(), QString());
    QTRY_COMPARE(rig.sessions.saves.value(savesBefore), resaved);
    // One chat connection, open: kept, or opened once the link resumed. The listener logs each
    // opening as it starts it, so a second one shows here even before it reaches the server.
    QTRY_VERIFY(rig.chat.isOpen(0));
    QCOMPARE(rig.chat.connectionCount(), 1);
    QCOMPARE(rig.logTexts().count(QStringLiteral("Connecting to your command channel...")), 1);
}

void TestLinkController::countdownAndRetryNow()
{
    LinkRig rig;
    rig.storeSession(LinkRig::linkedSession());
    // OBS takes the restore's connection and says nothing, until it gives up on it.
    rig.obs.setSilence(FakeObsServer::Silence::NoHello);
    rig.make();
    QList<int> seen;
    QObject::connect(rig.c, &LinkController::reconnectCountdownChanged, [&] { seen << rig.c->reconnectCountdown(); });
    rig.start();
    QTRY_COMPARE(rig.obs.connectionCount(), 1);
    rig.clock.advance(ObsClient::HandshakeDeadline);
    QTRY_COMPARE(rig.screen(), QStringLiteral("connected"));
    QCOMPARE(rig.obs.identifyMessages().size(), 0);
    QCOMPARE(seen, QList<int>{30});
    seen.clear();
    // From now on OBS answers, but is on its way out: each attempt is one Identify.
    rig.obs.setSilence(FakeObsServer::Silence::None);
    rig.obs.setGoingAway(true);

    // Until the first automatic attempt: 30, 29, ... 1 and back to 30. "Retry now" at 12 tries
    // at once and leaves the countdown alone.
    for (int second = 1; second <= 30; ++second) {
        rig.clock.advance(LinkController::ReconnectTick);
        if (rig.c->reconnectCountdown() == 12) {
            rig.c->retryObsNow();
            QVERIFY(rig.c->reconnecting());
            QTRY_COMPARE(rig.obs.identifyMessages().size(), 1);
            QTRY_VERIFY(!rig.c->reconnecting());
            QCOMPARE(rig.c->reconnectCountdown(), 12);
        }
    }
    QList<int> expected;
    for (int i = 29; i >= 1; --i)
        expected << i;
    expected << 30;
    QCOMPARE(seen, expected);
    QTRY_COMPARE(rig.obs.identifyMessages().size(), 2); // retry now, the attempt at 0
    QTRY_VERIFY(!rig.c->reconnecting());
    QCOMPARE(rig.screen(), QStringLiteral("connected"));
    QCOMPARE(rig.c->errorText(), QString());

    // OBS is up again: the next attempt identifies and the countdown stops.
    rig.obs.setGoingAway(false);
    rig.untilReconnectAttempt();
    QTRY_VERIFY(rig.c->obsConnected());
    QCOMPARE(rig.c->reconnectCountdown(), -1);
    QCOMPARE(rig.obs.identifyMessages().size(), 3);
    // Logged once the stream state has been read, a round trip after the identification.
    QTRY_VERIFY(rig.logHas(QStringLiteral("Connected to OBS Studio"), Activity::Kind::Success));
}

// An OBS that takes the connection and then never identifies: the restore gives up on it after
// the handshake deadline instead of "loading" for ever, and "Retry now" and the automatic attempts
// still reach OBS once it answers again.
void TestLinkController::silentObsDoesNotWedgeReconnect()
{
    LinkRig rig;
    rig.obs.setSilence(FakeObsServer::Silence::NoIdentified);
    rig.storeSession(LinkRig::linkedSession());
    rig.start();
    QTRY_COMPARE(rig.obs.identifyMessages().size(), 1);
    QCOMPARE(rig.screen(), QStringLiteral("loading"));
    rig.clock.advance(ObsClient::HandshakeDeadline);
    QTRY_COMPARE(rig.screen(), QStringLiteral("connected"));
    QVERIFY(!rig.c->obsConnected());
    QVERIFY(rig.logHas(QStringLiteral("Waiting for OBS — open it and I'll connect automatically.")));
    QTRY_COMPARE(rig.obs.connectionCount(), 0);

    // "Retry now" against the still silent OBS: it fails by the deadline and frees the way.
    rig.c->retryObsNow();
    QTRY_COMPARE(rig.obs.identifyMessages().size(), 2);
    QVERIFY(rig.c->reconnecting());
    rig.clock.advance(ObsClient::HandshakeDeadline);
    QTRY_VERIFY(!rig.c->reconnecting());

    // OBS answers again: "Retry now" connects.
    rig.obs.setSilence(FakeObsServer::Silence::None);
    rig.c->retryObsNow();
    QTRY_VERIFY(rig.c->obsConnected());
    QCOMPARE(rig.c->reconnectCountdown(), -1);
}

// OBS quits, and is opened again only as the first automatic attempt falls due: that attempt
// finds it.
void TestLinkController::reconnectAfterObsQuits()
{
    LinkRig rig;
    rig.obs.setObsWebSocketVersion(QStringLiteral("5.5.2"));
    QVERIFY(rig.restoreConnected());
    const int identifies = int(rig.obs.identifyMessages().size());
    // The log file tells when OBS went and came back, with its version and port.
    LogLines diagnostics("kestrap.controller");
    rig.obs.stopListening();
    rig.obs.closeAll(1001, QStringLiteral("OBS quit"));
    QTRY_VERIFY(!rig.c->obsConnected());
    QCOMPARE(diagnostics.lines, QStringList{"OBS lost (close code 1001: OBS quit)"});
    QCOMPARE(rig.c->reconnectCountdown(), 30);
    rig.clock.advance(29s);
    QCOMPARE(rig.obs.identifyMessages().size(), identifies);
    QVERIFY(rig.obs.resumeListening());
    rig.clock.advance(1s);
    QTRY_VERIFY(rig.c->obsConnected());
    QCOMPARE(rig.obs.identifyMessages().size(), identifies + 1);
    QCOMPARE(rig.c->reconnectCountdown(), -1);
    QCOMPARE(diagnostics.lines.filter(QStringLiteral("OBS connected")),
        QStringList{QStringLiteral("OBS connected on port %1 (obs-websocket 5.5.2)").arg(rig.obs.url().port())});
}

// "Open OBS Studio and Kestrap Link will connect automatically": OBS opening its port is noticed
// within one look at it (two seconds), long before the next 30-second attempt, whether OBS was
// not running when the link was restored or quit while connected.
void TestLinkController::obsOpeningIsNoticed_data()
{
    QTest::addColumn<bool>("quitWhileConnected");
    QTest::newRow("not running at start") << false;
    QTest::newRow("quit while connected") << true;
}

void TestLinkController::obsOpeningIsNoticed()
{
    QFETCH(bool, quitWhileConnected);
    LinkRig rig;
    if (quitWhileConnected) {
        QVERIFY(rig.restoreConnected());
        rig.obs.stopListening();
        rig.obs.closeAll(1001, QStringLiteral("OBS quit"));
        QTRY_VERIFY(!rig.c->obsConnected());
    } else {
        rig.obs.stopListening();
        rig.storeSession(LinkRig::linkedSession());
        rig.start();
        QTRY_COMPARE(rig.screen(), QStringLiteral("connected"));
    }
    const qsizetype identifies = rig.obs.identifyMessages().size();
    QCOMPARE(rig.c->reconnectCountdown(), 30);
    rig.clock.advance(3 * ObsPortWatch::Period);
    QVERIFY(!rig.c->obsConnected());

    QVERIFY(rig.obs.resumeListening());
    rig.clock.advance(ObsPortWatch::Period);
    QTRY_VERIFY(rig.c->obsConnected());
    QCOMPARE(rig.obs.identifyMessages().size(), identifies + 1);
    QCOMPARE(rig.c->reconnectCountdown(), -1);
    QTRY_VERIFY(rig.logHas(QStringLiteral("Connected to OBS Studio"), Activity::Kind::Success));
    QCOMPARE(rig.screen(), QStringLiteral("connected"));
}

// While OBS's own settings say its WebSocket server is off, the error box says so and how to turn
// it on: on the form, also after "Connect OBS" found nothing on the port, and on the "connected"
// screen while it waits for OBS. Once OBS runs with the server on, a connect clears it.
void TestLinkController::serverOffAdvice_data()
{
    QTest::addColumn<bool>("linked");
    QTest::newRow("the OBS form") << false;
    QTest::newRow("waiting for OBS") << true;
}

void TestLinkController::serverOffAdvice()
{
    QFETCH(bool, linked);
    const QString advice = QStringLiteral("OBS's WebSocket server is turned off. In OBS, open Tools > WebSocket "
                                          "Server Settings and tick Enable WebSocket server.");
    LinkRig rig;
    const int port = rig.obs.url().port();
    rig.obs.stopListening();
    rig.obsSettings.settings = FakeObsSettings::with(QStringLiteral("obs-secret"), port, false);
    if (linked)
        rig.storeSession(LinkRig::linkedSession());
    rig.start();
    QTRY_COMPARE(rig.screen(), linked ? QStringLiteral("connected") : QStringLiteral("obs"));
    QTRY_COMPARE(rig.c->errorText(), advice);

    if (!linked) {
        rig.c->connectObs();
        QTRY_VERIFY(rig.logHas(QStringLiteral("OBS Connection failed"), Activity::Kind::Error));
        QCOMPARE(rig.c->errorText(), advice);
    } else {
        rig.c->retryObsNow();
        QTRY_VERIFY(!rig.c->reconnecting());
        QCOMPARE(rig.c->errorText(), advice);
    }

    // OBS restarts with its server on: its settings say so, and its port answers.
    rig.obsSettings.settings = FakeObsSettings::with(QStringLiteral("obs-secret"), port, true);
    QVERIFY(rig.obs.resumeListening());
    if (linked) {
        rig.clock.advance(ObsPortWatch::Period);
        QTRY_VERIFY(rig.c->obsConnected());
    } else {
        rig.c->connectObs();
        QTRY_COMPARE(rig.screen(), QStringLiteral("pairing"));
    }
    QCOMPARE(rig.c->errorText(), QString());
}

void TestLinkController::kickSendsHeartbeatPerReconnect()
{
    LinkRig rig;
    QVERIFY(rig.restoreConnected(QStringLiteral("kick")));
    QCOMPARE(rig.c->platformLabel(), QStringLiteral("Kick"));
    QVERIFY(rig.cloud.waitForHeld(Cloud::Commands, 1));
    QCOMPARE(rig.cloud.count(Cloud::Heartbeat), 2);
    QCOMPARE(rig.chat.connectionCount(), 0);
    QVERIFY(!rig.logHas(QStringLiteral("Connecting to your command channel..."))); // none started
    for (int round = 1; round <= 2; ++round) {
        rig.obs.closeAll(1001, QStringLiteral("OBS quit"));
        QTRY_VERIFY(!rig.c->obsConnected());
        // The 30 seconds to the attempt also hold one tick of the heartbeat timer.
        rig.untilReconnectAttempt();
        QTRY_VERIFY(rig.c->obsConnected());
        QVERIFY(rig.cloud.waitForCount(Cloud::Heartbeat, 2 + 2 * round));
        // The attempt ends once its own heartbeat is answered.
        QTRY_VERIFY(!rig.c->reconnecting());
        QCOMPARE(rig.cloud.count(Cloud::Heartbeat), 2 + 2 * round);
    }
    QCOMPARE(rig.chat.connectionCount(), 0);
    QVERIFY(!rig.logHas(QStringLiteral("Connecting to your command channel...")));
}

void TestLinkController::twitchReconnectKeepsChatSlot()
{
    LinkRig rig;
    QVERIFY(rig.restoreConnected());
    QTRY_COMPARE(rig.chat.connectionCount(), 1);
    // The chat connection closes on its own: it stays in the slot and comes back by itself after
    // its pause, so an OBS reconnect does not start another one and sends no heartbeat.
    rig.chat.closeConnection(0);
    QTRY_VERIFY(rig.logHas(QStringLiteral("Command channel disconnected")));
    QVERIFY(rig.cloud.waitForHeld(Cloud::Commands, 1));
    QCOMPARE(rig.cloud.count(Cloud::Heartbeat), 2);
    rig.obs.closeAll(1001, QStringLiteral("OBS quit"));
    QTRY_VERIFY(!rig.c->obsConnected());
    rig.untilReconnectAttempt();
    QTRY_VERIFY(rig.c->obsConnected());
    QVERIFY(rig.cloud.waitForCount(Cloud::Heartbeat, 3)); // the timer's tick on the way
    // An attempt that sent a heartbeat would end only once it is answered.
    QTRY_VERIFY(!rig.c->reconnecting());
    QCOMPARE(rig.cloud.count(Cloud::Heartbeat), 3);
    QTRY_COMPARE(rig.chat.connectionCount(), 2);
    QTRY_VERIFY(rig.chat.isOpen(1));
    QVERIFY(rig.c->chatHeld());
}

enum class Action { SwitchProfile, DisconnectAll, ForgetSetup };
Q_DECLARE_METATYPE(Action)

void TestLinkController::actions_data()
{
    QTest::addColumn<Action>("action");
    QTest::addColumn<QString>("said"); // in the log file
    QTest::newRow("Switch chat/profile") << Action::SwitchProfile
                                         << "Switch chat/profile: unlinking #mychannel, OBS stays connected";
    QTest::newRow("Disconnect OBS + chat")
        << Action::DisconnectAll << "Disconnect: the link and OBS are ended, the setup is kept";
    QTest::newRow("Forget setup") << Action::ForgetSetup
                                  << "Forget setup: the link and OBS are ended and this computer's setup is deleted";
}

void TestLinkController::actions()
{
    QFETCH(Action, action);
    QFETCH(QString, said);
    LinkRig rig;
    QVERIFY(rig.restoreConnected());
    QTRY_COMPARE(rig.chat.connectionCount(), 1);
    QVERIFY(rig.cloud.waitForHeld(Cloud::Commands, 1));
    const QStringList logBefore = rig.logTexts();
    LogLines diagnostics("kestrap.controller");
    // OBS's settings say its server is off (they are stale: it answers); the "obs" screen these
    // actions lead to shows no error of its own all the same.
    rig.obsSettings.settings = FakeObsSettings::with(QStringLiteral("obs-secret"), rig.obs.url().port(), false);

    switch (action) {
    case Action::SwitchProfile:
        QCoro::waitFor(rig.c->switchProfileTask());
        break;
    case Action::DisconnectAll:
        QCoro::waitFor(rig.c->endLinkTask(LinkController::KeepStoredSession));
        break;
    case Action::ForgetSetup:
        QCoro::waitFor(rig.c->endLinkTask(LinkController::ForgetStoredSession));
        break;
    }

    // Every action tells the service first, with the credentials, and ends the link here.
    const auto disconnects = rig.cloud.requests(Cloud::Disconnect);
    QCOMPARE(disconnects.size(), 1);
    QCOMPARE(disconnects.first().body, LinkRig::credentialsBody());
    QVERIFY(!rig.c->linked());
    QCOMPARE(rig.c->channel(), QString());
    QCOMPARE(rig.c->setupCode(), QString());
    QTRY_VERIFY(!rig.chat.isOpen(0));
    // Leaving "connected" ended the long poll.
    QTRY_COMPARE(rig.cloud.heldCount(Cloud::Commands), 0);
    const int polls = rig.cloud.count(Cloud::Commands);

    const Session unlinked{
        QStringLiteral("obs-secret"), QString(), QString(), std::nullopt, std::nullopt, std::nullopt};
    switch (action) {
    case Action::SwitchProfile:
        QCOMPARE(rig.screen(), QStringLiteral("pairing"));
        QCOMPARE(
            rig.logTexts(), logBefore + QStringList{QStringLiteral("Ready to pair with a different chat/profile.")});
        QCOMPARE(rig.c->noticeText(),
            QStringLiteral("OBS is still connected. Enter the setup code from the dashboard profile "
                           "you want this app to control."));
        QCOMPARE(rig.c->obsPassword(), QStringLiteral("obs-secret"));
        QCOMPARE(rig.storedSession(), std::optional(unlinked));
        QVERIFY(rig.c->obsConnected());
        QVERIFY(rig.obs.connectionCount() == 1);
        QVERIFY(!rig.c->chatHeld());
        QVERIFY(!rig.logTexts().contains(QStringLiteral("Command channel disconnected")));
        break;
    case Action::DisconnectAll:
    case Action::ForgetSetup:
        QCOMPARE(rig.screen(), QStringLiteral("obs"));
        QCOMPARE(rig.c->obsPassword(), QStringLiteral("obs-secret")); // found in OBS's settings
        QCOMPARE(rig.c->noticeText(), QString());
        QCOMPARE(rig.c->errorText(), QString());
        QTRY_VERIFY(!rig.c->obsConnected());
        QTRY_COMPARE(rig.obs.connectionCount(), 0);
        // The chat close is reported while the disconnect call runs, before the log is emptied.
        QCOMPARE(rig.logTexts(), QStringList());
        if (action == Action::DisconnectAll) {
            QCOMPARE(rig.storedSession(), std::optional(LinkRig::linkedSession()));
            QCOMPARE(rig.sessions.clears, 0);
        } else {
            QVERIFY(!rig.storedSession());
            QCOMPARE(rig.sessions.clears, 1);
        }
        break;
    }
    // Said once; OBS closed by our own hand is not OBS lost.
    QCOMPARE(diagnostics.lines.filter(QRegularExpression(QStringLiteral("^(Switch|Disconnect|Forget|OBS lost)"))),
        QStringList{said});
    // No crash alert from our own disconnect, and no further polling.
    QVERIFY(!rig.logHas(kLost));
    QCOMPARE(rig.cloud.count(Cloud::CrashAlert), 0);
    QCOMPARE(rig.cloud.count(Cloud::Commands), polls);
    // The suppression ends 1000 ms after the action.
    QVERIFY(rig.c->userDisconnectSuppressed());
    rig.clock.advance(LinkController::SuppressionAfterAction - 1ms);
    QVERIFY(rig.c->userDisconnectSuppressed());
    rig.clock.advance(1ms);
    QVERIFY(!rig.c->userDisconnectSuppressed());
}

void TestLinkController::crashAlertOncePerConnection()
{
    LinkRig rig;
    rig.obs.setStreamActive(true);
    QVERIFY(rig.restoreConnected());
    QVERIFY(rig.c->streaming());
    QSignalSpy raised(rig.c, &LinkController::crashAlertRaised);

    // The socket goes without a close frame: both ConnectionError and ConnectionClosed.
    int errors = 0, closes = 0;
    {
        QObject scope;
        QObject::connect(rig.frontEnd->obs.get(), &ObsClient::errorOccurred, &scope, [&] { ++errors; });
        QObject::connect(rig.frontEnd->obs.get(), &ObsClient::closed, &scope, [&] { ++closes; });
        rig.obs.setGoingAway(true);
        rig.obs.dropAll();
        QVERIFY(rig.cloud.waitForCount(Cloud::CrashAlert, 1));
        QTRY_VERIFY(errors >= 1 && closes >= 1);
    }
    // Failed reconnection attempts raise nothing more.
    const int identifies = int(rig.obs.identifyMessages().size());
    for (int attempt = 1; attempt <= 2; ++attempt) {
        rig.untilReconnectAttempt();
        QTRY_COMPARE(rig.obs.identifyMessages().size(), identifies + attempt);
        QTRY_VERIFY(!rig.c->reconnecting());
    }
    QCOMPARE(rig.crashAlertEvents(), 1);
    QCOMPARE(rig.c->activityLog()->entries().count(LogEntry{kLost, Activity::Kind::Error}), 1);
    QCOMPARE(raised.count(), 1); // what the host turns into a notification

    // It carries the restored link (its wire form is liveness's own test).
    QVERIFY(rig.cloud.requests(Cloud::CrashAlert)
                .first()
                .body.startsWith(R"({"serverId":"srv-1","linkToken":"tok-1","eventId":")"));

    // The automatic reconnect identifies again and re-arms it: the next loss raises a second one.
    rig.obs.setGoingAway(false);
    rig.untilReconnectAttempt();
    QTRY_VERIFY(rig.c->obsConnected());
    rig.obs.closeAll(1006, QString());
    QTRY_COMPARE_WITH_TIMEOUT(rig.crashAlertEvents(), 2, 20000);
    QCOMPARE(rig.c->activityLog()->entries().count(LogEntry{kLost, Activity::Kind::Error}), 2);
}

void TestLinkController::crashAlertWindow_data()
{
    addCrashWindowCases();
}

void TestLinkController::crashAlertWindow()
{
    QFETCH(bool, sawStream);
    QFETCH(qint64, sinceChangeMs);
    QFETCH(bool, alert);
    LinkRig rig;
    QVERIFY(rig.restoreConnected());
    QVERIFY(!rig.c->streaming());
    if (sawStream) {
        rig.obs.emitEvent(QStringLiteral("StreamStateChanged"),
            QJsonObject{{"outputActive", false}, {"outputState", "OBS_WEBSOCKET_OUTPUT_STOPPED"}});
        QTRY_COMPARE(rig.c->lastStreamStateTime(), rig.clock.nowMs());
    }
    rig.clock.advance(std::chrono::milliseconds(sinceChangeMs));
    rig.obs.closeAll(1006, QString());
    QTRY_VERIFY(!rig.c->obsConnected());
    QCOMPARE(rig.logHas(kLost, Activity::Kind::Error), alert);
    QVERIFY(rig.cloud.waitForCount(Cloud::CrashAlert, alert ? 1 : 0));
    QCOMPARE(rig.crashAlertEvents(), alert ? 1 : 0);
}

void TestLinkController::crashAlertOffConnected()
{
    LinkRig rig;
    rig.obs.setStreamActive(true);
    QVERIFY(rig.pairingWithObs());
    QVERIFY(rig.c->streaming());
    rig.obs.dropAll();
    QTRY_VERIFY(!rig.c->obsConnected());
    QVERIFY(!rig.logHas(kLost));
    QCOMPARE(rig.cloud.count(Cloud::CrashAlert), 0);
    QCOMPARE(rig.c->reconnectCountdown(), -1); // no reconnect off "connected"
}

void TestLinkController::crashAlertSuppressedDuringAction()
{
    LinkRig rig;
    rig.obs.setStreamActive(true);
    QVERIFY(rig.restoreConnected());
    // The disconnect call hangs; meanwhile OBS goes away on its own while still "connected".
    rig.cloud.setAnswer(Cloud::Disconnect, CloudAnswer::hold());
    rig.c->switchProfile();
    QVERIFY(rig.cloud.waitForHeld(Cloud::Disconnect, 1));
    QVERIFY(rig.c->userDisconnectSuppressed());
    QCOMPARE(rig.screen(), QStringLiteral("connected"));
    rig.obs.dropAll();
    QTRY_VERIFY(!rig.c->obsConnected());
    rig.cloud.releaseHeld(Cloud::Disconnect, CloudAnswer::json({}));
    QTRY_COMPARE(rig.screen(), QStringLiteral("pairing"));
    QVERIFY(!rig.logHas(kLost));
    QCOMPARE(rig.cloud.count(Cloud::CrashAlert), 0);
    // The suppression ends on its own after the action.
    rig.clock.advance(LinkController::SuppressionAfterAction);
    QVERIFY(!rig.c->userDisconnectSuppressed());
}

void TestLinkController::crashAlertSuppressedAfterAction()
{
    LinkRig rig;
    rig.obs.setStreamActive(true);
    QVERIFY(rig.restoreConnected());
    // Switch profile and pair again at once: back on "connected" while the suppression lasts.
    QCoro::waitFor(rig.c->switchProfileTask());
    rig.cloud.setAnswer(
        Cloud::Init, CloudAnswer::json({{"serverId", "srv-2"}, {"linkToken", "tok-2"}, {"channel", "next"}}));
    rig.c->setSetupCode(QStringLiteral("222222"));
    rig.c->submitSetupCode();
    QTRY_COMPARE(rig.screen(), QStringLiteral("connected"));
    rig.clock.advance(LinkController::SuppressionAfterAction - 1ms);
    QVERIFY(rig.c->userDisconnectSuppressed());
    rig.obs.dropAll();
    QTRY_VERIFY(!rig.c->obsConnected());
    QVERIFY(!rig.logHas(kLost));

    // Once it has ended, the same loss raises the alert.
    rig.untilReconnectAttempt();
    QTRY_VERIFY(rig.c->obsConnected());
    QVERIFY(!rig.c->userDisconnectSuppressed());
    rig.obs.dropAll();
    QVERIFY(rig.cloud.waitForCount(Cloud::CrashAlert, 1));
    QVERIFY(rig.cloud.requests(Cloud::CrashAlert)
                .first()
                .body.startsWith("{\"serverId\":\"srv-2\",\"linkToken\":\"tok-2\",\"eventId\":\""));
}

// The end of an earlier action's suppression does not end the suppression of one still under
// way: its own OBS close is no crash.
void TestLinkController::overlappingActionsKeepSuppression()
{
    LinkRig rig;
    rig.obs.setStreamActive(true);
    QVERIFY(rig.restoreConnected());
    QCoro::waitFor(rig.c->switchProfileTask());
    rig.cloud.setAnswer(
        Cloud::Init, CloudAnswer::json({{"serverId", "srv-2"}, {"linkToken", "tok-2"}, {"channel", "next"}}));
    rig.c->setSetupCode(QStringLiteral("222222"));
    rig.c->submitSetupCode();
    QTRY_COMPARE(rig.screen(), QStringLiteral("connected"));

    // "Disconnect OBS + chat" while the first suppression runs; its disconnect call hangs past
    // the first suppression's end, then it closes OBS.
    rig.cloud.setAnswer(Cloud::Disconnect, CloudAnswer::hold());
    rig.c->disconnectAll();
    QVERIFY(rig.cloud.waitForHeld(Cloud::Disconnect, 1));
    rig.clock.advance(LinkController::SuppressionAfterAction);
    QVERIFY(rig.c->userDisconnectSuppressed());
    rig.cloud.releaseHeld(Cloud::Disconnect, CloudAnswer::json({}));
    QTRY_VERIFY(!rig.c->obsConnected());
    QCOMPARE(rig.screen(), QStringLiteral("obs"));
    QVERIFY(!rig.logHas(kLost));
    QCOMPARE(rig.cloud.count(Cloud::CrashAlert), 0);
    rig.clock.advance(LinkController::SuppressionAfterAction);
    QVERIFY(!rig.c->userDisconnectSuppressed());
}

void TestLinkController::logKeepsNewestTen()
{
    LinkRig rig;
    rig.make();
    for (int i = 1; i <= 11; ++i)
        rig.c->addLogEntry(QStringLiteral("entry %1").arg(i), i == 11 ? Activity::Kind::Success : Activity::Kind::Info);
    const auto entries = rig.c->activityLog()->entries();
    QCOMPARE(entries.size(), 10);
    QCOMPARE(entries.first(), (LogEntry{QStringLiteral("entry 2"), Activity::Kind::Info}));
    QCOMPARE(entries.last(), (LogEntry{QStringLiteral("entry 11"), Activity::Kind::Success}));
}

void TestLinkController::versionAndShellActions()
{
    LinkRig rig;
    rig.config.version = QStringLiteral("9.8.7");
    rig.shell = std::make_unique<Shell>(rig.config);
    rig.shell->setUrlOpener([&](const QUrl &url) {
        rig.opened << url.toString();
        return true;
    });
    rig.make();
    QCOMPARE(rig.c->appVersion(), QString());
    QCOMPARE(rig.screen(), QStringLiteral("loading"));
    rig.frontEnd->start();
    QCOMPARE(rig.c->appVersion(), QStringLiteral("9.8.7"));
    rig.c->openChatSettings();
    QCOMPARE(rig.opened, QStringList{QStringLiteral("https://dashboard.invalid/dashboard/config")});
}

QTEST_MAIN(TestLinkController)
#include "tst_linkcontroller.moc"
