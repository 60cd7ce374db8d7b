// The stream commands against real OBS Studio: OBS takes StartStream whether or not its stream
// server answers, so only what its output does next may say "Stream started". One OBS streams to a
// server that is not there (its default service, or a closed port on loopback), another to a
// local nginx RTMP server where the stream really goes live.

#include "commands/commanddispatcher.h"
#include "fakeclock.h"
#include "fakeobsserver.h"
#include "fakesystemactions.h"
#include "loglines.h"
#include "obs/obsclient.h"
#include "realobs.h"

#include <QTest>

namespace {
const QString kPassword = QStringLiteral("kestrap-test-password");
constexpr int kObsTimeoutMs = 15000;
// OBS gives up on an unreachable server, or goes live, within a few seconds here; this is only
// how long a test waits before it counts as hung.
constexpr int kOutputTimeoutMs = 60000;

QString cmd(const QString &word)
{
    return QStringLiteral("#KestrapLink_Cmd: ") + word;
}

// The real dispatcher on a client connected to one OBS; the log as the window shows it.
struct Rig
{
    explicit Rig(const QUrl &obsUrl)
    {
        QObject::connect(
            &dispatcher, &CommandDispatcher::logged, &dispatcher, [this](const QString &text, Activity::Kind type) {
                entries.append({text, type});
            });
        connected =
            obsAwait(client.open(obsUrl, kPassword, QJsonObject{{QStringLiteral("rpcVersion"), 1}}), kObsTimeoutMs)
                .ok();
    }

    // Runs one command to its end; false when it has not ended in time.
    bool dispatch(const QString &word)
    {
        bool done = false;
        auto run = [](CommandDispatcher *d, QString text, bool *flag) -> QCoro::Task<> {
            co_await d->dispatchCommand(std::move(text), CommandRoad::Queue);
            *flag = true;
        };
        run(&dispatcher, cmd(word), &done);
        return QTest::qWaitFor([&] { return done; }, kOutputTimeoutMs);
    }

    QStringList texts() const
    {
        QStringList out;
        for (const auto &e : entries)
            out.append(QStringLiteral("%1 %2").arg(int(e.second)).arg(e.first));
        return out;
    }

    static QString entry(Activity::Kind type, const QString &text)
    {
        return QStringLiteral("%1 %2").arg(int(type)).arg(text);
    }

    ObsClient client;
    FakeSystemActions system;
    FakeClock clock;
    CommandDispatcher dispatcher{client, system, clock};
    QList<std::pair<QString, Activity::Kind>> entries;
    LogLines diagnostics{"kestrap.commands"};
    bool connected = false;
};
} // namespace

class TestCommandDispatcherRealObs : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!RealObs::available())
            QSKIP("OBS Studio or xvfb-run is not installed");
    }

    void startWithoutServer_data()
    {
        QTest::addColumn<bool>("closedPort");
        QTest::newRow("OBS's default service") << false;
        QTest::newRow("closed port on loopback") << true;
    }

    void startWithoutServer()
    {
        QFETCH(bool, closedPort);
        RealObs obs;
        QVERIFY2(obs.start(kPassword, closedPort ? freeLocalPort() : 0), qPrintable(obs.failure()));
        Rig rig(obs.url());
        QVERIFY(rig.connected);

        QVERIFY(rig.dispatch(QStringLiteral("StartStream")));
        QCOMPARE(rig.texts(),
            (QStringList{Rig::entry(Activity::Kind::Incoming, QStringLiteral("Start stream requested")),
                Rig::entry(Activity::Kind::Error, QStringLiteral("OBS Error starting stream"))}));
        QCOMPARE(rig.diagnostics.lines,
            QStringList{QStringLiteral("queue command StartStream failed: OBS took it, but its stream output stopped "
                                       "without going live (outputState OBS_WEBSOCKET_OUTPUT_STOPPED); the stream "
                                       "server may be unreachable")});
        // OBS agrees: nothing is on the air.
        const auto status = obsAwait(rig.client.call(QStringLiteral("GetStreamStatus")), kObsTimeoutMs);
        QVERIFY(status.ok());
        QCOMPARE(status.value->toObject().value(QStringLiteral("outputActive")).toBool(), false);
    }

    void liveThenStopped()
    {
        if (!RtmpServer::available())
            QSKIP("nginx with the RTMP module is not installed");
        RtmpServer rtmp;
        QVERIFY2(rtmp.start(), qPrintable(rtmp.failure()));
        RealObs obs;
        QVERIFY2(obs.start(kPassword, rtmp.port()), qPrintable(obs.failure()));
        Rig rig(obs.url());
        QVERIFY(rig.connected);

        QVERIFY(rig.dispatch(QStringLiteral("StartStream")));
        QCOMPARE(rig.texts(),
            (QStringList{Rig::entry(Activity::Kind::Incoming, QStringLiteral("Start stream requested")),
                Rig::entry(Activity::Kind::Success, QStringLiteral("Stream started"))}));
        const auto status = obsAwait(rig.client.call(QStringLiteral("GetStreamStatus")), kObsTimeoutMs);
        QVERIFY(status.ok());
        QCOMPARE(status.value->toObject().value(QStringLiteral("outputActive")).toBool(), true);

        // Asked again while live: OBS refuses, and the stream is still on the air.
        QVERIFY(rig.dispatch(QStringLiteral("StartStream")));
        QCOMPARE(rig.texts().mid(2),
            (QStringList{Rig::entry(Activity::Kind::Incoming, QStringLiteral("Start stream requested")),
                Rig::entry(Activity::Kind::Success, QStringLiteral("Stream started"))}));

        QVERIFY(rig.dispatch(QStringLiteral("StopStream")));
        QCOMPARE(rig.texts().mid(4),
            (QStringList{Rig::entry(Activity::Kind::Incoming, QStringLiteral("Stop stream requested")),
                Rig::entry(Activity::Kind::Success, QStringLiteral("Stream stopped"))}));
        QCOMPARE(rig.diagnostics.lines,
            (QStringList{QStringLiteral("queue command StartStream carried out"),
                QStringLiteral("queue command StartStream not needed: the stream was already live"),
                QStringLiteral("queue command StopStream carried out")}));
        // (OBS's GetStreamStatus may still say active for a moment after it reported STOPPED.)
    }
};

QTEST_GUILESS_MAIN(TestCommandDispatcherRealObs)
#include "tst_commanddispatcher_realobs.moc"
