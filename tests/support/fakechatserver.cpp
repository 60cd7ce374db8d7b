#include "fakechatserver.h"

#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QSslCertificate>
#include <QSslKey>
#include <QWebSocket>
#include <QWebSocketServer>

// m_clientSsl starts as the default configuration, which is what a plain-mode client gets.
FakeChatServer::FakeChatServer(Mode mode, QObject *parent)
    : QObject(parent)
    , m_mode(mode)
    , m_clientSsl(QSslConfiguration::defaultConfiguration())
{
}

FakeChatServer::~FakeChatServer()
{
    // Each socket is disconnected from this before it is aborted, so its disconnected handler
    // cannot emit connectionClosed while the server is being destroyed; sockets are deleted before
    // the server.
    for (auto &c : m_connections) {
        if (c.socket) {
            c.socket->disconnect(this);
            c.socket->abort();
            delete c.socket;
        }
    }
    delete m_server;
}

bool FakeChatServer::makeCertificate(const QString &dir, QString *certPath, QString *keyPath, QString *error)
{
    *certPath = dir + QStringLiteral("/cert.pem");
    *keyPath = dir + QStringLiteral("/key.pem");
    QProcess openssl;
    // Merged channels let readAll() capture openssl's error output for the message below.
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start(QStringLiteral("openssl"),
        {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
            QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
            QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1"),
            QStringLiteral("-keyout"), *keyPath, QStringLiteral("-out"), *certPath});
    // Fails on a 30 s timeout, a crash, or a non-zero exit; the error holds openssl's output
    // followed by the process error string.
    if (!openssl.waitForFinished(30000) || openssl.exitStatus() != QProcess::NormalExit || openssl.exitCode() != 0) {
        *error = QStringLiteral("openssl failed: ") + QString::fromLocal8Bit(openssl.readAll()) + openssl.errorString();
        return false;
    }
    return true;
}

bool FakeChatServer::listen()
{
    if (m_mode == Mode::Tls) {
        // The directory is kept in a member so the certificate files stay on disk for as long as
        // the server exists.
        m_certDir = std::make_unique<QTemporaryDir>();
        QString certPath, keyPath;
        if (!m_certDir->isValid() || !makeCertificate(m_certDir->path(), &certPath, &keyPath, &m_error))
            return false;
        QFile certFile(certPath), keyFile(keyPath);
        if (!certFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly)) {
            m_error = QStringLiteral("cannot read the generated certificate");
            return false;
        }
        const QSslCertificate cert(&certFile, QSsl::Pem);
        const QSslKey key(&keyFile, QSsl::Rsa, QSsl::Pem);
        if (cert.isNull() || key.isNull()) {
            m_error = QStringLiteral("the generated certificate does not load");
            return false;
        }
        QSslConfiguration serverSsl = QSslConfiguration::defaultConfiguration();
        serverSsl.setLocalCertificate(cert);
        serverSsl.setPrivateKey(key);
        // With VerifyNone, the server does not ask clients for a certificate.
        serverSsl.setPeerVerifyMode(QSslSocket::VerifyNone);
        m_server = new QWebSocketServer(QStringLiteral("fake-chat"), QWebSocketServer::SecureMode, this);
        m_server->setSslConfiguration(serverSsl);

        m_clientSsl = QSslConfiguration::defaultConfiguration();
        // Adds the generated certificate to the default CA list, so a client using
        // clientSslConfiguration() can verify the self-signed server.
        m_clientSsl.addCaCertificate(cert);
    } else {
        m_server = new QWebSocketServer(QStringLiteral("fake-chat"), QWebSocketServer::NonSecureMode, this);
    }

    connect(m_server, &QWebSocketServer::newConnection, this, [this] {
        // Loops because one newConnection signal may have several pending sockets.
        while (QWebSocket *socket = m_server->nextPendingConnection()) {
            const int index = int(m_connections.size());
            m_connections.append(Connection{socket, {}, {}, true, 0});
            connect(socket, &QWebSocket::textMessageReceived, this, [this, index](const QString &frame) {
                // One line per frame is what a client should send; split anyway so a client that
                // joins lines is still recorded line by line.
                m_connections[index].frames.append(frame);
                // A frame "A\r\nB" is recorded as lines "A" and "B"; a frame ending in CR LF also
                // adds a trailing empty line.
                const QStringList parts = frame.split(QStringLiteral("\r\n"));
                for (const QString &line : parts) {
                    m_connections[index].lines.append(line);
                    emit lineReceived(index, line);
                }
            });
            connect(socket, &QWebSocket::pong, this, [this, index] { ++m_connections[index].pongs; });
            connect(socket, &QWebSocket::disconnected, this, [this, index] {
                // The open flag makes connectionClosed fire at most once per connection.
                if (!m_connections[index].open)
                    return;
                m_connections[index].open = false;
                emit connectionClosed(index);
            });
            emit newConnection(index);
        }
    });

    // Port 0 lets the system choose a free port; url() reads the actual port back afterwards.
    if (!m_server->listen(QHostAddress::LocalHost, 0)) {
        m_error = m_server->errorString();
        return false;
    }
    return true;
}

void FakeChatServer::stopListening()
{
    if (m_server && m_server->isListening()) {
        // The port is saved before close() so url() still reports it and resumeListening() can
        // bind it again.
        m_stoppedPort = m_server->serverPort();
        m_server->close();
    }
}

bool FakeChatServer::resumeListening()
{
    // Returns true if already listening, and false if listen() never created a server.
    if (!m_server || m_server->isListening())
        return m_server != nullptr;
    // Can fail if another process took the port while the server was down.
    return m_server->listen(QHostAddress::LocalHost, m_stoppedPort);
}

QUrl FakeChatServer::url() const
{
    QUrl url;
    url.setScheme(m_mode == Mode::Tls ? QStringLiteral("wss") : QStringLiteral("ws"));
    url.setHost(QStringLiteral("127.0.0.1"));
    // Reports port 0 before listen(), and the saved port while stopped.
    url.setPort(!m_server ? 0 : m_server->isListening() ? m_server->serverPort() : m_stoppedPort);
    return url;
}

QStringList FakeChatServer::lines(int connection) const
{
    return connection >= 0 && connection < m_connections.size() ? m_connections[connection].lines : QStringList();
}

QStringList FakeChatServer::frames(int connection) const
{
    return connection >= 0 && connection < m_connections.size() ? m_connections[connection].frames : QStringList();
}

bool FakeChatServer::isOpen(int connection) const
{
    return connection >= 0 && connection < m_connections.size() && m_connections[connection].open;
}

QWebSocket *FakeChatServer::socket(int connection) const
{
    return connection >= 0 && connection < m_connections.size() ? m_connections[connection].socket : nullptr;
}

void FakeChatServer::sendLines(int connection, const QStringList &lines)
{
    // Sends a single frame with no trailing CR LF, so the client sees the lines together.
    sendFrame(connection, lines.join(QStringLiteral("\r\n")));
}

void FakeChatServer::sendFrame(int connection, const QString &frame)
{
    // Does nothing for an index with no connection.
    if (QWebSocket *s = socket(connection))
        s->sendTextMessage(frame);
}

void FakeChatServer::ping(int connection)
{
    if (QWebSocket *s = socket(connection))
        s->ping();
}

int FakeChatServer::pongs(int connection) const
{
    return connection >= 0 && connection < m_connections.size() ? m_connections[connection].pongs : 0;
}

void FakeChatServer::closeConnection(int connection)
{
    if (QWebSocket *s = socket(connection))
        s->close();
}
