// Soak: the front end linked for a long time (an hour by default) against fake OBS, chat and cloud
// peers that drop, stall and flap on a random schedule, while commands arrive on both roads.
//
//   kestrap-bench-soak [seconds] [seed]        the driver: peers, disruptions, commands, figures
//   kestrap-bench-soak --frontend <obs url> <cloud url> <chat url> <data dir>
//                                              (internal) the front end alone, in a child process
//
// The front end runs in a child process so that its resident memory and open descriptors are its
// own; the driver reads them from /proc. run.sh builds and runs it.
//
// Commands are scene switches to names of their own ("soak-chat-17", "soak-cloud-4"), so a
// SetCurrentProgramScene request that reaches the fake OBS tells which command was carried out.
// A command counts as sent "up" when its road, and OBS, were up and settled when it was sent: for
// chat, a joined connection that is not being kept silent; for the cloud, no cloud disruption; for
// OBS, a client identified for at least two seconds and no OBS disruption. A command sent up is
// "near a drop" when a disruption of its road or of OBS begins within 30 s after it was sent; it
// may then be lost by design (chat keeps no history; a command that meets a closed OBS connection
// is not retried). The goal is no command lost that was sent up and not near a drop. Chat commands
// written while nobody listens are lost by design; cloud commands queued while the cloud is down
// wait for it and count as carried late.
//
// Crash alerts: every loss of an identified OBS connection is one loss; it should raise exactly one
// alert when the stream was live or had changed state less than 300 s before (the driver follows
// what the front end has been told). Losses within 3 s of that boundary are left out as ambiguous.
// Alerts are told apart by eventId: a retried alert repeats its eventId.

#include "controller/frontend.h"
#include "controller/linkcontroller.h"
#include "fakechatserver.h"
#include "fakecloudserver.h"
#include "fakeobsserver.h"
#include "host/config.h"
#include "host/osactions.h"
#include "host/session.h"
#include "host/sessionstore.h"
#include "host/shell.h"
#include "procstatus.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QUuid>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

const QString Channel = QStringLiteral("soakchannel");
const QString Password = QStringLiteral("soak");
const QString ScenePrefix = QStringLiteral("soak-");
constexpr qint64 NearDropWindowMs = 30000;
constexpr qint64 LateAfterMs = 10000;
constexpr qint64 CrashWindowMs = 300000;
constexpr qint64 AmbiguityMs = 3000;
constexpr qint64 SettleMs = 90000; // quiet time at the end: no disruptions, no commands
constexpr qint64 LongestDisruptionMs = 125000;
constexpr qint64 SilentChatMs = 360000; // a silent chat connection lasts until the front end gives up

int runFrontEnd(const QStringList &args)
{
    if (args.size() < 6)
        return 2;
    AppConfig config;
    config.obsUrl = QUrl(args.at(2));
    config.cloudApiBaseUrl = QUrl(args.at(3));
    config.chatEndpoint = QUrl(args.at(4));
    config.dashboardBaseUrl = QUrl(QStringLiteral("https://dashboard.invalid"));
    config.dataDirOverride = args.at(5);
    SessionStore store(config.identifier, args.at(5));
    // Without the stored link the program would start unlinked and measure something else.
    if (const Result<void> saved = store.save(Session{Password, QStringLiteral("123456"), Channel,
            QStringLiteral("srv-soak"), QStringLiteral("tok-soak"), QStringLiteral("twitch")});
        !saved.ok)
        qFatal("the bench session was not saved: %s", qPrintable(saved.error));
    OsActions os;
    Shell shell(config);
    FrontEnd frontEnd(config, store, os, nullptr, &shell); // no OBS settings of this machine
    frontEnd.start();
    std::printf("started\n");
    std::fflush(stdout);
    return QCoreApplication::exec();
}

enum class Peer { Obs, Chat, Cloud };
const char *peerName(Peer p)
{
    return p == Peer::Obs ? "obs" : p == Peer::Chat ? "chat" : "cloud";
}

struct Command
{
    Peer road;
    int number = 0;
    qint64 sentMs = 0;
    bool up = false;
    QList<qint64> carriedMs;
};

struct Loss
{
    qint64 atMs = 0;
    bool recent = false;
    bool ambiguous = false;
    int alerts = 0;
};

class Soak : public QObject
{
public:
    Soak(qint64 durationMs, quint32 seed, QTextStream &events)
        : m_durationMs(durationMs)
        , m_rng(seed)
        , m_events(events)
    {
    }

    bool start();
    int finish(); // prints the figures; the exit code

    FakeObsServer obs;
    FakeChatServer chat;
    FakeCloudServer cloud;
    QProcess frontEnd;

private:
    qint64 now() const { return m_clock.elapsed(); }
    void log(const QString &what);
    int between(int lowMs, int highMs) { return lowMs + int(m_rng.bounded(quint32(highMs - lowMs + 1))); }
    bool running() const { return now() < m_durationMs; }
    void later(int ms, std::function<void()> f) { QTimer::singleShot(ms, this, std::move(f)); }

    // What is up.
    bool obsUp() const;
    bool chatUp() const;
    bool cloudUp() const { return !m_disrupted[int(Peer::Cloud)]; }

    // Disruptions, one schedule per peer.
    void scheduleDisruption(Peer peer);
    void disruptObs();
    void disruptChat();
    void disruptCloud();
    void beginDisruption(Peer peer, const QString &kind);
    void endDisruption(Peer peer);
    void setCloudStanding(const CloudAnswer &answer);
    void restoreCloud();

    // Commands.
    void scheduleCommand(Peer road);
    void sendCommand(Peer road);
    void flushCloudBacklog();
    void scheduleStreamToggle();
    void toggleStream();

    // Observations.
    void onObsRequest(const FakeObsServer::Request &request);
    void onObsIdentified();
    void onObsDisconnected();
    void onChatConnection(int connection);
    void onChatLine(int connection, const QString &line);
    void onCloudRequest(const CloudRequestRecord &record);
    void sample();

    qint64 m_durationMs;
    QRandomGenerator m_rng;
    QTextStream &m_events;
    QElapsedTimer m_clock;
    QTemporaryDir m_data; // the front end's data folder

    bool m_disrupted[3] = {false, false, false};
    QList<QPair<qint64, Peer>> m_disruptionStarts;
    QMap<QString, int> m_disruptionKinds;

    // OBS as the front end sees it.
    int m_identified = 0;
    qint64 m_identifiedAtMs = -1;
    bool m_streamLive = false; // what the front end was last told
    qint64 m_streamStampMs = -CrashWindowMs * 10;
    QList<Loss> m_losses;

    // Chat.
    int m_chatConnection = -1; // the newest one
    qint64 m_chatJoinedAtMs = -1;
    bool m_chatSilent = false;
    int m_silentConnection = -1;

    // Cloud.
    bool m_cloudRefusing = false; // every endpoint, the crash alert's included, fails
    QJsonArray m_cloudBacklog;
    bool m_emptyAnswers = false;
    int m_emptyAnswerPolls = 0;
    qint64 m_emptyAnswerStartMs = 0;
    double m_worstPollRate = 0;
    QHash<QString, qint64> m_alertFirstSeen; // eventId -> first arrival
    QSet<QString> m_alertsAccepted;
    int m_alertPosts = 0;
    int m_alertsWithoutLoss = 0;
    int m_badEntryBatches = 0;

    QList<Command> m_commands;
    QHash<QString, int> m_commandBySceneName;
    int m_nextNumber[3] = {0, 0, 0};

    qint64 m_rssStart = -1, m_rssMax = 0, m_rssEnd = -1;
    int m_fdStart = -1, m_fdMax = 0, m_fdEnd = -1;
};

void Soak::log(const QString &what)
{
    const qint64 ms = now();
    m_events << QStringLiteral("%1:%2.%3 %4\n")
                    .arg(ms / 60000, 3, 10, QLatin1Char('0'))
                    .arg((ms / 1000) % 60, 2, 10, QLatin1Char('0'))
                    .arg(ms % 1000, 3, 10, QLatin1Char('0'))
                    .arg(what);
    m_events.flush();
}

bool Soak::obsUp() const
{
    return !m_disrupted[int(Peer::Obs)] && m_identified > 0 && now() - m_identifiedAtMs >= 2000;
}

bool Soak::chatUp() const
{
    return !m_disrupted[int(Peer::Chat)] && !m_chatSilent && chat.isOpen(m_chatConnection) && m_chatJoinedAtMs >= 0
        && now() - m_chatJoinedAtMs >= 1000;
}

bool Soak::start()
{
    obs.setPassword(Password);
    if (!obs.listen() || !chat.listen() || !cloud.listen()) {
        std::fprintf(stderr, "the fake peers could not listen\n");
        return false;
    }
    m_clock.start();
    connect(&obs, &FakeObsServer::requestReceived, this, [this](const auto &r) { onObsRequest(r); });
    connect(&obs, &FakeObsServer::clientIdentified, this, [this] { onObsIdentified(); });
    connect(&obs, &FakeObsServer::clientDisconnected, this, [this] { onObsDisconnected(); });
    connect(&chat, &FakeChatServer::newConnection, this, [this](int c) { onChatConnection(c); });
    connect(&chat, &FakeChatServer::lineReceived, this, [this](int c, const QString &l) { onChatLine(c, l); });
    connect(&cloud, &FakeCloudServer::requestReceived, this, [this](const auto &r) { onCloudRequest(r); });

    // The service ends a long poll with an empty answer after a while.
    auto *longPollEnd = new QTimer(this);
    connect(longPollEnd, &QTimer::timeout, this, [this] {
        if (!m_disrupted[int(Peer::Cloud)])
            cloud.releaseCommands();
        cloud.clearRequests();
        obs.clearRequests();
    });
    longPollEnd->start(25000);

    frontEnd.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    frontEnd.start(QCoreApplication::applicationFilePath(),
        {QStringLiteral("--frontend"), obs.url().toString(), cloud.baseUrl().toString(), chat.url().toString(),
            m_data.path()});
    if (!frontEnd.waitForReadyRead(20000)) {
        std::fprintf(stderr, "the front end did not start\n");
        return false;
    }

    // Wait until OBS is identified and chat joined, let it settle, then take the first sample.
    auto *ready = new QTimer(this);
    connect(ready, &QTimer::timeout, this, [this, ready] {
        if (!(obsUp() && chatUp())) {
            if (now() > 30000) {
                std::fprintf(stderr, "the front end did not link up within 30 s\n");
                QCoreApplication::exit(1);
            }
            return;
        }
        ready->stop();
        log(QStringLiteral("linked: OBS identified, chat joined"));
        later(10000, [this] {
            m_rssStart = procStatusKiB("VmRSS", frontEnd.processId());
            m_fdStart = procOpenDescriptors(frontEnd.processId());
            log(QStringLiteral("start: VmRSS %1 KiB, %2 descriptors").arg(m_rssStart).arg(m_fdStart));
            std::printf("start: VmRSS %lld KiB, %d open descriptors\n", m_rssStart, m_fdStart);
            std::fflush(stdout);
            auto *sampler = new QTimer(this);
            connect(sampler, &QTimer::timeout, this, [this] { sample(); });
            sampler->start(60000);
            for (Peer p : {Peer::Obs, Peer::Chat, Peer::Cloud})
                scheduleDisruption(p);
            scheduleCommand(Peer::Chat);
            scheduleCommand(Peer::Cloud);
            scheduleStreamToggle();
            later(int(m_durationMs - now() + SettleMs), [] { QCoreApplication::quit(); });
        });
    });
    ready->start(100);
    return true;
}

void Soak::sample()
{
    const qint64 rss = procStatusKiB("VmRSS", frontEnd.processId());
    const int fds = procOpenDescriptors(frontEnd.processId());
    m_rssMax = std::max(m_rssMax, rss);
    m_fdMax = std::max(m_fdMax, fds);
    log(QStringLiteral("sample: VmRSS %1 KiB, %2 descriptors").arg(rss).arg(fds));
    std::printf(
        "%5lld s  VmRSS %lld KiB  %d descriptors  commands %d\n", now() / 1000, rss, fds, int(m_commands.size()));
    std::fflush(stdout);
}

// ---- disruptions ----

void Soak::scheduleDisruption(Peer peer)
{
    later(between(20000, 90000), [this, peer] {
        // Every disruption is over before the quiet time at the end.
        if (now() + LongestDisruptionMs >= m_durationMs)
            return;
        if (peer == Peer::Obs)
            disruptObs();
        else if (peer == Peer::Chat)
            disruptChat();
        else
            disruptCloud();
    });
}

void Soak::beginDisruption(Peer peer, const QString &kind)
{
    m_disrupted[int(peer)] = true;
    m_disruptionStarts.append({now(), peer});
    ++m_disruptionKinds[QStringLiteral("%1 %2").arg(QLatin1String(peerName(peer)), kind)];
    log(QStringLiteral("%1: %2").arg(QLatin1String(peerName(peer)), kind));
}

void Soak::endDisruption(Peer peer)
{
    m_disrupted[int(peer)] = false;
    log(QStringLiteral("%1: back").arg(QLatin1String(peerName(peer))));
    scheduleDisruption(peer);
}

void Soak::disruptObs()
{
    // Keep a loss clear of the 300 s boundary and of the moment after an identification, where
    // the front end has not yet read the stream status.
    const qint64 since = now() - m_streamStampMs;
    if ((m_identified > 0 && now() - m_identifiedAtMs < 3000)
        || (!m_streamLive && std::abs(since - CrashWindowMs) < AmbiguityMs + 2000)) {
        later(6000, [this] { disruptObs(); });
        return;
    }
    switch (m_rng.bounded(6)) {
    case 0:
        beginDisruption(Peer::Obs, QStringLiteral("drop"));
        obs.dropAll();
        later(2000, [this] { endDisruption(Peer::Obs); });
        break;
    case 1:
        beginDisruption(Peer::Obs, QStringLiteral("close"));
        obs.closeAll(1001, QStringLiteral("Server stopping."));
        later(2000, [this] { endDisruption(Peer::Obs); });
        break;
    case 2: {
        // OBS quits (or crashes) and is started again later: refused meanwhile, stream off after.
        beginDisruption(Peer::Obs, QStringLiteral("down"));
        obs.stopListening();
        obs.dropAll();
        obs.setStreamActive(false);
        later(between(10000, 90000), [this] {
            if (!obs.resumeListening())
                log(QStringLiteral("obs: could not listen again"));
            endDisruption(Peer::Obs);
        });
        break;
    }
    case 3:
    case 4: {
        const bool noHello = m_rng.bounded(2) == 0;
        beginDisruption(Peer::Obs, noHello ? QStringLiteral("no Hello") : QStringLiteral("no Identified"));
        obs.setSilence(noHello ? FakeObsServer::Silence::NoHello : FakeObsServer::Silence::NoIdentified);
        obs.dropAll();
        later(between(15000, 60000), [this] {
            obs.setSilence(FakeObsServer::Silence::None);
            obs.dropAll(); // the half-open ones; the front end tries again
            endDisruption(Peer::Obs);
        });
        break;
    }
    default:
        beginDisruption(Peer::Obs, QStringLiteral("answers held"));
        obs.holdResponses(true);
        later(between(5000, 45000), [this] {
            obs.holdResponses(false);
            obs.releaseHeld();
            endDisruption(Peer::Obs);
        });
        break;
    }
}

void Soak::disruptChat()
{
    const int connection = m_chatConnection;
    quint32 kind = m_rng.bounded(8);
    if (kind == 7 && now() + SilentChatMs >= m_durationMs)
        kind = 0; // too late for a silent connection to be given up before the end: a close instead
    switch (kind) {
    case 0:
    case 1:
    case 2:
        beginDisruption(Peer::Chat, QStringLiteral("close"));
        chat.closeConnection(connection);
        later(3000, [this] { endDisruption(Peer::Chat); });
        break;
    case 3:
    case 4:
        beginDisruption(Peer::Chat, QStringLiteral("RECONNECT"));
        chat.sendLines(connection, {QStringLiteral(":tmi.twitch.tv RECONNECT")});
        later(5000, [this, connection] {
            chat.closeConnection(connection);
            endDisruption(Peer::Chat);
        });
        break;
    case 5:
    case 6:
        beginDisruption(Peer::Chat, QStringLiteral("down"));
        chat.stopListening();
        chat.closeConnection(connection);
        later(between(5000, 120000), [this] {
            if (!chat.resumeListening())
                log(QStringLiteral("chat: could not listen again"));
            endDisruption(Peer::Chat);
        });
        break;
    default:
        // TCP stays up, nothing more arrives and PINGs go unanswered, until the front end gives
        // up on the connection and opens a new one.
        beginDisruption(Peer::Chat, QStringLiteral("silent"));
        m_chatSilent = true;
        m_silentConnection = connection;
        break;
    }
}

void Soak::setCloudStanding(const CloudAnswer &answer)
{
    m_cloudRefusing = true;
    for (const QString &path : {FakeCloudServer::Heartbeat, FakeCloudServer::Commands, FakeCloudServer::CrashAlert,
             FakeCloudServer::RelaySource})
        cloud.setAnswer(path, answer);
}

void Soak::restoreCloud()
{
    m_cloudRefusing = false;
    for (const QString &path : {FakeCloudServer::Heartbeat, FakeCloudServer::CrashAlert})
        cloud.setAnswer(path, CloudAnswer::json({{QStringLiteral("ok"), true}}));
    cloud.setAnswer(FakeCloudServer::RelaySource, CloudAnswer::json({{QStringLiteral("retry"), true}}));
    for (const QString &path : {FakeCloudServer::Heartbeat, FakeCloudServer::Commands, FakeCloudServer::CrashAlert,
             FakeCloudServer::RelaySource})
        cloud.dropHeld(path);
    cloud.setCommandsLongPoll();
    endDisruption(Peer::Cloud);
    flushCloudBacklog();
}

void Soak::disruptCloud()
{
    switch (m_rng.bounded(4)) {
    case 0:
        // Silent: requests are taken and never answered, the held long poll included.
        beginDisruption(Peer::Cloud, QStringLiteral("stall"));
        setCloudStanding(CloudAnswer::hold());
        later(between(5000, 120000), [this] { restoreCloud(); });
        break;
    case 1:
        beginDisruption(Peer::Cloud, QStringLiteral("connections dropped"));
        setCloudStanding(CloudAnswer::close());
        for (const QString &path : {FakeCloudServer::Commands, FakeCloudServer::CrashAlert})
            cloud.dropHeld(path);
        later(between(5000, 60000), [this] { restoreCloud(); });
        break;
    case 2:
        beginDisruption(Peer::Cloud, QStringLiteral("503"));
        setCloudStanding(CloudAnswer::withStatus(503, {{QStringLiteral("error"), QStringLiteral("Unavailable")}}));
        cloud.releaseHeld(FakeCloudServer::Commands, CloudAnswer::withStatus(503));
        later(between(5000, 60000), [this] { restoreCloud(); });
        break;
    default:
        // The command queue answers at once with nothing, over and over.
        beginDisruption(Peer::Cloud, QStringLiteral("immediate empty answers"));
        cloud.setAnswer(FakeCloudServer::Commands, CloudAnswer::json({{QStringLiteral("commands"), QJsonArray()}}));
        cloud.releaseCommands();
        m_emptyAnswers = true;
        m_emptyAnswerPolls = 0;
        m_emptyAnswerStartMs = now();
        later(between(10000, 40000), [this] {
            const double seconds = double(now() - m_emptyAnswerStartMs) / 1000.0;
            m_worstPollRate = std::max(m_worstPollRate, m_emptyAnswerPolls / seconds);
            m_emptyAnswers = false;
            log(QStringLiteral("cloud: %1 polls in %2 s of immediate empty answers")
                    .arg(m_emptyAnswerPolls)
                    .arg(seconds, 0, 'f', 1));
            restoreCloud();
        });
        break;
    }
}

// ---- commands ----

void Soak::scheduleCommand(Peer road)
{
    later(between(3000, 12000), [this, road] {
        if (!running())
            return;
        sendCommand(road);
        scheduleCommand(road);
    });
}

void Soak::sendCommand(Peer road)
{
    Command c;
    c.road = road;
    c.number = ++m_nextNumber[int(road)];
    c.sentMs = now();
    const QString scene = ScenePrefix + QLatin1String(peerName(road)) + QLatin1Char('-') + QString::number(c.number);
    const QString text = QStringLiteral("#KestrapLink_Cmd: SceneSwitch: ") + scene;
    if (road == Peer::Chat) {
        c.up = chatUp() && obsUp();
        // The bot writes into the channel; only a listener that is connected (and not cut off)
        // reads it.
        if (chatUp()) {
            chat.sendLines(m_chatConnection,
                {QStringLiteral("@badges=bot-badge/1;display-name=Kestrap;id=")
                    + QUuid::createUuid().toString(QUuid::WithoutBraces)
                    + QStringLiteral(";room-id=424242;user-id=1 :kestrap!kestrap@kestrap.tmi.twitch.tv PRIVMSG #")
                    + Channel + QStringLiteral(" :") + text});
        }
    } else {
        c.up = cloudUp() && obsUp();
        // Now and then the answer carries an entry that is not text ahead of the command.
        if (m_rng.bounded(8) == 0) {
            m_cloudBacklog.append(42);
            ++m_badEntryBatches;
        }
        m_cloudBacklog.append(text);
        if (cloudUp())
            flushCloudBacklog();
    }
    m_commandBySceneName.insert(scene, int(m_commands.size()));
    m_commands.append(c);
}

void Soak::flushCloudBacklog()
{
    if (m_cloudBacklog.isEmpty() || !cloudUp())
        return;
    cloud.queueCommands(std::exchange(m_cloudBacklog, {}));
}

void Soak::scheduleStreamToggle()
{
    // Streams of a few minutes with pauses between them, so that losses fall while live, shortly
    // after a stream, and long after one.
    later(between(m_streamLive ? 60000 : 120000, m_streamLive ? 400000 : 600000), [this] { toggleStream(); });
}

void Soak::toggleStream()
{
    if (!running())
        return;
    if (m_identified == 0 || m_disrupted[int(Peer::Obs)]) {
        later(5000, [this] { toggleStream(); }); // once OBS is back
        return;
    }
    const bool live = !m_streamLive;
    obs.setStreamActive(live);
    obs.emitEvent(QStringLiteral("StreamStateChanged"),
        QJsonObject{{QStringLiteral("outputActive"), live},
            {QStringLiteral("outputState"),
                live ? QStringLiteral("OBS_WEBSOCKET_OUTPUT_STARTED")
                     : QStringLiteral("OBS_WEBSOCKET_OUTPUT_STOPPED")}});
    m_streamLive = live;
    m_streamStampMs = now();
    log(live ? QStringLiteral("stream: live") : QStringLiteral("stream: off"));
    scheduleStreamToggle();
}

// ---- observations ----

void Soak::onObsRequest(const FakeObsServer::Request &request)
{
    if (request.requestType == QLatin1String("GetStreamStatus")) {
        // The front end reads the stream status right after it is identified; finding it live
        // counts as a change of state.
        m_streamLive = obs.streamActive();
        if (m_streamLive)
            m_streamStampMs = now();
        return;
    }
    if (request.requestType != QLatin1String("SetCurrentProgramScene"))
        return;
    const QString scene = request.requestData.value(QStringLiteral("sceneName")).toString();
    const auto it = m_commandBySceneName.constFind(scene);
    if (it == m_commandBySceneName.constEnd())
        return;
    m_commands[*it].carriedMs.append(now());
}

void Soak::onObsIdentified()
{
    m_identified = obs.identifiedCount();
    m_identifiedAtMs = now();
    log(QStringLiteral("obs: identified"));
}

void Soak::onObsDisconnected()
{
    const int identified = obs.identifiedCount();
    if (identified < m_identified) {
        Loss loss;
        loss.atMs = now();
        const qint64 since = loss.atMs - m_streamStampMs;
        loss.recent = m_streamLive || since < CrashWindowMs;
        loss.ambiguous = !m_streamLive && std::abs(since - CrashWindowMs) < AmbiguityMs;
        m_losses.append(loss);
        log(QStringLiteral("obs: identified connection lost (%1)")
                .arg(loss.ambiguous   ? QStringLiteral("ambiguous")
                        : loss.recent ? QStringLiteral("streaming recently")
                                      : QStringLiteral("not streaming recently")));
    }
    m_identified = identified;
}

void Soak::onChatConnection(int connection)
{
    m_chatConnection = connection;
    m_chatJoinedAtMs = -1;
    if (m_chatSilent && connection != m_silentConnection) {
        // The front end gave up on the silent connection.
        chat.closeConnection(m_silentConnection);
        m_chatSilent = false;
        endDisruption(Peer::Chat);
    }
    log(QStringLiteral("chat: connection %1").arg(connection));
}

void Soak::onChatLine(int connection, const QString &line)
{
    if (m_chatSilent && connection == m_silentConnection)
        return;
    if (line.startsWith(QLatin1String("PING"))) {
        chat.sendLines(connection, {QStringLiteral("PONG :tmi.twitch.tv")});
        return;
    }
    if (line.startsWith(QLatin1String("JOIN #")) && connection == m_chatConnection) {
        m_chatJoinedAtMs = now();
        log(QStringLiteral("chat: joined on connection %1").arg(connection));
    }
}

void Soak::onCloudRequest(const CloudRequestRecord &record)
{
    if (record.path == FakeCloudServer::Commands) {
        if (m_emptyAnswers)
            ++m_emptyAnswerPolls;
        return;
    }
    if (record.path != FakeCloudServer::CrashAlert)
        return;
    ++m_alertPosts;
    const QString eventId = record.json().value(QStringLiteral("eventId")).toString();
    if (!m_alertFirstSeen.contains(eventId)) {
        m_alertFirstSeen.insert(eventId, now());
        // An alert may wait out a cloud disruption, during which OBS may be lost again: it belongs
        // to the earliest loss that calls for one and has none yet, else to the latest loss.
        qsizetype owner = -1;
        for (qsizetype i = 0; i < m_losses.size() && owner < 0; ++i) {
            const Loss &l = m_losses[i];
            if ((l.recent || l.ambiguous) && l.alerts == 0 && now() - l.atMs < CrashWindowMs + 60000)
                owner = i;
        }
        if (owner < 0)
            owner = m_losses.size() - 1;
        if (owner >= 0)
            ++m_losses[owner].alerts;
        else
            ++m_alertsWithoutLoss;
    }
    if (!m_cloudRefusing)
        m_alertsAccepted.insert(eventId);
    log(QStringLiteral("cloud: crash alert %1%2")
            .arg(eventId, m_cloudRefusing ? QStringLiteral(" (not taken)") : QString()));
}

int Soak::finish()
{
    m_rssEnd = procStatusKiB("VmRSS", frontEnd.processId());
    m_fdEnd = procOpenDescriptors(frontEnd.processId());
    m_rssMax = std::max(m_rssMax, m_rssEnd);
    m_fdMax = std::max(m_fdMax, m_fdEnd);
    const bool alive = frontEnd.state() == QProcess::Running;

    struct RoadFigures
    {
        int sent = 0, up = 0, nearDrop = 0, carried = 0, carriedUp = 0, lostUp = 0, late = 0, repeated = 0,
            downCarried = 0;
    } roads[3];
    for (const Command &c : m_commands) {
        RoadFigures &f = roads[int(c.road)];
        ++f.sent;
        if (!c.carriedMs.isEmpty())
            ++f.carried;
        if (c.carriedMs.size() > 1) {
            ++f.repeated;
            log(QStringLiteral("repeated: %1 command %2, %3 times")
                    .arg(QLatin1String(peerName(c.road)))
                    .arg(c.number)
                    .arg(c.carriedMs.size()));
        }
        if (!c.up) {
            if (!c.carriedMs.isEmpty())
                ++f.downCarried;
            continue;
        }
        ++f.up;
        bool near = false;
        for (const auto &[at, peer] : m_disruptionStarts) {
            if ((peer == c.road || peer == Peer::Obs) && at >= c.sentMs && at < c.sentMs + NearDropWindowMs
                && (c.carriedMs.isEmpty() || at <= c.carriedMs.first()))
                near = true;
        }
        if (!c.carriedMs.isEmpty()) {
            ++f.carriedUp;
            if (c.carriedMs.first() - c.sentMs > LateAfterMs) {
                ++f.late;
                log(QStringLiteral("late: %1 command %2 after %3 ms%4")
                        .arg(QLatin1String(peerName(c.road)))
                        .arg(c.number)
                        .arg(c.carriedMs.first() - c.sentMs)
                        .arg(near ? QStringLiteral(" (near a drop)") : QString()));
            }
        } else if (near) {
            ++f.nearDrop;
        } else {
            ++f.lostUp;
            log(QStringLiteral("LOST while up: %1 command %2 sent at %3 ms")
                    .arg(QLatin1String(peerName(c.road)))
                    .arg(c.number)
                    .arg(c.sentMs));
        }
    }

    int recentLosses = 0, exactlyOne = 0, missing = 0, extra = 0, falseAlarms = m_alertsWithoutLoss, ambiguous = 0;
    for (const Loss &l : m_losses) {
        if (l.ambiguous) {
            ++ambiguous;
            continue;
        }
        if (l.recent) {
            ++recentLosses;
            if (l.alerts == 1)
                ++exactlyOne;
            else if (l.alerts == 0)
                ++missing;
            else
                ++extra;
        } else if (l.alerts > 0) {
            ++falseAlarms;
        }
    }

    QString out;
    QTextStream o(&out);
    o << "soak: " << m_durationMs / 1000 << " s of disruptions, then " << SettleMs / 1000 << " s quiet\n";
    o << "front end still running: " << (alive ? "yes" : "NO") << "\n\n";
    o << "disruptions:\n";
    for (auto it = m_disruptionKinds.cbegin(); it != m_disruptionKinds.cend(); ++it)
        o << "  " << qSetFieldWidth(30) << Qt::left << it.key() << qSetFieldWidth(0) << it.value() << "\n";
    o << "\ncommands     sent    up  carried(up)  near-drop  LOST-while-up  late  repeated  carried-after-down\n";
    for (Peer road : {Peer::Chat, Peer::Cloud}) {
        const RoadFigures &f = roads[int(road)];
        o << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9\n")
                 .arg(QLatin1String(peerName(road)), -8)
                 .arg(f.sent, 8)
                 .arg(f.up, 5)
                 .arg(f.carriedUp, 12)
                 .arg(f.nearDrop, 10)
                 .arg(f.lostUp, 14)
                 .arg(f.late, 5)
                 .arg(f.repeated, 9)
                 .arg(f.downCarried, 19);
    }
    o << "cloud answers with an entry that is not text ahead of a command: " << m_badEntryBatches << "\n";
    o << QStringLiteral("command-queue polls per second while it answered at once with nothing: at most %1\n")
             .arg(m_worstPollRate, 0, 'f', 2);
    o << "\ncrash alerts: identified OBS connections lost " << m_losses.size() << ", while streaming recently "
      << recentLosses << " (ambiguous, left out: " << ambiguous << ")\n";
    o << "  exactly one alert: " << exactlyOne << ", none: " << missing << ", more than one: " << extra
      << ", alerts for a loss not near a stream: " << falseAlarms << "\n";
    o << "  alerts (distinct eventIds) " << m_alertFirstSeen.size() << ", taken by the service "
      << m_alertsAccepted.size() << ", posts in all " << m_alertPosts << "\n";
    o << "\nfront end: VmRSS start " << m_rssStart << " KiB, end " << m_rssEnd << " KiB (growth "
      << (m_rssEnd - m_rssStart) << " KiB, highest " << m_rssMax << " KiB)\n";
    o << "           open descriptors start " << m_fdStart << ", end " << m_fdEnd << " (highest " << m_fdMax << ")\n";

    int lost = roads[int(Peer::Chat)].lostUp + roads[int(Peer::Cloud)].lostUp;
    const bool goals = alive && lost == 0 && missing == 0 && extra == 0 && falseAlarms == 0
        && m_rssEnd - m_rssStart < 5 * 1024 && m_fdEnd <= m_fdStart;
    o << "\ngoals (none lost while up, exactly one alert per loss, growth under 5 MB, no descriptor growth): "
      << (goals ? "met" : "NOT MET") << "\n";
    o.flush();
    std::fputs(qPrintable(out), stdout);
    std::fflush(stdout);
    log(QStringLiteral("end"));
    return goals ? 0 : 3;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--frontend") == 0) {
        QGuiApplication app(argc, argv);
        return runFrontEnd(app.arguments());
    }
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const qint64 seconds = args.size() > 1 ? args.at(1).toLongLong() : 3600;
    const quint32 seed = args.size() > 2 ? args.at(2).toUInt() : quint32(QDateTime::currentMSecsSinceEpoch());
    const QString eventsPath = qEnvironmentVariable("SOAK_EVENTS", QStringLiteral("soak-events.txt"));

    QFile eventsFile(eventsPath);
    if (!eventsFile.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(eventsPath));
        return 1;
    }
    QTextStream events(&eventsFile);
    std::printf("soak: %lld s, seed %u\n", seconds, seed);
    std::fflush(stdout);

    int rc = 0;
    {
        Soak soak(seconds * 1000, seed, events);
        if (!soak.start())
            return 1;
        rc = QCoreApplication::exec();
        if (rc == 0)
            rc = soak.finish();
        soak.frontEnd.kill();
        soak.frontEnd.waitForFinished(5000);
    }
    return rc;
}
