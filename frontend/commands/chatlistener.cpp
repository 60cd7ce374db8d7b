#include "commands/chatlistener.h"

#include "clock/clock.h"
#include "commands/commanddispatcher.h"
#include "commands/logging.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QTimer>
#include <QWebSocket>

namespace {
// ":tmi.twitch.tv RECONNECT" (tags and prefix optional).
bool isReconnectNotice(QStringView line)
{
    // Nearly every line is a viewer's message; the end of the line rules those out without a
    // pass over their tags.
    if (!line.trimmed().endsWith(u"RECONNECT"))
        return false;
    if (line.startsWith(u'@')) {
        const qsizetype space = line.indexOf(u' ');
        line = space < 0 ? QStringView() : line.sliced(space + 1);
    }
    if (line.startsWith(u':')) {
        const qsizetype space = line.indexOf(u' ');
        line = space < 0 ? QStringView() : line.sliced(space + 1);
    }
    return line.trimmed() == u"RECONNECT";
}

// A replaced connection gets this long to finish its closing handshake before it is cut.
constexpr int RetiredCloseGraceMs = 5000;
} // namespace

ChatListener::ChatListener(
    QUrl endpoint, CommandDispatcher &dispatcher, std::function<QString()> platform, QObject *parent)
    : QObject(parent)
    , m_endpoint(std::move(endpoint))
    , m_dispatcher(&dispatcher)
    , m_platform(std::move(platform))
{
    setClock(Clock::system());
}

void ChatListener::setClock(Clock &clock)
{
    m_clock = &clock;
    m_retryTimer = clock.createTimer();
    m_retryTimer->setSingleShot(true);
    connect(m_retryTimer.get(), &ClockTimer::timeout, this, [this] {
        if (m_wanted)
            open();
    });
    m_silenceTimer = clock.createTimer();
    m_silenceTimer->setSingleShot(true);
    connect(m_silenceTimer.get(), &ClockTimer::timeout, this, [this] {
        if (!m_connection || m_connection->state() != QAbstractSocket::ConnectedState)
            return;
        // Heard from since the timer started: the silence is counted from then.
        const qint64 quiet = m_clock->nowMs() - m_lastHeardMs;
        if (quiet >= 0 && quiet < SilenceBeforePing.count()) {
            m_silenceTimer->start(std::chrono::milliseconds(SilenceBeforePing.count() - quiet));
            return;
        }
        m_connection->sendTextMessage(PingLine.toString());
        m_pongTimer->start(PongWait);
    });
    m_pongTimer = clock.createTimer();
    m_pongTimer->setSingleShot(true);
    connect(m_pongTimer.get(), &ClockTimer::timeout, this, [this] {
        if (!m_connection)
            return;
        qCWarning(lcCommands) << "chat connection silent; reconnecting";
        // Its disconnected signal logs the end and schedules the reconnect.
        m_connection->abort();
    });
}

bool ChatListener::reconnectPending() const
{
    return m_retryTimer->isActive();
}

ChatListener::~ChatListener()
{
    m_lifetime.end();
    // The sockets are our children; keep their last signals from reaching a half-destroyed
    // listener.
    const auto sockets = findChildren<QWebSocket *>(QString(), Qt::FindDirectChildrenOnly);
    for (QWebSocket *socket : sockets) {
        socket->disconnect(this);
        delete socket;
    }
}

void ChatListener::listenToChat(QString channel)
{
    if (m_platform && m_platform() == QLatin1String("kick"))
        return; // Kick streamers get their commands through the cloud queue only

    m_channel = channel.toLower();
    m_wanted = true;
    m_failures = 0;
    open();
}

void ChatListener::open()
{
    m_retryTimer->stop();
    m_silenceTimer->stop();
    m_pongTimer->stop();
    // The old connection leaves the slot before it is asked to close, so its close is not
    // mistaken for the end of the new one.
    if (QWebSocket *old = std::exchange(m_connection, nullptr))
        retire(old);

    emit logged(
        QCoreApplication::translate("ChatListener", "Connecting to your command channel..."), Activity::Kind::Info);

    const QString lowered = m_channel;
    m_filter.setChannel(lowered);

    auto *socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    if (m_sslConfiguration)
        socket->setSslConfiguration(*m_sslConfiguration);
    m_connection = socket;

    connect(socket, &QWebSocket::connected, this, [this, socket, lowered] { onConnected(socket, lowered); });
    connect(socket, &QWebSocket::textMessageReceived, this, [this, socket](const QString &frame) {
        if (socket != m_connection)
            return;
        heard(socket);
        onFrame(socket, frame);
    });
    connect(socket, &QWebSocket::disconnected, this, [this, socket] {
        if (socket == m_connection) {
            emit logged(
                QCoreApplication::translate("ChatListener", "Command channel disconnected"), Activity::Kind::Error);
            m_silenceTimer->stop();
            m_pongTimer->stop();
            if (m_wanted)
                scheduleReconnect();
        } else {
            socket->deleteLater();
        }
    });
    connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
        [this, socket](QAbstractSocket::SocketError) {
            qCWarning(lcCommands) << "chat connection error:" << socket->errorString();
            emit logged(
                QCoreApplication::translate("ChatListener", "Command channel connection error"), Activity::Kind::Error);
        });

    socket->open(m_endpoint);
}

void ChatListener::closeAndClear()
{
    stopRetrying();
    if (QWebSocket *old = std::exchange(m_connection, nullptr))
        retire(old);
}

void ChatListener::closeKeep()
{
    stopRetrying();
    if (m_connection)
        m_connection->close();
}

void ChatListener::stopRetrying()
{
    m_wanted = false;
    m_retryTimer->stop();
    m_silenceTimer->stop();
    m_pongTimer->stop();
}

void ChatListener::scheduleReconnect()
{
    if (m_retryTimer->isActive())
        return;
    // 1 s, 2 s, 4 s ... up to a minute; each pause lands at random in its upper half (never
    // under the first pause).
    const qint64 longest = LongestRetryPause.count();
    const qint64 base = std::min<qint64>(longest, qint64(FirstRetryPause.count()) << std::min(m_failures, 16));
    const qint64 pause =
        std::max<qint64>(FirstRetryPause.count(), base / 2 + qint64(QRandomGenerator::global()->bounded(base / 2 + 1)));
    ++m_failures;
    m_retryTimer->start(std::chrono::milliseconds(pause));
}

// Anything from the server shows the connection alive: the silence is counted from now, and the
// next loss of it starts again from the shortest pause. A busy chat sends thousands of frames a
// second, so each one only notes the time; the silence timer, when it fires, looks at it.
void ChatListener::heard(QWebSocket *socket)
{
    if (socket != m_connection)
        return;
    m_failures = 0;
    m_lastHeardMs = m_clock->nowMs();
    if (m_pongTimer->isActive())
        m_pongTimer->stop();
    if (!m_silenceTimer->isActive())
        m_silenceTimer->start(SilenceBeforePing);
}

void ChatListener::retire(QWebSocket *socket)
{
    if (socket->state() == QAbstractSocket::UnconnectedState) {
        socket->deleteLater();
        return;
    }
    // Its disconnected signal deletes it; a peer that never answers the close is cut off.
    socket->close();
    QTimer::singleShot(RetiredCloseGraceMs, socket, [socket] {
        socket->abort();
        socket->deleteLater();
    });
}

void ChatListener::onConnected(QWebSocket *socket, const QString &channel)
{
    if (socket != m_connection)
        return; // replaced while it was opening; it is already being closed

    socket->sendTextMessage(CapabilityLine.toString());
    socket->sendTextMessage(
        QStringLiteral("NICK justinfan") + QString::number(QRandomGenerator::global()->bounded(100000)));
    socket->sendTextMessage(QStringLiteral("JOIN #") + channel);
    m_lastHeardMs = m_clock->nowMs();
    m_silenceTimer->start(SilenceBeforePing);
    // Written once the lines are out, without waiting for Twitch to confirm the join.
    emit logged(
        QCoreApplication::translate("ChatListener", "Listening to #%1 commands").arg(channel), Activity::Kind::Success);
}

std::optional<QString> ChatListener::nextCommand(QWebSocket *socket, QStringView frame, qsizetype &pos)
{
    while (pos <= frame.size()) {
        const qsizetype end = ChatLineFilter::lineEnd(frame, pos);
        const QStringView line = frame.sliced(pos, end - pos);
        pos = end + 2;

        if (isReconnectNotice(line)) {
            // The server is about to go away for maintenance: leave now and come back after
            // the pause, through the same road as any other close.
            if (socket && socket == m_connection)
                socket->close();
            return std::nullopt;
        }
        if (ChatLineFilter::isPing(line)) {
            // Twitch expects its own server name back, whatever the PING carried. A connection
            // that has left the slot is closing and gets no answer.
            if (socket && socket == m_connection)
                socket->sendTextMessage(PongLine.toString());
            continue;
        }
        if (std::optional<QString> command = m_filter.accept(line))
            return command;
    }
    return std::nullopt;
}

void ChatListener::onFrame(QWebSocket *socket, const QString &frame)
{
    // Frames full of viewers' messages finish here without starting a task.
    qsizetype pos = 0;
    std::optional<QString> command = nextCommand(socket, frame, pos);
    if (!command)
        return;
    // Each frame is its own task: a later frame may run while this one waits for OBS.
    detach(runFrame(socket, frame, pos, std::move(*command)));
}

QCoro::Task<> ChatListener::runFrame(QPointer<QWebSocket> socket, QString frame, qsizetype pos, QString command)
{
    const auto alive = m_lifetime.watch();
    // The lines of one frame run one after the other. The next command is found only once the
    // last one is done, and no std::optional is held across the wait: GCC 12 at -O2 corrupts one
    // kept in a coroutine frame across awaits that complete at once (a dispatch usually does).
    while (true) {
        // Straight to the dispatcher: every coroutine between the line and the OBS request is
        // one more frame to allocate while the command waits.
        if (m_dispatcher)
            co_await m_dispatcher->dispatchCommand(std::move(command), CommandRoad::Chat);
        // A dispatch may have emptied or refilled the slot ("Switch chat/profile", an expired
        // link): the rest of a frame from a connection that no longer counts is dropped.
        if (!alive || !socket || socket != m_connection)
            co_return;
        std::optional<QString> next = nextCommand(socket.data(), frame, pos);
        if (!next)
            co_return;
        command = std::move(*next);
    }
}
