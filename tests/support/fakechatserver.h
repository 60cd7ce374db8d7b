#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QSslConfiguration>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

class QWebSocket;
class QWebSocketServer;

// A chat server speaking IRC over WebSocket on 127.0.0.1, plain (ws://) or TLS (wss://) with a
// certificate made when the server is created. It records every line each connection sends and
// lets the test push frames to a connection and close it. Connections are numbered from 0 in
// the order they arrive.
class FakeChatServer : public QObject
{
    Q_OBJECT
public:
    enum class Mode { Plain, Tls };

    explicit FakeChatServer(Mode mode = Mode::Plain, QObject *parent = nullptr);
    ~FakeChatServer() override;

    // Binds to 127.0.0.1 on a free port. False (see errorString) when it cannot.
    bool listen();
    QUrl url() const;
    // A server that is down: new connections are refused until resumeListening() takes the same
    // port again. Open connections stay; closeConnection() ends them.
    void stopListening();
    bool resumeListening();
    QString errorString() const { return m_error; }

    // What a client must trust to reach the TLS server (the generated certificate); the default
    // configuration for a plain server.
    QSslConfiguration clientSslConfiguration() const { return m_clientSsl; }

    int connectionCount() const { return int(m_connections.size()); }
    QStringList lines(int connection) const; // every line received, in order
    QStringList frames(int connection) const; // every text frame received, as it came
    bool isOpen(int connection) const;
    QWebSocket *socket(int connection) const; // null once gone

    // Sends one text frame holding the lines joined by CR LF.
    void sendLines(int connection, const QStringList &lines);
    void sendFrame(int connection, const QString &frame);
    void closeConnection(int connection);
    // A WebSocket ping, below IRC: the client's socket answers it by itself and the client's
    // code never sees it. The pong comes after every frame the client wrote before, so once
    // pongs() has grown, lines() holds all the client had sent by then.
    void ping(int connection);
    int pongs(int connection) const;

    // Makes a self-signed certificate for 127.0.0.1 with openssl in dir. False on failure.
    static bool makeCertificate(const QString &dir, QString *certPath, QString *keyPath, QString *error);

signals:
    void newConnection(int connection);
    void lineReceived(int connection, const QString &line);
    void connectionClosed(int connection);

private:
    struct Connection
    {
        QWebSocket *socket = nullptr;
        QStringList lines;
        QStringList frames;
        bool open = true;
        int pongs = 0;
    };

    Mode m_mode;
    std::unique_ptr<QTemporaryDir> m_certDir;
    QWebSocketServer *m_server = nullptr;
    quint16 m_stoppedPort = 0;
    QList<Connection> m_connections;
    QSslConfiguration m_clientSsl;
    QString m_error;
};
