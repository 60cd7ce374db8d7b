// Both roads of pairing as the user sees them from the "pairing" screen: the texts, the screens,
// the link established and the Session saved. Pairing's own timing is tested on its own.

#include "controller/pairingflow.h"
#include "fakelinkseam.h"
#include "linkrig.h"
#include "loglines.h"
#include "pairinganswers.h"

using Cloud = FakeCloudServer;
using namespace std::chrono_literals;

using namespace pairing_answers;

namespace {
// Lets the sign-in's pause before its next poll run out, once the pause has begun (on this screen
// it is the only timer running and no call is in flight), and waits for that poll.
bool nextPoll(LinkRig &rig)
{
    // The count before the wait lets the final check ask for exactly one more poll than had been
    // made.
    const int polls = rig.cloud.count(Cloud::DevicePoll);
    // Exactly one active timer with no call in flight means the pause before the next poll has
    // started; advancing the fake clock any earlier would move time before the timer exists and
    // the pause would never run out.
    if (!QTest::qWaitFor(
            [&] { return rig.c->cloudApi().requestsInFlight() == 0 && rig.clock.activeTimers() == 1; }, 5000))
        return false;
    // One second of fake time is then advanced, and the wait that follows succeeds only once the
    // next poll has reached the fake service.
    rig.clock.advance(1s);
    return rig.cloud.waitForCount(Cloud::DevicePoll, polls + 1);
}
// The Session a rig holds after pairingWithObs with nothing linked: only the OBS password, with
// code, channel, server id, token and platform empty (field order as in the full Session compared
// further down). Tests compare against it to show that a failed road saved no link.
const Session kUnlinked{QStringLiteral("obs-secret"), QString(), QString(), std::nullopt, std::nullopt, std::nullopt};
} // namespace

class TestPairingFlow : public QObject
{
    Q_OBJECT

private slots:
    void signInApprovedWithoutStatus();
    void cancelTiming_data();
    void cancelTiming();
    void expiry();
    void signInWithoutBrowser();
    void signInFailures_data();
    void signInFailures();
    void obsNotIdentified_data();
    void obsNotIdentified();
    void setupCodeAsTyped_data();
    void setupCodeAsTyped();
    void setupCodeFailures_data();
    void setupCodeFailures();
    void emptySetupCodeComesFirst();
    void refusedDuringEstablishLink();
    void kickGrant();

    // The flow alone, against a fake of the controller's side of the seam.
    void roadEndings_data();
    void roadEndings();
    void signInCancelled();
    void linkRefusedIsNotSaved();
    void endingWhileServiceUnreachable_data();
    void endingWhileServiceUnreachable();
};

void TestPairingFlow::signInApprovedWithoutStatus()
{
    LinkRig rig;
    QVERIFY(rig.pairingWithObs());
    // Two polls are queued in order: the first says pending and the second approves, so the test
    // needs two nextPoll() calls.
    rig.cloud.queueAnswer(Cloud::DeviceStart, startAnswer(1, isoAt(rig.clock.nowMs() + 600000)));
    rig.cloud.queueAnswer(Cloud::DevicePoll, CloudAnswer::json({{"status", "pending"}}));
    // The grant's own channel is empty, so the channel the user sees, logs and stores (fromtwitch)
    // can only come from the twitchChannel field added next.
    QJsonObject approved = grant(QString());
    approved.insert("twitchChannel", "fromtwitch");
    rig.cloud.queueAnswer(Cloud::DevicePoll, CloudAnswer::json(approved));

    QStringList shownCodes;
    // The user code is cleared once the link is made, so each signInChanged records what is shown,
    // proving it was on screen at some point.
    QObject::connect(rig.c, &LinkController::signInChanged, [&] { shownCodes << rig.c->shownUserCode(); });
    LogLines diagnostics("kestrap.controller");
    rig.c->startSignIn();
    QVERIFY(rig.c->signInActive());
    QVERIFY(nextPoll(rig));
    QVERIFY(nextPoll(rig));
    QTRY_COMPARE(rig.screen(), QStringLiteral("connected"));
    QTRY_VERIFY(!rig.c->signInActive());
    QVERIFY(shownCodes.contains(QStringLiteral("ABCD-EFGH")));
    QCOMPARE(rig.c->shownUserCode(), QString());
    QCOMPARE(rig.opened, QStringList{QStringLiteral("https://kestrap.invalid/link?code=ABCD-EFGH")});

    const QStringList log = rig.logTexts();
    // The log may already hold lines from reaching OBS, so the sign-in's lines are found by their
    // first text and then checked to follow each other.
    const qsizetype first = log.indexOf(QStringLiteral("Starting sign-in..."));
    QVERIFY(first >= 0);
    QCOMPARE(log.mid(first, 3),
        (QStringList{QStringLiteral("Starting sign-in..."),
            QStringLiteral("Waiting for you to approve in the browser..."),
            QStringLiteral("Connected to #fromtwitch")}));
    QCOMPARE(rig.c->noticeText(), QString());
    QCOMPARE(rig.c->errorText(), QString());
    // The log file says when the browser sign-in began and how it ended.
    QTRY_COMPARE(diagnostics.lines.filter(QStringLiteral("browser sign-in")),
        (QStringList{"browser sign-in started", "browser sign-in ended: linked to #fromtwitch"}));

    // The start call is bare; each poll sends the device code.
    const auto start = rig.cloud.requests(Cloud::DeviceStart);
    QCOMPARE(start.size(), 1);
    QVERIFY(!start.first().hasHeader("Content-Type"));
    QCOMPARE(start.first().body, QByteArray());
    const auto polls = rig.cloud.requests(Cloud::DevicePoll);
    QCOMPARE(polls.size(), 2);
    // Each poll body carries the device code that the fake start answer handed out.
    QCOMPARE(polls.first().body, QByteArray(R"({"deviceCode":"dev-42"})"));

    // The gating heartbeat and the one on entering "connected", with the new credentials.
    QVERIFY(rig.cloud.waitForCount(Cloud::Heartbeat, 2));
    QCOMPARE(rig.cloud.requests(Cloud::Heartbeat).first().body, LinkRig::credentialsBody("srv-7", "tok-7"));
    QCOMPARE(rig.storedSession(),
        std::optional(Session{QStringLiteral("obs-secret"), QString(), QStringLiteral("fromtwitch"),
            QStringLiteral("srv-7"), QStringLiteral("tok-7"), QStringLiteral("twitch")}));
    // A Twitch grant opens the chat connection once.
    QTRY_COMPARE(rig.chat.connectionCount(), 1);
}

void TestPairingFlow::cancelTiming_data()
{
    // beforeStartAnswers puts the cancel while the start call is still held; otherwise it comes
    // during the wait after the start has answered. polls is how many polls reached the service,
    // and linked whether the poll after the cancel still linked.
    QTest::addColumn<bool>("beforeStartAnswers");
    QTest::addColumn<QJsonObject>("pollAnswer");
    QTest::addColumn<int>("polls");
    QTest::addColumn<bool>("linked");
    QTest::newRow("during the wait, then pending") << false << QJsonObject{{"status", "pending"}} << 1 << false;
    // An approval that arrives after a cancel still links: it wins over the cancel.
    QTest::newRow("during the wait, then approved") << false << grant() << 1 << true;
    QTest::newRow("before the start call answers") << true << QJsonObject{{"status", "pending"}} << 0 << false;
}

void TestPairingFlow::cancelTiming()
{
    QFETCH(bool, beforeStartAnswers);
    QFETCH(QJsonObject, pollAnswer);
    QFETCH(int, polls);
    QFETCH(bool, linked);
    LinkRig rig;
    QVERIFY(rig.pairingWithObs());
    rig.cloud.setAnswer(Cloud::DevicePoll, CloudAnswer::json(pollAnswer));
    LogLines diagnostics("kestrap.controller");
    if (beforeStartAnswers) {
        // Holding the start call lets the cancel land while that call is in flight, before any
        // poll could be scheduled.
        rig.cloud.queueAnswer(Cloud::DeviceStart, CloudAnswer::hold());
        rig.c->startSignIn();
        QVERIFY(rig.cloud.waitForHeld(Cloud::DeviceStart, 1));
        rig.c->cancelSignIn();
        // The start answer arrives after the cancel: the approval page still opens, but no poll
        // follows.
        rig.cloud.releaseHeld(Cloud::DeviceStart, startAnswer(200, isoAt(rig.clock.nowMs() + 600000)));
    } else {
        rig.cloud.queueAnswer(Cloud::DeviceStart, startAnswer(200, isoAt(rig.clock.nowMs() + 600000)));
        rig.c->startSignIn();
        QTRY_VERIFY(rig.logHas(QStringLiteral("Waiting for you to approve in the browser...")));
        rig.c->cancelSignIn(); // during the first cycle's wait
        QVERIFY(nextPoll(rig)); // a pending answer ends the sign-in at the next cycle's start
    }
    QTRY_VERIFY(!rig.c->signInActive());
    QCOMPARE(rig.opened.size(), 1); // the approval page opened either way
    QCOMPARE(rig.cloud.count(Cloud::DevicePoll), polls);
    QCOMPARE(rig.c->errorText(), QString());
    // Sign-in cancelled is logged as an error only when the sign-in did not end linked.
    QCOMPARE(rig.logHas(QStringLiteral("Sign-in cancelled."), Activity::Kind::Error), !linked);
    QCOMPARE(rig.screen(), linked ? QStringLiteral("connected") : QStringLiteral("pairing"));
    QCOMPARE(rig.c->linked(), linked);
    // A cancelled sign-in leaves the stored Session exactly as it was before the road began.
    if (!linked)
        QCOMPARE(rig.storedSession(), std::optional(kUnlinked));
    QTRY_COMPARE(diagnostics.lines.filter(QStringLiteral("browser sign-in")),
        (QStringList{"browser sign-in started",
            linked ? "browser sign-in ended: linked to #" + rig.c->channel() : "browser sign-in ended: cancelled"}));
}

// The service says the sign-in expired: the controller's texts, and no change of screen.
void TestPairingFlow::expiry()
{
    LinkRig rig;
    QVERIFY(rig.pairingWithObs());
    rig.cloud.queueAnswer(Cloud::DeviceStart, startAnswer(1, isoAt(rig.clock.nowMs() + 600000)));
    // Every poll gets the expired answer, so the first poll after the pause already ends the
    // sign-in.
    rig.cloud.setAnswer(Cloud::DevicePoll, CloudAnswer::json({{"status", "expired"}}));
    rig.c->startSignIn();
    QVERIFY(nextPoll(rig));
    QTRY_COMPARE(rig.c->errorText(), kExpired);
    QVERIFY(!rig.c->signInActive());
    QVERIFY(rig.logHas(kExpired, Activity::Kind::Error));
    QCOMPARE(rig.opened.size(), 1);
    // Expiry leaves the user on "pairing" to try again or use a setup code.
    QCOMPARE(rig.screen(), QStringLiteral("pairing"));
}

// No browser opens the approval page: the address stays on screen to open by hand (selectable in
// the error box), the user code stays shown, and an approval made that way still links.
void TestPairingFlow::signInWithoutBrowser()
{
    LinkRig rig;
    QVERIFY(rig.pairingWithObs());
    // An opener that returns false is how the rig makes opening the page fail.
    rig.shell->setUrlOpener([](const QUrl &) { return false; });
    rig.cloud.queueAnswer(Cloud::DeviceStart, startAnswer(1, isoAt(rig.clock.nowMs() + 600000)));
    rig.cloud.queueAnswer(Cloud::DevicePoll, CloudAnswer::json({{"status", "pending"}}));
    rig.cloud.queueAnswer(Cloud::DevicePoll, CloudAnswer::json(grant(QStringLiteral("mychannel"))));
    // QTest::ignoreMessage also makes the test fail if this info line is never logged, so it
    // checks that the sign-in reports the channel it paired with.
    QTest::ignoreMessage(QtInfoMsg, "paired by sign-in with twitch channel #mychannel");
    rig.c->startSignIn();
    QTRY_COMPARE(rig.c->errorText(),
        QStringLiteral("The URL could not be opened: https://kestrap.invalid/link?code=ABCD-EFGH. Open the address by "
                       "hand in a browser to approve this computer, or cancel and use a setup code instead."));
    // The view offers the address to copy while the sign-in waits for it.
    QCOMPARE(rig.c->approvalUrl(), QStringLiteral("https://kestrap.invalid/link?code=ABCD-EFGH"));
    QVERIFY(rig.c->signInActive());
    QCOMPARE(rig.c->shownUserCode(), QStringLiteral("ABCD-EFGH"));
    QVERIFY(nextPoll(rig));
    // A pending poll does not clear the user code while the address must still be opened by hand.
    QCOMPARE(rig.c->shownUserCode(), QStringLiteral("ABCD-EFGH"));
    QVERIFY(nextPoll(rig));
    QTRY_COMPARE(rig.screen(), QStringLiteral("connected"));
    QCOMPARE(rig.c->errorText(), QString());
    QVERIFY(rig.c->linked());
    // Once linked, the address to copy is withdrawn along with the error text.
    QCOMPARE(rig.c->approvalUrl(), QString());
}

void TestPairingFlow::signInFailures_data()
{
    // start and poll are the service's answers; text is what must reach both the error box and the
    // log. The poll answer matters only in rows whose start succeeds.
    QTest::addColumn<CloudAnswer>("start");
    QTest::addColumn<CloudAnswer>("poll");
    QTest::addColumn<QString>("text");
    // No rig exists yet in a _data function, so the expiry is built from LinkRig::Epoch, ten
    // minutes (600000 ms) on, where the other tests use the rig's clock.
    const CloudAnswer okStart = startAnswer(1, isoAt(LinkRig::Epoch + 600000));
    // Texts that the service sends are shown unchanged; the others are this program's.
    const QString chatSettings = QStringLiteral("Save your chat settings first, then try again.");
    // The service's error field on a failed start is not shown; the program's own text is.
    QTest::newRow("start 500") << CloudAnswer::withStatus(500, {{"error", "ignored"}}) << CloudAnswer()
                               << QStringLiteral("Could not start sign-in. Try again.");
    // An unreadable start gives "Sign-in failed" with no full stop, while the poll failures below
    // end with one: the two texts differ.
    QTest::newRow("start not JSON") << CloudAnswer::raw("<html>") << CloudAnswer() << QStringLiteral("Sign-in failed");
    QTest::newRow("poll error text") << okStart << CloudAnswer::withStatus(400, {{"error", chatSettings}})
                                     << chatSettings;
    QTest::newRow("poll error without text")
        << okStart << CloudAnswer::withStatus(500) << QStringLiteral("Sign-in failed.");
    QTest::newRow("poll not JSON") << okStart << CloudAnswer::raw("oops", 502) << QStringLiteral("Sign-in failed.");
    // An approval that carries no server id or token cannot make a link.
    QTest::newRow("approved without credentials") << okStart << CloudAnswer::json({{"channel", "x"}})
                                                  << QStringLiteral("The service sent an incomplete link. Try again.");
}

void TestPairingFlow::signInFailures()
{
    QFETCH(CloudAnswer, start);
    QFETCH(CloudAnswer, poll);
    QFETCH(QString, text);
    LinkRig rig;
    QVERIFY(rig.pairingWithObs());
    rig.cloud.queueAnswer(Cloud::DeviceStart, start);
    rig.cloud.setAnswer(Cloud::DevicePoll, poll);
    // The log file tells the outcome too.
    QTest::ignoreMessage(QtInfoMsg, qPrintable(QStringLiteral("browser sign-in ended: failed: ") + text));
    rig.c->startSignIn();
    // Only a JSON start with status 200 leads to a poll; the other start answers fail before any
    // pause begins, so waiting for a poll there would time out.
    if (start.status == 200 && start.body.startsWith('{'))
        QVERIFY(nextPoll(rig));
    QTRY_COMPARE(rig.c->errorText(), text);
    QVERIFY(rig.logHas(text, Activity::Kind::Error));
    // The view offers the chat settings only for the service's text that asks for them.
    QCOMPARE(rig.c->chatSettingsNeeded(), text.contains(QStringLiteral("Save your chat settings first")));
    QTRY_VERIFY(!rig.c->signInActive());
    QCOMPARE(rig.screen(), QStringLiteral("pairing"));
    QVERIFY(!rig.c->linked());
    QCOMPARE(rig.storedSession(), std::optional(kUnlinked));
    // No heartbeat is sent, since nothing was granted.
    QCOMPARE(rig.cloud.count(Cloud::Heartbeat), 0);
}

// Each road's own text, also when OBS's settings say its server is off (the "obs" screen it leads
// to does not put its advice over it).
void TestPairingFlow::obsNotIdentified_data()
{
    QTest::addColumn<bool>("serverOffInSettings");
    QTest::newRow("no settings found") << false;
    QTest::newRow("settings say the server is off") << true;
}

void TestPairingFlow::obsNotIdentified()
{
    QFETCH(bool, serverOffInSettings);
    LinkRig rig;
    QVERIFY(rig.pairingWithObs());
    // Close code 1001 drops the OBS connection, and the test waits until the controller has
    // noticed.
    rig.obs.closeAll(1001, QStringLiteral("bye"));
    QTRY_VERIFY(!rig.c->obsConnected());
    // Settings that say OBS's server is off would normally bring the "obs" screen's advice; the
    // texts checked below must still be each road's own.
    if (serverOffInSettings)
        rig.obsSettings.settings = FakeObsSettings::with(QStringLiteral("obs-secret"), rig.obs.url().port(), false);
    rig.c->setSetupCode(QStringLiteral("123456"));
    rig.c->submitSetupCode();
    // The refusal is synchronous, so plain QCOMPARE is used rather than QTRY.
    QCOMPARE(
        rig.c->errorText(), QStringLiteral("OBS is not connected. Connect OBS first, then enter your setup code."));
    QCOMPARE(rig.screen(), QStringLiteral("obs"));
    rig.c->startSignIn();
    QCOMPARE(rig.c->errorText(), QStringLiteral("OBS is not connected. Connect OBS first, then sign in."));
    QVERIFY(rig.logHas(QStringLiteral("Can't finish setup — OBS is not connected."), Activity::Kind::Error));
    QCOMPARE(rig.screen(), QStringLiteral("obs"));
    QVERIFY(!rig.c->signInActive());
    // Neither road reached the service while OBS was not identified.
    QCOMPARE(rig.cloud.requests().size(), 0);
}

void TestPairingFlow::setupCodeAsTyped_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("query");
    // code is what the user enters, query what reaches the service, and kept what the field and
    // the log show afterwards.
    QTest::addColumn<QString>("kept");
    // As people paste it: spaces anywhere, and a dash between the halves, are not part of it and
    // do not count against the six characters.
    QTest::newRow("plain") << QStringLiteral("192847") << QStringLiteral("code=192847") << QStringLiteral("192847");
    QTest::newRow("leading space") << QStringLiteral(" 123456") << QStringLiteral("code=123456")
                                   << QStringLiteral("123456");
    QTest::newRow("space between halves")
        << QStringLiteral("123 456") << QStringLiteral("code=123456") << QStringLiteral("123456");
    QTest::newRow("dash between halves") << QStringLiteral("ABC-DEF") << QStringLiteral("code=ABCDEF")
                                         << QStringLiteral("ABCDEF");
    QTest::newRow("tab and line break") << QStringLiteral("\t12 34 56\n") << QStringLiteral("code=123456")
                                        << QStringLiteral("123456");
}

void TestPairingFlow::setupCodeAsTyped()
{
    QFETCH(QString, code);
    QFETCH(QString, query);
    QFETCH(QString, kept);
    LinkRig rig;
    QVERIFY(rig.pairingWithObs());
    rig.cloud.setAnswer(Cloud::Init, CloudAnswer::json(grant()));
    rig.c->setSetupCode(code);
    rig.c->submitSetupCode();
    QTRY_COMPARE(rig.screen(), QStringLiteral("connected"));
    const auto init = rig.cloud.requests(Cloud::Init);
    QCOMPARE(init.size(), 1);
    // The code goes to the service as a GET query parameter, in its cleaned-up form.
    QCOMPARE(init.first().method, QByteArray("GET"));
    QCOMPARE(init.first().query, query);
    QVERIFY(rig.logHas(QStringLiteral("Checking setup code ") + kept + QStringLiteral("..."), Activity::Kind::Info));
    QVERIFY(rig.logHas(QStringLiteral("Paired with #mychannel"), Activity::Kind::Success));
    // The field itself is rewritten to the cleaned-up code, so the user sees what was sent.
    QCOMPARE(rig.c->setupCode(), kept);
    QCOMPARE(rig.storedSession(),
        std::optional(Session{QStringLiteral("obs-secret"), kept, QStringLiteral("mychannel"), QStringLiteral("srv-7"),
            QStringLiteral("tok-7"), QStringLiteral("twitch")}));
    QVERIFY(rig.cloud.waitForCount(Cloud::Heartbeat, 2));
}

void TestPairingFlow::setupCodeFailures_data()
{
    // errorText is what the error box shows and logText what the log's error line says; they
    // differ only when a success status comes with an unreadable body.
    QTest::addColumn<CloudAnswer>("answer");
    QTest::addColumn<QString>("errorText");
    QTest::addColumn<QString>("logText");
    const QString chatSettings = QStringLiteral("Save your chat settings first (dashboard → Chat).");
    QTest::newRow("service error text") << CloudAnswer::withStatus(400, {{"error", chatSettings}}) << chatSettings
                                        << chatSettings;
    // With no text from the service, a 404 and an unreadable error body are both reported as an
    // invalid or expired code.
    QTest::newRow("404 without text") << CloudAnswer::withStatus(404)
                                      << QStringLiteral("Invalid or expired pairing code")
                                      << QStringLiteral("Invalid or expired pairing code");
    QTest::newRow("error body not JSON") << CloudAnswer::raw("<html>", 500)
                                         << QStringLiteral("Invalid or expired pairing code")
                                         << QStringLiteral("Invalid or expired pairing code");
    QTest::newRow("ok body not JSON") << CloudAnswer::raw("<html>") << QStringLiteral("Failed to validate pairing code")
                                      << QStringLiteral("Pairing failed");
    // Server id and link token without a channel still count as an incomplete link.
    QTest::newRow("incomplete grant") << CloudAnswer::json({{"serverId", "s"}, {"linkToken", "t"}})
                                      << QStringLiteral("The service sent an incomplete link. Try again.")
                                      << QStringLiteral("The service sent an incomplete link. Try again.");
}

void TestPairingFlow::setupCodeFailures()
{
    QFETCH(CloudAnswer, answer);
    QFETCH(QString, errorText);
    QFETCH(QString, logText);
    LinkRig rig;
    QVERIFY(rig.pairingWithObs());
    rig.cloud.setAnswer(Cloud::Init, answer);
    rig.c->setSetupCode(QStringLiteral("123456"));
    rig.c->submitSetupCode();
    QTRY_COMPARE(rig.c->errorText(), errorText);
    QVERIFY(rig.logHas(logText, Activity::Kind::Error));
    QCOMPARE(rig.screen(), QStringLiteral("pairing"));
    // After a refusal the code stays in the field so it can be corrected and sent again.
    QCOMPARE(rig.c->setupCode(), QStringLiteral("123456"));
    QVERIFY(!rig.c->linked());
    QCOMPARE(rig.storedSession(), std::optional(kUnlinked));
}

void TestPairingFlow::emptySetupCodeComesFirst()
{
    LinkRig rig;
    // OBS is down, so the app stops on the "obs" screen, where the empty-code check must still
    // come first.
    rig.obsDown();
    rig.start();
    QTRY_COMPARE(rig.screen(), QStringLiteral("obs"));
    rig.c->submitSetupCode();
    QCOMPARE(rig.c->errorText(), QStringLiteral("Please enter a pairing code"));
    // Nothing is logged for the empty code; only the error box speaks.
    QCOMPARE(rig.logTexts(), QStringList());
    QCOMPARE(rig.screen(), QStringLiteral("obs"));
    // Six characters at most.
    rig.c->setSetupCode(QStringLiteral("12345678"));
    QCOMPARE(rig.c->setupCode(), QStringLiteral("123456"));
}

void TestPairingFlow::refusedDuringEstablishLink()
{
    LinkRig rig;
    QVERIFY(rig.pairingWithObs());
    rig.cloud.setAnswer(Cloud::Init, CloudAnswer::json(grant()));
    // The grant is accepted, but the first heartbeat with its credentials is refused with 403.
    rig.cloud.setAnswer(Cloud::Heartbeat, CloudAnswer::withStatus(403));
    rig.c->setSetupCode(QStringLiteral("123456"));
    rig.c->submitSetupCode();
    QTRY_VERIFY(rig.logHas(
        QStringLiteral("This Link session is no longer active. Enter a new setup code."), Activity::Kind::Error));
    QCOMPARE(rig.screen(), QStringLiteral("pairing"));
    // The pairing itself was logged as a success before the heartbeat refused the link, so both
    // lines are in the log.
    QVERIFY(rig.logHas(QStringLiteral("Paired with #mychannel"), Activity::Kind::Success));
    QCOMPARE(rig.c->noticeText(),
        QStringLiteral(
            "This app is connected to OBS, but the chat/profile link has expired or was replaced. Enter a new "
            "setup code to choose the right stream profile."));
    // The expired-link path clears the code and the error box and puts its notice in their place.
    QCOMPARE(rig.c->setupCode(), QString());
    QCOMPARE(rig.c->errorText(), QString());
    QVERIFY(!rig.c->linked());
    // One heartbeat only, and no command polling starts for a link the service refused.
    QCOMPARE(rig.cloud.count(Cloud::Heartbeat), 1);
    QCOMPARE(rig.cloud.count(Cloud::Commands), 0);
    QCOMPARE(rig.storedSession(), std::optional(kUnlinked));
}

void TestPairingFlow::kickGrant()
{
    LinkRig rig;
    QVERIFY(rig.pairingWithObs());
    QJsonObject kick = grant(QStringLiteral("kickchan"));
    kick.insert("platform", "kick");
    rig.cloud.setAnswer(Cloud::Init, CloudAnswer::json(kick));
    rig.c->setSetupCode(QStringLiteral("k1"));
    rig.c->submitSetupCode();
    QTRY_COMPARE(rig.screen(), QStringLiteral("connected"));
    QCOMPARE(rig.c->platformLabel(), QStringLiteral("Kick"));
    // A Kick grant opens no chat connection of this program's own, unlike Twitch.
    QVERIFY(!rig.c->chatHeld());
    QCOMPARE(rig.chat.connectionCount(), 0);
    QVERIFY(!rig.logHas(QStringLiteral("Connecting to your command channel..."))); // none started
    // The platform from the grant is stored with the Session.
    QCOMPARE(rig.storedSession()->platform, std::optional(QStringLiteral("kick")));
}

// --- the flow alone -----------------------------------------------------------------------------

namespace {
// done is written through a reference after the task ends, so the bool it refers to has to live
// until then.
QCoro::Task<> noteEnd(QCoro::Task<> task, bool &done)
{
    co_await std::move(task);
    done = true;
}

// Starts one of the flow's tasks; done turns true at its end.
void startNoting(QCoro::Task<> task, bool &done)
{
    // detach starts the wrapped task without waiting for it; done is how the caller learns it
    // ended.
    detach(noteEnd(std::move(task), done));
}

// A PairingFlow on the "pairing" screen with OBS connected, its seam a fake, the service a fake
// server.
struct FlowRig
{
    FakeCloudServer cloud;
    FakeClock clock;
    AppConfig config;
    std::unique_ptr<Shell> shell;
    std::unique_ptr<CloudApi> api;
    FakeLinkSeam link;
    // Declared last so it is destroyed first: the flow holds the seam, the API, the clock and the
    // shell, all declared above it.
    std::unique_ptr<PairingFlow> flow;

    FlowRig()
    {
        // listen() is called outside Q_ASSERT so the server still starts in builds where the
        // assert is compiled out.
        const bool listening = cloud.listen();
        Q_ASSERT(listening);
        shell = std::make_unique<Shell>(config);
        // An opener that always succeeds, so the sign-in sees its approval page as opened.
        shell->setUrlOpener([](const QUrl &) { return true; });
        api = std::make_unique<CloudApi>(cloud.baseUrl());
        // The API's pauses run on the fake clock, which is what lets nextPoll() and run() end them
        // by advancing it.
        api->setClock(clock);
        flow = std::make_unique<PairingFlow>(link, *api, clock, shell.get());
        link.screen = QStringLiteral("pairing");
        link.obsUp = true;
        // The OBS password here is the one every saved link is checked against.
        link.password = QStringLiteral("obs-pw");
    }

    // As nextPoll() above, for the flow's own cloud calls.
    bool nextPoll()
    {
        const int polls = cloud.count(Cloud::DevicePoll);
        // As in the free nextPoll(), one active timer with no call in flight means the pause has
        // begun.
        if (!QTest::qWaitFor([&] { return api->requestsInFlight() == 0 && clock.activeTimers() == 1; }, 5000))
            return false;
        clock.advance(1s);
        return cloud.waitForCount(Cloud::DevicePoll, polls + 1);
    }

    // Runs one road to its end: the sign-in with the service's start and poll answers, or the
    // setup code with the code's answer.
    bool run(bool signIn, const CloudAnswer &answer, const std::optional<CloudAnswer> &start = std::nullopt)
    {
        if (signIn) {
            // With no start answer given, a good one whose expiry is ten minutes on is used.
            cloud.queueAnswer(Cloud::DeviceStart, start.value_or(startAnswer(1, isoAt(clock.nowMs() + 600000))));
            cloud.setAnswer(Cloud::DevicePoll, answer);
            bool done = false;
            startNoting(flow->signIn(), done);
            // The pause before each poll runs out once it has begun (no call in flight).
            while (!done) {
                // The wait ends either when the road has finished or when a pause has begun; only
                // in the second case is the clock moved on.
                if (!QTest::qWaitFor(
                        [&] { return done || (api->requestsInFlight() == 0 && clock.activeTimers() == 1); }, 5000))
                    return false;
                if (!done)
                    clock.advance(1s);
            }
            // true means the road finished; false means it stalled for five seconds without
            // reaching a pause or its end.
            return true;
        }
        // The setup code road makes a single call, so waiting for the task is enough; the code
        // comes from the seam, as the form would supply it.
        cloud.setAnswer(Cloud::Init, answer);
        link.code = QStringLiteral("123456");
        QCoro::waitFor(flow->submitSetupCode());
        return true;
    }
};
} // namespace

// How each road ends, as the seam hears it: the screen, the error box, the log's last line, and
// what was saved. A grant whose save fails keeps the link and says why in the error box.
void TestPairingFlow::roadEndings_data()
{
    QTest::addColumn<bool>("signIn");
    QTest::addColumn<std::optional<CloudAnswer>>("start"); // the sign-in's; nothing: a good one
    QTest::addColumn<CloudAnswer>("answer"); // the poll's, or the code's
    QTest::addColumn<bool>("saveFails");
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("lastLog");
    // A null QString means nothing was saved and nothing linked; an empty but non-null QString("")
    // means a link was saved with no setup code, as the sign-in road saves.
    QTest::addColumn<QString>("savedCode"); // the code saved with the link; null: nothing saved

    const QString refused = QStringLiteral("Save your chat settings first, then try again.");
    const QString diskFull = QStringLiteral("No space left on device (os error 28)");
    const CloudAnswer granted = CloudAnswer::json(grant(QStringLiteral("chan1")));
    const std::optional<CloudAnswer> goodStart;
    QTest::newRow("sign-in approved") << true << goodStart << granted << false << "connected" << QString()
                                      << "Connected to #chan1" << QString("");
    QTest::newRow("sign-in refused") << true << goodStart << CloudAnswer::withStatus(400, {{"error", refused}}) << false
                                     << "pairing" << refused << "error: " + refused << QString();
    // Nothing the service said to show: the flow's own text.
    QTest::newRow("sign-in start unreadable")
        << true << std::optional(CloudAnswer::raw("<html>")) << CloudAnswer() << false << "pairing"
        << "Sign-in failed"
        << "error: Sign-in failed" << QString();
    // The link is kept and the screen still moves to "connected"; only the error box and the log
    // report the failed save.
    QTest::newRow("sign-in approved, save fails")
        << true << goodStart << granted << true << "connected" << diskFull << "error: " + diskFull << QString("");
    QTest::newRow("code accepted") << false << goodStart << granted << false << "connected" << QString()
                                   << "Paired with #chan1" << QString("123456");
    QTest::newRow("code refused") << false << goodStart << CloudAnswer::withStatus(400, {{"error", refused}}) << false
                                  << "pairing" << refused << "error: " + refused << QString();
    // Here the error box and the log each have their own text.
    QTest::newRow("code answer unreadable") << false << goodStart << CloudAnswer::raw("<html>") << false << "pairing"
                                            << "Failed to validate pairing code"
                                            << "error: Pairing failed" << QString();
    QTest::newRow("code accepted, save fails") << false << goodStart << granted << true << "connected" << diskFull
                                               << "error: " + diskFull << QString("123456");
}

void TestPairingFlow::roadEndings()
{
    QFETCH(bool, signIn);
    QFETCH(std::optional<CloudAnswer>, start);
    QFETCH(CloudAnswer, answer);
    QFETCH(bool, saveFails);
    QFETCH(QString, screen);
    QFETCH(QString, error);
    QFETCH(QString, lastLog);
    QFETCH(QString, savedCode);
    FlowRig rig;
    if (saveFails)
        rig.link.saveResult = Result<void>::failure(QStringLiteral("No space left on device (os error 28)"));
    QVERIFY(rig.run(signIn, answer, start));

    QCOMPARE(rig.link.screen, screen);
    QCOMPARE(rig.link.error, error);
    QCOMPARE(rig.link.log.last(), lastLog);
    QVERIFY(!rig.flow->signInActive());
    // The seam holds a link exactly in the rows that saved one, including those whose save failed.
    QCOMPARE(rig.link.linked(), !savedCode.isNull());
    if (savedCode.isNull()) {
        QCOMPARE(rig.link.saves.size(), size_t(0));
        QCOMPARE(rig.link.resumed, QStringList());
        return;
    }
    // Established: chat and the service heard of the link before it was saved.
    QCOMPARE(rig.link.resumed, QStringList{QStringLiteral("chan1")});
    // The credentials and platform are those of the fake grant.
    QCOMPARE(rig.link.credentials, std::optional(LinkCredentials{QStringLiteral("srv-7"), QStringLiteral("tok-7")}));
    QCOMPARE(rig.link.platform, QStringLiteral("twitch"));
    QCOMPARE(rig.link.saves.size(), size_t(1));
    const FakeLinkSeam::Save &saved = rig.link.saves.front();
    QCOMPARE(saved.shape, SessionKeeper::Shape::Linked);
    // The Session saved with the link keeps the OBS password the seam held when the road began.
    QCOMPARE(saved.obsPassword, QStringLiteral("obs-pw"));
    QCOMPARE(saved.pairingCode, savedCode);
    QCOMPARE(saved.channel, QStringLiteral("chan1"));
}

// A cancel during the wait for approval ends the sign-in quietly: no error, nothing linked.
void TestPairingFlow::signInCancelled()
{
    FlowRig rig;
    // A text left by an earlier road must be cleared when the sign-in starts, since a cancel
    // writes no error of its own.
    rig.link.error = QStringLiteral("an earlier road's text");
    rig.cloud.queueAnswer(Cloud::DeviceStart, startAnswer(1, isoAt(rig.clock.nowMs() + 600000)));
    rig.cloud.setAnswer(Cloud::DevicePoll, CloudAnswer::json({{"status", "pending"}}));
    bool done = false;
    startNoting(rig.flow->signIn(), done);
    QTRY_VERIFY(rig.link.log.contains(QStringLiteral("Waiting for you to approve in the browser...")));
    QVERIFY(rig.flow->signInActive());
    rig.flow->cancelSignIn();
    // The cancel takes effect only at the next poll, so one more poll is driven before the end is
    // awaited.
    QVERIFY(rig.nextPoll());
    QTRY_VERIFY(done);
    QVERIFY(!rig.flow->signInActive());
    QCOMPARE(rig.link.log.last(), QStringLiteral("error: Sign-in cancelled."));
    QCOMPARE(rig.link.error, QString());
    QCOMPARE(rig.link.screen, QStringLiteral("pairing"));
    QVERIFY(!rig.link.linked());
    QCOMPARE(rig.link.saves.size(), size_t(0));
}

// The service refused the new link at its first heartbeat: the controller's expired-link procedure
// has spoken, so the flow neither moves to "connected" nor saves the refused link.
void TestPairingFlow::linkRefusedIsNotSaved()
{
    FlowRig rig;
    // The fake seam reports that the service refused the new link at its first heartbeat.
    rig.link.serviceAcceptsLink = false;
    QVERIFY(rig.run(false, CloudAnswer::json(grant())));
    // Chat was still told of the link before the refusal came; only the move to "connected" and
    // the save are skipped.
    QCOMPARE(rig.link.resumed, QStringList{QStringLiteral("mychannel")});
    QCOMPARE(rig.link.screen, QStringLiteral("pairing"));
    QCOMPARE(rig.link.saves.size(), size_t(0));
    QCOMPARE(rig.link.error, QString());
}

// The three ending actions while the service does not answer: until its call is over the link is
// held (the call carries its credentials) and crash alerts are quiet; once over, the link ends
// here all the same.
enum class Ending { SwitchProfile, Disconnect, Forget };
// Q_DECLARE_METATYPE lets QTest::addColumn and QFETCH carry the Ending enum.
Q_DECLARE_METATYPE(Ending)

void TestPairingFlow::endingWhileServiceUnreachable_data()
{
    QTest::addColumn<Ending>("ending");
    QTest::addColumn<QStringList>("whileHeld");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<QString>("screen");
    QTest::addColumn<int>("unlinkedSaves");
    QTest::addColumn<int>("forgets");
    // Disconnecting and forgetting end the same way once the service call is over; they differ
    // only in the forget counted at the end.
    const QStringList ending{"service call over", "OBS closed", "OBS settings offered", "quiet ends"};
    // Switching profile keeps chat open while the service is told; chat is cleared only after the
    // call, and the user is sent back to enter a setup code.
    QTest::newRow("switch chat/profile") << Ending::SwitchProfile
                                         << QStringList{"quiet begins", "service told, link held"}
                                         << QStringList{"service call over", "chat cleared", "setup code asked for",
                                                "quiet ends"}
                                         << "pairing" << 1 << 0;
    QTest::newRow("disconnect") << Ending::Disconnect
                                << QStringList{"quiet begins", "chat closed", "service told, link held"} << ending
                                << "obs" << 0 << 0;
    QTest::newRow("forget setup") << Ending::Forget
                                  << QStringList{"quiet begins", "chat closed", "service told, link held"} << ending
                                  << "obs" << 0 << 1;
}

void TestPairingFlow::endingWhileServiceUnreachable()
{
    QFETCH(Ending, ending);
    QFETCH(QStringList, whileHeld);
    QFETCH(QStringList, after);
    QFETCH(QString, screen);
    QFETCH(int, unlinkedSaves);
    QFETCH(int, forgets);
    FlowRig rig;
    rig.link.screen = QStringLiteral("connected");
    rig.link.credentials = LinkCredentials{QStringLiteral("srv-1"), QStringLiteral("tok-1")};
    rig.link.channelName = QStringLiteral("mychannel");
    rig.link.code = QStringLiteral("123456");
    rig.link.log << QStringLiteral("Connected to OBS Studio");
    // With the gate closed, the call that tells the service about the ending hangs until
    // release().
    rig.link.serviceGate.open = false;

    QCoro::Task<> task = ending == Ending::SwitchProfile
        ? rig.flow->switchProfile()
        : rig.flow->endLink(
            ending == Ending::Forget ? PairingFlow::StoredSession::Forget : PairingFlow::StoredSession::Keep);
    bool done = false;
    startNoting(std::move(task), done);
    // Before the call returns, the task must already have done its synchronous steps, while the
    // link and the "connected" screen stay as they were.
    QCOMPARE(rig.link.events, whileHeld);
    QVERIFY(rig.link.linked());
    QCOMPARE(rig.link.screen, QStringLiteral("connected"));

    rig.link.serviceGate.release(); // the call failed: nothing answered
    QTRY_VERIFY(done);
    // The steps after the call are added to those already seen, in this order.
    QCOMPARE(rig.link.events, whileHeld + after);
    QCOMPARE(rig.link.screen, screen);
    QVERIFY(!rig.link.linked());
    QCOMPARE(rig.link.channelName, QString());
    QCOMPARE(rig.link.code, QString());
    // Only a profile switch saves the Session again, unlinked and still holding the OBS password;
    // the other two endings save nothing.
    QCOMPARE(int(rig.link.saves.size()), unlinkedSaves);
    if (unlinkedSaves) {
        QCOMPARE(rig.link.saves.front().shape, SessionKeeper::Shape::Unlinked);
        QCOMPARE(rig.link.saves.front().obsPassword, QStringLiteral("obs-pw"));
        QCOMPARE(rig.link.log.last(), QStringLiteral("Ready to pair with a different chat/profile."));
        QVERIFY(!rig.link.noticeForObsPassword);
        QVERIFY(rig.link.notice.startsWith(QStringLiteral("OBS is still connected.")));
    } else {
        // The window starts over: no password, no log, no texts.
        QCOMPARE(rig.link.password, QString());
        QCOMPARE(rig.link.log, QStringList());
        QCOMPARE(rig.link.notice, QString());
    }
    QCOMPARE(rig.link.forgets, forgets);
}

QTEST_MAIN(TestPairingFlow)
#include "tst_pairingflow.moc"
