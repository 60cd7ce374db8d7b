#include "host/desktop/singleinstance.h"

#include "host/logging.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

#include <unistd.h>

namespace {

// A Unix socket path holds at most 107 bytes.
constexpr qsizetype kMaxSocketPath = 100;

QByteArray encodeArguments(const QStringList &arguments)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("arguments"), QJsonArray::fromStringList(arguments)}})
               .toJson(QJsonDocument::Compact)
        + '\n';
}

} // namespace

SingleInstance::SingleInstance(QString key, QString folder, QObject *parent)
    : QObject(parent)
    , m_key(std::move(key))
    , m_folder(std::move(folder))
{
    if (m_folder.isEmpty())
        m_folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (m_folder.isEmpty())
        m_folder = QDir::tempPath();
}

SingleInstance::~SingleInstance()
{
    release();
}

QString SingleInstance::lockPath() const
{
    return QDir(m_folder).filePath(m_key + QStringLiteral(".lock"));
}

QString SingleInstance::socketPath() const
{
    QString path = QDir(m_folder).filePath(m_key + QStringLiteral(".socket"));
    if (QFile::encodeName(path).size() <= kMaxSocketPath)
        return path;
    // A deep runtime folder: a short name in the temporary folder, unique to this user and folder.
    const QByteArray hash = QCryptographicHash::hash(QFile::encodeName(path), QCryptographicHash::Sha256).toHex();
    return QDir(QDir::tempPath())
        .filePath(QStringLiteral("%1-%2-%3").arg(m_key).arg(::getuid()).arg(QString::fromLatin1(hash.left(16))));
}

SingleInstance::Role SingleInstance::claim(const QStringList &arguments, int timeoutMs)
{
    QDir().mkpath(m_folder);
    m_lock = std::make_unique<QLockFile>(lockPath());
    // The lock stays valid however long the program runs; it only goes stale when its process is
    // gone (QLockFile checks the process id and name).
    m_lock->setStaleLockTime(0);

    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        if (m_lock->tryLock(0))
            return Role::Primary;
        if (m_lock->error() == QLockFile::PermissionError || m_lock->error() == QLockFile::UnknownError) {
            m_error = QStringLiteral("cannot create the lock file %1").arg(lockPath());
            return Role::Failed;
        }
        if (handOver(arguments, 2000))
            return Role::Secondary;
        if (deadline.hasExpired()) {
            m_error = QStringLiteral("another copy holds %1 but does not answer").arg(lockPath());
            return Role::Failed;
        }
        // The holder is starting up (not listening yet) or ending (lock not yet gone).
        QThread::msleep(50);
    }
}

bool SingleInstance::startListening()
{
    if (!m_lock || !m_lock->isLocked())
        return false;
    const QString path = socketPath();
    // Only the lock holder gets here, so a socket file left by a killed copy can go.
    QLocalServer::removeServer(path);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(path)) {
        m_error = QStringLiteral("cannot listen on %1: %2").arg(path, m_server->errorString());
        delete m_server;
        m_server = nullptr;
        return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (!socket->canReadLine()) {
                    if (socket->bytesAvailable() > qint64{64} * 1024)
                        socket->abort();
                    return;
                }
                const QJsonObject message = QJsonDocument::fromJson(socket->readLine()).object();
                QStringList arguments;
                for (const auto &value : message.value(QStringLiteral("arguments")).toArray())
                    arguments.append(value.toString());
                qCInfo(lcHost) << "another start was handed over with arguments" << arguments;
                // Answered once it is done, so the later copy ends after the window came forward.
                emit activationRequested(arguments);
                socket->write("ok\n");
                socket->flush();
                socket->disconnectFromServer();
            });
        }
    });
    return true;
}

bool SingleInstance::handOver(const QStringList &arguments, int timeoutMs) const
{
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(encodeArguments(arguments));
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    QDeadlineTimer deadline(timeoutMs);
    while (!socket.canReadLine()) {
        if (deadline.hasExpired() || !socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
            return false;
    }
    return socket.readLine().trimmed() == "ok";
}

void SingleInstance::release()
{
    if (m_server) {
        m_server->close();
        delete m_server;
        m_server = nullptr;
    }
    if (m_lock && m_lock->isLocked())
        m_lock->unlock();
}
