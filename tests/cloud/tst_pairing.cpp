// Pairing on its own against the fake cloud service, with a fake clock: what each road sends, when
// the sign-in polls, and what it returns. The controller's texts and screens are tested with it.

#include "cloud/cloudapi.h"
#include "cloud/pairing.h"
#include "fakeclock.h"
#include "fakecloudserver.h"
#include "pairinganswers.h"
#include "rawhttpserver.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using Cloud = FakeCloudServer;
using namespace std::chrono_literals;

Q_DECLARE_METATYPE(PairingResult)

using namespace pairing_answers;

namespace {
// Flattens a result into one comparable line, checking grant first, then cancelled, then failure,
// so a result that carries a grant reads as a grant whatever else it holds. For example, the
// default grant reads "grant srv-7 tok-7 #mychannel twitch", and a failure with no text reads
// "failure: " with nothing after it.
QString describe(const PairingResult &r)
{
    if (r.grant)
        return QStringLiteral("grant %1 %2 #%3 %4")
            .arg(r.grant->credentials.serverId, r.grant->credentials.linkToken, r.grant->channel, r.grant->platform);
    if (r.cancelled)
        return QStringLiteral("cancelled");
    if (r.failure)
        return QStringLiteral("failure: ") + *r.failure;
    return QStringLiteral("nothing");
}

// Pairing wired to the fake service. The browser opener records what it was asked to open and
// when (on the fake clock).
struct Rig
{
    FakeCloudServer cloud;
    FakeClock clock;
    // Held by pointer so they can be built in the constructor body, after the fake service is
    // listening and its base URL is known.
    std::unique_ptr<CloudApi> api;
    std::unique_ptr<Pairing> pairing;
    QStringList opened;
    // Stays -1 until the opener runs, then holds the fake clock's time at that call.
    qint64 openedAt = -1;
    std::optional<QString> openFailure; // none: the browser opens
    // Empty until the sign-in coroutine finishes; tests wait on it with QTRY_VERIFY, and nextPoll
    // treats a filled result as the end of polling.
    std::optional<PairingResult> result;

    Rig()
    {
        // The listen call sits outside Q_ASSERT so it still runs in builds where the assertion
        // compiles away.
        const bool listening = cloud.listen();
        Q_ASSERT(listening);
        api = std::make_unique<CloudApi>(cloud.baseUrl());
        pairing = std::make_unique<Pairing>(*api, clock);
    }
    // Drops the pairing before the api it was given by reference, and both before the fake clock
    // and service they talk to.
    ~Rig()
    {
        pairing.reset();
        api.reset();
    }

    // Starts a sign-in; its result lands in `result`.
    void signIn()
    {
        // The rig comes in as a parameter, not a capture, so the reference lives in the coroutine
        // frame rather than in the temporary lambda object, which is gone once this statement
        // ends.
        [](Rig &rig) -> QCoro::Task<> {
            // The opener records the address and the fake time, then answers with openFailure; an
            // empty optional means the browser opened.
            rig.result = co_await rig.pairing->signIn([&rig](const QString &url) {
                rig.opened << url;
                rig.openedAt = rig.clock.nowMs();
                return rig.openFailure;
            });
        }(*this);
    }

    // Lets the pause before the next poll run out, once it has begun, and waits for that poll.
    bool nextPoll()
    {
        // Counted before advancing, so the wait below asks for exactly one more poll than had
        // arrived.
        const int polls = cloud.count(Cloud::DevicePoll);
        // One armed timer is the pause before the next poll. A timeout, or a result already in,
        // returns false, so a test that expects a poll after sign-in has ended fails here.
        if (!QTest::qWaitFor([&] { return clock.activeTimers() == 1 || result; }, 5000) || result)
            return false;
        // One second covers every interval these tests use with nextPoll: startAnswer(1, …) or
        // startAnswer(200, …) both come out as 1000 ms under the floor checked in intervalRules.
        clock.advance(1s);
        return cloud.waitForCount(Cloud::DevicePoll, polls + 1);
    }

    // Blocks in QCoro::waitFor until the redemption finishes, so setup-code tests need no fake
    // clock steps.
    PairingResult redeem(const QString &code) { return QCoro::waitFor(pairing->redeemSetupCode(code)); }
};
} // namespace

// QtTest runs each private slot as a test and feeds a slot its rows from the slot of the same name
// ending in _data.
class TestPairing : public QObject
{
    Q_OBJECT

private slots:
    void intervalRules_data();
    void intervalRules();
    void deadlineForms_data();
    void deadlineForms();
    void grants_data();
    void grants();
    void chatSettingsRequest_data();
    void chatSettingsRequest();
    void signInApproved();
    void pollsOneIntervalApart();
    void cancel_data();
    void cancel();
    void expiry_data();
    void expiry();
    void pollAnsweredAfterDeadlineIsHonoured();
    void deadlinePassesBetweenCycles();
    void signInWithoutBrowser();
    void signInFailures_data();
    void signInFailures();
    void setupCodeFromInput_data();
    void setupCodeFromInput();
    void setupCodeAsTyped_data();
    void setupCodeAsTyped();
    void setupCodeFailures_data();
    void setupCodeFailures();
};

// Absent, zero, null and non-numeric values fall back to 2000 ms. Values under 1000, negatives
// included, are raised to 1000, so 250 gives 1000. Larger numbers pass through, and numeric text
// is read as a number, so "1500" gives 1500.
void TestPairing::intervalRules_data()
{
    QTest::addColumn<QJsonValue>("intervalMs");
    QTest::addColumn<int>("expected");
    QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << 2000;
    QTest::newRow("0") << QJsonValue(0) << 2000;
    QTest::newRow("not a number") << QJsonValue("soon") << 2000;
    QTest::newRow("null") << QJsonValue(QJsonValue::Null) << 2000;
    QTest::newRow("250") << QJsonValue(250) << 1000;
    QTest::newRow("negative") << QJsonValue(-5) << 1000;
    QTest::newRow("5000") << QJsonValue(5000) << 5000;
    QTest::newRow("numeric text") << QJsonValue("1500") << 1500;
}

void TestPairing::intervalRules()
{
    QFETCH(QJsonValue, intervalMs);
    QFETCH(int, expected);
    QCOMPARE(Pairing::signInInterval(intervalMs), expected);
}

void TestPairing::deadlineForms_data()
{
    QTest::addColumn<QJsonValue>("expiresAt");
    QTest::addColumn<std::optional<qint64>>("expected");
    // Both ISO rows name this same instant: the +01:00 form shows the local time one hour later.
    // The epoch-ms row carries it as a plain number.
    const qint64 at = 1765000600000;
    QTest::newRow("ISO 8601 UTC") << QJsonValue("2025-12-06T05:56:40.000Z") << std::optional(at);
    QTest::newRow("ISO 8601 offset") << QJsonValue("2025-12-06T06:56:40+01:00") << std::optional(at);
    QTest::newRow("epoch ms") << QJsonValue(double(at)) << std::optional(at);
    // Doubles beyond the qint64 range clamp to its limits rather than overflowing. Unreadable or
    // absent values give no deadline at all.
    QTest::newRow("far future") << QJsonValue(1e300) << std::optional(std::numeric_limits<qint64>::max());
    QTest::newRow("far past") << QJsonValue(-1e300) << std::optional(std::numeric_limits<qint64>::min());
    QTest::newRow("unreadable") << QJsonValue("in ten minutes") << std::optional<qint64>();
    QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << std::optional<qint64>();
}

void TestPairing::deadlineForms()
{
    QFETCH(QJsonValue, expiresAt);
    QFETCH(std::optional<qint64>, expected);
    QCOMPARE(Pairing::readDeadline(expiresAt), expected);
}

void TestPairing::grants_data()
{
    QTest::addColumn<QJsonObject>("answer");
    QTest::addColumn<QString>("expected");
    const QString incomplete = QStringLiteral("failure: The service sent an incomplete link. Try again.");
    // An empty channel makes the twitchChannel field the only source of the name, so this row
    // shows the fallback.
    QJsonObject twitchChannel = grant(QString());
    twitchChannel.insert("twitchChannel", "fromtwitch");
    QJsonObject noPlatform = grant();
    // With no platform the grant still reads as twitch, so twitch is the default.
    noPlatform.remove("platform");
    QJsonObject kick = grant(QStringLiteral("kickchan"));
    kick.insert("platform", "kick");
    QTest::newRow("complete") << grant() << "grant srv-7 tok-7 #mychannel twitch";
    QTest::newRow("twitchChannel when channel is empty") << twitchChannel << "grant srv-7 tok-7 #fromtwitch twitch";
    QTest::newRow("no platform") << noPlatform << "grant srv-7 tok-7 #mychannel twitch";
    QTest::newRow("kick") << kick << "grant srv-7 tok-7 #kickchan kick";
    // A missing linkToken, or a missing channel with no twitchChannel to fall back on, turns an
    // otherwise ok answer into the incomplete-link failure.
    QTest::newRow("no token") << QJsonObject{{"serverId", "s"}, {"channel", "c"}} << incomplete;
    QTest::newRow("no channel") << QJsonObject{{"serverId", "s"}, {"linkToken", "t"}} << incomplete;
}

void TestPairing::grants()
{
    QFETCH(QJsonObject, answer);
    QFETCH(QString, expected);
    QCOMPARE(describe(Pairing::readGrant(answer)), expected);
}

void TestPairing::signInApproved()
{
    Rig rig;
    // An interval of 1 is raised to 1000 ms, which the 1 s step in nextPoll covers.
    rig.cloud.queueAnswer(Cloud::DeviceStart, startAnswer(1, isoAt(rig.clock.nowMs() + 600000)));
    rig.cloud.queueAnswer(Cloud::DevicePoll, CloudAnswer::json({{"status", "pending"}}));
    QJsonObject approved = grant(QString());
    approved.insert("twitchChannel", "fromtwitch"); // an ok answer without status is an approval
    // The first poll gets pending and the second the approval, so the grant arrives on the second
    // poll.
    rig.cloud.queueAnswer(Cloud::DevicePoll, CloudAnswer::json(approved));

    QStringList shownCodes;
    // Samples the shown code on each change. The expected list shows one change before the code is
    // known and one once it is.
    QObject::connect(rig.pairing.get(), &Pairing::signInChanged, [&] { shownCodes << rig.pairing->shownUserCode(); });
    int waiting = 0;
    // Two polls go out, yet the count below is expected to stay at one.
    QObject::connect(rig.pairing.get(), &Pairing::waitingForApproval, [&] { ++waiting; });
    rig.signIn();
    // Already active right after signIn returns, before the start call has answered.
    QVERIFY(rig.pairing->signInActive());
    QVERIFY(rig.nextPoll());
    QVERIFY(rig.nextPoll());
    QTRY_VERIFY(rig.result);
    QCOMPARE(describe(*rig.result), QStringLiteral("grant srv-7 tok-7 #fromtwitch twitch"));
    QCOMPARE(shownCodes, QStringList({QString(), QStringLiteral("ABCD-EFGH")}));
    QCOMPARE(waiting, 1);
    QCOMPARE(rig.opened, QStringList{QStringLiteral("https://kestrap.invalid/link?code=ABCD-EFGH")});
    // Under way until the caller has done with the grant.
    QVERIFY(rig.pairing->signInActive());
    // Ending the sign-in clears the active flag and the shown code.
    rig.pairing->endSignIn();
    QVERIFY(!rig.pairing->signInActive());
    QCOMPARE(rig.pairing->shownUserCode(), QString());

    // The start call is bare; each poll sends the device code.
    const auto start = rig.cloud.requests(Cloud::DeviceStart);
    QCOMPARE(start.size(), 1);
    QVERIFY(!start.first().hasHeader("Content-Type"));
    QCOMPARE(start.first().body, QByteArray());
    const auto polls = rig.cloud.requests(Cloud::DevicePoll);
    QCOMPARE(polls.size(), 2);
    // The device code sent here is the one the start answer carried.
    QCOMPARE(polls.first().body, QByteArray(R"({"deviceCode":"dev-42"})"));
    QCOMPARE(polls.first().header("Content-Type"), QByteArray("application/json"));
}

// The first poll comes one interval after the browser opened, each next one an interval after
// the previous answer.
void TestPairing::pollsOneIntervalApart()
{
    Rig rig;
    // The deadline is given as epoch milliseconds, here as a double, rather than ISO text.
    rig.cloud.queueAnswer(Cloud::DeviceStart, startAnswer(3000, double(rig.clock.nowMs() + 600000)));
    // Every poll answers pending, so the loop below only ends through the cancel after it.
    rig.cloud.setAnswer(Cloud::DevicePoll, CloudAnswer::json({{"status", "pending"}}));
    rig.signIn();
    for (int poll = 1; poll <= 2; ++poll) {
        // Waits until the pause timer is armed, because it starts only after the browser opened or
        // the previous answer came back.
        QTRY_COMPARE(rig.clock.activeTimers(), 1);
        // At 2999 ms no new poll may have gone out; the final millisecond brings the 3000 ms
        // interval to its end and triggers it.
        rig.clock.advance(2999ms);
        QCOMPARE(rig.cloud.count(Cloud::DevicePoll), poll - 1);
        rig.clock.advance(1ms);
        QVERIFY(rig.cloud.waitForCount(Cloud::DevicePoll, poll));
    }
    // The opener ran at Epoch, before any clock step, so the first interval is counted from the
    // opening.
    QCOMPARE(rig.openedAt, FakeClock::Epoch);
    rig.pairing->cancelSignIn();
    QTRY_VERIFY(rig.result);
    QCOMPARE(describe(*rig.result), QStringLiteral("cancelled"));
}

// A cancel during the wait does not stop the poll already scheduled, and if that poll approves,
// the grant wins over the cancel. A cancel before the start call answers ends with no poll at all.
void TestPairing::cancel_data()
{
    QTest::addColumn<bool>("beforeStartAnswers");
    QTest::addColumn<QJsonObject>("pollAnswer");
    QTest::addColumn<int>("polls");
    QTest::addColumn<QString>("expected");
    QTest::newRow("during the wait, then pending")
        << false << QJsonObject{{"status", "pending"}} << 1 << QStringLiteral("cancelled");
    QTest::newRow("during the wait, then approved")
        << false << grant() << 1 << QStringLiteral("grant srv-7 tok-7 #mychannel twitch");
    QTest::newRow("before the start call answers")
        << true << QJsonObject{{"status", "pending"}} << 0 << QStringLiteral("cancelled");
}

void TestPairing::cancel()
{
    QFETCH(bool, beforeStartAnswers);
    QFETCH(QJsonObject, pollAnswer);
    QFETCH(int, polls);
    QFETCH(QString, expected);
    Rig rig;
    rig.cloud.setAnswer(Cloud::DevicePoll, CloudAnswer::json(pollAnswer));
    if (beforeStartAnswers) {
        // Holds the start request unanswered until releaseHeld, so the cancel lands while that
        // call is still out.
        rig.cloud.queueAnswer(Cloud::DeviceStart, CloudAnswer::hold());
        rig.signIn();
        QVERIFY(rig.cloud.waitForHeld(Cloud::DeviceStart, 1));
        rig.pairing->cancelSignIn();
        rig.cloud.releaseHeld(Cloud::DeviceStart, startAnswer(200, isoAt(rig.clock.nowMs() + 600000)));
    } else {
        rig.cloud.queueAnswer(Cloud::DeviceStart, startAnswer(200, isoAt(rig.clock.nowMs() + 600000)));
        rig.signIn();
        QTRY_COMPARE(rig.opened.size(), 1);
        rig.pairing->cancelSignIn(); // during the first cycle's wait
        // The cancelled cycle still runs its wait out and sends its one poll.
        QVERIFY(rig.nextPoll());
    }
    QTRY_VERIFY(rig.result);
    QCOMPARE(describe(*rig.result), expected);
    QCOMPARE(rig.opened.size(), 1); // the approval page opened either way
    QCOMPARE(rig.cloud.count(Cloud::DevicePoll), polls);
    // Whatever the route, no pause timer is left armed once the result is in.
    QCOMPARE(rig.clock.activeTimers(), 0);

    // A cancel outside a sign-in does not linger into the next one.
    rig.pairing->endSignIn();
    // This cancel comes after endSignIn; the next sign-in must still reach a grant, which shows
    // the stray cancel was not kept.
    rig.pairing->cancelSignIn();
    // Cleared so the QTRY_VERIFY below waits for the new sign-in's result.
    rig.result.reset();
    rig.cloud.queueAnswer(Cloud::DeviceStart, startAnswer(200, isoAt(rig.clock.nowMs() + 600000)));
    rig.cloud.setAnswer(Cloud::DevicePoll, CloudAnswer::json(grant()));
    rig.signIn();
    QVERIFY(rig.nextPoll());
    QTRY_VERIFY(rig.result);
    QVERIFY(rig.result->grant);
}

// A deadline at or before FakeClock::Epoch, which is the fake clock's start, expires without a
// poll. So does an unreadable one, unlike deadlineForms, where it gives no deadline. A future
// deadline expires only when a poll answers "expired".
void TestPairing::expiry_data()
{
    QTest::addColumn<QJsonValue>("expiresAt");
    QTest::addColumn<QJsonObject>("pollAnswer");
    QTest::addColumn<int>("polls");
    const qint64 now = FakeClock::Epoch;
    QTest::newRow("epoch ms already past") << QJsonValue(double(now - 1)) << QJsonObject{{"status", "pending"}} << 0;
    QTest::newRow("epoch ms now") << QJsonValue(double(now)) << QJsonObject{{"status", "pending"}} << 0;
    QTest::newRow("unreadable") << QJsonValue("next tuesday") << QJsonObject{{"status", "pending"}} << 0;
    QTest::newRow("service says expired") << QJsonValue(isoAt(now + 600000)) << QJsonObject{{"status", "expired"}} << 1;
}

void TestPairing::expiry()
{
    QFETCH(QJsonValue, expiresAt);
    QFETCH(QJsonObject, pollAnswer);
    QFETCH(int, polls);
    Rig rig;
    rig.cloud.queueAnswer(Cloud::DeviceStart, startAnswer(1, expiresAt));
    rig.cloud.setAnswer(Cloud::DevicePoll, CloudAnswer::json(pollAnswer));
    rig.signIn();
    // Only the row where the service reports expiry needs the clock moved on to reach its poll.
    if (polls > 0)
        QVERIFY(rig.nextPoll());
    QTRY_VERIFY(rig.result);
    QCOMPARE(describe(*rig.result), QStringLiteral("failure: ") + kExpired);
    QCOMPARE(rig.opened.size(), 1); // the deadline is looked at once the browser has opened
    QCOMPARE(rig.cloud.count(Cloud::DevicePoll), polls);
}

// A poll that was sent before the 60 s deadline and answered after it counts. The held second poll
// is released 120 s later with a grant, and that grant is the result.
void TestPairing::pollAnsweredAfterDeadlineIsHonoured()
{
    Rig rig;
    rig.cloud.queueAnswer(Cloud::DeviceStart, startAnswer(1, isoAt(rig.clock.nowMs() + 60000)));
    rig.cloud.queueAnswer(Cloud::DevicePoll, CloudAnswer::json({{"status", "pending"}}));
    rig.cloud.queueAnswer(Cloud::DevicePoll, CloudAnswer::hold());
    rig.signIn();
    QVERIFY(rig.nextPoll());
    QVERIFY(rig.nextPoll());
    QVERIFY(rig.cloud.waitForHeld(Cloud::DevicePoll, 1));
    rig.clock.advance(120s); // the deadline passes while the poll is out
    rig.cloud.releaseHeld(Cloud::DevicePoll, CloudAnswer::json(grant()));
    QTRY_VERIFY(rig.result);
    QCOMPARE(describe(*rig.result), QStringLiteral("grant srv-7 tok-7 #mychannel twitch"));
}

void TestPairing::deadlinePassesBetweenCycles()
{
    Rig rig;
    rig.cloud.queueAnswer(Cloud::DeviceStart, startAnswer(1, isoAt(rig.clock.nowMs() + 60000)));
    rig.cloud.setAnswer(Cloud::DevicePoll, CloudAnswer::json({{"status", "pending"}}));
    // Every poll moves the clock 40 s. Trace: the first poll arrives at 1 s and moves the clock to
    // 41 s, and the second arrives at 42 s, still before the 60 s deadline, and moves it to 82 s.
    // The next cycle finds the deadline gone and fails with kExpired, so only two polls are made.
    QObject::connect(&rig.cloud, &FakeCloudServer::requestReceived, [&](const CloudRequestRecord &r) {
        if (r.path == Cloud::DevicePoll)
            rig.clock.advance(40s);
    });
    rig.signIn();
    QVERIFY(rig.nextPoll());
    QVERIFY(rig.nextPoll());
    QTRY_VERIFY(rig.result);
    QCOMPARE(describe(*rig.result), QStringLiteral("failure: ") + kExpired);
    QCOMPARE(rig.cloud.count(Cloud::DevicePoll), 2);
}

// The window offers "Open chat settings" exactly for the failures that ask for them.
void TestPairing::chatSettingsRequest_data()
{
    // Rows pin a case-sensitive search for the phrase anywhere in the text: a longer text holding
    // it matches, the lower-case form does not.
    QTest::addColumn<QString>("failure");
    QTest::addColumn<bool>("asks");
    QTest::newRow("the service's text") << QStringLiteral("Save your chat settings first, then try again.") << true;
    QTest::newRow("inside a longer text")
        << QStringLiteral("Setup code ok. Save your chat settings first (Chat).") << true;
    QTest::newRow("other letter case") << QStringLiteral("save your chat settings first") << false;
    QTest::newRow("another failure") << QStringLiteral("Invalid setup code") << false;
    QTest::newRow("empty") << QString() << false;
}

void TestPairing::chatSettingsRequest()
{
    QFETCH(QString, failure);
    QFETCH(bool, asks);
    QCOMPARE(Pairing::asksForChatSettings(failure), asks);
}

// The browser does not open: that is said, with the address, and polling goes on regardless.
void TestPairing::signInWithoutBrowser()
{
    Rig rig;
    rig.openFailure = QStringLiteral("no browser");
    rig.cloud.queueAnswer(Cloud::DeviceStart, startAnswer(1, isoAt(FakeClock::Epoch + 600000)));
    rig.cloud.setAnswer(Cloud::DevicePoll, CloudAnswer::json(grant()));
    // The signal carries the address first and the reason second, as the two checks below read
    // them.
    QSignalSpy notOpened(rig.pairing.get(), &Pairing::browserNotOpened);
    rig.signIn();
    // Polling still happens after the opener reported a failure.
    QVERIFY(rig.nextPoll());
    QCOMPARE(notOpened.size(), 1);
    QCOMPARE(notOpened.first().at(1).toString(), QStringLiteral("no browser"));
    QCOMPARE(notOpened.first().at(0).toString(), rig.opened.value(0));
    QTRY_VERIFY(rig.result);
    QVERIFY(rig.result->grant);
}

void TestPairing::signInFailures_data()
{
    QTest::addColumn<CloudAnswer>("start");
    QTest::addColumn<CloudAnswer>("poll");
    QTest::addColumn<QString>("openFailure");
    QTest::addColumn<QString>("expected");
    const CloudAnswer okStart = startAnswer(1, isoAt(FakeClock::Epoch + 600000));
    const QString chatSettings = QStringLiteral("Save your chat settings first, then try again.");
    // A failure without text comes back empty: the caller picks its own words then.
    QTest::newRow("start 500") << CloudAnswer::withStatus(500, {{"error", "ignored"}}) << CloudAnswer() << QString()
                               << QStringLiteral("failure: Could not start sign-in. Try again.");
    QTest::newRow("start not JSON") << CloudAnswer::raw("<html>") << CloudAnswer() << QString()
                                    << QStringLiteral("failure: ");
    QTest::newRow("poll error text") << okStart << CloudAnswer::withStatus(400, {{"error", chatSettings}}) << QString()
                                     << QStringLiteral("failure: ") + chatSettings;
    QTest::newRow("poll error without text")
        << okStart << CloudAnswer::withStatus(500) << QString() << QStringLiteral("failure: Sign-in failed.");
    QTest::newRow("poll not JSON") << okStart << CloudAnswer::raw("oops", 502) << QString()
                                   << QStringLiteral("failure: Sign-in failed.");
    // An ok poll answer with no status is an approval, so an answer lacking credentials fails as
    // an incomplete link rather than waiting on.
    QTest::newRow("approved without credentials")
        << okStart << CloudAnswer::json({{"channel", "x"}}) << QString()
        << QStringLiteral("failure: The service sent an incomplete link. Try again.");
}

void TestPairing::signInFailures()
{
    QFETCH(CloudAnswer, start);
    QFETCH(CloudAnswer, poll);
    QFETCH(QString, openFailure);
    QFETCH(QString, expected);
    Rig rig;
    if (!openFailure.isEmpty())
        rig.openFailure = openFailure;
    rig.cloud.queueAnswer(Cloud::DeviceStart, start);
    rig.cloud.setAnswer(Cloud::DevicePoll, poll);
    rig.signIn();
    // Only a start that succeeds with a JSON body goes on to poll, so the clock is stepped just
    // then; the other rows end without a poll.
    if (start.status == 200 && start.body.startsWith('{') && openFailure.isEmpty())
        QVERIFY(rig.nextPoll());
    QTRY_VERIFY(rig.result);
    QCOMPARE(describe(*rig.result), expected);
}

// The setup-code field keeps a code as people paste it from the dashboard, a chat or a mail:
// white space is no part of it, nor is one dash between two equal halves, and neither counts
// against the six characters.
void TestPairing::setupCodeFromInput_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("kept");
    // Whitespace of every kind is dropped, including tab, CR, LF and the no-break space U+00A0. A
    // dash goes only between two three-character halves: "123-4" keeps it while typing is
    // unfinished, as do "1-2-3" and "-12345". Longer input is cut to six characters, so "12345678"
    // gives "123456".
    QTest::newRow("plain") << QStringLiteral("192847") << QStringLiteral("192847");
    QTest::newRow("leading space") << QStringLiteral(" 123456") << QStringLiteral("123456");
    QTest::newRow("space between halves") << QStringLiteral("123 456") << QStringLiteral("123456");
    QTest::newRow("spaces, tabs and line breaks")
        << QStringLiteral("\t 12 34\u00a056 \r\n") << QStringLiteral("123456");
    QTest::newRow("dash between halves") << QStringLiteral("123-456") << QStringLiteral("123456");
    QTest::newRow("dash and spaces") << QStringLiteral(" 123 - 456 ") << QStringLiteral("123456");
    QTest::newRow("still typing after the dash") << QStringLiteral("123-4") << QStringLiteral("123-4");
    QTest::newRow("two dashes stay") << QStringLiteral("1-2-3") << QStringLiteral("1-2-3");
    QTest::newRow("a leading dash stays") << QStringLiteral("-12345") << QStringLiteral("-12345");
    QTest::newRow("too long") << QStringLiteral("12345678") << QStringLiteral("123456");
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("only spaces") << QStringLiteral("   ") << QString();
}

void TestPairing::setupCodeFromInput()
{
    QFETCH(QString, input);
    QFETCH(QString, kept);
    QCOMPARE(Pairing::setupCodeFromInput(input), kept);
}

void TestPairing::setupCodeAsTyped_data()
{
    // The code goes straight to redeemSetupCode here, not through setupCodeFromInput, so spaces
    // reach the query. Only what a request line cannot hold is percent-encoded, such as a space as
    // %20, "ä" as its UTF-8 bytes %C3%A4, and "#" as %23. The characters "+", "&", "|", "^",
    // braces, quotes and any "%" go out as typed.
    QTest::addColumn<QString>("code");
    QTest::addColumn<QByteArray>("requestLine");
    QTest::newRow("plain") << QStringLiteral("192847") << QByteArray("GET /api/link/init?code=192847 HTTP/1.1");
    QTest::newRow("query characters") << QStringLiteral("ab+c&d")
                                      << QByteArray("GET /api/link/init?code=ab+c&d HTTP/1.1");
    QTest::newRow("stray percent") << QStringLiteral("1%zz") << QByteArray("GET /api/link/init?code=1%zz HTTP/1.1");
    QTest::newRow("a valid escape stays as typed")
        << QStringLiteral("1%41") << QByteArray("GET /api/link/init?code=1%41 HTTP/1.1");
    QTest::newRow("bar and caret") << QStringLiteral("a|b^") << QByteArray("GET /api/link/init?code=a|b^ HTTP/1.1");
    QTest::newRow("braces and quotes") << QStringLiteral("{\"<>}")
                                       << QByteArray("GET /api/link/init?code={\"<>} HTTP/1.1");
    // What a request line cannot carry is encoded, and nothing else: white space is kept, not
    // trimmed, and a "#" would otherwise end what the server sees.
    QTest::newRow("spaces kept") << QStringLiteral(" 123 ") << QByteArray("GET /api/link/init?code=%20123%20 HTTP/1.1");
    QTest::newRow("non-ASCII") << QStringLiteral("ä1") << QByteArray("GET /api/link/init?code=%C3%A41 HTTP/1.1");
    QTest::newRow("hash") << QStringLiteral("12#34") << QByteArray("GET /api/link/init?code=12%2334 HTTP/1.1");
    // CR and LF are encoded, so the code cannot end the request line and start a header of its
    // own.
    QTest::newRow("line break") << QStringLiteral("1\r\nX: y")
                                << QByteArray("GET /api/link/init?code=1%0D%0AX:%20y HTTP/1.1");
}

void TestPairing::setupCodeAsTyped()
{
    // Byte for byte on the wire, as the service compares it.
    QFETCH(QString, code);
    QFETCH(QByteArray, requestLine);
    // A raw server is used so the test sees the request line byte for byte rather than a parsed
    // URL.
    RawHttpServer server;
    QVERIFY(server.listen());
    const QByteArray body = QJsonDocument(grant()).toJson(QJsonDocument::Compact);
    // A fixed reply carrying the default grant, with Content-Length worked out from the compact
    // JSON body.
    server.setAnswer("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
        + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    FakeClock clock;
    CloudApi api(QUrl(server.origin()));
    Pairing pairing(api, clock);
    QCOMPARE(
        describe(QCoro::waitFor(pairing.redeemSetupCode(code))), QStringLiteral("grant srv-7 tok-7 #mychannel twitch"));
    QCOMPARE(server.requests.size(), 1);
    QCOMPARE(server.requests.first().requestLine(), requestLine);
    // The redemption is a bare GET and sends no Content-Type.
    QVERIFY(!server.requests.first().headers.contains("content-type"));
}

void TestPairing::setupCodeFailures_data()
{
    // The service's error text is passed on as it is. An error with no usable text, whether a 404
    // without a body or a 500 with a non-JSON one, reads "Invalid or expired pairing code". An ok
    // answer that is not JSON gives empty text.
    QTest::addColumn<CloudAnswer>("answer");
    QTest::addColumn<QString>("expected");
    const QString chatSettings = QStringLiteral("Save your chat settings first (dashboard → Chat).");
    QTest::newRow("service error text") << CloudAnswer::withStatus(400, {{"error", chatSettings}})
                                        << QStringLiteral("failure: ") + chatSettings;
    QTest::newRow("404 without text") << CloudAnswer::withStatus(404)
                                      << QStringLiteral("failure: Invalid or expired pairing code");
    QTest::newRow("error body not JSON") << CloudAnswer::raw("<html>", 500)
                                         << QStringLiteral("failure: Invalid or expired pairing code");
    QTest::newRow("ok body not JSON") << CloudAnswer::raw("<html>") << QStringLiteral("failure: ");
    QTest::newRow("incomplete grant") << CloudAnswer::json({{"serverId", "s"}, {"linkToken", "t"}})
                                      << QStringLiteral("failure: The service sent an incomplete link. Try again.");
}

void TestPairing::setupCodeFailures()
{
    QFETCH(CloudAnswer, answer);
    QFETCH(QString, expected);
    Rig rig;
    // Every case redeems the same well-formed code, so only the service's answer differs between
    // rows.
    rig.cloud.setAnswer(Cloud::Init, answer);
    QCOMPARE(describe(rig.redeem(QStringLiteral("123456"))), expected);
}

// QTEST_MAIN supplies main and runs the slots. The moc include is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_MAIN(TestPairing)
#include "tst_pairing.moc"
