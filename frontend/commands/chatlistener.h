#pragma once

#include "clock/activity.h"
#include "clock/lifetime.h"
#include "commands/chatlinefilter.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class Clock;
class ClockTimer;
class CommandDispatcher;
class QWebSocket;

// Reads the linked Twitch channel anonymously over IRC on a WebSocket and hands every command
// text of the service's bot account to the dispatcher. It never writes to the chat.
//
// A connection that ends without the user asking (the chat server closes it, announces RECONNECT,
// the network fails, or it falls silent and does not answer a PING) is opened again by itself
// after a pause that starts at a second and doubles up to a minute, with jitter so that many
// clients do not come back at once. A stop by the user (closeAndClear, closeKeep) ends it for good.
//
// The connection slot (`chatConnection`) lives here for the controller: only the connection in
// the slot counts; one that has been replaced is closed silently and whatever still arrives on it
// is ignored. A closed connection stays in the slot until it is emptied or replaced.
class ChatListener : public QObject
{
    Q_OBJECT
public:
    static constexpr QStringView PongLine = u"PONG :tmi.twitch.tv";
    static constexpr QStringView CapabilityLine = u"CAP REQ :twitch.tv/tags twitch.tv/commands";
    static constexpr QStringView PingLine = u"PING :tmi.twitch.tv";
    static constexpr std::chrono::milliseconds FirstRetryPause{1000};
    static constexpr std::chrono::milliseconds LongestRetryPause{60000};
    // The chat server PINGs about every five minutes; this much silence means the connection is
    // probably dead, and a PING of our own finds out.
    static constexpr std::chrono::milliseconds SilenceBeforePing{330000};
    static constexpr std::chrono::milliseconds PongWait{10000};

    // dispatcher must outlive the listener; platform tells, at each start, which platform the
    // link is on.
    ChatListener(
        QUrl endpoint, CommandDispatcher &dispatcher, std::function<QString()> platform, QObject *parent = nullptr);
    ~ChatListener() override;

    // Starts listening to the channel (replacing any connection in the slot), unless the
    // platform is "kick", where it does nothing at all.
    void listenToChat(QString channel);

    // Whether the slot holds a connection, open or closed.
    bool hasConnection() const { return m_connection != nullptr; }
    // Whether this channel's chat was asked for and not stopped since: its connection is open,
    // or opening, or comes back by itself after a pause.
    bool isListeningTo(const QString &channel) const { return m_wanted && m_channel == channel.toLower(); }
    // Closes the connection and empties the slot; the close is not logged.
    void closeAndClear();
    // Closes the connection and leaves it in the slot; the close is logged as a disconnect.
    void closeKeep();

    // Trust for wss:// test servers; the shipped program uses the system's trust store.
    void setSslConfiguration(const QSslConfiguration &config) { m_sslConfiguration = config; }
    // The clock for the pauses and the silence check; Clock::system() unless set. Must outlive
    // this, and be set before the first start.
    void setClock(Clock &clock);

    // A reconnect is waiting for its pause to pass.
    bool reconnectPending() const;

    const ChatLineFilter &filter() const { return m_filter; }

signals:
    // One line of the activity log: its text and type ("info", "success" or "error").
    void logged(const QString &text, Activity::Kind type);

private:
    void open();
    void stopRetrying();
    void scheduleReconnect();
    void heard(QWebSocket *socket);
    void retire(QWebSocket *socket);
    void onConnected(QWebSocket *socket, const QString &channel);
    void onFrame(QWebSocket *socket, const QString &frame);
    // Handles lines from pos on (answering PINGs) up to the next accepted command.
    std::optional<QString> nextCommand(QWebSocket *socket, QStringView frame, qsizetype &pos);
    QCoro::Task<> runFrame(QPointer<QWebSocket> socket, QString frame, qsizetype pos, QString command);

    QUrl m_endpoint;
    QPointer<CommandDispatcher> m_dispatcher;
    std::function<QString()> m_platform;
    std::optional<QSslConfiguration> m_sslConfiguration;

    QWebSocket *m_connection = nullptr; // the slot
    QString m_channel; // lowered
    bool m_wanted = false; // started and not stopped by the user
    int m_failures = 0; // reconnects since a connection last heard from the server
    Clock *m_clock;
    std::unique_ptr<ClockTimer> m_retryTimer;
    std::unique_ptr<ClockTimer> m_silenceTimer;
    std::unique_ptr<ClockTimer> m_pongTimer;
    qint64 m_lastHeardMs = 0; // on m_clock: the last frame of the connection in the slot
    ChatLineFilter m_filter; // holds seenMessageIds: it outlives every connection
    Lifetime m_lifetime;
};
