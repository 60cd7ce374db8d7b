#include "commands/commanddispatcher.h"
#include "fakeclock.h"
#include "fakeobsserver.h"
#include "fakesystemactions.h"
#include "obs/obsclient.h"

#include <QCoroTask>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>

#include <stdexcept>

// One line of the activity log as the dispatcher reports it.
struct Entry
{
    QString text;
    QString type;
    bool operator==(const Entry &) const = default;
};

using Entries = QList<Entry>;
Q_DECLARE_METATYPE(Entries)

char *toString(const Entry &e)
{
    return QTest::toString(QStringLiteral("(%1, %2)").arg(e.text, e.type));
}

namespace {

Entry incoming(const QString &t)
{
    return {t, QStringLiteral("incoming")};
}
Entry success(const QString &t)
{
    return {t, QStringLiteral("success")};
}
Entry error(const QString &t)
{
    return {t, QStringLiteral("error")};
}

QString cmd(const QString &word)
{
    return QStringLiteral("#KestrapLink_Cmd: ") + word;
}

// Runs a dispatch to its end. QCoro::waitFor never returns from a task that failed, so the
// failure is caught here and handed back.
std::exception_ptr finish(QCoro::Task<> task)
{
    struct State
    {
        bool done = false;
        std::exception_ptr error;
    };
    auto state = std::make_shared<State>();
    auto drive = [](QCoro::Task<> t, std::shared_ptr<State> s) -> QCoro::Task<> {
        try {
            co_await t;
        } catch (...) {
            s->error = std::current_exception();
        }
        s->done = true;
    };
    drive(std::move(task), state);
    if (!QTest::qWaitFor([&] { return state->done; }, 5000))
        return std::make_exception_ptr(std::runtime_error("dispatch did not finish"));
    return state->error;
}

} // namespace

// One dispatcher wired to a fake OBS, system actions that only record, a fake clock and a
// recorded log; `relayChanges` counts the relay-changed reports.
struct Rig
{
    Rig()
    {
        QObject::connect(
            &dispatcher, &CommandDispatcher::logged, &dispatcher, [this](const QString &text, const QString &type) {
                entries.append({text, type});
            });
        QObject::connect(&dispatcher, &CommandDispatcher::relayChanged, &dispatcher, [this] { ++relayChanges; });
    }

    bool connectObs() { return obs.listen() && obsConnect(client, obs.url()); }

    void dispatch(const QString &text) { QVERIFY(!finish(dispatcher.dispatchCommand(text))); }

    QStringList requestTypes() const
    {
        QStringList types;
        for (const auto &r : obs.requests())
            types.append(r.requestType);
        return types;
    }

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
    CommandDispatcher dispatcher{client, system, clock};
    Entries entries;
    int relayChanges = 0;
};

class TestCommandDispatcher : public QObject
{
    Q_OBJECT

private slots:
    // OBS's own answers decide; the fake returns GetSceneList in OBS's order (bottom of the UI
    // list first), and addScene puts a scene at the end of the UI list.
    void sceneSwitch_data()
    {
        QTest::addColumn<QStringList>("extraScenes");
        QTest::addColumn<QString>("text");
        QTest::addColumn<Entries>("expected");
        QTest::addColumn<QStringList>("setRequests");

        QTest::newRow("blanks around the name")
            << QStringList{"Live"} << cmd("SceneSwitch:    Live  ")
            << Entries{incoming("Scene switch requested: Live"), success("Scene changed to Live")}
            << QStringList{"Live"};
        QTest::newRow("other case falls back to OBS's own name")
            << QStringList{"Live"} << cmd("SceneSwitch: live")
            << Entries{incoming("Scene switch requested: live"), success("Scene changed to Live")}
            << QStringList{"live", "Live"};
        // GetSceneList answers bottom first: adding CAM then Cam makes OBS list Cam before CAM.
        QTest::newRow("first match in OBS's order: Cam before CAM")
            << QStringList{"CAM", "Cam"} << cmd("SceneSwitch: cam")
            << Entries{incoming("Scene switch requested: cam"), success("Scene changed to Cam")}
            << QStringList{"cam", "Cam"};
        QTest::newRow("first match in OBS's order: CAM before Cam")
            << QStringList{"Cam", "CAM"} << cmd("SceneSwitch: cam")
            << Entries{incoming("Scene switch requested: cam"), success("Scene changed to CAM")}
            << QStringList{"cam", "CAM"};
        QTest::newRow("not found lists OBS's order")
            << QStringList{"Intro", "Live", "BRB"} << cmd("SceneSwitch: Outro")
            << Entries{incoming("Scene switch requested: Outro"),
                   error("Scene \"Outro\" was not found. Available: BRB, Live, Intro, Scene")}
            << QStringList{"Outro"};
        QTest::newRow("empty name") << QStringList{"Live"} << cmd("SceneSwitch:    ")
                                    << Entries{incoming("Scene switch requested: "),
                                           error("Scene \"\" was not found. Available: Live, Scene")}
                                    << QStringList{""};
        QTest::newRow("non-ASCII case, same letters")
            << QStringList{QString::fromUtf8("ÄRGER")} << cmd(QString::fromUtf8("SceneSwitch: ärger"))
            << Entries{incoming(QString::fromUtf8("Scene switch requested: ärger")),
                   success(QString::fromUtf8("Scene changed to ÄRGER"))}
            << QStringList{QString::fromUtf8("ärger"), QString::fromUtf8("ÄRGER")};
    }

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
        if (expected.last().type == QLatin1String("success"))
            QCOMPARE(rig.obs.programScene(), expected.last().text.mid(QStringLiteral("Scene changed to ").size()));
    }

    // A Turkish locale lower-cases "I" to a dotless "ı"; the fallback must not follow it.
    void sceneSwitchIgnoresTheLocale()
    {
        const QLocale before;
        QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
        Rig rig;
        rig.obs.addScene(QStringLiteral("intro"));
        QVERIFY(rig.connectObs());
        rig.dispatch(cmd(QStringLiteral("SceneSwitch: INTRO")));
        QLocale::setDefault(before);
        QCOMPARE(rig.entries.last(), success(QStringLiteral("Scene changed to intro")));
    }

    void sceneSwitchErrors_data()
    {
        QTest::addColumn<std::optional<QString>>("firstComment");
        QTest::addColumn<bool>("listFails");
        QTest::addColumn<QString>("expected");
        QTest::newRow("scene list fails")
            << std::optional<QString>(QStringLiteral("No source was found by the name of `x`.")) << true
            << "OBS Error switching to x: No source was found by the name of `x`.";
        QTest::newRow("empty first message") << std::optional<QString>() << true << "OBS Error switching to x: Error";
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
        rig.obs.failNext(QStringLiteral("SetCurrentProgramScene"), 600, firstComment);
        if (listFails)
            rig.obs.failNext(QStringLiteral("GetSceneList"), 207, QStringLiteral("second"));
        else
            rig.obs.failNext(QStringLiteral("SetCurrentProgramScene"), 600, QStringLiteral("second"));
        rig.dispatch(cmd(QStringLiteral("SceneSwitch: x")));
        QCOMPARE(rig.entries, (Entries{incoming("Scene switch requested: x"), error(expected)}));
    }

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
        QTest::newRow("start") << "StartStream" << false
                               << Entries{incoming("Start stream requested"), success("Stream started")};
        QTest::newRow("start fails") << "StartStream" << true
                                     << Entries{incoming("Start stream requested"), error("OBS Error starting stream")};
        QTest::newRow("stop") << "StopStream" << false
                              << Entries{incoming("Stop stream requested"), success("Stream stopped")};
        QTest::newRow("stop fails") << "StopStream" << true
                                    << Entries{incoming("Stop stream requested"), error("OBS Error stopping stream")};
    }

    void streamControls()
    {
        QFETCH(QString, word);
        QFETCH(bool, fail);
        QFETCH(Entries, expected);
        Rig rig;
        QVERIFY(rig.connectObs());
        if (word == QLatin1String("StopStream"))
            rig.obs.setStreamActive(true);
        if (fail)
            rig.obs.failNext(word, 500, QStringLiteral("the reason stays out of the log"));
        rig.dispatch(cmd(word));
        QCOMPARE(rig.entries, expected);
        QCOMPARE(rig.requestTypes().filter(word), QStringList{word});
    }

    void relayChangedRaisesTheCounter()
    {
        Rig rig;
        rig.dispatch(cmd(QStringLiteral("RelayChanged")));
        rig.dispatch(cmd(QStringLiteral("RelayChanged")));
        QCOMPARE(rig.relayChanges, 2);
        QCOMPARE(
            rig.entries, (Entries{incoming("Your relay's address changed"), incoming("Your relay's address changed")}));
    }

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
        Rig rig;
        QVERIFY(rig.connectObs());

        auto task = rig.dispatcher.dispatchCommand(cmd(QStringLiteral("ShutdownPC")));
        QVERIFY(task.isReady());
        QCOMPARE(rig.entries, Entries{error("Shutdown requested from your stream controls")});

        rig.dispatch(cmd(QStringLiteral("StartStream")));
        QCOMPARE(rig.entries.size(), 3);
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
        FakeSystemActions system;
        ObsClient client;
        FakeClock clock;
        auto *dispatcher = new CommandDispatcher(client, system, clock);
        QVERIFY(!finish(dispatcher->dispatchCommand(cmd(QStringLiteral("ShutdownPC")))));
        delete dispatcher;
        clock.advance(CommandDispatcher::ShutdownDelay);
        QCOMPARE(system.calls, QStringList{QStringLiteral("shutdown_pc")});
    }

    void shutdownFails()
    {
        Rig rig;
        rig.system.shutdownFailure = QStringLiteral("Permission denied (os error 13)");
        rig.dispatch(cmd(QStringLiteral("ShutdownPC")));
        rig.clock.advance(CommandDispatcher::ShutdownDelay);
        QCOMPARE(rig.entries,
            (Entries{error("Shutdown requested from your stream controls"),
                error("Error shutting down: Permission denied (os error 13)")}));
    }

    void textsThatMatchNothing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("lower-case word") << cmd("startstream");
        QTest::newRow("trailing blank") << cmd("StartStream ");
        QTest::newRow("leading blank") << QStringLiteral(" ") + cmd("StartStream");
        QTest::newRow("no blank after the second colon") << cmd("SceneSwitch:Live");
        QTest::newRow("prefix without blank") << QStringLiteral("#KestrapLink_Cmd:StartStream");
        QTest::newRow("prefix only") << cmd("");
        QTest::newRow("empty") << QString();
        QTest::newRow("viewer text") << QStringLiteral("hello chat");
        QTest::newRow("relay changed with more") << cmd("RelayChanged!");
    }

    void textsThatMatchNothing()
    {
        QFETCH(QString, text);
        Rig rig;
        QVERIFY(rig.connectObs());
        const qsizetype before = rig.obs.requests().size();
        auto task = rig.dispatcher.dispatchCommand(text);
        QVERIFY(task.isReady());
        QVERIFY(!finish(std::move(task)));
        QVERIFY(rig.entries.isEmpty());
        QCOMPARE(rig.obs.requests().size(), before);
        QCOMPARE(rig.relayChanges, 0);
    }

    void valueThatIsNotTextFails_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::newRow("number") << QJsonValue(42);
        QTest::newRow("null") << QJsonValue(QJsonValue::Null);
        QTest::newRow("bool") << QJsonValue(true);
        QTest::newRow("object") << QJsonValue(QJsonObject{{QStringLiteral("text"), cmd("StartStream")}});
        QTest::newRow("array") << QJsonValue(QJsonArray{cmd("StartStream")});
    }

    void valueThatIsNotTextFails()
    {
        QFETCH(QJsonValue, value);
        Rig rig;
        auto task = rig.dispatcher.dispatchCommand(value);
        QVERIFY(task.isReady()); // fails at once
        const std::exception_ptr failure = finish(std::move(task));
        QVERIFY(failure);
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, std::rethrow_exception(failure));
        QVERIFY(rig.entries.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestCommandDispatcher)
#include "tst_commanddispatcher.moc"
