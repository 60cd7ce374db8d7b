/*
 * Serves each accepted connection by collecting its bytes until a blank line ends a request head,
 * recording the parsed head in requests, then answering from m_routes, from the setAnswer() bytes,
 * or not at all. answer() writes the status line and headers, then the body either at once or, for
 * a stepped response, one piece per sendNextPiece() call, with finish() closing the body and the
 * connection. Stepped progress lives in m_stepSocket, m_stepResponse and m_stepIndex, so one
 * stepped response is in progress at a time. makeTestCertificates() drives openssl to build a CA
 * and a server certificate signed by it.
 */
#include "rawhttpserver.h"

#include "toolrun.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>

namespace {
// Splits on LF alone; trimmed() drops the CR, so "GET /x HTTP/1.1\r" gives method "GET" and path
// "/x". Header lines without a colon, or starting with one, are skipped, and a repeated name keeps
// its last value.
RecordedRequest readHead(const QByteArray &head)
{
    const QList<QByteArray> lines = head.split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    RecordedRequest request{head, requestLine.value(0), requestLine.value(1), {}};
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines.at(i).indexOf(':');
        if (colon > 0)
            request.headers.insert(lines.at(i).left(colon).trimmed().toLower(), lines.at(i).mid(colon + 1).trimmed());
    }
    return request;
}

// In chunked mode each piece is framed by its hex size, so a 26-byte piece goes out as "1a\r\n",
// the bytes, then "\r\n".
void writePiece(QTcpSocket *socket, const CannedResponse &response, qsizetype index)
{
    const QByteArray &piece = response.pieces.at(index);
    if (response.chunked)
        socket->write(QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n");
    else
        socket->write(piece);
    socket->flush();
}

// The zero-size chunk ends a chunked body; a 204 carries no body, so it gets none.
// disconnectFromHost() lets bytes already written go out before closing.
void finish(QTcpSocket *socket, const CannedResponse &response)
{
    if (response.chunked && response.status != 204)
        socket->write("0\r\n\r\n");
    socket->flush();
    socket->disconnectFromHost();
}
} // namespace

RawHttpServer::RawHttpServer() = default;

RawHttpServer::~RawHttpServer() = default;

bool RawHttpServer::listen()
{
    // Replaces any earlier server; port 0 lets the system choose, and port() reports it.
    m_server = std::make_unique<QTcpServer>();
    m_tls = false;
    connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, this, &RawHttpServer::accept);
    return m_server->listen(QHostAddress::LocalHost, 0);
}

bool RawHttpServer::listenTls(const QString &certFile, const QString &keyFile)
{
    QFile cert(certFile), key(keyFile);
    if (!cert.open(QIODevice::ReadOnly) || !key.open(QIODevice::ReadOnly))
        return false;
    QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
    conf.setLocalCertificate(QSslCertificate(cert.readAll()));
    // The key is read as an EC key in PEM. VerifyNone means clients are not asked for a
    // certificate.
    conf.setPrivateKey(QSslKey(key.readAll(), QSsl::Ec));
    conf.setPeerVerifyMode(QSslSocket::VerifyNone);
    auto server = std::make_unique<QSslServer>();
    server->setSslConfiguration(conf);
    m_server = std::move(server);
    m_tls = true;
    // A TLS connection becomes pending only once its handshake is through.
    connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, this, &RawHttpServer::accept);
    return m_server->listen(QHostAddress::LocalHost, 0);
}

quint16 RawHttpServer::port() const
{
    return m_server ? m_server->serverPort() : 0;
}

QString RawHttpServer::origin() const
{
    return QStringLiteral("%1://127.0.0.1:%2")
        .arg(m_tls ? QStringLiteral("https") : QStringLiteral("http"))
        .arg(port());
}

int RawHttpServer::openConnections() const
{
    int open = 0;
    // Sockets are deleted after disconnecting, which nulls their QPointer, so they count as
    // closed; the bool adds 0 or 1.
    for (const auto &socket : m_sockets)
        open += socket && socket->state() == QAbstractSocket::ConnectedState;
    return open;
}

void RawHttpServer::accept()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        m_sockets << socket;
        // Shared by the lambda so that bytes persist across readyRead calls until a whole head has
        // arrived.
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
            buffer->append(socket->readAll());
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            requests << readHead(buffer->left(end + 4));
            // Only the head is consumed; any bytes after the blank line stay in the buffer and
            // count toward the next head.
            buffer->remove(0, end + 4);
            // Routes match the target exactly as written, query string included.
            const auto route = m_routes.constFind(requests.last().path);
            if (route != m_routes.constEnd())
                return answer(socket, *route);
            if (m_answer.isEmpty())
                return;
            socket->write(m_answer);
            socket->flush();
            if (m_closeAfter)
                socket->disconnectFromHost();
        });
    }
}

void RawHttpServer::answer(QTcpSocket *socket, const CannedResponse &response)
{
    // For example, status 404 with reason "Not Found" yields "HTTP/1.1 404 Not Found\r\n".
    QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + response.reason + "\r\n";
    out += "Content-Type: " + response.contentType + "\r\nConnection: close\r\n" + response.extraHeaders;
    if (response.chunked) {
        out += "Transfer-Encoding: chunked\r\n";
    } else {
        // Content-Length is the sum of the pieces: "ab" and "cde" give 5.
        qsizetype total = 0;
        for (const QByteArray &piece : response.pieces)
            total += piece.size();
        out += "Content-Length: " + QByteArray::number(total) + "\r\n";
    }
    out += "\r\n";
    socket->write(out);
    // Headers alone, then finish(), when there is no body to send.
    if (response.status == 204 || response.pieces.isEmpty())
        return finish(socket, response);
    if (response.stepped) {
        // The response is copied and the first piece goes out now; starting another stepped
        // response replaces this one.
        m_stepSocket = socket;
        m_stepResponse = response;
        m_stepIndex = 0;
        return sendNextPiece();
    }
    for (qsizetype i = 0; i < response.pieces.size(); ++i)
        writePiece(socket, response, i);
    finish(socket, response);
}

void RawHttpServer::sendNextPiece()
{
    // The client's progress on the last piece asks for one more: there is none.
    if (!m_stepSocket || m_stepIndex >= m_stepResponse.pieces.size())
        return;
    // After the last piece is written, finish() ends the body and the connection.
    writePiece(m_stepSocket, m_stepResponse, m_stepIndex++);
    if (m_stepIndex >= m_stepResponse.pieces.size())
        finish(m_stepSocket, m_stepResponse);
}

bool makeTestCertificates(const TestCertificates &c)
{
    QDir().mkpath(c.dir);
    const auto openssl = [](const QStringList &args) {
        const fixtures::Run r = fixtures::run(QStringLiteral("openssl"), args);
        if (r.exitCode != 0)
            qWarning() << "openssl failed:" << r.err;
        return r.exitCode == 0;
    };
    QFile ext(c.dir + QStringLiteral("/ext.cnf"));
    if (!ext.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    ext.write("subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n"
              "keyUsage=digitalSignature,keyEncipherment\nextendedKeyUsage=serverAuth\n");
    ext.close();
    const QString ec = QStringLiteral("ec");
    const QString curve = QStringLiteral("ec_paramgen_curve:prime256v1");
    const QString caKey = c.dir + QStringLiteral("/ca.key");
    const QString csr = c.dir + QStringLiteral("/server.csr");
    // Three runs chained with &&, stopping at the first failure: a self-signed CA valid for two
    // days, a server key and signing request, then the server certificate signed by the CA.
    return openssl({QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), ec,
               QStringLiteral("-pkeyopt"), curve, QStringLiteral("-nodes"), QStringLiteral("-keyout"), caKey,
               QStringLiteral("-out"), c.caCert(), QStringLiteral("-days"), QStringLiteral("2"),
               QStringLiteral("-subj"), QStringLiteral("/CN=Kestrap Test CA"), QStringLiteral("-addext"),
               QStringLiteral("basicConstraints=critical,CA:TRUE"), QStringLiteral("-addext"),
               QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")})
        && openssl({QStringLiteral("req"), QStringLiteral("-newkey"), ec, QStringLiteral("-pkeyopt"), curve,
            QStringLiteral("-nodes"), QStringLiteral("-keyout"), c.serverKey(), QStringLiteral("-out"), csr,
            QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1")})
        && openssl({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), csr, QStringLiteral("-CA"),
            c.caCert(), QStringLiteral("-CAkey"), caKey, QStringLiteral("-CAcreateserial"), QStringLiteral("-out"),
            c.serverCert(), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-extfile"),
            c.dir + QStringLiteral("/ext.cnf")});
}
