#pragma once

#include "commands/chatlinefilter.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class CommandDispatcher;
class QWebSocket;

// Reads the linked Twitch channel anonymously over IRC on a WebSocket and hands every command
// text of the service's bot account to the dispatcher. It never writes to the chat and never
// reconnects by itself.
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
    // Closes the connection and empties the slot; the close is not logged.
    void closeAndClear();
    // Closes the connection and leaves it in the slot; the close is logged as a disconnect.
    void closeKeep();

    // Trust for wss:// test servers; the shipped program uses the system's trust store.
    void setSslConfiguration(const QSslConfiguration &config) { m_sslConfiguration = config; }

    const ChatLineFilter &filter() const { return m_filter; }

signals:
    // One line of the activity log: its text and type ("info", "success" or "error").
    void logged(const QString &text, const QString &type);

private:
    void retire(QWebSocket *socket);
    void onConnected(QWebSocket *socket, const QString &channel);
    void onFrame(QWebSocket *socket, const QString &frame);
    // Handles lines from pos on (answering PINGs) up to the next accepted command.
    std::optional<QString> nextCommand(QWebSocket *socket, QStringView frame, qsizetype &pos);
    QCoro::Task<> runFrame(QPointer<QWebSocket> socket, QString frame, qsizetype pos, QString command);
    QCoro::Task<> dispatch(QString command);

    QUrl m_endpoint;
    QPointer<CommandDispatcher> m_dispatcher;
    std::function<QString()> m_platform;
    std::optional<QSslConfiguration> m_sslConfiguration;

    QWebSocket *m_connection = nullptr; // the slot
    ChatLineFilter m_filter; // holds seenMessageIds: it outlives every connection
};
