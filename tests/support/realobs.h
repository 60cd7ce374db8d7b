#pragma once

// Real peers for integration tests: Debian's OBS Studio 29 (obs-websocket 5.1.0) headless under
// Xvfb, and nginx with the RTMP module as a stream target.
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
// end the whole group (OBS, xvfb-run and Xvfb) by its id.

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

    static bool available();

    // Starts OBS with the WebSocket server on a free port and waits until it accepts connections.
    // rtmpPort: 0 keeps OBS's default service (no reachable server); otherwise streams go to
    // rtmp://127.0.0.1:<rtmpPort>/live with key "test".
    bool start(const QString &password, quint16 rtmpPort = 0, int timeoutMs = 30000);
    // Starts OBS with these lines in global.ini's [OBSWebSocket] section, after ServerPort (the
    // free port, which the first of equal keys keeps), for a test of what OBS makes of them.
    bool startWithWebSocketSection(const QByteArray &lines, int timeoutMs = 30000);
    void stop(); // SIGTERM to the group, SIGKILL after a grace period
    void kill(); // SIGKILL to the group at once: OBS disappearing
    void pause(); // SIGSTOP: OBS stops answering but keeps its connections
    void resume();

    bool running() const;
    QUrl url() const;
    quint16 port() const { return m_port; }
    qint64 pid() const { return m_pid; }
    QString home() const;
    QString failure() const { return m_failure; }
    QByteArray output() const; // what OBS and Xvfb printed

private:
    bool launch(const QByteArray &webSocketLines, quint16 rtmpPort, int timeoutMs);
    void signalGroup(int sig);

    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<QProcess> m_process;
    quint16 m_port = 0;
    qint64 m_pid = 0;
    QString m_failure;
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
