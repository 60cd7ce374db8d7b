#pragma once

// Real peers for integration tests: real OBS Studio headless under Xvfb, and nginx with the RTMP
// module as a stream target.
//
// Which OBS: KESTRAP_REAL_OBS=29 (the default) runs Debian 12's OBS Studio 29 (obs-websocket
// 5.1.0) from this machine; KESTRAP_REAL_OBS=30 runs Debian 13's OBS Studio 30.2 (obs-websocket
// 5.5) by chroot in the root that scripts/setup builds (KESTRAP_OBS30_ROOT, by default
// /var/cache/kestrap/obs30-trixie), inside a mount and PID namespace of its own that shares this
// machine's loopback. CTest runs every test labelled obs-real once with each (_obs29, _obs30).
//
//   if (!RealObs::available()) QSKIP("OBS Studio or xvfb-run is not installed");
//   RealObs obs;
//   QVERIFY2(obs.start("secret"), qPrintable(obs.failure()));   // free port, ~10 s
//   client.open(obs.url(), "secret", {{"rpcVersion", 1}});
//
//   RtmpServer rtmp;                      // for a stream that really goes live
//   QVERIFY(rtmp.start());
//   obs.start("secret", rtmp.port());     // profile streaming to rtmp://127.0.0.1:<port>/live
//
// Every instance has its own temporary HOME and runs in its own process group; stop() and kill()
// end the whole group (OBS, xvfb-run and Xvfb) by its id. OBS 30's namespace, with every mount
// in it, ends with it, also when the test process is killed.

#include <QDeadlineTimer>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

// A TCP port on 127.0.0.1 that nothing listens on right now.
quint16 freeLocalPort();

class RealObs
{
public:
    RealObs() = default;
    ~RealObs();
    RealObs(const RealObs &) = delete;
    RealObs &operator=(const RealObs &) = delete;

    // The major version the tests run against: 29 or 30 (KESTRAP_REAL_OBS).
    static int major();
    static bool available();
    // Why available() is false, for QSKIP.
    static QString unavailableReason();

    // Starts OBS with the WebSocket server on a free port and waits until it accepts connections.
    // Streams go to rtmp://127.0.0.1:<rtmpPort>/live with key "test"; rtmpPort 0 picks a loopback
    // port where nothing listens, so a stream fails to start. Returns once OBS carries out
    // requests (OBS 30 refuses them with 207 for a moment after its port opens).
    bool start(const QString &password, quint16 rtmpPort = 0, int timeoutMs = 30000);
    // OBS 29: starts OBS with these lines in global.ini's [OBSWebSocket] section, after ServerPort
    // (the free port, which the first of equal keys keeps), for a test of what OBS makes of them.
    bool startWithWebSocketSection(const QByteArray &lines, int timeoutMs = 30000);
    // OBS 30: starts OBS with this plugin_config/obs-websocket/config.json; server_port is set to
    // the free port.
    bool startWithWebSocketConfig(QJsonObject config, int timeoutMs = 30000);
    void stop(); // SIGTERM to the group, SIGKILL after a grace period
    void kill(); // SIGKILL to the group at once: OBS disappearing
    void pause(); // SIGSTOP: OBS stops answering but keeps its connections
    void resume();

    bool running() const;
    QUrl url() const;
    quint16 port() const { return m_port; }
    qint64 pid() const { return m_pid; }
    QString home() const;
    // OBS's configuration folder as this machine sees it (inside home()).
    QString configDir() const;
    QString failure() const { return m_failure; }
    QByteArray output() const; // what OBS and Xvfb printed

private:
    bool launch(const QByteArray &webSocketLines, const QJsonObject &webSocketConfig, quint16 rtmpPort, int timeoutMs);
    bool launchOnce(
        const QByteArray &webSocketLines, const QJsonObject &webSocketConfig, quint16 rtmpPort, int timeoutMs);
    bool waitUntilReady(const QString &password, QDeadlineTimer deadline);
    void signalGroup(int sig);

    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<QProcess> m_process;
    quint16 m_port = 0;
    qint64 m_pid = 0;
    QString m_failure;
    // The last start ran but never opened the WebSocket port.
    bool m_hung = false;
};

// nginx with libnginx-mod-rtmp, live application "live", on a free port of 127.0.0.1.
class RtmpServer
{
public:
    RtmpServer() = default;
    ~RtmpServer();
    RtmpServer(const RtmpServer &) = delete;
    RtmpServer &operator=(const RtmpServer &) = delete;

    static bool available();
    bool start(int timeoutMs = 10000);
    void stop();
    quint16 port() const { return m_port; }
    QString url() const; // rtmp://127.0.0.1:<port>/live
    QString failure() const { return m_failure; }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QProcess> m_process;
    quint16 m_port = 0;
    QString m_failure;
};
