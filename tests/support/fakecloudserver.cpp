/*
 * Serves canned HTTP answers on a loopback port for tests and records every request it receives.
 * handleRequest logs each request, then picks its answer in a fixed order: a queued one-shot
 * answer for the path, then the long poll of the commands endpoint, then the standing or built-in
 * answer. answer() turns an answer's kind and delay into holding, aborting or writing, and write()
 * builds the raw HTTP/1.1 bytes. Held requests wait in m_held behind guarded socket pointers until
 * they are released or dropped. listen() must run first, since it sets the port and starts the
 * clock behind elapsedMs.
 */
#include "fakecloudserver.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QHttpServerRequest>
#include <QJsonDocument>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

// Serializes the object compactly as the body; an empty object gives the body {} and the content
// type stays application/json.
CloudAnswer CloudAnswer::json(const QJsonObject &object, int status)
{
    CloudAnswer a;
    a.status = status;
    a.body = QJsonDocument(object).toJson(QJsonDocument::Compact);
    return a;
}

CloudAnswer CloudAnswer::raw(const QByteArray &body, int status, const QByteArray &contentType)
{
    CloudAnswer a;
    a.status = status;
    a.body = body;
    a.contentType = contentType;
    return a;
}

// Names compare case-insensitively, so hasHeader("content-type") finds a Content-Type header.
bool CloudRequestRecord::hasHeader(const QByteArray &name) const
{
    for (const auto &[key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QByteArray CloudRequestRecord::header(const QByteArray &name) const
{
    // Returns the first match in request order, or an empty array when none matches.
    for (const auto &[key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

QJsonObject CloudRequestRecord::json() const
{
    return QJsonDocument::fromJson(body).object();
}

FakeCloudServer::FakeCloudServer(QObject *parent)
    : QAbstractHttpServer(parent)
{
}

FakeCloudServer::~FakeCloudServer() = default;

bool FakeCloudServer::listen()
{
    // Port 0 lets the system pick a free port; the base class returns the bound port, or 0 when
    // listening failed, which the return value tests.
    m_port = QAbstractHttpServer::listen(QHostAddress::LocalHost, 0);
    m_clock.start();
    return m_port != 0;
}

QUrl FakeCloudServer::baseUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port));
}

void FakeCloudServer::setAnswer(const QString &path, const CloudAnswer &answer)
{
    m_answers.insert(path, answer);
    // A standing commands answer turns long polling off, so later command requests get this answer
    // instead of being held.
    if (path == Commands)
        m_commandsLongPoll = false;
}

void FakeCloudServer::queueAnswer(const QString &path, const CloudAnswer &answer)
{
    m_queued[path].append(answer);
}

void FakeCloudServer::setCommandsLongPoll()
{
    m_answers.remove(Commands);
    m_commandsLongPoll = true;
}

CloudAnswer FakeCloudServer::defaultAnswer(const QString &path) const
{
    // A standing answer from setAnswer wins over every built-in answer below.
    if (m_answers.contains(path))
        return m_answers.value(path);
    if (path == DeviceStart) {
        // expiresAt is ten minutes after the moment of each call, so every start request sees a
        // fresh deadline.
        return CloudAnswer::json({{"deviceCode", "device-1"}, {"userCode", "WXYZ-1234"},
            {"verificationUrlComplete", baseUrl().toString() + "/link?code=WXYZ-1234"}, {"intervalMs", 1000},
            {"expiresAt", QDateTime::currentDateTimeUtc().addSecs(600).toString(Qt::ISODateWithMs)}});
    }
    if (path == DevicePoll)
        return CloudAnswer::json({{"status", "pending"}});
    // Pairing fails with 404 unless a test sets or queues an Init answer.
    if (path == Init)
        return CloudAnswer::withStatus(404, {{"error", "Invalid or expired pairing code"}});
    if (path == Commands)
        return CloudAnswer::json({{"commands", QJsonArray()}});
    if (path == Heartbeat || path == Disconnect || path == CrashAlert)
        return CloudAnswer::json({{"ok", true}});
    if (path == RelaySource)
        return CloudAnswer::json({{"retry", true}});
    return CloudAnswer::withStatus(404, {{"error", "Not found"}});
}

void FakeCloudServer::queueCommands(const QJsonArray &commands)
{
    // Pruning first keeps the batch from going to a connection the client has already closed,
    // where it would be lost.
    prune();
    for (qsizetype i = 0; i < m_held.size(); ++i) {
        if (m_held[i].path == Commands) {
            // Only the oldest held commands request gets this batch, written directly, so delay
            // and hold kinds do not apply.
            QTcpSocket *socket = m_held.takeAt(i).socket;
            write(socket, CloudAnswer::json({{"commands", commands}}));
            return;
        }
    }
    // With nothing held, the batch waits, oldest first, for the next long-polled commands request
    // in handleRequest.
    m_pendingCommands.append(commands);
}

void FakeCloudServer::releaseCommands()
{
    prune();
    // Walks backwards so takeAt does not shift entries not yet visited.
    for (qsizetype i = m_held.size() - 1; i >= 0; --i) {
        if (m_held[i].path == Commands)
            write(m_held.takeAt(i).socket, CloudAnswer::json({{"commands", QJsonArray()}}));
    }
}

void FakeCloudServer::prune()
{
    // Drops entries whose socket was destroyed, leaving the guard null, or is no longer connected.
    m_held.removeIf([](const Held &h) { return !h.socket || h.socket->state() != QAbstractSocket::ConnectedState; });
}

// Counts only live connections without pruning, because this method is const.
int FakeCloudServer::heldCount(const QString &path) const
{
    int n = 0;
    for (const Held &h : m_held)
        if (h.path == path && h.socket && h.socket->state() == QAbstractSocket::ConnectedState)
            ++n;
    return n;
}

void FakeCloudServer::releaseHeld(const QString &path, const CloudAnswer &answer)
{
    prune();
    for (qsizetype i = 0; i < m_held.size(); ++i) {
        if (m_held[i].path == path) {
            // Goes through answer(), so a Hold answer puts the request back at the end of m_held
            // and a delayed one is written later.
            this->answer(m_held.takeAt(i).socket, path, answer);
            return;
        }
    }
}

void FakeCloudServer::dropHeld(const QString &path)
{
    prune();
    for (qsizetype i = m_held.size() - 1; i >= 0; --i) {
        if (m_held[i].path == path) {
            if (QTcpSocket *socket = m_held.takeAt(i).socket)
                socket->abort();
        }
    }
}

QList<CloudRequestRecord> FakeCloudServer::requests(const QString &path) const
{
    // An empty path selects every recorded request.
    if (path.isEmpty())
        return m_requests;
    QList<CloudRequestRecord> out;
    for (const auto &r : m_requests)
        if (r.path == path)
            out.append(r);
    return out;
}

int FakeCloudServer::count(const QString &path) const
{
    return int(requests(path).size());
}

bool FakeCloudServer::waitForCount(const QString &path, int n, int timeoutMs)
{
    // qWaitFor spins the event loop so the server keeps serving meanwhile; it returns false if the
    // count is not reached in time.
    return QTest::qWaitFor([&] { return count(path) >= n; }, timeoutMs);
}

bool FakeCloudServer::waitForHeld(const QString &path, int n, int timeoutMs)
{
    return QTest::qWaitFor([&] { return heldCount(path) >= n; }, timeoutMs);
}

bool FakeCloudServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    CloudRequestRecord record;
    const QMetaEnum methods = QMetaEnum::fromType<QHttpServerRequest::Method>();
    record.method = QByteArray(methods.valueToKey(int(request.method()))).toUpper();
    record.path = request.url().path();
    record.query = request.url().query(QUrl::FullyEncoded);
    record.body = request.body();
    record.headers = request.headers();
    record.elapsedMs = m_clock.elapsed();
    // Recorded before answering, so counts include requests that end up held or aborted.
    m_requests.append(record);

    const QString path = record.path;
    // A queued one-shot answer wins even over the commands long poll.
    if (!m_queued.value(path).isEmpty()) {
        answer(socket, path, m_queued[path].takeFirst());
    } else if (path == Commands && m_commandsLongPoll) {
        if (!m_pendingCommands.isEmpty())
            write(socket, CloudAnswer::json({{"commands", m_pendingCommands.takeFirst()}}));
        else
            m_held.append({path, socket});
    } else {
        answer(socket, path, defaultAnswer(path));
    }
    emit requestReceived(record);
    return true;
}

void FakeCloudServer::missingHandler(const QHttpServerRequest &, QTcpSocket *socket)
{
    write(socket, CloudAnswer::withStatus(404));
}

void FakeCloudServer::answer(QTcpSocket *socket, const QString &path, const CloudAnswer &answer)
{
    // Hold is tested before the delay, so a delayed hold is held at once.
    if (answer.kind == CloudAnswer::Kind::Hold) {
        m_held.append({path, socket});
        return;
    }
    if (answer.delayMs > 0) {
        // The copy's delay is cleared so the re-entry from the timer writes instead of scheduling
        // again.
        CloudAnswer now = answer;
        now.delayMs = 0;
        // The guard makes the timer do nothing if the socket is destroyed before it fires.
        QPointer<QTcpSocket> guard(socket);
        QTimer::singleShot(answer.delayMs, this, [this, guard, path, now] {
            if (guard)
                this->answer(guard, path, now);
        });
        return;
    }
    // Close is tested after the delay, so a delayed close waits and then drops the connection.
    if (answer.kind == CloudAnswer::Kind::Close) {
        socket->abort();
        return;
    }
    write(socket, answer);
}

void FakeCloudServer::write(QTcpSocket *socket, const CloudAnswer &answer)
{
    if (!socket || socket->state() != QAbstractSocket::ConnectedState)
        return;
    // The reason phrase is always Status: status 404 gives the line HTTP/1.1 404 Status.
    QByteArray out = "HTTP/1.1 " + QByteArray::number(answer.status) + " Status\r\n";
    out += "Content-Type: " + answer.contentType + "\r\n";
    out += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
    out += answer.extraHeaders;
    out += "Connection: keep-alive\r\n\r\n";
    out += answer.body;
    socket->write(out);
}
