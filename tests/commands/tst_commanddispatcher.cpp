/*
 * Tests the command dispatcher by feeding it prefixed command texts on the chat or queue road and
 * checking three results: the activity log it emits, the requests a fake OBS websocket server
 * received, and the one-line diagnostics each command leaves. Each test builds a Rig, which wires
 * a dispatcher to an ObsClient connected to the fake server, to system actions that only record,
 * and to a fake clock, so deadlines and the shutdown delay pass only when a test advances them. A
 * dispatch is a coroutine task; finish drives it to its end and hands back any exception, which
 * Rig::dispatch requires to be empty. Tests that must act while a dispatch is in flight keep the
 * task, change the fake server or the clock, then finish it.
 */
#include "commands/commanddispatcher.h"
#include "fakeclock.h"
#include "fakeobsserver.h"
#include "loglines.h"
#include "fakesystemactions.h"
#include "obs/obsclient.h"

#include <QCoroTask>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>

#include <stdexcept>

// Registered so CommandRoad can be a QTest data column, as in diagnosticLine_data.
Q_DECLARE_METATYPE(CommandRoad)

// One line of the activity log as the dispatcher reports it.
struct Entry
{
    // The log text exactly as the dispatcher emitted it; every test compares it whole.
    QString text;
    Activity::Kind type;
    // The defaulted equality compares both text and kind, so a right text with the wrong kind
    // fails a QCOMPARE on Entries.
    bool operator==(const Entry &) const = default;
};

using Entries = QList<Entry>;
// Entry, Entries and StreamStart are registered so they can be QTest data columns read back
// through QFETCH.
Q_DECLARE_METATYPE(Entries)
Q_DECLARE_METATYPE(Entry)
Q_DECLARE_METATYPE(FakeObsServer::StreamStart)

char *toString(const Entry &e)
{
    // QTest prints a mismatching Entry through this overload, showing the kind as its integer
    // value.
    return QTest::toString(QStringLiteral("(%1, %2)").arg(e.text).arg(int(e.type)));
}

namespace {

// The three builders below give the expected log entries of each kind, keeping the data rows
// short.
Entry incoming(const QString &t)
{
    return {t, Activity::Kind::Incoming};
}
Entry success(const QString &t)
{
    return {t, Activity::Kind::Success};
}
Entry error(const QString &t)
{
    return {t, Activity::Kind::Error};
}

QString cmd(const QString &word)
{
    // The prefix ends in a blank; textsThatMatchNothing shows that the prefix without that blank
    // is not taken as a command.
    return QStringLiteral("#KestrapLink_Cmd: ") + word;
}

// Runs a dispatch to its end. QCoro::waitFor never returns from a task that failed, so the
// failure is caught here and handed back.
std::exception_ptr finish(QCoro::Task<> task)
{
    // The state lives in a shared_ptr that the driving coroutine also holds, so it stays valid if
    // the wait below times out while the coroutine is still suspended.
    struct State
    {
        bool done = false;
        std::exception_ptr error;
    };
    auto state = std::make_shared<State>();
    // Task and state are taken by value so both live in the coroutine frame rather than referring
    // to locals of finish; an exception from the awaited dispatch is stored, and done is set in
    // both cases.
    auto drive = [](QCoro::Task<> t, std::shared_ptr<State> s) -> QCoro::Task<> {
        try {
            co_await t;
        } catch (...) {
            s->error = std::current_exception();
        }
        s->done = true;
    };
    // The task returned by drive is not kept; the test relies on drive running until it suspends
    // and then being resumed through the events that qWaitFor processes.
    drive(std::move(task), state);
    // The 5000 ms limit is real time, not the fake clock; a dispatch still waiting on a deadline
    // that nobody advances ends here as a runtime_error instead of hanging the run.
    if (!QTest::qWaitFor([&] { return state->done; }, 5000))
        return std::make_exception_ptr(std::runtime_error("dispatch did not finish"));
    // A null exception_ptr means the dispatch ended without throwing.
    return state->error;
}

} // namespace

// One dispatcher wired to a fake OBS, system actions that only record, a fake clock and a
// recorded log; `relayChanges` counts the relay-changed reports.
struct Rig
{
    // The client gets the same fake clock as the dispatcher, so ObsClient::RequestDeadline passes
    // only when a test advances it. Both connections use the dispatcher as context, so they end
    // when it is destroyed.
    Rig()
    {
        client.setClock(clock);
        QObject::connect(
            &dispatcher, &CommandDispatcher::logged, &dispatcher, [this](const QString &text, Activity::Kind type) {
                entries.append({text, type});
            });
        QObject::connect(&dispatcher, &CommandDispatcher::relayChanged, &dispatcher, [this] { ++relayChanges; });
    }

    // Connecting is tried only when the fake server is listening, since && stops at the first
    // false.
    bool connectObs() { return obs.listen() && obsConnect(client, obs.url()); }

    // A failed QVERIFY here returns only from this helper; the calling test carries on but is
    // already marked failed.
    void dispatch(const QString &text, CommandRoad road = CommandRoad::Chat)
    {
        QVERIFY(!finish(dispatcher.dispatchCommand(text, road)));
    }

    // Every request the fake server received, by type, in the order it arrived.
    QStringList requestTypes() const
    {
        QStringList types;
        for (const auto &r : obs.requests())
            types.append(r.requestType);
        return types;
    }

    // Only the scene-switch requests, each reduced to its sceneName, so a test can see the name
    // typed and any retry under OBS's own name in order.
    QStringList sceneRequests() const
    {
        QStringList names;
        for (const auto &r : obs.requests()) {
            if (r.requestType == QLatin1String("SetCurrentProgramScene"))
                names.append(r.requestData.value(QStringLiteral("sceneName")).toString());
        }
        return names;
    }

    FakeObsServer obs;
    ObsClient client;
    FakeSystemActions system;
    FakeClock clock;
    // Members are built in declaration order, so client, system and clock exist before the
    // dispatcher takes them.
    CommandDispatcher dispatcher{client, system, clock};
    Entries entries;
    int relayChanges = 0;
    // Collects the diagnostics lines that streamOutput, startWhileLive, textsThatMatchNothing and
    // diagnosticLine compare through its lines.
    LogLines diagnostics{"kestrap.commands"};
};

// Each private slot is one test; a slot ending in _data supplies the rows for the slot of the same
// name.
class TestCommandDispatcher : public QObject
{
    Q_OBJECT

private slots:
    // OBS's own answers decide; the fake returns GetSceneList in OBS's order (bottom of the UI
    // list first), and addScene puts a scene at the end of the UI list.
    void sceneSwitch_data()
    {
        // extraScenes are added to the fake before connecting; setRequests are the expected
        // sceneName values of the switch requests, in order.
        QTest::addColumn<QStringList>("extraScenes");
        QTest::addColumn<QString>("text");
        QTest::addColumn<Entries>("expected");
        QTest::addColumn<QStringList>("setRequests");

        // Blanks around the name are dropped: "    Live  " becomes "Live" and one request is
        // enough.
        QTest::newRow("blanks around the name")
            << QStringList{"Live"} << cmd("SceneSwitch:    Live  ")
            << Entries{incoming("Scene switch requested: Live"), success("Scene changed to Live")}
            << QStringList{"Live"};
        // The name is first sent as typed; when OBS refuses "live", the dispatcher finds "Live"
        // case-insensitively and sends a second request, while the incoming line keeps the typed
        // name.
        QTest::newRow("other case falls back to OBS's own name")
            << QStringList{"Live"} << cmd("SceneSwitch: live")
            << Entries{incoming("Scene switch requested: live"), success("Scene changed to Live")}
            << QStringList{"live", "Live"};
        // GetSceneList answers bottom first: adding CAM then Cam makes OBS list Cam before CAM.
        QTest::newRow("first match in OBS's order: Cam before CAM")
            << QStringList{"CAM", "Cam"} << cmd("SceneSwitch: cam")
            << Entries{incoming("Scene switch requested: cam"), success("Scene changed to Cam")}
            << QStringList{"cam", "Cam"};
        // With the adding order reversed, the pick flips to CAM, so the match follows OBS's list
        // order and not any preference for one spelling.
        QTest::newRow("first match in OBS's order: CAM before Cam")
            << QStringList{"Cam", "CAM"} << cmd("SceneSwitch: cam")
            << Entries{incoming("Scene switch requested: cam"), success("Scene changed to CAM")}
            << QStringList{"cam", "CAM"};
        // The fake starts with a scene named "Scene" before any addScene, so adding Intro, Live,
        // BRB makes OBS list BRB, Live, Intro, Scene. No case match exists, so there is no second
        // request.
        QTest::newRow("not found lists OBS's order")
            << QStringList{"Intro", "Live", "BRB"} << cmd("SceneSwitch: Outro")
            << Entries{incoming("Scene switch requested: Outro"),
                   error("Scene \"Outro\" was not found. Available: BRB, Live, Intro, Scene")}
            << QStringList{"Outro"};
        // "    " trims to an empty name; it is still sent once and reported as not found with
        // empty quotes.
        QTest::newRow("empty name") << QStringList{"Live"} << cmd("SceneSwitch:    ")
                                    << Entries{incoming("Scene switch requested: "),
                                           error("Scene \"\" was not found. Available: Live, Scene")}
                                    << QStringList{""};
        // Ä and ä differ only in case, so the case-insensitive fallback must fold letters outside
        // ASCII too.
        QTest::newRow("non-ASCII case, same letters")
            << QStringList{QString::fromUtf8("ÄRGER")} << cmd(QString::fromUtf8("SceneSwitch: ärger"))
            << Entries{incoming(QString::fromUtf8("Scene switch requested: ärger")),
                   success(QString::fromUtf8("Scene changed to ÄRGER"))}
            << QStringList{QString::fromUtf8("ärger"), QString::fromUtf8("ÄRGER")};
    }

    // On success the fake's program scene must be the name after "Scene changed to ": "Scene
    // changed to Live" yields "Live".
    void sceneSwitch()
    {
        QFETCH(QStringList, extraScenes);
        QFETCH(QString, text);
        QFETCH(Entries, expected);
        QFETCH(QStringList, setRequests);

        Rig rig;
        for (const QString &s : extraScenes)
            rig.obs.addScene(s);
        QVERIFY(rig.connectObs());
        rig.dispatch(text);
        QCOMPARE(rig.entries, expected);
        QCOMPARE(rig.sceneRequests(), setRequests);
        if (expected.last().type == Activity::Kind::Success)
            QCOMPARE(rig.obs.programScene(), expected.last().text.mid(QStringLiteral("Scene changed to ").size()));
    }

    // A Turkish locale lower-cases "I" to a dotless "ı"; the fallback must not follow it.
    void sceneSwitchIgnoresTheLocale()
    {
        // The default locale is kept so it can be set back once the dispatch has run.
        const QLocale before;
        QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
        Rig rig;
        rig.obs.addScene(QStringLiteral("intro"));
        QVERIFY(rig.connectObs());
        // Under Turkish rules "INTRO" lower-cases to "ıntro", which matches no scene; only a fold
        // that ignores the locale finds "intro".
        rig.dispatch(cmd(QStringLiteral("SceneSwitch: INTRO")));
        QLocale::setDefault(before);
        QCOMPARE(rig.entries.last(), success(QStringLiteral("Scene changed to intro")));
    }

    void sceneSwitchErrors_data()
    {
        // firstComment is the message of the refused first switch (absent in one row); listFails
        // chooses whether the scene list or the retried switch fails next.
        QTest::addColumn<std::optional<QString>>("firstComment");
        QTest::addColumn<bool>("listFails");
        QTest::addColumn<QString>("expected");
        // Without a scene list no case match can be found, so the log carries the first switch's
        // message; 600 and 702 are just the codes the fake answers with.
        QTest::newRow("scene list fails")
            << std::optional<QString>(QStringLiteral("No source was found by the name of `x`.")) << true
            << "OBS Error switching to x: No source was found by the name of `x`.";
        // With no message from the first failure, the log shows "Error" in its place.
        QTest::newRow("empty first message") << std::optional<QString>() << true << "OBS Error switching to x: Error";
        // The list works and finds "X" for "x", but the retried switch fails too; the log still
        // names the first failure's message, not "second".
        QTest::newRow("second switch fails, first error shown")
            << std::optional<QString>(QStringLiteral("first")) << false << "OBS Error switching to x: first";
    }

    void sceneSwitchErrors()
    {
        QFETCH(std::optional<QString>, firstComment);
        QFETCH(bool, listFails);
        QFETCH(QString, expected);

        Rig rig;
        rig.obs.addScene(QStringLiteral("X"));
        QVERIFY(rig.connectObs());
        // In the third row the two SetCurrentProgramScene failures are meant to hit the first
        // switch and then the retry, in that order.
        rig.obs.failNext(QStringLiteral("SetCurrentProgramScene"), 600, firstComment);
        if (listFails)
            rig.obs.failNext(QStringLiteral("GetSceneList"), 702, QStringLiteral("second"));
        else
            rig.obs.failNext(QStringLiteral("SetCurrentProgramScene"), 600, QStringLiteral("second"));
        rig.dispatch(cmd(QStringLiteral("SceneSwitch: x")));
        QCOMPARE(rig.entries, (Entries{incoming("Scene switch requested: x"), error(expected)}));
    }

    // Without a connection each OBS command fails at once: the scene switch gives "Not connected"
    // as its reason, the stream errors give none. RelayChanged needs no OBS and only logs and
    // raises the counter.
    void obsNotConnected()
    {
        Rig rig; // the client never connects
        rig.dispatch(cmd(QStringLiteral("SceneSwitch: Live")));
        rig.dispatch(cmd(QStringLiteral("StartStream")));
        rig.dispatch(cmd(QStringLiteral("StopStream")));
        rig.dispatch(cmd(QStringLiteral("RelayChanged")));
        QCOMPARE(rig.entries,
            (Entries{incoming("Scene switch requested: Live"), error("OBS Error switching to Live: Not connected"),
                incoming("Start stream requested"), error("OBS Error starting stream"),
                incoming("Stop stream requested"), error("OBS Error stopping stream"),
                incoming("Your relay's address changed")}));
        QCOMPARE(rig.relayChanges, 1);
    }

    void streamControls_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<bool>("fail");
        QTest::addColumn<Entries>("expected");
        // A failure is forced with failNext; its message must not reach the log, which carries
        // only the fixed error text.
        QTest::newRow("start") << "StartStream" << false
                               << Entries{incoming("Start stream requested"), success("Stream started")};
        QTest::newRow("start fails") << "StartStream" << true
                                     << Entries{incoming("Start stream requested"), error("OBS Error starting stream")};
        QTest::newRow("stop") << "StopStream" << false
                              << Entries{incoming("Stop stream requested"), success("Stream stopped")};
        QTest::newRow("stop fails") << "StopStream" << true
                                    << Entries{incoming("Stop stream requested"), error("OBS Error stopping stream")};
    }

    // One request of the command's type must reach OBS whether it succeeds or fails.
    void streamControls()
    {
        QFETCH(QString, word);
        QFETCH(bool, fail);
        QFETCH(Entries, expected);
        Rig rig;
        QVERIFY(rig.connectObs());
        // A stop needs a live stream; on an idle fake StopStream is refused with OBS error 501, as
        // diagnosticLine's "stop, nothing to stop" row shows.
        if (word == QLatin1String("StopStream"))
            rig.obs.setStreamActive(true);
        if (fail)
            rig.obs.failNext(word, 500, QStringLiteral("the reason stays out of the log"));
        rig.dispatch(cmd(word));
        QCOMPARE(rig.entries, expected);
        // filter keeps the request types that contain the word; exactly one means no second try
        // after a failure.
        QCOMPARE(rig.requestTypes().filter(word), QStringList{word});
    }

    // OBS takes StartStream before its output has tried the server: the log says what the output
    // did. `then` is what happens while the dispatch waits: "" nothing, "live" / "stopped" OBS's
    // status changes without an event we could read, "close" OBS goes away; `deadline` whether
    // the dispatch waits out the deadline first.
    void streamOutput_data()
    {
        using Start = FakeObsServer::StreamStart;
        // start sets what the fake's output does after StartStream: go live, stop without going
        // live, or stall in STARTING.
        QTest::addColumn<QString>("word");
        QTest::addColumn<Start>("start");
        // reportsFirst makes the fake send the state event before its answer to the request.
        QTest::addColumn<bool>("reportsFirst");
        QTest::addColumn<bool>("deadline");
        QTest::addColumn<QString>("then");
        QTest::addColumn<Entry>("outcome");
        QTest::addColumn<QString>("line");
        // The unreachable hint is added only where the output itself failed to go live, not where
        // the connection to OBS ended.
        const QString unreachable = QStringLiteral("; the stream server may be unreachable");
        const Entry started = success("Stream started");
        const Entry notStarted = error("OBS Error starting stream");
        const Entry stopped = success("Stream stopped");
        const Entry notStopped = error("OBS Error stopping stream");

        QTest::newRow("goes live") << "StartStream" << Start::Live << false << false << "" << started
                                   << "chat command StartStream carried out";
        QTest::newRow("goes live, reported before the answer")
            << "StartStream" << Start::Live << true << false << "" << started << "chat command StartStream carried out";
        // OBS accepts the request but its output then reports STOPPED; the diagnostics line quotes
        // that outputState.
        QTest::newRow("server unreachable")
            << "StartStream" << Start::Unreachable << false << false << "" << notStarted
            << "chat command StartStream failed: OBS took it, but its stream output stopped without going live "
               "(outputState OBS_WEBSOCKET_OUTPUT_STOPPED)"
                + unreachable;
        QTest::newRow("server unreachable, reported before the answer")
            << "StartStream" << Start::Unreachable << true << false << "" << notStarted
            << "chat command StartStream failed: OBS took it, but its stream output stopped without going live "
               "(outputState OBS_WEBSOCKET_OUTPUT_STOPPED)"
                + unreachable;
        // The output stays in STARTING; only once the deadline passes does the dispatch give up,
        // and the line quotes the last state seen.
        QTest::newRow("never live") << "StartStream" << Start::Stalls << false << true << "" << notStarted
                                    << "chat command StartStream failed: OBS took it, but the stream was not live 30 "
                                       "seconds later (outputState OBS_WEBSOCKET_OUTPUT_STARTING)"
                + unreachable;
        // No event says the stream went live, so this success can come only from OBS's status read
        // when the deadline is reached.
        QTest::newRow("live by OBS's status at the deadline")
            << "StartStream" << Start::Stalls << false << true << "live" << started
            << "chat command StartStream carried out";
        // Closing with code 1001 and reason "bye" ends the wait before any deadline; the close
        // code and reason appear in the line.
        QTest::newRow("OBS lost while starting")
            << "StartStream" << Start::Stalls << false << false << "close" << notStarted
            << "chat command StartStream failed: OBS took it, but the connection to OBS ended before the stream "
               "went live (OBS connection closed (1001): bye)";

        QTest::newRow("stops") << "StopStream" << Start::Live << false << false << "" << stopped
                               << "chat command StopStream carried out";
        QTest::newRow("stops, reported before the answer")
            << "StopStream" << Start::Live << true << false << "" << stopped << "chat command StopStream carried out";
        // setStreamStopStalls keeps the output in STOPPING, so the deadline ends the stop as a
        // failure.
        QTest::newRow("still live at the deadline")
            << "StopStream" << Start::Live << false << true << "" << notStopped
            << "chat command StopStream failed: OBS took it, but the stream was still live 30 seconds later "
               "(outputState OBS_WEBSOCKET_OUTPUT_STOPPING)";
        QTest::newRow("stopped by OBS's status at the deadline")
            << "StopStream" << Start::Live << false << true << "stopped" << stopped
            << "chat command StopStream carried out";
        QTest::newRow("OBS lost while stopping")
            << "StopStream" << Start::Live << false << false << "close" << notStopped
            << "chat command StopStream failed: OBS took it, but the connection to OBS ended before the stream "
               "stopped (OBS connection closed (1001): bye)";
    }

    void streamOutput()
    {
        QFETCH(QString, word);
        QFETCH(FakeObsServer::StreamStart, start);
        QFETCH(bool, reportsFirst);
        QFETCH(bool, deadline);
        QFETCH(QString, then);
        QFETCH(Entry, outcome);
        QFETCH(QString, line);
        const bool stop = word == QLatin1String("StopStream");

        Rig rig;
        QVERIFY(rig.connectObs());
        // Stop rows begin with a live stream so StopStream is accepted.
        rig.obs.setStreamActive(stop);
        rig.obs.setStreamStart(start);
        // Stopping stalls only in rows that wait on the deadline or on a later change; otherwise
        // the fake stops at once and the dispatch ends without help.
        rig.obs.setStreamStopStalls(stop && (deadline || !then.isEmpty()));
        rig.obs.setStreamReportsFirst(reportsFirst);
        QStringList states;
        // Each outputState from StreamStateChanged is recorded, so the test can wait until the
        // output's first state has arrived.
        QObject::connect(&rig.client, &ObsClient::obsEvent, [&](const QString &type, const QJsonValue &data) {
            if (type == QLatin1String("StreamStateChanged"))
                states.append(data.toObject().value(QStringLiteral("outputState")).toString());
        });

        // The task is kept so the test can act while the dispatch waits on the output.
        auto task = rig.dispatcher.dispatchCommand(cmd(word), CommandRoad::Chat);
        if (deadline || !then.isEmpty()) {
            // OBS took the request and its output began; nothing is known yet.
            QTRY_COMPARE(states.size(), 1);
            QCOMPARE(rig.entries, Entries{incoming(stop ? "Stop stream requested" : "Start stream requested")});
            QVERIFY(rig.diagnostics.lines.isEmpty());
            if (deadline) {
                // One millisecond short of the deadline nothing more is logged; the final
                // millisecond below brings the total to exactly OutputDeadline.
                rig.clock.advance(CommandDispatcher::OutputDeadline - std::chrono::milliseconds(1));
                QCOMPARE(rig.entries.size(), 1);
            }
            // setStreamActive changes OBS's status without sending an event, so the dispatch can
            // learn of it only by asking.
            if (then == QLatin1String("live") || then == QLatin1String("stopped"))
                rig.obs.setStreamActive(then == QLatin1String("live"));
            else if (then == QLatin1String("close"))
                rig.obs.closeAll(1001, QStringLiteral("bye"));
            if (deadline)
                rig.clock.advance(std::chrono::milliseconds(1));
        }
        // Rows that neither wait nor change anything end here by themselves, driven by the fake's
        // own events.
        QVERIFY(!finish(std::move(task)));
        QCOMPARE(rig.entries, (Entries{incoming(stop ? "Stop stream requested" : "Start stream requested"), outcome}));
        QCOMPARE(rig.diagnostics.lines, QStringList{line});
    }

    // A stopped state still on its way from an earlier stream, arriving before OBS answers, is
    // not the end of this start.
    void earlierStopDoesNotEndAStart()
    {
        Rig rig;
        QVERIFY(rig.connectObs());
        // The fake emits a STOPPED event while handling StartStream, ahead of its answer; the
        // dispatch must ignore it, and the fake's default start then goes live.
        QObject::connect(&rig.obs, &FakeObsServer::requestReceived, &rig.obs, [&](const FakeObsServer::Request &r) {
            if (r.requestType == QLatin1String("StartStream"))
                rig.obs.emitEvent(QStringLiteral("StreamStateChanged"),
                    QJsonObject{{QStringLiteral("outputActive"), false},
                        {QStringLiteral("outputState"), QStringLiteral("OBS_WEBSOCKET_OUTPUT_STOPPED")}});
        });
        rig.dispatch(cmd(QStringLiteral("StartStream")));
        QCOMPARE(rig.entries, (Entries{incoming("Start stream requested"), success("Stream started")}));
    }

    // A start that OBS refuses because the stream runs already: the stream is on the air, which
    // is what was asked for. A refusal while OBS's status says it is not live stays an error.
    void startWhileLive_data()
    {
        QTest::addColumn<bool>("live");
        QTest::addColumn<Entry>("outcome");
        QTest::addColumn<QString>("line");
        // No failure is forced: the live fake refuses the start itself, and the dispatcher counts
        // that as success with a "not needed" line.
        QTest::newRow("live") << true << success("Stream started")
                              << "queue command StartStream not needed: the stream was already live";
        // With OBS not live, a forced refusal with code 500 stays an error.
        QTest::newRow("not live") << false << error("OBS Error starting stream")
                                  << "queue command StartStream refused: OBS error 500";
    }

    void startWhileLive()
    {
        QFETCH(bool, live);
        QFETCH(Entry, outcome);
        QFETCH(QString, line);
        Rig rig;
        QVERIFY(rig.connectObs());
        rig.obs.setStreamActive(live);
        if (!live)
            rig.obs.failNext(QStringLiteral("StartStream"), 500);
        rig.dispatch(cmd(QStringLiteral("StartStream")), CommandRoad::Queue);
        QCOMPARE(rig.entries, (Entries{incoming("Start stream requested"), outcome}));
        QCOMPARE(rig.diagnostics.lines, QStringList{line});
        // Whatever the outcome, StartStream is sent exactly once.
        QCOMPARE(rig.requestTypes().count(QStringLiteral("StartStream")), 1); // no second try
    }

    // Whatever goes away while a start waits for OBS's output, the dispatch ends.
    void waitEndsWithWhatGoesAway_data()
    {
        QTest::addColumn<bool>("dispatcherGoes");
        QTest::newRow("dispatcher") << true;
        QTest::newRow("OBS client") << false;
    }

    // Built by hand with unique_ptr, not through Rig, so either the dispatcher or the client can
    // be destroyed while the start waits.
    void waitEndsWithWhatGoesAway()
    {
        QFETCH(bool, dispatcherGoes);
        FakeObsServer obs;
        obs.setStreamStart(FakeObsServer::StreamStart::Stalls);
        auto client = std::make_unique<ObsClient>();
        // The fake stalls in STARTING, so the start never finishes on its own.
        QVERIFY(obs.listen() && obsConnect(*client, obs.url()));
        FakeSystemActions system;
        FakeClock clock;
        auto dispatcher = std::make_unique<CommandDispatcher>(*client, system, clock);
        Entries entries;
        QObject::connect(dispatcher.get(), &CommandDispatcher::logged, [&](const QString &text, Activity::Kind type) {
            entries.append({text, type});
        });

        // OBS answers before it reports STARTING: once that is here, the start waits on the output.
        bool starting = false;
        // The flag turns true on the first StreamStateChanged and then stays true.
        QObject::connect(client.get(), &ObsClient::obsEvent,
            [&](const QString &type) { starting = starting || type == QLatin1String("StreamStateChanged"); });

        auto task = dispatcher->dispatchCommand(cmd(QStringLiteral("StartStream")), CommandRoad::Chat);
        QTRY_VERIFY(starting);
        // OBS has answered but the output has not gone live, so the dispatch is still waiting.
        QVERIFY(!task.isReady());
        if (dispatcherGoes) {
            // Destroying the dispatcher ends the wait and adds nothing to the log.
            dispatcher.reset();
            QVERIFY(!finish(std::move(task)));
            QCOMPARE(entries, Entries{incoming("Start stream requested")});
        } else {
            // Destroying the client ends the wait with the start logged as an error.
            client.reset();
            QVERIFY(!finish(std::move(task)));
            QCOMPARE(entries, (Entries{incoming("Start stream requested"), error("OBS Error starting stream")}));
        }
        // In both cases the deadline timer is gone, so nothing fires on the fake clock later.
        QCOMPARE(clock.activeTimers(), 0);
    }

    // Each RelayChanged counts on its own, even twice in a row, and needs no OBS connection.
    void relayChangedRaisesTheCounter()
    {
        Rig rig;
        rig.dispatch(cmd(QStringLiteral("RelayChanged")));
        rig.dispatch(cmd(QStringLiteral("RelayChanged")));
        QCOMPARE(rig.relayChanges, 2);
        QCOMPARE(
            rig.entries, (Entries{incoming("Your relay's address changed"), incoming("Your relay's address changed")}));
    }

    // The fake records "launch_obs"; success is logged as soon as the launch call returns.
    void openObs()
    {
        Rig rig;
        rig.dispatch(cmd(QStringLiteral("OpenOBS")));
        QCOMPARE(rig.entries, (Entries{incoming("Launch OBS requested"), success("OBS launch started")}));
        QCOMPARE(rig.system.calls, QStringList{QStringLiteral("launch_obs")});
    }

    void openObsFails()
    {
        Rig rig;
        // launchFailure makes the fake launch fail with this text, which the log passes on after
        // its prefix.
        rig.system.launchFailure = QStringLiteral("No such file or directory (os error 2)");
        rig.dispatch(cmd(QStringLiteral("OpenOBS")));
        QCOMPARE(rig.entries,
            (Entries{incoming("Launch OBS requested"),
                error("Error launching OBS: No such file or directory (os error 2)")}));
        QCOMPARE(rig.system.calls, QStringList{QStringLiteral("launch_obs")});
    }

    // The request is logged at once, the dispatch completes at once, and the host is asked one
    // second later, after a command that came in between has run.
    void shutdownRunsOneSecondLater()
    {
        // Shutdown is logged with the error kind at once, though nothing has failed yet.
        Rig rig;
        QVERIFY(rig.connectObs());

        // The task is ready at once: the shutdown waits on the clock, not on the dispatch.
        auto task = rig.dispatcher.dispatchCommand(cmd(QStringLiteral("ShutdownPC")), CommandRoad::Queue);
        QVERIFY(task.isReady());
        QCOMPARE(rig.entries, Entries{error("Shutdown requested from your stream controls")});

        // A StartStream dispatched in between runs to its end before the delay passes, adding its
        // two entries for three in all.
        rig.dispatch(cmd(QStringLiteral("StartStream")));
        QCOMPARE(rig.entries.size(), 3);
        // After 999 ms the host has not been asked; one more millisecond makes a full second and
        // triggers the call.
        rig.clock.advance(std::chrono::milliseconds(999));
        QVERIFY(rig.system.calls.isEmpty());

        rig.clock.advance(std::chrono::milliseconds(1));
        QCOMPARE(rig.system.calls, QStringList{QStringLiteral("shutdown_pc")});
        // Success adds nothing to the log.
        QCOMPARE(rig.entries,
            (Entries{error("Shutdown requested from your stream controls"), incoming("Start stream requested"),
                success("Stream started")}));
    }

    // Once asked for, nothing on the front end calls the shutdown off, not even the end of the
    // dispatcher that scheduled it.
    void shutdownSurvivesTheDispatcher()
    {
        // The diagnostics collector is made first so it still exists when the shutdown runs after
        // the dispatcher is gone.
        LogLines diagnostics("kestrap.commands");
        FakeSystemActions system;
        ObsClient client;
        FakeClock clock;
        // A raw pointer lets the test delete the dispatcher at a chosen point, before the shutdown
        // delay has passed.
        auto *dispatcher = new CommandDispatcher(client, system, clock);
        QVERIFY(!finish(dispatcher->dispatchCommand(cmd(QStringLiteral("ShutdownPC")), CommandRoad::Chat)));
        delete dispatcher;
        // The dispatcher is gone, yet advancing by ShutdownDelay still makes the call and writes
        // the "carried out" line; the client never connected, as shutdown needs no OBS.
        clock.advance(CommandDispatcher::ShutdownDelay);
        QCOMPARE(system.calls, QStringList{QStringLiteral("shutdown_pc")});
        QCOMPARE(diagnostics.lines, QStringList{QStringLiteral("chat command ShutdownPC carried out")});
    }

    void shutdownFails()
    {
        Rig rig;
        // shutdownFailure makes the host call fail when the delay passes, adding a second error
        // entry with the host's text.
        rig.system.shutdownFailure = QStringLiteral("Permission denied (os error 13)");
        rig.dispatch(cmd(QStringLiteral("ShutdownPC")));
        rig.clock.advance(CommandDispatcher::ShutdownDelay);
        QCOMPARE(rig.entries,
            (Entries{error("Shutdown requested from your stream controls"),
                error("Error shutting down: Permission denied (os error 13)")}));
    }

    // A text with the prefix that names no command leaves one line that says so, without the text
    // (it may be anything); one without the prefix is not a command and leaves none.
    void textsThatMatchNothing_data()
    {
        // command tells whether the text carries the prefix and so must leave the "unknown" line.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("command");
        // Command words match only with their exact case.
        QTest::newRow("lower-case word") << cmd("startstream") << true;
        // Unlike a scene name, a command word is not trimmed, so a trailing blank makes it
        // unknown.
        QTest::newRow("trailing blank") << cmd("StartStream ") << true;
        QTest::newRow("leading blank") << QStringLiteral(" ") + cmd("StartStream") << false;
        // SceneSwitch needs a blank after its colon; without it the whole word is unknown.
        QTest::newRow("no blank after the second colon") << cmd("SceneSwitch:Live") << true;
        QTest::newRow("prefix without blank") << QStringLiteral("#KestrapLink_Cmd:StartStream") << false;
        QTest::newRow("prefix only") << cmd("") << true;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("viewer text") << QStringLiteral("hello chat") << false;
        QTest::newRow("relay changed with more") << cmd("RelayChanged!") << true;
        // The line says only "unknown", so whatever follows the prefix, such as the token here,
        // stays out of the diagnostics.
        QTest::newRow("a secret in an unknown command") << cmd("Login: token=tok-sekrit") << true;
    }

    void textsThatMatchNothing()
    {
        QFETCH(QString, text);
        QFETCH(bool, command);
        Rig rig;
        QVERIFY(rig.connectObs());
        // Requests sent while connecting are counted first, so only requests caused by the
        // dispatch would change the total.
        const qsizetype before = rig.obs.requests().size();
        auto task = rig.dispatcher.dispatchCommand(text, CommandRoad::Queue);
        // No text here waits on OBS, so the task is ready at once.
        QVERIFY(task.isReady());
        QVERIFY(!finish(std::move(task)));
        QVERIFY(rig.entries.isEmpty());
        QCOMPARE(rig.obs.requests().size(), before);
        QCOMPARE(rig.relayChanges, 0);
        QCOMPARE(rig.diagnostics.lines,
            command ? QStringList{QStringLiteral("queue command unknown refused: not a known command")}
                    : QStringList{});
    }

    // Each command leaves one line in the diagnostics: its road, its type and its outcome. OBS's
    // answer decides whether it was carried out.
    void diagnosticLine_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<CommandRoad>("road");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QString>("line");
        const CommandRoad chat = CommandRoad::Chat;
        const CommandRoad queue = CommandRoad::Queue;

        // Each row's line starts with the road, then the command and scene name, then the outcome.
        QTest::newRow("scene switched") << "SceneSwitch: Live" << chat << "ok"
                                        << "chat command SceneSwitch \"Live\" carried out";
        // The line names the scene as OBS calls it, not as typed.
        QTest::newRow("scene switched under OBS's own name") << "SceneSwitch: live" << queue << "ok"
                                                             << "queue command SceneSwitch \"Live\" carried out";
        QTest::newRow("scene missing") << "SceneSwitch: Outro" << chat << "ok"
                                       << "chat command SceneSwitch \"Outro\" refused: scene not found";
        QTest::newRow("scene, OBS not connected") << "SceneSwitch: Live" << queue << "offline"
                                                  << "queue command SceneSwitch \"Live\" refused: OBS not connected";
        // After a refused switch and a failed list, the line gives the first error's code and
        // message.
        QTest::newRow("scene, OBS refuses and cannot list")
            << "SceneSwitch: x" << chat << "list fails"
            << "chat command SceneSwitch \"x\" refused: OBS error 600: No source was found by the name of `x`.";
        QTest::newRow("start") << "StartStream" << queue << "ok"
                               << "queue command StartStream carried out";
        QTest::newRow("start, OBS not connected") << "StartStream" << chat << "offline"
                                                  << "chat command StartStream refused: OBS not connected";
        // OBS holds the request unanswered until the client's own deadline passes.
        QTest::newRow("start, OBS silent") << "StartStream" << chat << "silent"
                                           << "chat command StartStream refused: OBS did not answer in time";
        QTest::newRow("stop") << "StopStream" << chat << "streaming"
                              << "chat command StopStream carried out";
        // The fake is not streaming, so it refuses the stop with code 501.
        QTest::newRow("stop, nothing to stop") << "StopStream" << queue << "ok"
                                               << "queue command StopStream refused: OBS error 501";
        QTest::newRow("stop, OBS goes away") << "StopStream" << queue << "closes"
                                             << "queue command StopStream refused: OBS connection closed (1001): bye";
        // RelayChanged and OpenOBS need no OBS, so they are carried out while offline.
        QTest::newRow("relay changed") << "RelayChanged" << queue << "offline"
                                       << "queue command RelayChanged carried out";
        QTest::newRow("launch OBS") << "OpenOBS" << chat << "offline"
                                    << "chat command OpenOBS carried out";
        QTest::newRow("launch OBS fails") << "OpenOBS" << queue << "host refuses"
                                          << "queue command OpenOBS refused: No such file or directory (os error 2)";
        QTest::newRow("shutdown") << "ShutdownPC" << queue << "ok"
                                  << "queue command ShutdownPC carried out";
        QTest::newRow("shutdown fails") << "ShutdownPC" << chat << "host refuses"
                                        << "chat command ShutdownPC refused: Permission denied (os error 13)";
        // An unknown word is named only as "unknown" in the line, never by its text.
        QTest::newRow("unknown") << "Reboot" << chat << "ok"
                                 << "chat command unknown refused: not a known command";
    }

    void diagnosticLine()
    {
        QFETCH(QString, word);
        QFETCH(CommandRoad, road);
        QFETCH(QString, outcome);
        QFETCH(QString, line);

        Rig rig;
        // Live is added in every row, so the scene rows find it at once.
        rig.obs.addScene(QStringLiteral("Live"));
        if (outcome != QLatin1String("offline"))
            QVERIFY(rig.connectObs());
        if (outcome == QLatin1String("streaming"))
            rig.obs.setStreamActive(true);
        if (outcome == QLatin1String("list fails")) {
            rig.obs.failNext(QStringLiteral("SetCurrentProgramScene"), 600,
                QStringLiteral("No source was found by the name of `x`."));
            rig.obs.failNext(QStringLiteral("GetSceneList"), 702, QStringLiteral("not now"));
        }
        // The fake keeps the request unanswered, so the test decides whether OBS falls silent or
        // the connection closes.
        if (outcome == QLatin1String("silent") || outcome == QLatin1String("closes"))
            rig.obs.holdResponses(true);
        if (outcome == QLatin1String("host refuses")) {
            rig.system.launchFailure = QStringLiteral("No such file or directory (os error 2)");
            rig.system.shutdownFailure = QStringLiteral("Permission denied (os error 13)");
        }

        auto task = rig.dispatcher.dispatchCommand(cmd(word), road);
        if (outcome == QLatin1String("silent") || outcome == QLatin1String("closes")) {
            // Waits until the fake holds the one request, so the dispatch is waiting on OBS.
            QTRY_COMPARE(rig.obs.heldCount(), 1);
            QVERIFY(rig.diagnostics.lines.isEmpty()); // nothing is known until OBS has answered
            if (outcome == QLatin1String("silent"))
                rig.clock.advance(ObsClient::RequestDeadline);
            else
                rig.obs.closeAll(1001, QStringLiteral("bye"));
        }
        QVERIFY(!finish(std::move(task)));
        // The shutdown line is written only when the host is asked, one ShutdownDelay after the
        // dispatch.
        if (word == QLatin1String("ShutdownPC")) {
            // The line comes when the host is asked.
            QVERIFY(rig.diagnostics.lines.isEmpty());
            rig.clock.advance(CommandDispatcher::ShutdownDelay);
        }
        QCOMPARE(rig.diagnostics.lines, QStringList{line});
    }
};

// The test runs with a core application only, without a GUI.
QTEST_GUILESS_MAIN(TestCommandDispatcher)
#include "tst_commanddispatcher.moc"
