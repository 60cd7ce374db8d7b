#pragma once

// FakeCloudServer: the Kestrap cloud API over plain HTTP on 127.0.0.1 (port 0).
//
//   FakeCloudServer cloud;
//   QVERIFY(cloud.listen());               // cloud.baseUrl() is http://127.0.0.1:<port>
//   cloud.setAnswer(FakeCloudServer::Heartbeat, CloudAnswer::withStatus(403));
//   cloud.queueAnswer(FakeCloudServer::Init, CloudAnswer::json({{"serverId", "s"}, ...}));
//   QVERIFY(cloud.waitForCount(FakeCloudServer::Heartbeat, 2));
//   cloud.requests(FakeCloudServer::Heartbeat).first().body == R"({"serverId":"s","linkToken":"t"})"
//
// Every endpoint answers with its standing answer (setAnswer) unless a one-shot answer is queued
// for it (queueAnswer, first in first out). Answers: JSON with a status, a raw body (not JSON),
// hold (no answer until the test releases it, or forever), close (the connection drops without
// an answer), each optionally delayed.
//
// The commands endpoint is long-polled by default: a request is answered at once with queued
// commands (queueCommands), else held until commands are queued or releaseCommands() answers it
// with an empty list. A held request that the client aborts is dropped quietly.
//
// Every request is recorded with method, path, query (as sent), raw body and headers.

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QUrl>

class QTcpSocket;

struct CloudAnswer
{
    enum class Kind { Respond, Hold, Close };
    Kind kind = Kind::Respond;
    int status = 200;
    QByteArray body = "{}";
    QByteArray contentType = "application/json";
    int delayMs = 0;
    QByteArray extraHeaders; // raw header lines, each ending in CR LF

    static CloudAnswer json(const QJsonObject &object, int status = 200);
    static CloudAnswer withStatus(int status, const QJsonObject &object = {}) { return json(object, status); }
    static CloudAnswer raw(const QByteArray &body, int status = 200, const QByteArray &contentType = "text/html");
    static CloudAnswer hold()
    {
        CloudAnswer a;
        a.kind = Kind::Hold;
        return a;
    }
    // The connection drops without an answer. Qt's HTTP client re-sends a request whose
    // connection dropped (up to twice) before it reports the failure, so make "no answer" a
    // standing answer (setAnswer) rather than a queued one.
    static CloudAnswer close()
    {
        CloudAnswer a;
        a.kind = Kind::Close;
        return a;
    }
    CloudAnswer delayed(int ms) const
    {
        CloudAnswer a = *this;
        a.delayMs = ms;
        return a;
    }
};

struct CloudRequestRecord
{
    QByteArray method;
    QString path;
    QString query; // percent-encoded, as it went over the wire
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    qint64 elapsedMs = 0; // since the server started listening

    bool hasHeader(const QByteArray &name) const;
    QByteArray header(const QByteArray &name) const; // case-insensitive
    QJsonObject json() const; // {} when the body is not a JSON object
};

class FakeCloudServer : public QAbstractHttpServer
{
    Q_OBJECT
public:
    static inline const QString DeviceStart = QStringLiteral("/api/link/device/start");
    static inline const QString DevicePoll = QStringLiteral("/api/link/device/poll");
    static inline const QString Init = QStringLiteral("/api/link/init");
    static inline const QString Heartbeat = QStringLiteral("/api/link/heartbeat");
    static inline const QString Commands = QStringLiteral("/api/link/commands");
    static inline const QString Disconnect = QStringLiteral("/api/link/disconnect");
    static inline const QString CrashAlert = QStringLiteral("/api/link/crash-alert");
    static inline const QString RelaySource = QStringLiteral("/api/link/relay-source");

    explicit FakeCloudServer(QObject *parent = nullptr);
    ~FakeCloudServer() override;

    bool listen();
    QUrl baseUrl() const;

    void setAnswer(const QString &path, const CloudAnswer &answer);
    void queueAnswer(const QString &path, const CloudAnswer &answer);
    // Back to the long-polled queue for the commands endpoint.
    void setCommandsLongPoll();

    // Long-polled commands: answers a held request now, or the next one.
    void queueCommands(const QJsonArray &commands);
    void releaseCommands(); // answers every held commands request with an empty list

    // Held requests of an endpoint (answers of kind Hold, and long polls).
    int heldCount(const QString &path) const;
    void releaseHeld(const QString &path, const CloudAnswer &answer); // the oldest held one
    void dropHeld(const QString &path); // closes every held connection of the path

    QList<CloudRequestRecord> requests(const QString &path = {}) const;
    int count(const QString &path) const;
    void clearRequests() { m_requests.clear(); }
    qint64 elapsed() const { return m_clock.elapsed(); }

    // Spins the event loop until the endpoint has seen at least n requests.
    bool waitForCount(const QString &path, int n, int timeoutMs = 5000);
    // Spins until n requests are held at the endpoint.
    bool waitForHeld(const QString &path, int n, int timeoutMs = 5000);

signals:
    void requestReceived(const CloudRequestRecord &record);

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    struct Held
    {
        QString path;
        QPointer<QTcpSocket> socket;
    };
    void answer(QTcpSocket *socket, const QString &path, const CloudAnswer &answer);
    void write(QTcpSocket *socket, const CloudAnswer &answer);
    CloudAnswer defaultAnswer(const QString &path) const;
    void prune();

    quint16 m_port = 0;
    QElapsedTimer m_clock;
    QHash<QString, CloudAnswer> m_answers;
    QHash<QString, QList<CloudAnswer>> m_queued;
    bool m_commandsLongPoll = true;
    QList<QJsonArray> m_pendingCommands;
    QList<Held> m_held;
    QList<CloudRequestRecord> m_requests;
};
Q_DECLARE_METATYPE(CloudAnswer)
