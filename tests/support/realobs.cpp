#include "realobs.h"

#include "fakeobsserver.h"
#include "obs/obsclient.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSet>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <sys/prctl.h>
#include <sys/types.h>
#include <unistd.h>

namespace {
const QString kRtmpModule = QStringLiteral("/usr/lib/nginx/modules/ngx_rtmp_module.so");

bool writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(content) == content.size();
}

QString obs30Root()
{
    const QString root = qEnvironmentVariable("KESTRAP_OBS30_ROOT");
    return root.isEmpty() ? QStringLiteral(KESTRAP_OBS30_ROOT_DEFAULT) : root;
}

// An X display number for an Xvfb in the root. Its /tmp is its own, so xvfb-run's search for a
// free number would always pick the first; but the socket Xvfb listens on in the abstract
// namespace is shared with this machine (and with every other Xvfb), so the number must be free
// here.
int freeDisplay()
{
    static QSet<int> given;
    QFile unixSockets(QStringLiteral("/proc/net/unix"));
    const QByteArray listening = unixSockets.open(QIODevice::ReadOnly) ? unixSockets.readAll() : QByteArray();
    for (int display = 400; display < 1000; ++display) {
        if (given.contains(display) || QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(display))
            || listening.contains("@/tmp/.X11-unix/X" + QByteArray::number(display) + "\n"))
            continue;
        given.insert(display);
        return display;
    }
    return 0;
}

// What Debian 12's OBS on this machine runs with: the test's own environment with HOME moved.
QProcessEnvironment hostObsEnvironment(const QString &home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    env.insert(QStringLiteral("LIBGL_ALWAYS_SOFTWARE"), QStringLiteral("1"));
    // The tests run offscreen; OBS needs the X server that xvfb-run gives it.
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("QT_QUICK_BACKEND"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return env;
}

bool portAccepts(quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    return socket.waitForConnected(250);
}

// Each child leads a process group of its own, so that the whole tree it starts (xvfb-run, Xvfb,
// OBS) can be ended by the one id.
void startInOwnGroup(QProcess &process)
{
    process.setChildProcessModifier([] { ::setsid(); });
}
} // namespace

quint16 freeLocalPort()
{
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0))
        return 0;
    return server.serverPort();
}

// ---- RealObs ----

RealObs::~RealObs()
{
    stop();
}

int RealObs::major()
{
    return qEnvironmentVariable("KESTRAP_REAL_OBS") == QLatin1String("30") ? 30 : 29;
}

bool RealObs::available()
{
    return unavailableReason().isEmpty();
}

QString RealObs::unavailableReason()
{
    if (major() == 29) {
        if (QStandardPaths::findExecutable(QStringLiteral("obs")).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty())
            return QStringLiteral("OBS Studio or xvfb-run is not installed");
        return {};
    }
    if (!QFile::exists(obs30Root() + QStringLiteral("/.kestrap-recipe")))
        return QStringLiteral("no OBS 30 root in %1: run scripts/setup as root").arg(obs30Root());
    if (::geteuid() != 0)
        return QStringLiteral("OBS 30 runs by chroot, which needs root");
    if (QStandardPaths::findExecutable(QStringLiteral("unshare")).isEmpty())
        return QStringLiteral("unshare is not installed");
    return {};
}

bool RealObs::start(const QString &password, quint16 rtmpPort, int timeoutMs)
{
    // The time for OBS to carry out requests counts from the start that opened its port.
    const bool launched = major() >= 30
        ? launch({},
            QJsonObject{{QStringLiteral("first_load"), false}, {QStringLiteral("server_enabled"), true},
                {QStringLiteral("alerts_enabled"), false}, {QStringLiteral("auth_required"), true},
                {QStringLiteral("server_password"), password}},
            rtmpPort, timeoutMs)
        : launch("FirstLoad=false\nServerEnabled=true\nAlertsEnabled=false\nAuthRequired=true\nServerPassword="
                + password.toUtf8() + "\n",
            {}, rtmpPort, timeoutMs);
    return launched && waitUntilReady(password, QDeadlineTimer(timeoutMs));
}

// obs-websocket 5.5 opens its port and identifies clients while OBS is still loading, and until
// OBS has finished it refuses every request with 207 "OBS is not ready to perform the request."
// (a second or two here). A started OBS is one that carries out requests.
bool RealObs::waitUntilReady(const QString &password, QDeadlineTimer deadline)
{
    ObsClient client;
    const auto opened = obsAwait(client.open(url(), password, {{QStringLiteral("rpcVersion"), 1}}),
        int(qMax<qint64>(deadline.remainingTime(), 1000)));
    if (!opened.ok()) {
        m_failure = QStringLiteral("OBS refused the test's connection: ")
            + (opened.error ? opened.error->text() : QStringLiteral("no answer"));
        stop();
        return false;
    }
    QString last;
    while (!deadline.hasExpired()) {
        const auto answer = obsAwait(client.call(QStringLiteral("GetSceneList")), 5000);
        if (answer.ok()) {
            obsAwait(client.close());
            return true;
        }
        last = answer.error ? answer.error->text() : QStringLiteral("no answer");
        QThread::msleep(100);
    }
    m_failure = QStringLiteral("OBS did not carry out requests in time: ") + last;
    stop();
    return false;
}

bool RealObs::startWithWebSocketSection(const QByteArray &lines, int timeoutMs)
{
    return launch(lines, {}, 0, timeoutMs);
}

bool RealObs::startWithWebSocketConfig(QJsonObject config, int timeoutMs)
{
    return launch({}, config, 0, timeoutMs);
}

// Now and then OBS 30 stops early in its start-up (its log ends after the processor's name, well
// within the first second of a start that takes one to three) and never opens its port, once in
// some tens of starts: such a start is ended and OBS started once more, and a test fails only if
// that one hangs too.
bool RealObs::launch(
    const QByteArray &webSocketLines, const QJsonObject &webSocketConfig, quint16 rtmpPort, int timeoutMs)
{
    if (launchOnce(webSocketLines, webSocketConfig, rtmpPort, timeoutMs))
        return true;
    if (!m_hung)
        return false;
    const QString first = m_failure;
    qWarning("%s", qPrintable(QStringLiteral("starting OBS once more: ") + first));
    if (launchOnce(webSocketLines, webSocketConfig, rtmpPort, timeoutMs))
        return true;
    m_failure = first + QStringLiteral("\nand started once more: ") + m_failure;
    return false;
}

bool RealObs::launchOnce(
    const QByteArray &webSocketLines, const QJsonObject &webSocketConfig, quint16 rtmpPort, int timeoutMs)
{
    stop();
    m_failure.clear();
    m_hung = false;
    m_home = std::make_unique<QTemporaryDir>();
    m_port = freeLocalPort();
    if (!m_home->isValid() || m_port == 0) {
        m_failure = QStringLiteral("no temporary HOME or no free port");
        return false;
    }
    const QString config = configDir();

    // FirstRun with LastVersion set keeps the first-run wizard away; without that it blocks
    // StartStream.
    QByteArray ini = "[General]\nFirstRun=true\nLastVersion=486539266\n"
                     "[BasicWindow]\nSysTrayEnabled=false\n";
    if (webSocketConfig.isEmpty())
        ini += "[OBSWebSocket]\nServerPort=" + QByteArray::number(m_port) + "\n" + webSocketLines;
    else {
        // obs-websocket 5.5 (OBS 30) keeps its settings in a file of its own.
        QJsonObject json = webSocketConfig;
        json.insert(QStringLiteral("server_port"), m_port);
        if (!writeFile(
                config + QStringLiteral("/plugin_config/obs-websocket/config.json"), QJsonDocument(json).toJson())) {
            m_failure = QStringLiteral("cannot write obs-websocket's config.json");
            return false;
        }
    }
    // Without a stream server of the test's, streams go to a loopback port where nothing listens:
    // OBS's own default service would look for a server on the Internet, which OBS 30 keeps
    // trying for longer than a test waits.
    if (rtmpPort == 0)
        rtmpPort = freeLocalPort();
    {
        ini += "[Basic]\nProfile=Kestrap\nProfileDir=Kestrap\n";
        const QByteArray service = R"({"type":"rtmp_custom","settings":{"server":"rtmp://127.0.0.1:)"
            + QByteArray::number(rtmpPort) + R"(/live","key":"test"}})";
        if (!writeFile(config + QStringLiteral("/basic/profiles/Kestrap/service.json"), service)
            || !writeFile(config + QStringLiteral("/basic/profiles/Kestrap/basic.ini"), "[General]\nName=Kestrap\n")) {
            m_failure = QStringLiteral("cannot write the OBS profile");
            return false;
        }
    }
    if (!writeFile(config + QStringLiteral("/global.ini"), ini)) {
        m_failure = QStringLiteral("cannot write global.ini");
        return false;
    }

    const QStringList obs{QStringLiteral("obs"), QStringLiteral("--multi"), QStringLiteral("--disable-shutdown-check"),
        QStringLiteral("--disable-updater")};
    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    m_process->setWorkingDirectory(m_home->path());
    if (major() >= 30) {
        // The root's OBS sees this machine's loopback (no network namespace) and nothing else of
        // it but /dev and the temporary HOME, mounted at the same path.
        m_process->setChildProcessModifier([] {
            ::setsid();
            // The test's end, however it comes, ends the namespace and everything in it.
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        });
        m_process->start(QStringLiteral("unshare"),
            QStringList{QStringLiteral("--mount"), QStringLiteral("--pid"), QStringLiteral("--fork"),
                QStringLiteral("--kill-child"), QStringLiteral("--propagation"), QStringLiteral("private"),
                QStringLiteral("--"), QStringLiteral(KESTRAP_OBS_CHROOT_SCRIPT), obs30Root(), m_home->path(),
                QStringLiteral("xvfb-run"), QStringLiteral("-n"), QString::number(freeDisplay()), QStringLiteral("-s"),
                QStringLiteral("-screen 0 1280x800x24")}
                + obs);
    } else {
        startInOwnGroup(*m_process);
        m_process->setProcessEnvironment(hostObsEnvironment(m_home->path()));
        m_process->start(QStringLiteral("xvfb-run"),
            QStringList{QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 1280x800x24")} + obs);
    }
    if (!m_process->waitForStarted(5000)) {
        m_failure = QStringLiteral("OBS did not start: ") + m_process->errorString();
        return false;
    }
    m_pid = m_process->processId();

    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        if (m_process->state() == QProcess::NotRunning) {
            m_failure =
                QStringLiteral("OBS ended before its WebSocket server came up:\n") + QString::fromLocal8Bit(output());
            return false;
        }
        if (portAccepts(m_port))
            return true;
        m_process->waitForReadyRead(250);
    }
    m_failure = QStringLiteral("OBS did not accept connections on port %1 within %2 ms:\n").arg(m_port).arg(timeoutMs)
        + QString::fromLocal8Bit(output());
    m_hung = true;
    stop();
    return false;
}

void RealObs::signalGroup(int sig)
{
    if (m_pid > 0)
        ::kill(-pid_t(m_pid), sig);
}

void RealObs::stop()
{
    if (!m_process)
        return;
    if (m_process->state() != QProcess::NotRunning) {
        signalGroup(SIGCONT);
        signalGroup(SIGTERM);
        if (!m_process->waitForFinished(5000)) {
            signalGroup(SIGKILL);
            m_process->waitForFinished(5000);
        }
    }
    // Xvfb may outlive xvfb-run for a moment; it is in the same group.
    signalGroup(SIGKILL);
    m_process.reset();
    m_pid = 0;
}

void RealObs::kill()
{
    if (!m_process)
        return;
    signalGroup(SIGKILL);
    m_process->waitForFinished(5000);
}

namespace {

// Whether every thread of the process is stopped by a signal (state "T" in its stat line).
bool allThreadsStopped(qint64 pid)
{
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    const QStringList ids = tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &id : ids) {
        QFile stat(tasks.filePath(id + QStringLiteral("/stat")));
        if (!stat.open(QIODevice::ReadOnly))
            continue; // the thread has ended
        const QByteArray text = stat.readAll();
        const qsizetype end = text.lastIndexOf(')');
        if (end < 0 || end + 2 >= text.size() || text.at(end + 2) != 'T')
            return false;
    }
    return true;
}

} // namespace

void RealObs::pause()
{
    if (m_pid > 0) {
        // Only OBS itself; Xvfb and xvfb-run keep running.
        QProcess pgrep;
        pgrep.start(QStringLiteral("pgrep"),
            {QStringLiteral("-g"), QString::number(m_pid), QStringLiteral("-x"), QStringLiteral("obs")});
        pgrep.waitForFinished(3000);
        QList<qint64> stopped;
        for (const QByteArray &line : pgrep.readAllStandardOutput().split('\n')) {
            if (!line.trimmed().isEmpty()) {
                stopped << line.trimmed().toLongLong();
                ::kill(pid_t(stopped.last()), SIGSTOP);
            }
        }
        // The signal is only on its way when kill() returns: OBS's WebSocket thread could still
        // answer a request sent right after. Paused means every thread of it has stopped.
        const QDeadlineTimer deadline(5000);
        while (!deadline.hasExpired() && !std::all_of(stopped.cbegin(), stopped.cend(), allThreadsStopped))
            QThread::msleep(1);
    }
}

void RealObs::resume()
{
    signalGroup(SIGCONT);
}

bool RealObs::running() const
{
    return m_process && m_process->state() != QProcess::NotRunning;
}

QUrl RealObs::url() const
{
    return QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(m_port));
}

QString RealObs::home() const
{
    return m_home ? m_home->path() : QString();
}

QString RealObs::configDir() const
{
    return m_home ? m_home->path() + QStringLiteral("/.config/obs-studio") : QString();
}

QByteArray RealObs::output() const
{
    return m_process ? m_process->readAll() : QByteArray();
}

// ---- RtmpServer ----

RtmpServer::~RtmpServer()
{
    stop();
}

bool RtmpServer::available()
{
    return QFile::exists(kRtmpModule)
        && (!QStandardPaths::findExecutable(QStringLiteral("nginx")).isEmpty()
            || QFile::exists(QStringLiteral("/usr/sbin/nginx")));
}

bool RtmpServer::start(int timeoutMs)
{
    stop();
    m_failure.clear();
    m_dir = std::make_unique<QTemporaryDir>();
    m_port = freeLocalPort();
    const QString dir = m_dir->path();
    // One process (no master, no workers to chase), everything it writes inside the temp dir.
    const QByteArray conf = "load_module " + kRtmpModule.toUtf8()
        + ";\n"
          "master_process off;\n"
          "pid "
        + dir.toUtf8()
        + "/nginx.pid;\n"
          "error_log "
        + dir.toUtf8()
        + "/error.log info;\n"
          "events { worker_connections 64; }\n"
          "rtmp { server { listen 127.0.0.1:"
        + QByteArray::number(m_port) + "; application live { live on; } } }\n";
    if (!m_dir->isValid() || m_port == 0 || !writeFile(dir + QStringLiteral("/nginx.conf"), conf)) {
        m_failure = QStringLiteral("cannot prepare the nginx directory");
        return false;
    }
    QString nginx = QStandardPaths::findExecutable(QStringLiteral("nginx"));
    if (nginx.isEmpty())
        nginx = QStringLiteral("/usr/sbin/nginx");
    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    startInOwnGroup(*m_process);
    m_process->start(nginx,
        {QStringLiteral("-p"), dir, QStringLiteral("-c"), dir + QStringLiteral("/nginx.conf"), QStringLiteral("-e"),
            dir + QStringLiteral("/error.log"), QStringLiteral("-g"), QStringLiteral("daemon off;")});
    if (!m_process->waitForStarted(5000)) {
        m_failure = QStringLiteral("nginx did not start: ") + m_process->errorString();
        return false;
    }
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        if (m_process->state() == QProcess::NotRunning) {
            QFile log(dir + QStringLiteral("/error.log"));
            log.open(QIODevice::ReadOnly);
            m_failure = QStringLiteral("nginx ended:\n") + QString::fromLocal8Bit(m_process->readAll() + log.readAll());
            return false;
        }
        if (portAccepts(m_port))
            return true;
        QThread::msleep(100);
    }
    m_failure = QStringLiteral("nginx did not listen on port %1").arg(m_port);
    stop();
    return false;
}

void RtmpServer::stop()
{
    if (!m_process)
        return;
    const qint64 pid = m_process->processId();
    if (m_process->state() != QProcess::NotRunning && pid > 0) {
        ::kill(-pid_t(pid), SIGTERM);
        if (!m_process->waitForFinished(5000)) {
            ::kill(-pid_t(pid), SIGKILL);
            m_process->waitForFinished(3000);
        }
    }
    m_process.reset();
}

QString RtmpServer::url() const
{
    return QStringLiteral("rtmp://127.0.0.1:%1/live").arg(m_port);
}
