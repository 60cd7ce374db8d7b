#pragma once

// A small HTTP/1.1 server on 127.0.0.1, plain or TLS, written at the level of bytes so that a test
// sees what a client really put on the wire and can send answers no HTTP library would. Every
// request head is kept byte for byte, and read into its method, target and headers. A request
// whose target has a route gets that canned response; any other gets the raw bytes set with
// setAnswer(), or nothing at all (the connection stays open) when none are set.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <memory>

class QTcpServer;
class QTcpSocket;

struct CannedResponse
{
    int status = 200;
    QByteArray reason = "OK";
    QList<QByteArray> pieces; // the body, piece by piece
    bool chunked = false; // no Content-Length, chunked transfer encoding
    bool stepped = false; // the test sends each piece after the first with sendNextPiece()
    QByteArray contentType = "application/octet-stream";
    QByteArray extraHeaders{}; // raw header lines, each ending in CR LF
};

struct RecordedRequest
{
    QByteArray head; // up to and including the empty line, as it arrived
    QByteArray method;
    QByteArray path; // the request target, as written
    QHash<QByteArray, QByteArray> headers; // lower-case names

    // "GET /x HTTP/1.1"
    QByteArray requestLine() const { return head.left(head.indexOf('\r')); }
};

class RawHttpServer : public QObject
{
    Q_OBJECT
public:
    RawHttpServer();
    ~RawHttpServer() override;

    bool listen();
    // HTTPS with this certificate and EC key (PEM files), e.g. a TestCertificates pair.
    bool listenTls(const QString &certFile, const QString &keyFile);

    quint16 port() const;
    // "http://127.0.0.1:<port>", or https once listening with TLS.
    QString origin() const;
    QUrl url(const QString &path) const { return QUrl(origin() + path); }

    // The answer to every request for exactly this target.
    void route(const QByteArray &path, CannedResponse response) { m_routes.insert(path, std::move(response)); }
    // The bytes sent, unparsed, for each request without a route from now on; closeAfter ends
    // the connection once they are out. Empty: say nothing and keep the connection open.
    void setAnswer(QByteArray bytes, bool closeAfter = true)
    {
        m_answer = std::move(bytes);
        m_closeAfter = closeAfter;
    }
    // Sends the next piece of the stepped body in progress (and ends it after the last).
    void sendNextPiece();

    // Connections accepted and still open.
    int openConnections() const;

    // In arrival order.
    QList<RecordedRequest> requests;

private:
    void accept();
    void answer(QTcpSocket *socket, const CannedResponse &response);

    std::unique_ptr<QTcpServer> m_server;
    bool m_tls = false;
    QList<QPointer<QTcpSocket>> m_sockets;
    QHash<QByteArray, CannedResponse> m_routes;
    QByteArray m_answer;
    bool m_closeAfter = true;
    QPointer<QTcpSocket> m_stepSocket;
    CannedResponse m_stepResponse;
    qsizetype m_stepIndex = 0;
};

// A test CA and a server certificate for 127.0.0.1 signed by it, made in `dir` by openssl.
struct TestCertificates
{
    QString dir;
    QString caCert() const { return dir + QStringLiteral("/ca.crt"); }
    QString serverCert() const { return dir + QStringLiteral("/server.crt"); }
    QString serverKey() const { return dir + QStringLiteral("/server.key"); }
};

bool makeTestCertificates(const TestCertificates &certificates);
