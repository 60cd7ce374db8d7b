#pragma once

// A small HTTPS/1.1 server on 127.0.0.1 for update tests. Each path has a canned answer; a body
// may be sent with a Content-Length or chunked without one, all at once or one piece at a time
// when the test says so. Every request is recorded with its headers.

#include <QFile>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QUrl>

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
    QByteArray method;
    QByteArray path;
    QHash<QByteArray, QByteArray> headers; // lower-case names
};

class LocalHttpsServer : public QObject
{
    Q_OBJECT
public:
    bool listen(const QString &certFile, const QString &keyFile)
    {
        QFile cert(certFile), key(keyFile);
        if (!cert.open(QIODevice::ReadOnly) || !key.open(QIODevice::ReadOnly))
            return false;
        QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
        conf.setLocalCertificate(QSslCertificate(cert.readAll()));
        conf.setPrivateKey(QSslKey(key.readAll(), QSsl::Ec));
        conf.setPeerVerifyMode(QSslSocket::VerifyNone);
        m_server.setSslConfiguration(conf);
        connect(&m_server, &QTcpServer::pendingConnectionAvailable, this, &LocalHttpsServer::accept);
        return m_server.listen(QHostAddress::LocalHost, 0);
    }

    QUrl url(const QString &path) const
    {
        return QUrl(QStringLiteral("https://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
    }

    void route(const QByteArray &path, CannedResponse response) { m_routes.insert(path, std::move(response)); }

    // Sends the next piece of a stepped body (and ends it after the last).
    void sendNextPiece()
    {
        // The client's progress on the last piece asks for one more: there is none.
        if (!m_stepSocket || m_stepIndex >= m_stepResponse.pieces.size())
            return;
        writePiece(m_stepSocket, m_stepResponse, m_stepIndex++);
        if (m_stepIndex >= m_stepResponse.pieces.size())
            finish(m_stepSocket, m_stepResponse);
    }

    QList<RecordedRequest> requests;

private:
    void accept()
    {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            auto *buffer = new QByteArray;
            connect(socket, &QObject::destroyed, this, [buffer] { delete buffer; });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
                buffer->append(socket->readAll());
                const qsizetype end = buffer->indexOf("\r\n\r\n");
                if (end < 0)
                    return;
                answer(socket, buffer->left(end));
                buffer->clear();
            });
        }
    }

    void answer(QTcpSocket *socket, const QByteArray &head)
    {
        const QList<QByteArray> lines = head.split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        RecordedRequest request{requestLine.value(0), requestLine.value(1), {}};
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines.at(i).indexOf(':');
            if (colon > 0)
                request.headers.insert(
                    lines.at(i).left(colon).trimmed().toLower(), lines.at(i).mid(colon + 1).trimmed());
        }
        requests << request;
        const CannedResponse response =
            m_routes.value(request.path, CannedResponse{404, "Not Found", {"nothing here"}});

        QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + response.reason + "\r\n";
        out += "Content-Type: " + response.contentType + "\r\nConnection: close\r\n" + response.extraHeaders;
        if (response.chunked) {
            out += "Transfer-Encoding: chunked\r\n";
        } else {
            qsizetype total = 0;
            for (const QByteArray &piece : response.pieces)
                total += piece.size();
            out += "Content-Length: " + QByteArray::number(total) + "\r\n";
        }
        out += "\r\n";
        socket->write(out);
        if (response.status == 204 || response.pieces.isEmpty())
            return finish(socket, response);
        if (response.stepped) {
            m_stepSocket = socket;
            m_stepResponse = response;
            m_stepIndex = 0;
            return sendNextPiece();
        }
        for (qsizetype i = 0; i < response.pieces.size(); ++i)
            writePiece(socket, response, i);
        finish(socket, response);
    }

    static void writePiece(QTcpSocket *socket, const CannedResponse &response, qsizetype index)
    {
        const QByteArray &piece = response.pieces.at(index);
        if (response.chunked)
            socket->write(QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n");
        else
            socket->write(piece);
        socket->flush();
    }

    static void finish(QTcpSocket *socket, const CannedResponse &response)
    {
        if (response.chunked && response.status != 204)
            socket->write("0\r\n\r\n");
        socket->flush();
        socket->disconnectFromHost();
    }

    QSslServer m_server;
    QHash<QByteArray, CannedResponse> m_routes;
    QPointer<QTcpSocket> m_stepSocket;
    CannedResponse m_stepResponse;
    qsizetype m_stepIndex = 0;
};
