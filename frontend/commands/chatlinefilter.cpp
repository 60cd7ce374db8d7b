#include "commands/chatlinefilter.h"

namespace {

// White space as the chat line format means it: the ASCII controls and blank plus every Unicode
// space. Printable ASCII, by far the most common case, is answered without a table look-up.
inline bool isBlank(QChar c)
{
    const char16_t u = c.unicode();
    if (u > 0x20 && u < 0x7f)
        return false;
    return c.isSpace();
}

// Index of the first blank at or after from, or size when there is none.
inline qsizetype firstBlank(QStringView s, qsizetype from)
{
    for (qsizetype i = from; i < s.size(); ++i) {
        if (isBlank(s[i]))
            return i;
    }
    return s.size();
}

// Whether the seven characters at from, lower-cased one by one, spell the bot's nick. A lower-case
// mapping never shortens a character, so only a seven-character nick can match; per-character
// simple mapping then equals the full one here (it also turns the Kelvin sign into "k").
inline bool isBotNick(QStringView s, qsizetype from)
{
    for (qsizetype i = 0; i < ChatLineFilter::BotNick.size(); ++i) {
        const QChar c = s[from + i];
        const char16_t u = c.unicode();
        const char16_t want = ChatLineFilter::BotNick[i].unicode();
        if (u < 0x80) {
            if (u != want && u != want - 0x20)
                return false;
        } else if (c.toLower().unicode() != want) {
            return false;
        }
    }
    return true;
}

} // namespace

void ChatLineFilter::setChannel(const QString &channel)
{
    m_channel = channel.toLower();
}

qsizetype ChatLineFilter::lineEnd(QStringView frame, qsizetype from)
{
    // A search for the CR alone runs over the line a vector at a time; a search for the pair
    // compared at every position and was most of what a busy chat cost the listener.
    for (qsizetype cr = frame.indexOf(u'\r', from); cr >= 0; cr = frame.indexOf(u'\r', cr + 1)) {
        if (cr + 1 < frame.size() && frame[cr + 1] == u'\n')
            return cr;
    }
    return frame.size();
}

ChatLineFilter::Tags ChatLineFilter::parseTags(QStringView block)
{
    Tags tags;
    qsizetype start = 0;
    while (start <= block.size()) {
        qsizetype end = block.indexOf(u';', start);
        if (end < 0)
            end = block.size();
        const QStringView item = block.sliced(start, end - start);
        start = end + 1;

        const qsizetype eq = item.indexOf(u'=');
        const QStringView key = eq < 0 ? item : item.first(eq);
        std::optional<QStringView> value;
        if (eq >= 0) {
            QStringView v = item.sliced(eq + 1);
            const qsizetype further = v.indexOf(u'=');
            value = further < 0 ? v : v.first(further);
        }
        if (key == u"id")
            tags.id = value;
        else if (key == u"room-id")
            tags.roomId = value;
        else if (key == u"source-room-id")
            tags.sourceRoomId = value;
    }
    return tags;
}

std::optional<QString> ChatLineFilter::accept(QStringView line)
{
    const qsizetype n = line.size();
    qsizetype pos = 0;
    QStringView tagBlock;
    bool hasTags = false;
    if (n > 0 && line[0] == u'@') {
        // The first blank ends the tag block; a blank search is the only pass over the tags that
        // an ordinary viewer's line costs.
        const qsizetype sp = line.indexOf(u' ', 1);
        if (sp <= 1)
            return std::nullopt;
        tagBlock = line.sliced(1, sp - 1);
        hasTags = true;
        pos = sp + 1;
    }

    // ":" nick "!" — the bot's nick has seven characters, so anything else is rejected here.
    const qsizetype nickEnd = pos + 1 + BotNick.size();
    if (nickEnd >= n || line[pos] != u':' || line[nickEnd] != u'!' || !isBotNick(line, pos + 1))
        return std::nullopt;

    // From here on only the bot's own lines arrive: check the whole format strictly.
    if (hasTags && firstBlank(tagBlock, 0) != tagBlock.size())
        return std::nullopt;
    const qsizetype userEnd = firstBlank(line, nickEnd + 1);
    if (userEnd == nickEnd + 1 || !line.sliced(userEnd).startsWith(u" PRIVMSG #"))
        return std::nullopt;
    const qsizetype channelStart = userEnd + 10;
    const qsizetype channelEnd = firstBlank(line, channelStart);
    if (channelEnd == channelStart || channelEnd + 2 >= n || line[channelEnd] != u' ' || line[channelEnd + 1] != u':')
        return std::nullopt;
    const QStringView channel = line.sliced(channelStart, channelEnd - channelStart);
    if (channel.toString().toLower() != m_channel)
        return std::nullopt;

    if (hasTags) {
        const Tags tags = parseTags(tagBlock);
        if (tags.roomId && tags.sourceRoomId && !tags.roomId->isEmpty() && !tags.sourceRoomId->isEmpty()
            && *tags.roomId != *tags.sourceRoomId)
            return std::nullopt; // written in another room of a shared chat
        if (tags.id && !tags.id->isEmpty() && !remember(*tags.id))
            return std::nullopt;
    }

    return line.sliced(channelEnd + 2).trimmed().toString();
}

bool ChatLineFilter::remember(QStringView idView)
{
    const QString id = idView.toString();
    if (m_seen.contains(id))
        return false;
    m_seen.insert(id);
    m_seenOrder.push_back(id);
    if (m_seenOrder.size() > size_t(MaxSeenIds)) {
        m_seen.remove(m_seenOrder.front());
        m_seenOrder.pop_front();
    }
    return true;
}
