// Chat command path benchmark.
//
//   bench_chat inprocess [--lines N] [--every K] [--runs R]
//       Generates N tagged PRIVMSG lines of ordinary viewers with one bot command every K lines and
//       runs them through the line filter and, for the accepted ones, the dispatcher (its OBS
//       client is not connected, so a command ends in its log entries without waiting).
//   bench_chat e2e --mode flood [--lines N] [--every K]
//   bench_chat e2e --mode paced [--rate L] [--seconds S] [--every K]
//       This process runs the listener, the dispatcher and an OBS client; a child process
//       (bench_chat serve ...) runs the fake chat server and, on a thread of its own, the fake
//       OBS, so the CPU figures below are the listener side alone. Latency is timed in the child,
//       on one clock: from a command frame being handed to the chat server's socket (which
//       writes it out at once) to its SetCurrentProgramScene request arriving at the fake OBS.
//       The child's sockets run without Nagle batching unless BENCH_CHAT_NAGLE=1 is set.
//       A paced run then sends the same lines at the same times (from the start of its phase) to
//       the floor: bench_chat_floor, a bare Qt relay with none of the program's code, which writes
//       a fixed OBS request for every command frame. Its latency on the same clock is what the
//       machine's two hand-offs between processes cost; the listener's figures are printed again
//       against it. The floor runs after the listener (--no-floor leaves it out), so any warm-up of
//       the fake peers favours the floor, not the listener.

#include "clock/clock.h"
#include "commands/chatlinefilter.h"
#include "commands/chatlistener.h"
#include "commands/commanddispatcher.h"
#include "fakechatserver.h"
#include "fakeobsserver.h"
#include "host/osactions.h"
#include "obs/obsclient.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSemaphore>
#include <QSocketNotifier>
#include <QTextStream>
#include <QThread>
#include <QTimer>
#include <QWebSocket>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>
#include <ctime>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <functional>
#include <vector>

namespace {

const QString Channel = QStringLiteral("benchchannel");
const int SceneCount = 5;

QString sceneName(qint64 n)
{
    return QStringLiteral("Bench %1").arg(n % SceneCount);
}

QString argValue(const QStringList &args, const QString &name, const QString &fallback)
{
    const qsizetype i = args.indexOf(name);
    return i >= 0 && i + 1 < args.size() ? args[i + 1] : fallback;
}

QString hex(QRandomGenerator &rng, int n)
{
    static const char digits[] = "0123456789abcdef";
    QString s(n, Qt::Uninitialized);
    for (int i = 0; i < n; ++i)
        s[i] = QLatin1Char(digits[rng.bounded(16)]);
    return s;
}

QString uuid(QRandomGenerator &rng)
{
    return hex(rng, 8) + u'-' + hex(rng, 4) + u'-' + hex(rng, 4) + u'-' + hex(rng, 4) + u'-' + hex(rng, 12);
}

QString word(QRandomGenerator &rng, int minLen, int maxLen)
{
    const int n = minLen + rng.bounded(maxLen - minLen + 1);
    QString s(n, Qt::Uninitialized);
    for (int i = 0; i < n; ++i)
        s[i] = QLatin1Char(char('a' + rng.bounded(26)));
    return s;
}

// One viewer's message as Twitch sends it with the tags capability: a tag block of roughly
// 300 to 500 bytes, sometimes with a reply thread, emotes and badges.
QString viewerLine(QRandomGenerator &rng, qint64 n)
{
    const QString nick = word(rng, 4, 16) + QString::number(rng.bounded(1000));
    static const char *badgeSets[] = {"", "subscriber/12,premium/1", "vip/1,subscriber/3", "moderator/1,subscriber/24",
        "glhf-pledge/1", "sub-gifter/5,subscriber/6"};
    const QString badges = QString::fromLatin1(badgeSets[rng.bounded(6)]);
    QString text;
    const int words = 1 + rng.bounded(14);
    for (int i = 0; i < words; ++i)
        text += (i ? QStringLiteral(" ") : QString()) + word(rng, 2, 9);
    QString tags = QStringLiteral("@badge-info=")
        + (badges.contains(QLatin1String("subscriber")) ? QStringLiteral("subscriber/14") : QString())
        + QStringLiteral(";badges=") + badges + QStringLiteral(";client-nonce=") + hex(rng, 32)
        + QStringLiteral(";color=#") + hex(rng, 6).toUpper() + QStringLiteral(";display-name=") + nick
        + QStringLiteral(";emotes=") + (rng.bounded(4) == 0 ? QStringLiteral("25:0-4,12-16/1902:6-10") : QString())
        + QStringLiteral(";first-msg=0;flags=;id=") + uuid(rng) + QStringLiteral(";mod=0");
    if (rng.bounded(5) == 0) {
        const QString parent = word(rng, 4, 14);
        tags += QStringLiteral(";reply-parent-display-name=") + parent + QStringLiteral(";reply-parent-msg-body=")
            + word(rng, 3, 8) + QStringLiteral("\\s") + word(rng, 3, 8) + QStringLiteral(";reply-parent-msg-id=")
            + uuid(rng) + QStringLiteral(";reply-parent-user-id=") + QString::number(rng.bounded(100000000))
            + QStringLiteral(";reply-parent-user-login=") + parent + QStringLiteral(";reply-thread-parent-msg-id=")
            + uuid(rng) + QStringLiteral(";reply-thread-parent-user-login=") + parent;
    }
    tags += QStringLiteral(";returning-chatter=0;room-id=123456789;subscriber=")
        + QString::number(badges.contains(QLatin1String("subscriber")) ? 1 : 0) + QStringLiteral(";tmi-sent-ts=")
        + QString::number(1700000000000LL + n * 7) + QStringLiteral(";turbo=0;user-id=")
        + QString::number(rng.bounded(900000000) + 10000) + QStringLiteral(";user-type=");
    return tags + QStringLiteral(" :") + nick + u'!' + nick + u'@' + nick + QStringLiteral(".tmi.twitch.tv PRIVMSG #")
        + Channel + QStringLiteral(" :") + text;
}

QString commandLine(QRandomGenerator &rng, qint64 n)
{
    return QStringLiteral("@badge-info=;badges=bot-badge/1;client-nonce=") + hex(rng, 32)
        + QStringLiteral(";color=#9146FF;display-name=Kestrap;emotes=;first-msg=0;flags=;id=") + uuid(rng)
        + QStringLiteral(";mod=0;returning-chatter=0;room-id=123456789;subscriber=0;tmi-sent-ts=")
        + QString::number(1700000000000LL + n * 7)
        + QStringLiteral(";turbo=0;user-id=1;user-type= :kestrap!kestrap@kestrap.tmi.twitch.tv PRIVMSG #") + Channel
        + QStringLiteral(" :#KestrapLink_Cmd: SceneSwitch: ") + sceneName(n);
}

// Line i is a bot command when (i + 1) is a multiple of every, so the capture ends on one.
QStringList makeCapture(qint64 lines, qint64 every, quint32 seed = 1)
{
    QRandomGenerator rng(seed);
    QStringList capture;
    capture.reserve(lines);
    for (qint64 i = 0; i < lines; ++i)
        capture.append((i + 1) % every == 0 ? commandLine(rng, i) : viewerLine(rng, i));
    return capture;
}

struct Percentiles
{
    double p50, p95, p99, max; // ms
};

Percentiles percentiles(std::vector<qint64> v)
{
    std::sort(v.begin(), v.end());
    auto at = [&](double p) { return double(v[std::min(v.size() - 1, size_t(p * double(v.size())))]) / 1e6; };
    return {at(0.50), at(0.95), at(0.99), double(v.back()) / 1e6};
}

bool floorWanted(const QStringList &args)
{
    return argValue(args, QStringLiteral("--mode"), QStringLiteral("flood")) == QLatin1String("paced")
        && !args.contains(QStringLiteral("--no-floor"));
}

// The nick by which the floor relay's chat connection is told from the listener's.
const QString FloorNick = QStringLiteral("kestrapfloor");

double cpuSeconds()
{
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) + double(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

long involuntarySwitches()
{
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_nivcsw;
}

// The machine's one-minute load average, so that each figure carries how busy the machine was
// (on two cores, a compiler beside the bench shows in the tail at once).
QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("unknown");
    return QString::fromLatin1(file.readAll()).section(u' ', 0, 0);
}

// CLOCK_MONOTONIC is one clock for every process of the machine, so the two sides' readings
// can be subtracted.
qint64 monotonicNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

qint64 threadCpuNs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

void out(const QString &line)
{
    std::fputs(qPrintable(line + u'\n'), stdout);
    std::fflush(stdout);
}

// ---------------------------------------------------------------------------------------------

int runInProcess(const QStringList &args)
{
    const qint64 lines = argValue(args, QStringLiteral("--lines"), QStringLiteral("1000000")).toLongLong();
    const qint64 every = argValue(args, QStringLiteral("--every"), QStringLiteral("10000")).toLongLong();
    const int runs = argValue(args, QStringLiteral("--runs"), QStringLiteral("5")).toInt();
    const QStringList capture = makeCapture(lines, every);
    qint64 bytes = 0, tagBytes = 0;
    for (const QString &l : capture) {
        bytes += l.toUtf8().size();
        tagBytes += l.indexOf(u' ');
    }
    out(QStringLiteral("capture: %1 lines, %2 commands, mean line %3 bytes, mean tag block %4 bytes")
            .arg(lines)
            .arg(lines / every)
            .arg(double(bytes) / lines, 0, 'f', 0)
            .arg(double(tagBytes) / lines, 0, 'f', 0));

    OsActions os;
    ObsClient obs; // not connected: every OBS call fails at once with "Not connected"
    CommandDispatcher dispatcher(obs, os, Clock::system());
    QString lastEntry;
    QObject::connect(&dispatcher, &CommandDispatcher::logged, [&](const QString &text) { lastEntry = text; });

    std::vector<double> nsPerLine, cpuNsPerLine;
    for (int run = 0; run < runs; ++run) {
        ChatLineFilter filter; // fresh, so the command ids are new each run
        filter.setChannel(Channel);
        qint64 dispatched = 0;
        QElapsedTimer clock;
        const qint64 cpuStart = threadCpuNs();
        clock.start();
        for (const QString &line : capture) {
            if (ChatLineFilter::isPing(line))
                continue;
            if (std::optional<QString> text = filter.accept(line)) {
                dispatcher.dispatchCommand(*text, CommandRoad::Chat); // completes at once: OBS is not connected
                ++dispatched;
            }
        }
        const qint64 ns = clock.nsecsElapsed();
        const qint64 cpuNs = threadCpuNs() - cpuStart;
        if (dispatched != lines / every) {
            out(QStringLiteral("ERROR: dispatched %1 commands, expected %2").arg(dispatched).arg(lines / every));
            return 1;
        }
        nsPerLine.push_back(double(ns) / double(lines));
        cpuNsPerLine.push_back(double(cpuNs) / double(lines));
        out(QStringLiteral("run %1: wall %2 ns/line (%3 lines/s), thread CPU %4 ns/line (%5 lines/s)")
                .arg(run + 1)
                .arg(nsPerLine.back(), 0, 'f', 1)
                .arg(1e9 / nsPerLine.back(), 0, 'f', 0)
                .arg(cpuNsPerLine.back(), 0, 'f', 1)
                .arg(1e9 / cpuNsPerLine.back(), 0, 'f', 0));
    }
    std::sort(nsPerLine.begin(), nsPerLine.end());
    std::sort(cpuNsPerLine.begin(), cpuNsPerLine.end());
    const double median = nsPerLine[nsPerLine.size() / 2];
    const double cpuMedian = cpuNsPerLine[cpuNsPerLine.size() / 2];
    out(QStringLiteral(
        "RESULT in-process median of %1 runs: wall %2 ns/line = %3 lines/s; thread CPU %4 ns/line = %5 lines/s "
        "(best wall %6 ns/line)")
            .arg(runs)
            .arg(median, 0, 'f', 1)
            .arg(1e9 / median, 0, 'f', 0)
            .arg(cpuMedian, 0, 'f', 1)
            .arg(1e9 / cpuMedian, 0, 'f', 0)
            .arg(nsPerLine.front(), 0, 'f', 1));
    out(QStringLiteral("last log entry: %1").arg(lastEntry));
    return 0;
}

// ---------------------------------------------------------------------------------------------
// The child: fake chat server and fake OBS, and every clock reading of the end-to-end figures.

// QWebSocket offers no socket options, so switch Nagle batching off on every TCP socket of this
// (server) process, as a chat server that writes each message at once does. With Nagle on
// (BENCH_CHAT_NAGLE=1) a command frame can wait for the listener's delayed ACK, which is a
// property of the fake sender, not of the listener.
void setNoDelayEverywhere()
{
    int count = 0;
    for (int fd = 3; fd < 1024; ++fd) {
        int type = 0;
        socklen_t len = sizeof(type);
        if (getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &len) != 0 || type != SOCK_STREAM)
            continue;
        const int one = 1;
        if (setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one)) == 0)
            ++count;
    }
    out(QStringLiteral("note: TCP_NODELAY set on %1 sockets of the server process").arg(count));
}

// The fake OBS, on a thread of its own as OBS is a program of its own. Sharing the chat server's
// thread, it would read a request only once the burst of lines being sent at that moment is out,
// a delay of the fake peers that the listener would be blamed for.
class ObsPeer : public QThread
{
public:
    // arrived is called on receiver's thread with the time (monotonicNs) at which each
    // SetCurrentProgramScene request was read.
    ObsPeer(QObject *receiver, std::function<void(qint64)> arrived)
        : m_receiver(receiver)
        , m_arrived(std::move(arrived))
    {
    }
    ~ObsPeer() override
    {
        quit();
        wait();
    }

    // Starts the thread and answers the port the fake OBS listens on (0 when it could not).
    quint16 listen()
    {
        start();
        m_ready.acquire();
        return m_port;
    }

protected:
    void run() override
    {
        FakeObsServer obs;
        for (int i = 0; i < SceneCount; ++i)
            obs.addScene(sceneName(i));
        QObject::connect(&obs, &FakeObsServer::requestReceived, [this](const FakeObsServer::Request &r) {
            if (r.requestType != QLatin1String("SetCurrentProgramScene"))
                return;
            const qint64 at = monotonicNs();
            QMetaObject::invokeMethod(
                m_receiver, [arrived = m_arrived, at] { arrived(at); }, Qt::QueuedConnection);
        });
        m_port = obs.listen() ? obs.port() : 0;
        m_ready.release();
        if (m_port)
            exec();
    }

private:
    QObject *m_receiver;
    std::function<void(qint64)> m_arrived;
    QSemaphore m_ready;
    quint16 m_port = 0;
};

class Server : public QObject
{
public:
    explicit Server(const QStringList &args)
        : m_mode(argValue(args, QStringLiteral("--mode"), QStringLiteral("flood")))
        , m_lines(argValue(args, QStringLiteral("--lines"), QStringLiteral("1000000")).toLongLong())
        , m_every(argValue(args, QStringLiteral("--every"), QStringLiteral("10000")).toLongLong())
        , m_rate(argValue(args, QStringLiteral("--rate"), QStringLiteral("10000")).toLongLong())
        , m_seconds(argValue(args, QStringLiteral("--seconds"), QStringLiteral("30")).toDouble())
        , m_floorWanted(floorWanted(args))
    {
        if (m_mode == QLatin1String("paced"))
            m_lines = qint64(m_rate * m_seconds);
        m_capture = makeCapture(m_lines, m_every, 7);
        connect(&m_chat, &FakeChatServer::lineReceived, this, [this](int connection, const QString &line) {
            if (line.startsWith(QLatin1String("JOIN #")))
                start(connection, m_chat.lines(connection).contains(QStringLiteral("NICK ") + FloorNick));
        });
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            const qint64 due = std::min(m_lines, qint64(double(m_clock.nsecsElapsed()) * double(m_rate) / 1e9));
            while (m_sent < due)
                sendNext();
            if (m_sent == m_lines)
                m_timer.stop();
        });
    }

    bool listen()
    {
        const quint16 obsPort = m_obs.listen();
        if (!m_chat.listen() || !obsPort)
            return false;
        out(QStringLiteral("PORTS %1 %2").arg(m_chat.url().port()).arg(obsPort));
        return true;
    }

private:
    void arrived(qint64 at)
    {
        if (m_sentAt.empty())
            return;
        m_latencies.push_back(at - m_sentAt.front());
        if (!m_inFloor)
            m_samples.push_back({m_sentAt.front(), at});
        m_sentAt.pop_front();
        if (++m_commandsArrived == m_commandsTotal)
            finish(m_clock.nsecsElapsed());
    }

    // Each phase (the listener's, then the floor's) gets the same lines at the same times from
    // its own start.
    void start(int connection, bool floor)
    {
        m_inFloor = floor;
        m_sent = 0;
        m_commandsArrived = 0;
        m_sentAt.clear();
        m_latencies.clear();
        m_socket = m_chat.socket(connection);
        if (!qEnvironmentVariableIsSet("BENCH_CHAT_NAGLE"))
            setNoDelayEverywhere();
        m_commandsTotal = m_lines / m_every;
        m_cpuStart = cpuSeconds();
        m_clock.start();
        out(m_inFloor ? QStringLiteral("FLOOR_START") : QStringLiteral("PHASE_START %1").arg(m_mode));
        if (m_mode == QLatin1String("paced")) {
            m_timer.start();
        } else {
            // As fast as the listener takes them, with a bounded send buffer.
            connect(m_socket, &QWebSocket::bytesWritten, this, [this] { pump(); });
            pump();
        }
    }

    void pump()
    {
        while (m_sent < m_lines && m_socket->bytesToWrite() < 4 * 1024 * 1024)
            sendNext();
    }

    void sendNext()
    {
        const bool command = (m_sent + 1) % m_every == 0;
        if (command)
            m_sentAt.push_back(monotonicNs());
        m_socket->sendTextMessage(m_capture[m_sent]);
        // The command's clock runs from here, so it goes out now, as a chat server writes a
        // message when it has it, not after the rest of this burst has been framed.
        if (command)
            m_socket->flush();
        ++m_sent;
    }

    void finish(qint64 now)
    {
        if (m_inFloor) {
            finishFloor(now);
            return;
        }
        out(QStringLiteral("PHASE_END %1").arg(m_mode));
        const double seconds = double(now) / 1e9;
        // The peers share the machine with the listener; what they cost is time it may wait for
        // a core.
        out(QStringLiteral("RESULT fake chat server and fake OBS CPU over the phase: %1% of one core")
                .arg(100.0 * (cpuSeconds() - m_cpuStart) / seconds, 0, 'f', 1));
        out(QStringLiteral("RESULT %1: %2 lines (%3 commands) in %4 s: %5 lines/s")
                .arg(m_mode)
                .arg(m_lines)
                .arg(m_commandsTotal)
                .arg(seconds, 0, 'f', 2)
                .arg(double(m_lines) / seconds, 0, 'f', 0));
        const Percentiles l = percentiles(m_latencies);
        out(QStringLiteral("RESULT %1 latency, command frame sent -> OBS request received, %2 samples: "
                           "p50 %3 ms, p95 %4 ms, p99 %5 ms, max %6 ms")
                .arg(m_mode)
                .arg(m_latencies.size())
                .arg(l.p50, 0, 'f', 3)
                .arg(l.p95, 0, 'f', 3)
                .arg(l.p99, 0, 'f', 3)
                .arg(l.max, 0, 'f', 3));
        for (const auto &[sent, arrived] : m_samples)
            out(QStringLiteral("SAMPLE %1 %2").arg(sent).arg(arrived));
        if (m_floorWanted) {
            m_listenerLatencies = m_latencies; // the floor phase comes next (the parent starts it)
            return;
        }
        out(QStringLiteral("DONE"));
        QTimer::singleShot(200, qApp, &QCoreApplication::quit);
    }

    void finishFloor(qint64 now)
    {
        out(QStringLiteral("FLOOR_END"));
        const double seconds = double(now) / 1e9;
        out(QStringLiteral("RESULT floor phase: fake chat server and fake OBS CPU: %1% of one core")
                .arg(100.0 * (cpuSeconds() - m_cpuStart) / seconds, 0, 'f', 1));
        out(QStringLiteral("RESULT floor: %1 lines (%2 commands) in %3 s: %4 lines/s")
                .arg(m_lines)
                .arg(m_commandsTotal)
                .arg(seconds, 0, 'f', 2)
                .arg(double(m_lines) / seconds, 0, 'f', 0));
        const Percentiles f = percentiles(m_latencies);
        out(QStringLiteral("RESULT floor latency (bare Qt relay, no Kestrap code), command frame sent -> OBS request "
                           "received, %1 samples: p50 %2 ms, p95 %3 ms, p99 %4 ms, max %5 ms")
                .arg(m_latencies.size())
                .arg(f.p50, 0, 'f', 3)
                .arg(f.p95, 0, 'f', 3)
                .arg(f.p99, 0, 'f', 3)
                .arg(f.max, 0, 'f', 3));
        const Percentiles l = percentiles(m_listenerLatencies);
        out(QStringLiteral("RESULT %1 listener above the floor: p50 %2 ms, p95 %3 ms, p99 %4 ms (listener p99 %5 ms - "
                           "floor p99 %6 ms); listener/floor ratio: p50 %7, p95 %8, p99 %9")
                .arg(m_mode)
                .arg(l.p50 - f.p50, 0, 'f', 3)
                .arg(l.p95 - f.p95, 0, 'f', 3)
                .arg(l.p99 - f.p99, 0, 'f', 3)
                .arg(l.p99, 0, 'f', 3)
                .arg(f.p99, 0, 'f', 3)
                .arg(l.p50 / f.p50, 0, 'f', 2)
                .arg(l.p95 / f.p95, 0, 'f', 2)
                .arg(l.p99 / f.p99, 0, 'f', 2));
        out(QStringLiteral("DONE"));
        QTimer::singleShot(200, qApp, &QCoreApplication::quit);
    }

    QString m_mode;
    qint64 m_lines, m_every, m_rate;
    double m_seconds;
    QStringList m_capture;
    FakeChatServer m_chat;
    ObsPeer m_obs{this, [this](qint64 at) { arrived(at); }};
    QWebSocket *m_socket = nullptr;
    QElapsedTimer m_clock;
    double m_cpuStart = 0;
    QTimer m_timer;
    qint64 m_sent = 0;
    qint64 m_commandsTotal = 0;
    qint64 m_commandsArrived = 0;
    std::deque<qint64> m_sentAt; // monotonicNs of the commands not yet arrived
    std::vector<std::pair<qint64, qint64>> m_samples; // absolute: frame sent, OBS request arrived
    std::vector<qint64> m_latencies; // of the phase running
    bool m_floorWanted;
    bool m_inFloor = false;
    std::vector<qint64> m_listenerLatencies;
};

// ---------------------------------------------------------------------------------------------
// The parent: the program's side of the road, measured with getrusage over the phase.

// CPU seconds (user and system) of another process so far, from /proc/<pid>/stat; -1 when gone.
double processCpuSeconds(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray stat = file.readAll();
    // The fields after the command name, which may hold spaces, start at the state (field 3);
    // utime and stime are fields 14 and 15.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    return double(fields[11].toLongLong() + fields[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

QString twitchPlatform()
{
    return QStringLiteral("twitch");
}

// Plain values only in here: GCC 12 rejects QStringLiteral inside this coroutine.
QCoro::Task<> startListening(QCoreApplication *app, ObsClient *obs, CommandDispatcher *dispatcher,
    std::unique_ptr<ChatListener> *listener, QUrl chatUrl, QUrl obsUrl, QJsonObject identify)
{
    std::optional<QString> failure;
    try {
        co_await obs->open(obsUrl, QString(), identify);
    } catch (const Failure &e) {
        failure = e.text();
    }
    if (failure) {
        out(QString::fromLatin1("ERROR: OBS connect failed: ") + *failure);
        app->exit(1);
        co_return;
    }
    *listener = std::make_unique<ChatListener>(chatUrl, *dispatcher, twitchPlatform);
    (*listener)->listenToChat(Channel);
}

int runEndToEnd(QCoreApplication &app, const QStringList &args)
{
    OsActions os;
    ObsClient obs;
    CommandDispatcher dispatcher(obs, os, Clock::system());
    std::unique_ptr<ChatListener> listener;

    // The dispatcher logs "Scene switch requested" just after it has written the OBS request to
    // the socket. That write wakes the fake OBS, which on a busy machine may run first and read
    // the request before the entry is logged: the second leg of the breakdown is then below zero.
    std::vector<qint64> handedOn;
    QString lastEntry;
    QObject::connect(&dispatcher, &CommandDispatcher::logged, &app, [&](const QString &text) {
        lastEntry = text;
        if (text.startsWith(QLatin1String("Scene switch requested")))
            handedOn.push_back(monotonicNs());
    });
    std::vector<std::pair<qint64, qint64>> samples;

    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList childArgs{QStringLiteral("serve")};
    childArgs += args.mid(1);
    double cpuStart = 0;
    long switchesStart = 0;
    QString loadStart;
    QElapsedTimer wall;
    int exitCode = 1;

    // The floor relay, started once the listener's phase is over.
    QProcess relay;
    relay.setProcessChannelMode(QProcess::ForwardedChannels);
    QString chatPort, obsPort;
    double relayCpuStart = 0;
    QString relayLoadStart;
    QElapsedTimer relayWall;

    QObject::connect(&child, &QProcess::readyReadStandardOutput, &app, [&] {
        while (child.canReadLine()) {
            const QString line = QString::fromUtf8(child.readLine()).trimmed();
            if (line.startsWith(QLatin1String("PORTS "))) {
                const QStringList p = line.split(u' ');
                chatPort = p.value(1);
                obsPort = p.value(2);
                startListening(&app, &obs, &dispatcher, &listener, QUrl(QStringLiteral("ws://127.0.0.1:") + p.value(1)),
                    QUrl(QStringLiteral("ws://127.0.0.1:") + p.value(2)),
                    QJsonObject{{QStringLiteral("rpcVersion"), 1}});
            } else if (line.startsWith(QLatin1String("PHASE_START"))) {
                cpuStart = cpuSeconds();
                switchesStart = involuntarySwitches();
                loadStart = loadAverage();
                wall.start();
            } else if (line.startsWith(QLatin1String("PHASE_END"))) {
                const double cpu = cpuSeconds() - cpuStart;
                const double seconds = double(wall.nsecsElapsed()) / 1e9;
                out(QStringLiteral("RESULT listener process CPU over the phase: %1 s CPU in %2 s = %3% of one core")
                        .arg(cpu, 0, 'f', 2)
                        .arg(seconds, 0, 'f', 2)
                        .arg(100.0 * cpu / seconds, 0, 'f', 1));
                out(QStringLiteral(
                    "RESULT listener preempted %1 times over the phase; load average %2 at its start, %3 "
                    "at its end")
                        .arg(involuntarySwitches() - switchesStart)
                        .arg(loadStart, loadAverage()));
                if (floorWanted(args))
                    relay.start(QCoreApplication::applicationDirPath() + QStringLiteral("/bench_chat_floor"),
                        {chatPort, obsPort, Channel});
            } else if (line == QLatin1String("FLOOR_START")) {
                relayCpuStart = processCpuSeconds(relay.processId());
                relayLoadStart = loadAverage();
                relayWall.start();
            } else if (line == QLatin1String("FLOOR_END")) {
                const double cpu = processCpuSeconds(relay.processId()) - relayCpuStart;
                const double seconds = double(relayWall.nsecsElapsed()) / 1e9;
                out(QStringLiteral(
                    "RESULT floor relay process CPU over its phase: %1 s CPU in %2 s = %3% of one core; load "
                    "average %4 at its start, %5 at its end")
                        .arg(cpu, 0, 'f', 2)
                        .arg(seconds, 0, 'f', 2)
                        .arg(100.0 * cpu / seconds, 0, 'f', 1)
                        .arg(relayLoadStart, loadAverage()));
            } else if (line.startsWith(QLatin1String("SAMPLE "))) {
                const QStringList p = line.split(u' ');
                samples.push_back({p.value(1).toLongLong(), p.value(2).toLongLong()});
            } else if (line == QLatin1String("DONE")) {
                exitCode = 0;
                if (samples.size() == handedOn.size() && !samples.empty()) {
                    std::vector<qint64> in, outLeg;
                    for (size_t i = 0; i < samples.size(); ++i) {
                        in.push_back(handedOn[i] - samples[i].first);
                        outLeg.push_back(samples[i].second - handedOn[i]);
                    }
                    auto stats = [](std::vector<qint64> v) {
                        const Percentiles at = percentiles(std::move(v));
                        return QStringLiteral("p50 %1 ms, p95 %2 ms, p99 %3 ms")
                            .arg(at.p50, 0, 'f', 3)
                            .arg(at.p95, 0, 'f', 3)
                            .arg(at.p99, 0, 'f', 3);
                    };
                    out(QStringLiteral("RESULT breakdown: frame sent -> \"Scene switch requested\" logged "
                                       "(just after the OBS request was written): %1")
                            .arg(stats(in)));
                    out(QStringLiteral("RESULT breakdown: logged -> OBS request received by the fake OBS: %1")
                            .arg(stats(outLeg)));
                }
            } else {
                out(line);
            }
        }
    });
    QObject::connect(&child, &QProcess::finished, &app, [&] { app.exit(exitCode); });
    QObject::connect(&relay, &QProcess::errorOccurred, &app, [&](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart) {
            out(QStringLiteral("ERROR: the floor relay did not start: %1").arg(relay.errorString()));
            child.kill();
        }
    });
    child.start(QCoreApplication::applicationFilePath(), childArgs);
    const int rc = app.exec();
    if (relay.state() != QProcess::NotRunning && !relay.waitForFinished(2000)) {
        relay.kill();
        relay.waitForFinished();
    }
    out(QStringLiteral("listener log, last entry: %1").arg(lastEntry));
    return rc;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const QString mode = args.value(0);
    if (mode == QLatin1String("inprocess"))
        return runInProcess(args);
    if (mode == QLatin1String("e2e"))
        return runEndToEnd(app, args);
    if (mode == QLatin1String("serve")) {
        Server server(args);
        if (!server.listen())
            return 1;
        return app.exec();
    }
    std::fputs("usage: bench_chat inprocess|e2e [options]\n", stderr);
    return 2;
}
