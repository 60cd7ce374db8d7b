// The relay card's logic against the fake OBS and cloud servers, with the clock moved by hand.

#include "cardrig.h"
#include "loglines.h"
#include "relay/knowninputstore.h"

#include <QFile>
#include <QSettings>

using namespace std::chrono_literals;

namespace {
using State = RelayCard::State;
using Status = RelayCard::Status;
using Kind = RelayCard::ActionKind;

// The card shows this from the moment make() returns until its first refresh ends. A 403 on that
// first refresh leaves it in place, as forbiddenChangesNothing checks.
const QString kLoadingText = QStringLiteral("Checking your relay…");
// Logged as a Success entry both when the card updates a source by itself and when the user
// presses Update now. Tests compare the whole log list, so any extra entry fails them.
const QString kUpdated = QStringLiteral("Relay address updated in OBS");
// Logged as an Error entry when OBS rejects the SetInputSettings of an action the user started.
const QString kActionFailed = QStringLiteral("OBS didn't accept the change. Check OBS and try again.");
} // namespace

// Each test builds its own CardRig, so the OBS server, cloud server, clock and store start empty
// every time. The clock moves only when a test calls advance, so timer tests see exactly the
// refreshes they cause.
class TestRelayCard : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before every test function; the servers are not touched here, because each test
    // makes its own.
    void initTestCase()
    {
        QCoreApplication::setOrganizationDomain(QStringLiteral("kestrap.test"));
        QCoreApplication::setApplicationName(QStringLiteral("tst_relaycard"));
    }

    // Each row pairs a relay-source answer and an OBS setup with what the card shows after its
    // first refresh. An empty action means the action button is hidden, and the kind is then not
    // compared.
    void states_data()
    {
        QTest::addColumn<CloudAnswer>("answer");
        QTest::addColumn<QString>("setup"); // what OBS holds
        QTest::addColumn<State>("state");
        QTest::addColumn<Status>("status");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("action");
        QTest::addColumn<Kind>("kind");
        // Only the "ok" row expects live to be true.
        QTest::addColumn<bool>("live");

        // The relay answer for the rows that reach classification: ok, missing, adoptable,
        // stale-playing and edited.
        const auto relay = CloudAnswer::json({{"relay", QJsonObject{{"readUrl", kReadUrl}}}});
        const QString noRelay = "This account has no relay. With a relay, Kestrap Link adds it to OBS for you and "
                                "keeps it working when the relay changes.";
        const QString loadFailed = "Couldn't load your relay right now.";
        // A null relay with retry false gives State::None and a "See plans" link, not an error.
        QTest::newRow("no relay") << CloudAnswer::json({{"relay", QJsonValue::Null}, {"retry", false}}) << ""
                                  << State::None << Status::NoStatus << noRelay << "See plans" << Kind::Link << false;
        // Retry true without a relay gives the Retry state, whose timer is exercised in
        // retryAfterAMinuteUnlessARefreshCameFirst; no action is shown.
        QTest::newRow("not ready")
            << CloudAnswer::json({{"retry", true}}) << "" << State::Retry << Status::NoStatus
            << "Your relay isn't ready yet (it's starting or moving). Link checks again in a minute."
            << "" << Kind::Primary << false;
        // Only the JSON boolean true counts as retry. The string "true" falls through to the same
        // outcome as having no relay.
        QTest::newRow("retry that is not boolean true")
            << CloudAnswer::json({{"retry", "true"}}) << "" << State::None << Status::NoStatus << noRelay << "See plans"
            << Kind::Link << false;
        // An HTTP 500 and a body that is not JSON both land in Error, with Try again as a
        // secondary action.
        QTest::newRow("server error") << CloudAnswer::withStatus(500) << "" << State::Error << Status::NoStatus
                                      << loadFailed << "Try again" << Kind::Secondary << false;
        QTest::newRow("not JSON") << CloudAnswer::raw("<html>") << "" << State::Error << Status::NoStatus << loadFailed
                                  << "Try again" << Kind::Secondary << false;
        // A read URL that is not SRT counts as a failed load, even though a managed input is
        // waiting in OBS.
        QTest::newRow("relay without an SRT read URL")
            << CloudAnswer::json({{"relay", QJsonObject{{"readUrl", "rtmp://127.0.0.5/live"}}}}) << "managed"
            << State::Error << Status::NoStatus << loadFailed << "Try again" << Kind::Secondary << false;
        // The input and the applied URL both equal the relay's read URL: Ok, no action, and the
        // only live row.
        QTest::newRow("ok") << relay << "managed" << State::Ready << Status::Ok
                            << "In OBS as “Kestrap Relay”. Link keeps its address up to date."
                            << "" << Kind::Primary << true;
        // OBS holds no input at all, so the card offers to add one.
        QTest::newRow("missing") << relay << "" << State::Ready << Status::Missing
                                 << "Add your relay to OBS as a Media Source, fitted to the canvas."
                                 << "Add my relay to OBS" << Kind::Primary << false;
        // An unmanaged input holding the older relay address (same stream id, different host) is
        // offered for adoption, named by its own name.
        QTest::newRow("adoptable") << relay << "foreign" << State::Ready << Status::Adoptable
                                   << "Your relay is already in OBS as “My SRT”. Let Link keep its address up to date? "
                                      "Your own settings stay as they are."
                                   << "Keep it up to date" << Kind::Primary << false;
        // A managed input at a stale address that is playing is not updated by itself. It waits
        // for Update now, and the message warns that the picture will cut.
        QTest::newRow("changed while showing video")
            << relay << "stale-playing" << State::Ready << Status::NeedsUpdate
            << "“Kestrap Relay” needs your relay's current address, and it's showing video right now. Updating it "
               "briefly cuts the picture from this source."
            << "Update now" << Kind::Primary << false;
        // Here the input differs from the applied URL, so the user changed it. The card reports a
        // different address and does not update it by itself.
        QTest::newRow("edited to another relay")
            << relay << "edited" << State::Ready << Status::NeedsUpdate
            << "“Kestrap Relay” points at a different address than your relay. Updating it briefly cuts the picture "
               "from this source."
            << "Update now" << Kind::Primary << false;
    }
    // Builds the row's OBS setup, makes the card and checks what it shows after one refresh. It
    // also checks the JSON body and Content-Type of the first relay-source request.
    void states()
    {
        QFETCH(CloudAnswer, answer);
        QFETCH(QString, setup);
        QFETCH(State, state);
        QFETCH(Status, status);
        QFETCH(QString, message);
        QFETCH(QString, action);
        QFETCH(Kind, kind);
        QFETCH(bool, live);

        // A default CardRig speaks the UUID dialect, so the addInput calls below return input
        // UUIDs.
        CardRig rig;
        rig.cloud.setAnswer(FakeCloudServer::RelaySource, answer);
        // The setup strings choose the inputs added before the card exists; an empty string adds
        // none.
        if (setup == "managed")
            rig.addInput("Kestrap Relay", managedAt(kReadUrl, kReadUrl));
        else if (setup == "foreign")
            rig.addInput("My SRT", {{"input", kOldReadUrl}});
        else if (setup == "stale-playing")
            rig.addInput("Kestrap Relay", managedAt(kOldReadUrl, kOldReadUrl), "OBS_MEDIA_STATE_PLAYING");
        else if (setup == "edited")
            rig.addInput("Kestrap Relay", managedAt("srt://127.0.0.7:1?streamid=own", kOldReadUrl));

        // make() starts the first refresh. The loading text is already set when it returns, before
        // any answer arrives.
        RelayCard *card = rig.make();
        QCOMPARE(card->message(), kLoadingText);
        QVERIFY(rig.waitRefreshes(1));
        QCOMPARE(card->state(), state);
        QCOMPARE(card->status(), status);
        QCOMPARE(card->message(), message);
        QCOMPARE(card->actionText(), action);
        QCOMPARE(card->actionVisible(), !action.isEmpty());
        if (!action.isEmpty())
            QCOMPARE(card->actionKind(), kind);
        QCOMPARE(card->live(), live);
        QVERIFY(rig.log.isEmpty()); // neither the Error state nor a classification logs anything
        // The server id and link token come from the harness's credentials lambda, which is read
        // when the request is built.
        const auto sent = rig.cloud.requests(FakeCloudServer::RelaySource).first();
        QCOMPARE(sent.body, QByteArray(R"({"serverId":"srv-1","linkToken":"tok-1"})"));
        QCOMPARE(sent.header("Content-Type"), QByteArray("application/json"));
    }

    // An empty JSON object carries neither relay nor retry, so the card offers See plans.
    // Activating it passes the dashboard base URL with "/pricing" appended to the opener, which
    // the harness records in opened.
    void seePlansOpensPricing()
    {
        CardRig rig;
        rig.cloud.setAnswer(FakeCloudServer::RelaySource, CloudAnswer::json({}));
        RelayCard *card = rig.make();
        QVERIFY(rig.waitRefreshes(1));
        card->activate();
        QCOMPARE(rig.opened, QStringList{"https://dashboard.invalid/pricing"});
    }

    // queueAnswer affects only the next relay request; later requests get the harness's kReadUrl
    // answer. A 403 schedules no retry, so after 59 minutes nothing has run, and the 60th minute
    // brings the hourly refresh, which finds the managed input Ok.
    void forbiddenChangesNothing()
    {
        CardRig rig;
        rig.addInput("Kestrap Relay", managedAt(kReadUrl, kReadUrl));
        rig.cloud.queueAnswer(FakeCloudServer::RelaySource, CloudAnswer::withStatus(403));
        RelayCard *card = rig.make();
        QVERIFY(rig.waitRefreshes(1));
        QCOMPARE(card->state(), State::Loading);
        QCOMPARE(card->message(), kLoadingText);
        QVERIFY(rig.log.isEmpty());
        // No retry is scheduled, but the hourly refresh goes on.
        rig.clock.advance(59min);
        // idleAfter also requires exactly one relay request, so a hidden retry that had already
        // sent one would fail here.
        QVERIFY(rig.idleAfter(1));
        rig.clock.advance(1min);
        QVERIFY(rig.waitRefreshes(2));
        QCOMPARE(card->status(), Status::Ok);

        // A 403 later keeps what the card shows.
        rig.cloud.queueAnswer(FakeCloudServer::RelaySource, CloudAnswer::withStatus(403));
        // tryAgain forces a refresh whose 403 must not replace the Ok status.
        card->tryAgain();
        QVERIFY(rig.waitRefreshes(3));
        QCOMPARE(card->status(), Status::Ok);
    }

    // Retry arms a refresh one minute later: nothing at 59s, the second refresh at 60s. Thirty
    // seconds into the next wait, an OBS event starts a refresh that now finds a relay. The
    // pending retry is then gone: 31 more seconds and 5 more minutes stay idle, still well inside
    // the hour.
    void retryAfterAMinuteUnlessARefreshCameFirst()
    {
        CardRig rig;
        rig.cloud.setAnswer(FakeCloudServer::RelaySource, CloudAnswer::json({{"retry", true}}));
        RelayCard *card = rig.make();
        QVERIFY(rig.waitRefreshes(1));
        QCOMPARE(card->state(), State::Retry);
        rig.clock.advance(59s);
        QVERIFY(rig.idleAfter(1));
        rig.clock.advance(1s);
        QVERIFY(rig.waitRefreshes(2));
        QCOMPARE(rig.relayCalls(), 2);

        // A refresh in between cancels the scheduled retry.
        rig.setRelay(kReadUrl);
        rig.clock.advance(30s);
        // An InputRemoved event starts a refresh even when the name matches no input the card
        // knows.
        rig.obs.emitEvent(QStringLiteral("InputRemoved"), QJsonObject{{"inputName", "x"}});
        QVERIFY(rig.waitRefreshes(3));
        QCOMPARE(card->status(), Status::Missing);
        rig.clock.advance(31s);
        QVERIFY(rig.idleAfter(3));
        rig.clock.advance(5min);
        QVERIFY(rig.idleAfter(3));
    }

    // Only the first request gets 502. Error arms no timer, so ten minutes pass with nothing sent.
    // activate runs Try again, and the harness's relay answer with an empty OBS gives Missing.
    void errorThenTryAgain()
    {
        CardRig rig;
        rig.cloud.queueAnswer(FakeCloudServer::RelaySource, CloudAnswer::withStatus(502));
        RelayCard *card = rig.make();
        QVERIFY(rig.waitRefreshes(1));
        QCOMPARE(card->actionText(), QStringLiteral("Try again"));
        rig.clock.advance(10min);
        QVERIFY(rig.idleAfter(1)); // the Error state schedules nothing
        card->activate();
        QVERIFY(rig.waitRefreshes(2));
        QCOMPARE(card->status(), Status::Missing);
    }

    // The held answer keeps refresh 1 running. The three OBS events, the tick change and tryAgain
    // all arrive meanwhile, but no second request goes out. Once the answer is released, they
    // yield exactly one follow-up refresh, two in total.
    void triggersDuringARefreshFoldIntoOne()
    {
        CardRig rig;
        rig.cloud.queueAnswer(FakeCloudServer::RelaySource, CloudAnswer::hold());
        RelayCard *card = rig.make();
        QVERIFY(rig.cloud.waitForHeld(FakeCloudServer::RelaySource, 1));
        QVERIFY(rig.deliverEvent(QStringLiteral("InputCreated")));
        QVERIFY(rig.deliverEvent(QStringLiteral("InputRemoved")));
        QVERIFY(rig.deliverEvent(QStringLiteral("CurrentSceneCollectionChanged")));
        card->setRelayRefreshTick(1);
        card->tryAgain();
        QCOMPARE(rig.relayCalls(), 1);
        rig.cloud.releaseHeld(
            FakeCloudServer::RelaySource, CloudAnswer::json({{"relay", QJsonObject{{"readUrl", kReadUrl}}}}));
        QVERIFY(rig.waitRefreshes(2));
        // The pending flag is cleared before the second refresh starts, so nothing follows it.
        QVERIFY(!card->running());
        QCOMPARE(rig.relayCalls(), 2);
        QCOMPARE(rig.finished->count(), 2);
    }

    // Started disconnected, the card is hidden, and clock time, OBS events, tick changes and
    // tryAgain send nothing to either server. Connecting shows it and starts a refresh; the hourly
    // ones follow at 60 and 120 minutes. Disconnecting hides it and stops them, so three more
    // hours stay at three.
    void periodicRefreshOnlyWhileObsConnected()
    {
        CardRig rig;
        RelayCard *card = rig.make(false);
        QVERIFY(!card->shown());
        rig.clock.advance(2h);
        QVERIFY(rig.deliverEvent(QStringLiteral("InputCreated")));
        card->setRelayRefreshTick(3);
        card->tryAgain();
        // Not even an empty refresh is started and ended while OBS is not connected.
        QCOMPARE(rig.finished->count(), 0);
        QVERIFY(!card->running());
        QCOMPARE(rig.relayCalls(), 0); // not connected: nothing sent
        QVERIFY(rig.obs.requests().isEmpty());

        card->setObsConnected(true);
        QVERIFY(card->shown());
        QVERIFY(rig.waitRefreshes(1));
        rig.clock.advance(60min);
        QVERIFY(rig.waitRefreshes(2));
        rig.clock.advance(60min);
        QVERIFY(rig.waitRefreshes(3));
        card->setObsConnected(false);
        QVERIFY(!card->shown());
        rig.clock.advance(3h);
        QVERIFY(rig.idleAfter(3));
    }

    // The tick passed to start and the start itself fold into one follow-up, giving two refreshes.
    // Raising the tick to 3 gives one more. Repeating 3, or passing 0, starts nothing.
    void relayChangedTick()
    {
        CardRig rig;
        RelayCard *card = rig.make(true, 2); // created with the tick above 0: asked twice, folded
        QVERIFY(rig.waitRefreshes(2));
        QCOMPARE(rig.relayCalls(), 2);
        card->setRelayRefreshTick(3);
        QVERIFY(rig.waitRefreshes(3));
        card->setRelayRefreshTick(3); // no change
        card->setRelayRefreshTick(0); // not above 0
        rig.clock.advance(1min);
        QVERIFY(rig.idleAfter(3));
        QVERIFY(!card->running());
    }

    // Without credentials, neither two hours of timers nor an OBS event sends a relay request.
    void noCredentialsNoRefresh()
    {
        CardRig rig;
        rig.credentials.reset();
        RelayCard *card = rig.make();
        rig.clock.advance(2h);
        QVERIFY(rig.deliverEvent(QStringLiteral("InputCreated")));
        QVERIFY(!card->running());
        QCOMPARE(rig.relayCalls(), 0);
    }

    // Studio mode gives a preview scene, which becomes the default choice. Scenes are listed in
    // the reverse of GetSceneList's order. Adding to Live makes the card busy with a disabled
    // "Adding…" action until a refresh finds the new input Ok. The store then keeps that input's
    // UUID under the server id.
    void sceneChoiceAndAdd()
    {
        CardRig rig;
        rig.obs.addScene(QStringLiteral("Live"));
        rig.obs.addScene(QStringLiteral("Intro"));
        rig.obs.setStudioMode(true); // preview scene set
        RelayCard *card = rig.make();
        QVERIFY(rig.waitRefreshes(1));
        QCOMPARE(card->status(), Status::Missing);
        // Shown in the reverse of GetSceneList's order, which is OBS's own list order.
        const QJsonObject list = obsAwait(rig.client.call(QStringLiteral("GetSceneList"))).value->toObject();
        QStringList reversed;
        for (const auto &s : list.value("scenes").toArray())
            reversed.prepend(s.toObject().value("sceneName").toString());
        QCOMPARE(card->sceneNames(), reversed);
        QCOMPARE(card->sceneNames(), rig.obs.scenes());
        QCOMPARE(card->selectedScene(), rig.obs.previewScene());
        QVERIFY(card->sceneChoiceVisible());

        card->selectScene(QStringLiteral("Live"));
        QVERIFY(card->actionEnabled());
        QSignalSpy changed(card, &RelayCard::changed);
        card->activate();
        QVERIFY(card->busy());
        QCOMPARE(card->actionText(), QStringLiteral("Adding…"));
        QVERIFY(!card->actionEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(!card->busy() && !card->running() && card->status() == Status::Ok, 20000);
        QCOMPARE(rig.log, (QList<LogLine>{{"Added \"Kestrap Relay\" to scene Live", Activity::Kind::Success}}));
        QCOMPARE(rig.obs.sceneItems(QStringLiteral("Live")).size(), 1);
        QCOMPARE(rig.store->values.value(kServerId), rig.obs.input("Kestrap Relay")->uuid);
        QCOMPARE(card->message(), QStringLiteral("In OBS as “Kestrap Relay”. Link keeps its address up to date."));
    }

    // Without studio mode, the default choice is the program scene. A choice still present in the
    // scene list survives a refresh. A failed GetSceneList (failNext covers only the next call)
    // empties the list and hides the drop-down, but keeps the chosen scene, so Add stays enabled.
    void sceneChoiceFallsBackToProgramScene()
    {
        CardRig rig;
        rig.obs.addScene(QStringLiteral("Live"));
        RelayCard *card = rig.make();
        QVERIFY(rig.waitRefreshes(1));
        QCOMPARE(card->selectedScene(), rig.obs.programScene());

        // A choice still among the scenes stays; a failed scene list leaves no drop-down.
        card->selectScene(QStringLiteral("Live"));
        card->tryAgain();
        QVERIFY(rig.waitRefreshes(2));
        QCOMPARE(card->selectedScene(), QStringLiteral("Live"));
        rig.obs.failNext(QStringLiteral("GetSceneList"), 500);
        card->tryAgain();
        QVERIFY(rig.waitRefreshes(3));
        QCOMPARE(card->status(), Status::Missing);
        QVERIFY(card->sceneNames().isEmpty());
        QVERIFY(!card->sceneChoiceVisible());
        QCOMPARE(card->selectedScene(), QStringLiteral("Live"));
        QVERIFY(card->actionEnabled());
    }

    // The only GetSceneList fails, so no scene is ever chosen and the action is disabled. Calling
    // the add task anyway creates no input and logs nothing, but it still ends with a refresh.
    void addWithoutASceneDoesNothingButRefreshes()
    {
        CardRig rig;
        rig.obs.failNext(QStringLiteral("GetSceneList"), 500);
        RelayCard *card = rig.make();
        QVERIFY(rig.waitRefreshes(1));
        QVERIFY(card->selectedScene().isEmpty());
        QVERIFY(!card->actionEnabled());
        obsAwait(card->addToObsTask());
        QVERIFY(rig.waitRefreshes(2));
        QVERIFY(rig.obs.inputs().isEmpty());
        QVERIFY(rig.log.isEmpty());
    }

    // The input is not playing (addInput defaults to OBS_MEDIA_STATE_NONE), so the first refresh
    // updates it by itself. The latency parameter is carried over: the old URL with
    // "&latency=2000" becomes the read URL with "&latency=2000".
    void staleSourceUpdatedByItself()
    {
        CardRig rig;
        rig.addInput("Kestrap Relay", managedAt(kOldReadUrl + "&latency=2000", kOldReadUrl + "&latency=2000"));
        RelayCard *card = rig.make();
        QVERIFY(rig.waitRefreshes(1));
        QCOMPARE(card->status(), Status::Ok);
        QCOMPARE(rig.log, (QList<LogLine>{{kUpdated, Activity::Kind::Success}}));
        QCOMPARE(rig.obs.input("Kestrap Relay")->settings.value("input").toString(), kReadUrl + "&latency=2000");
        QCOMPARE(rig.store->values.value(kServerId), rig.obs.input("Kestrap Relay")->uuid);
    }

    // BUFFERING counts as showing video, just as PLAYING does, so the source waits for the user.
    // The diagnostics capture starts after the first refresh, so it sees only the action's line,
    // which names the source but not its address.
    void playingSourceWaitsForUpdateNow()
    {
        CardRig rig;
        rig.addInput("Kestrap Relay", managedAt(kOldReadUrl, kOldReadUrl), "OBS_MEDIA_STATE_BUFFERING");
        RelayCard *card = rig.make();
        QVERIFY(rig.waitRefreshes(1));
        QCOMPARE(card->status(), Status::NeedsUpdate);
        QCOMPARE(rig.obs.input("Kestrap Relay")->settings.value("input").toString(), kOldReadUrl);
        LogLines diagnostics("kestrap.relay");
        card->activate();
        QCOMPARE(card->actionText(), QStringLiteral("Updating…"));
        QTRY_VERIFY_WITH_TIMEOUT(!card->busy() && !card->running() && card->status() == Status::Ok, 20000);
        QCOMPARE(rig.log, (QList<LogLine>{{kUpdated, Activity::Kind::Success}}));
        QCOMPARE(rig.obs.input("Kestrap Relay")->settings.value("input").toString(), kReadUrl);
        // The address stays out of the log file.
        QCOMPARE(diagnostics.lines,
            QStringList{"relay source “Kestrap Relay” updated to the relay's current address on request"});
    }

    // OBS 30's media source reports itself playing for a moment after each change of its
    // settings, even where nothing answers, and then ends. A card whose look fell on that moment
    // updates the source by itself once OBS says it has ended; another input ending changes nothing.
    void sourceThatStopsPlayingIsUpdatedByItself_data()
    {
        // Both wire dialects: inputs addressed by UUID, or by name on 5.1.
        QTest::addColumn<bool>("uuids");
        QTest::newRow("5.5, by UUID") << true;
        QTest::newRow("5.1, by name") << false;
    }
    // The input differs from its applied URL only by an added latency parameter. It is still
    // treated as the card's own stale source, not as a user's edit, and the update keeps that
    // parameter.
    void sourceThatStopsPlayingIsUpdatedByItself()
    {
        QFETCH(bool, uuids);
        CardRig rig(uuids);
        rig.addInput("Kestrap Relay", managedAt(kOldReadUrl + "&latency=2000", kOldReadUrl), "OBS_MEDIA_STATE_PLAYING");
        rig.addInput("Camera", {{"input", "srt://127.0.0.8:1?streamid=cam"}}, "OBS_MEDIA_STATE_PLAYING");
        RelayCard *card = rig.make();
        QVERIFY(rig.waitRefreshes(1));
        QCOMPARE(card->status(), Status::NeedsUpdate);
        QCOMPARE(card->message(),
            QStringLiteral("“Kestrap Relay” needs your relay's current address, and it's showing video right now. "
                           "Updating it briefly cuts the picture from this source."));
        QSignalSpy rechecks(card, &RelayCard::recheckFinished);

        // A media-ended event for another input starts no recheck.
        rig.obs.setMediaState("Camera", "OBS_MEDIA_STATE_ENDED");
        QVERIFY(obsAwait(rig.client.call(QStringLiteral("GetVersion"))).ok()); // the event has arrived
        QCOMPARE(rechecks.count(), 0);
        QCOMPARE(card->status(), Status::NeedsUpdate);

        // Only the relay source's own end starts a recheck. The recheck updates the source using
        // the relay already fetched, so the cloud is asked only once.
        rig.obs.setMediaState("Kestrap Relay", "OBS_MEDIA_STATE_ENDED");
        QTRY_VERIFY_WITH_TIMEOUT(rechecks.count() > 0 && !card->running(), 20000);
        QCOMPARE(card->status(), Status::Ok);
        QCOMPARE(card->message(), QStringLiteral("In OBS as “Kestrap Relay”. Link keeps its address up to date."));
        QCOMPARE(rig.log, (QList<LogLine>{{kUpdated, Activity::Kind::Success}}));
        QCOMPARE(rig.obs.input("Kestrap Relay")->settings.value("input").toString(), kReadUrl + "&latency=2000");
        QCOMPARE(rig.relayCalls(), 1); // the relay was fetched once
    }

    // Adopting an unmanaged input: while busy, the action is disabled but keeps its text. When
    // done, two entries are logged, the adoption and then the automatic update that follows it.
    // The update keeps the input's "&latency=400".
    void adoptThenAutomaticUpdate()
    {
        CardRig rig;
        rig.addInput("My SRT", {{"input", kOldReadUrl + "&latency=400"}});
        RelayCard *card = rig.make();
        QVERIFY(rig.waitRefreshes(1));
        QCOMPARE(card->status(), Status::Adoptable);
        LogLines diagnostics("kestrap.relay");
        card->activate();
        QVERIFY(!card->actionEnabled());
        QCOMPARE(card->actionText(), QStringLiteral("Keep it up to date"));
        QTRY_VERIFY_WITH_TIMEOUT(!card->busy() && !card->running() && card->status() == Status::Ok, 20000);
        QCOMPARE(rig.log,
            (QList<LogLine>{{"Link now keeps \"My SRT\" up to date", Activity::Kind::Success},
                {kUpdated, Activity::Kind::Success}}));
        QCOMPARE(rig.obs.input("My SRT")->settings.value("input").toString(), kReadUrl + "&latency=400");
        QCOMPARE(diagnostics.lines,
            (QStringList{"relay source “My SRT” adopted: Link keeps its address up to date",
                "relay source “My SRT” updated to the relay's current address by itself"}));
    }

    // The next SetInputSettings fails with code 606. The Update now task logs kActionFailed as an
    // Error, refreshes, and leaves NeedsUpdate with the action enabled again.
    void failingActionLogsAndRefreshes()
    {
        CardRig rig;
        rig.addInput("Kestrap Relay", managedAt(kOldReadUrl, kOldReadUrl), "OBS_MEDIA_STATE_PLAYING");
        RelayCard *card = rig.make();
        QVERIFY(rig.waitRefreshes(1));
        rig.obs.failNext(QStringLiteral("SetInputSettings"), 606, QStringLiteral("nope"));
        obsAwait(card->updateNowTask());
        QVERIFY(rig.waitRefreshes(2));
        QCOMPARE(rig.log, (QList<LogLine>{{kActionFailed, Activity::Kind::Error}}));
        QCOMPARE(card->status(), Status::NeedsUpdate);
        QVERIFY(!card->busy());
        QVERIFY(card->actionEnabled());
    }

    // Two stale managed inputs, both updated in the first refresh. The hook counts only
    // GetInputSettings requests that arrive after more than four requests. On the second one it
    // makes the next SetInputSettings fail, and the asserts show this lets A through and stops B.
    // The refresh then ends in Error, with nothing logged.
    void failingAutomaticUpdateShowsError()
    {
        CardRig rig;
        rig.addInput("A", managedAt(kOldReadUrl, kOldReadUrl));
        rig.addInput("B", managedAt(kOldReadUrl, kOldReadUrl));
        int sets = 0;
        QObject::connect(&rig.obs, &FakeObsServer::requestReceived, &rig.obs, [&](const FakeObsServer::Request &r) {
            if (r.requestType == QLatin1String("GetInputSettings") && rig.obs.requests().count() > 4 && ++sets == 2)
                rig.obs.failNext(QStringLiteral("SetInputSettings"), 606);
        });
        RelayCard *card = rig.make();
        QVERIFY(rig.waitRefreshes(1));
        QCOMPARE(card->state(), State::Error);
        QVERIFY(rig.log.isEmpty());
        QCOMPARE(rig.obs.input("A")->settings.value("input").toString(), kReadUrl);
        QCOMPARE(rig.obs.input("B")->settings.value("input").toString(), kOldReadUrl);
    }

    // On 5.1 the store's known id is the input name. With a readable store, the unmanaged
    // "Renamed" at the current address is recognised as the card's own and shows Ok. With a
    // failing store, it is only adoptable.
    void knownInputIdFromTheStore()
    {
        for (bool failing : {false, true}) {
            CardRig rig(false); // obs-websocket 5.1: the name is the id
            rig.addInput("Renamed", {{"input", kReadUrl}});
            rig.store->values.insert(kServerId, QStringLiteral("Renamed"));
            rig.store->failing = failing;
            RelayCard *card = rig.make();
            QVERIFY(rig.waitRefreshes(1));
            // A store that cannot be read gives no known id; nothing is reported.
            QCOMPARE(card->status(), failing ? Status::Adoptable : Status::Ok);
            QVERIFY(rig.log.isEmpty());
        }
    }

    // OBS goes on listing a removed input while something holds it (OBS 29 does, and so do later
    // releases); the card takes OBS's word that it was removed.
    void removedSourceIsGoneThoughStillListed_data()
    {
        // The same removal, addressed by UUID or by name.
        QTest::addColumn<bool>("uuids");
        QTest::newRow("5.3 and later") << true;
        QTest::newRow("5.1") << false;
    }
    // The fake server keeps listing a removed input, and the card relies on the InputRemoved event
    // instead. The removed-input record lives in the harness, not the card, so a card made again
    // on the same connection still treats the source as gone.
    void removedSourceIsGoneThoughStillListed()
    {
        QFETCH(bool, uuids);
        CardRig rig(uuids);
        const QString uuid = rig.addInput("Kestrap Relay", managedAt(kReadUrl, kReadUrl));
        RelayCard *card = rig.make();
        QVERIFY(rig.waitRefreshes(1));
        QCOMPARE(card->status(), Status::Ok);

        LogLines diagnostics("kestrap.relay");
        // A source the card never showed goes without a word.
        const QString other = rig.addInput("Camera", {{"input", QStringLiteral("srt://127.0.0.7:9000")}});
        const QJsonObject otherAddress =
            uuids ? QJsonObject{{"inputUuid", other}} : QJsonObject{{"inputName", "Camera"}};
        QVERIFY(obsAwait(rig.client.call(QStringLiteral("RemoveInput"), otherAddress)).ok());
        QVERIFY(rig.waitRefreshes(2));
        QCOMPARE(card->status(), Status::Ok);
        QCOMPARE(rig.log, QList<LogLine>());

        const QJsonObject address =
            uuids ? QJsonObject{{"inputUuid", uuid}} : QJsonObject{{"inputName", "Kestrap Relay"}};
        QVERIFY(obsAwait(rig.client.call(QStringLiteral("RemoveInput"), address)).ok());
        QVERIFY(rig.waitRefreshes(3));
        QVERIFY(rig.obs.input("Kestrap Relay")->removed);
        QCOMPARE(card->status(), Status::Missing);
        QCOMPARE(card->message(), QStringLiteral("Add your relay to OBS as a Media Source, fitted to the canvas."));
        QCOMPARE(card->actionText(), QStringLiteral("Add my relay to OBS"));
        QVERIFY(card->sceneChoiceVisible());
        // The streamer learns why the card offers the relay again, once.
        QCOMPARE(rig.log, (QList<LogLine>{{"“Kestrap Relay” was removed in OBS", Activity::Kind::Info}}));
        QCOMPARE(diagnostics.lines, QStringList{"relay source “Kestrap Relay” removed in OBS"});
        rig.log.clear();
        diagnostics.lines.clear();

        // A card made afresh on the same connection (the "connected" screen came back) knows too.
        card = rig.make();
        QVERIFY(rig.waitRefreshes(1));
        QCOMPARE(card->status(), Status::Missing);

        // The removed source still holds its name, so the new one takes the next.
        obsAwait(card->addToObsTask());
        QTRY_VERIFY_WITH_TIMEOUT(!card->busy() && !card->running(), 20000);
        QCOMPARE(card->status(), Status::Ok);
        QCOMPARE(card->message(), QStringLiteral("In OBS as “Kestrap Relay 2”. Link keeps its address up to date."));
        QCOMPARE(rig.log, (QList<LogLine>{{"Added \"Kestrap Relay 2\" to scene Scene", Activity::Kind::Success}}));
        QCOMPARE(diagnostics.lines, QStringList{"relay source “Kestrap Relay 2” added to scene “Scene”"});
    }

    // On 5.1 an input's name is its id: a new input by a removed one's name is there again, and so
    // is one made while Link was not connected.
    void nameOfARemovedSourceCanComeBack()
    {
        // On 5.1 a name is an input's only id, so an input listed again under a removed name must
        // count as present.
        CardRig rig(false);
        rig.addInput("Kestrap Relay", managedAt(kReadUrl, kReadUrl));
        RelayCard *card = rig.make();
        QVERIFY(rig.waitRefreshes(1));
        const QJsonObject byName{{"inputName", "Kestrap Relay"}};
        QVERIFY(obsAwait(rig.client.call(QStringLiteral("RemoveInput"), byName)).ok());
        QVERIFY(rig.waitRefreshes(2));
        QCOMPARE(card->status(), Status::Missing);

        // Releasing lets the server drop the removed input, so CreateInput can reuse the name. Its
        // InputCreated event starts the refresh that finds it Ok.
        rig.obs.releaseRemovedInputs();
        const QJsonObject create{{"sceneName", "Scene"}, {"inputName", "Kestrap Relay"}, {"inputKind", "ffmpeg_source"},
            {"inputSettings", managedAt(kReadUrl, kReadUrl)}};
        QVERIFY(obsAwait(rig.client.call(QStringLiteral("CreateInput"), create)).ok());
        QVERIFY(rig.waitRefreshes(3));
        QCOMPARE(card->status(), Status::Ok);
        QCOMPARE(card->message(), QStringLiteral("In OBS as “Kestrap Relay”. Link keeps its address up to date."));

        QVERIFY(obsAwait(rig.client.call(QStringLiteral("RemoveInput"), byName)).ok());
        QVERIFY(rig.waitRefreshes(4));
        QCOMPARE(card->status(), Status::Missing);
        // OBS restarts with the source in it again; no event told of it.
        QVERIFY(obsAwait(rig.client.close()).ok());
        rig.obs.releaseRemovedInputs();
        rig.addInput("Kestrap Relay", managedAt(kReadUrl, kReadUrl));
        QVERIFY(obsConnect(rig.client, rig.obs.url()));
        card->tryAgain();
        QVERIFY(rig.waitRefreshes(5));
        QCOMPARE(card->status(), Status::Ok);
    }

    // The user points the relay's source elsewhere in OBS. obs-websocket 5.4 and later say so;
    // before, the card learns it when it is checked again (the window is shown).
    void sourceEditedInObs_data()
    {
        // The obs-websocket version decides whether the server sends settings-changed events.
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("told");
        QTest::newRow("5.4 tells") << "5.4.0" << true;
        QTest::newRow("5.3 does not") << "5.3.0" << false;
    }
    // The camera is edited first and must not start a recheck. With 5.4 the relay source's edit
    // starts one by itself; with 5.3 the test calls recheck. Either way exactly one recheck runs,
    // the cloud is not asked again, and the card reports a different address without logging.
    void sourceEditedInObs()
    {
        QFETCH(QString, version);
        QFETCH(bool, told);
        CardRig rig;
        rig.obs.setObsWebSocketVersion(version);
        const QString uuid = rig.addInput("Kestrap Relay", managedAt(kReadUrl, kReadUrl));
        const QString camera = rig.addInput("Camera", {{"input", "srt://127.0.0.8:1?streamid=cam"}});
        RelayCard *card = rig.make();
        QVERIFY(rig.waitRefreshes(1));
        QCOMPARE(card->status(), Status::Ok);
        QSignalSpy rechecks(card, &RelayCard::recheckFinished);

        // Addresses inputs by UUID, which the default CardRig provides.
        const auto edit = [&rig](const QString &id, const QString &url) {
            const QJsonObject data{{"inputUuid", id}, {"inputSettings", QJsonObject{{"input", url}}}};
            return obsAwait(rig.client.call(QStringLiteral("SetInputSettings"), data)).ok();
        };
        QVERIFY(edit(camera, "srt://127.0.0.8:2?streamid=cam")); // not the relay's: nothing to check
        QVERIFY(edit(uuid, "srt://127.0.0.7:1?streamid=own"));
        QVERIFY(obsAwait(rig.client.call(QStringLiteral("GetVersion"))).ok()); // the events have arrived
        if (!told) {
            QCOMPARE(rechecks.count(), 0);
            QCOMPARE(card->status(), Status::Ok);
            card->recheck();
        }
        QTRY_VERIFY_WITH_TIMEOUT(rechecks.count() > 0 && !card->running(), 20000);
        QCOMPARE(rechecks.count(), 1);
        QCOMPARE(card->status(), Status::NeedsUpdate);
        QCOMPARE(card->message(),
            QStringLiteral("“Kestrap Relay” points at a different address than your relay. Updating it briefly cuts "
                           "the picture from this source."));
        QCOMPARE(card->actionText(), QStringLiteral("Update now"));
        QCOMPARE(rig.relayCalls(), 1); // the relay did not move: the cloud is not asked
        QVERIFY(rig.log.isEmpty());
    }

    // With no relay (an empty answer) or a failed load, a recheck sends nothing to OBS, emits no
    // recheckFinished and leaves the state as it was.
    void recheckNeedsAFetchedRelay()
    {
        for (const CloudAnswer &answer : {CloudAnswer::json({}), CloudAnswer::withStatus(500)}) {
            CardRig rig;
            rig.addInput("Kestrap Relay", managedAt(kReadUrl, kReadUrl));
            rig.cloud.setAnswer(FakeCloudServer::RelaySource, answer);
            RelayCard *card = rig.make();
            QVERIFY(rig.waitRefreshes(1));
            const State state = card->state();
            rig.obs.clearRequests();
            QSignalSpy rechecks(card, &RelayCard::recheckFinished);
            card->recheck();
            QVERIFY(obsAwait(rig.client.call(QStringLiteral("GetVersion"))).ok());
            QCOMPARE(rig.obs.requests().size(), 1); // only the GetVersion above
            QCOMPARE(rechecks.count(), 0);
            QCOMPARE(card->state(), state);
            QVERIFY(rig.idleAfter(1));
        }
    }

    // A recheck asked for while a refresh runs is not lost: it follows the refresh.
    void recheckDuringARefreshFollowsIt()
    {
        // The first refresh completes normally; the second is held so that a recheck can be asked
        // for while it runs.
        CardRig rig;
        rig.addInput("Kestrap Relay", managedAt(kReadUrl, kReadUrl));
        RelayCard *card = rig.make();
        QVERIFY(rig.waitRefreshes(1));
        rig.cloud.queueAnswer(FakeCloudServer::RelaySource, CloudAnswer::hold());
        card->tryAgain();
        QVERIFY(rig.cloud.waitForHeld(FakeCloudServer::RelaySource, 1));
        QSignalSpy rechecks(card, &RelayCard::recheckFinished);
        rig.obs.clearRequests();
        // Asked for mid-refresh, the recheck is kept and runs after the release. Requests were
        // cleared just before, so the two GetInputList calls counted below come from the refresh
        // and from the recheck.
        card->recheck();
        rig.cloud.releaseHeld(
            FakeCloudServer::RelaySource, CloudAnswer::json({{"relay", QJsonObject{{"readUrl", kReadUrl}}}}));
        QTRY_VERIFY_WITH_TIMEOUT(rechecks.count() == 1 && !card->running(), 20000);
        QCOMPARE(rig.finished->count(), 2);
        QCOMPARE(rig.relayCalls(), 2);
        QCOMPARE(card->status(), Status::Ok);
        const auto requests = rig.obs.requests();
        QCOMPARE(std::count_if(requests.begin(), requests.end(),
                     [](const auto &r) { return r.requestType == QLatin1String("GetInputList"); }),
            2);
    }

    void droppedCardSendsNothingMore()
    {
        // Retry leaves a retry timer and the hourly timer armed, and a held refresh keeps a
        // request in flight. Dropping the card must remove every clock timer. After that, the
        // released answer, an OBS event and two hours of clock send no OBS request and no third
        // relay request.
        CardRig rig;
        rig.addInput("Kestrap Relay", managedAt(kReadUrl, kReadUrl));
        rig.cloud.setAnswer(FakeCloudServer::RelaySource, CloudAnswer::json({{"retry", true}}));
        rig.make();
        QVERIFY(rig.waitRefreshes(1));
        QVERIFY(rig.clock.activeTimers() >= 2); // the retry and the hourly refresh
        rig.setRelay(kReadUrl);
        rig.cloud.queueAnswer(FakeCloudServer::RelaySource, CloudAnswer::hold());
        rig.card->tryAgain();
        QVERIFY(rig.cloud.waitForHeld(FakeCloudServer::RelaySource, 1));
        rig.card.reset();
        QCOMPARE(rig.clock.activeTimers(), 0);
        rig.obs.clearRequests();
        rig.cloud.releaseHeld(
            FakeCloudServer::RelaySource, CloudAnswer::json({{"relay", QJsonObject{{"readUrl", kReadUrl}}}}));
        QVERIFY(rig.deliverEvent(QStringLiteral("InputCreated")));
        rig.clock.advance(2h);
        QCOMPARE(rig.relayCalls(), 2);
        QVERIFY(rig.obs.requests().isEmpty());
    }

    void droppedDuringClassificationStopsAtOnce()
    {
        // The first GetInputSettings the server receives schedules the card's destruction for the
        // next event-loop pass. Classifying the remaining inputs must then stop, so only one
        // GetInputSettings ever arrives.
        CardRig rig;
        for (const char *name : {"A", "B", "C"})
            rig.addInput(name, managedAt(kReadUrl, kReadUrl));
        rig.make();
        QObject::connect(&rig.obs, &FakeObsServer::requestReceived, &rig.obs, [&](const FakeObsServer::Request &r) {
            if (r.requestType == QLatin1String("GetInputSettings"))
                QTimer::singleShot(0, &rig.obs, [&] { rig.card.reset(); });
        });
        QTRY_VERIFY_WITH_TIMEOUT(!rig.card, 20000);
        // Any request the dropped card still sent would arrive before this event's round trip ends.
        QVERIFY(obsAwait(rig.client.call(QStringLiteral("GetVersion"))).ok());
        const auto types = rig.obs.requests();
        QCOMPARE(std::count_if(types.begin(), types.end(),
                     [](const auto &r) { return r.requestType == QLatin1String("GetInputSettings"); }),
            1);
    }

    void settingsStoreKeepsTheIdAcrossInstances()
    {
        // The test environment points XDG_CONFIG_HOME at a scratch directory. The file is removed
        // first, so the first read finds nothing.
        const QString file = SettingsKnownInputStore::fileName();
        QVERIFY2(file.startsWith(qEnvironmentVariable("XDG_CONFIG_HOME")), qPrintable(file)); // never the user's
        QVERIFY(file.endsWith(QStringLiteral("/com.kestrap.link/relay-sources.ini")));
        QFile::remove(file);
        // Two instances share the file, so a write through one is read by the other. Entries are
        // keyed as "kestrap.relaySource." followed by the server id.
        SettingsKnownInputStore first;
        QCOMPARE(first.read(QStringLiteral("srv-9")), std::nullopt);
        first.write(QStringLiteral("srv-9"), QStringLiteral("uuid-9"));
        SettingsKnownInputStore second;
        QCOMPARE(second.read(QStringLiteral("srv-9")), std::optional<QString>(QStringLiteral("uuid-9")));
        QCOMPARE(second.read(QStringLiteral("srv-other")), std::nullopt);
        QCOMPARE(QSettings(file, QSettings::IniFormat).value(QStringLiteral("kestrap.relaySource.srv-9")).toString(),
            QStringLiteral("uuid-9"));
        // Writing an empty id leaves a read with no value, matching MemoryStore's rule that an
        // empty value reads as absent.
        second.write(QStringLiteral("srv-9"), QString());
        QCOMPARE(first.read(QStringLiteral("srv-9")), std::nullopt); // an empty entry counts as absent
    }
};

// Runs under a QCoreApplication without a GUI. The event loop that qWaitFor and QTRY spin delivers
// all server traffic.
QTEST_GUILESS_MAIN(TestRelayCard)
#include "tst_relaycard.moc"
