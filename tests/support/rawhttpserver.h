#pragma once

// A bare TCP server on 127.0.0.1 that keeps every request head byte for byte as it arrived and
// answers each with the bytes the test gives, unparsed: what the client really put on the wire,
// and how it reads answers no HTTP library would send. An empty answer means "say nothing and keep
// the connection open".

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

class RawHttpServer : public QObject
{
public:
    bool listen() { return m_server.listen(QHostAddress::LocalHost, 0); }
    quint16 port() const { return m_server.serverPort(); }
    QString origin() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }

    // The bytes sent for each request from now on; closeAfter ends the connection once they are out.
    void setAnswer(QByteArray bytes, bool closeAfter = true)
    {
        m_answer = std::move(bytes);
        m_closeAfter = closeAfter;
    }

    // Request heads up to and including the empty line, in arrival order.
    QList<QByteArray> heads;
    // The request line of the first request ("GET /x HTTP/1.1"), or empty.
    QByteArray firstRequestLine() const { return heads.isEmpty() ? QByteArray() : heads.first().split('\r').first(); }
    // Connections accepted and still open.
    int openConnections() const
    {
        int open = 0;
        for (const auto &socket : m_sockets)
            open += socket && socket->state() == QAbstractSocket::ConnectedState;
        return open;
    }

    RawHttpServer()
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                m_sockets << socket;
                auto buffer = std::make_shared<QByteArray>();
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
                    buffer->append(socket->readAll());
                    const qsizetype end = buffer->indexOf("\r\n\r\n");
                    if (end < 0)
                        return;
                    heads << buffer->left(end + 4);
                    buffer->remove(0, end + 4);
                    if (m_answer.isEmpty())
                        return;
                    socket->write(m_answer);
                    socket->flush();
                    if (m_closeAfter)
                        socket->disconnectFromHost();
                });
            }
        });
    }

private:
    QTcpServer m_server;
    QList<QPointer<QTcpSocket>> m_sockets;
    QByteArray m_answer;
    bool m_closeAfter = true;
};
