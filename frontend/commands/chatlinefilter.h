#pragma once

#include <QSet>
#include <QString>
#include <QStringView>

#include <deque>
#include <optional>

// Decides, line by line, which chat messages are commands for this computer: sent by the
// service's bot account into the linked channel, not carried over from another room of a shared
// chat, and not seen before. It holds no socket, so the same code serves every connection of the
// window and can be measured on its own.
//
// Every viewer's message of a busy channel goes through accept(); rejecting those is the common
// case and costs one search for the end of the tag block and a look at the nick.
class ChatLineFilter
{
public:
    static constexpr qsizetype MaxSeenIds = 1000;
    static constexpr QStringView BotNick = u"kestrap";

    struct Tags
    {
        // Absent when the tag is missing or written without "=".
        std::optional<QStringView> id;
        std::optional<QStringView> roomId;
        std::optional<QStringView> sourceRoomId;
    };

    // The linked channel, compared without regard to case.
    void setChannel(const QString &channel);
    const QString &channel() const { return m_channel; }

    // The command text, trimmed, when the line is a message of the bot in the linked channel that
    // is neither from another room of a shared chat nor a repeat; its id is then remembered.
    std::optional<QString> accept(QStringView line);

    static bool isPing(QStringView line) { return line.startsWith(u"PING"); }

    // Where the line of a frame that starts at `from` ends: at the next CR LF, or at the end of
    // the frame. A CR or LF on its own belongs to the line.
    static qsizetype lineEnd(QStringView frame, qsizetype from);

    // The tag block without its "@" and the blank after it. Values stand as written (no IRC
    // unescaping), end at a further "=", and a later item with the same key wins.
    static Tags parseTags(QStringView block);

    bool hasSeen(const QString &id) const { return m_seen.contains(id); }
    qsizetype seenCount() const { return m_seen.size(); }

private:
    bool remember(QStringView id);

    QString m_channel; // lower-cased
    QSet<QString> m_seen;
    std::deque<QString> m_seenOrder; // oldest first
};
