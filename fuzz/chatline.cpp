// Chat frames from the chat server: split into lines as the listener does, each line through the
// filter, and the tag block reader on its own.
#include "common.h"

#include "commands/chatlinefilter.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    kestrapFuzzQuiet();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString frame = QString::fromUtf8(fuzzBytes(data, size));
    ChatLineFilter filter;
    filter.setChannel(QStringLiteral("kestrapdemo"));
    qsizetype pos = 0;
    while (pos <= frame.size()) {
        // The listener's own search for the line's end finds the first CR LF, as a plain search
        // for the pair does.
        qsizetype end = frame.indexOf(u"\r\n", pos);
        if (end < 0)
            end = frame.size();
        FUZZ_CHECK(ChatLineFilter::lineEnd(frame, pos) == end);
        const QStringView line = QStringView(frame).sliced(pos, end - pos);
        pos = end + 2;
        if (ChatLineFilter::isPing(line))
            continue;
        // A line with an id is handed out once; one without an id cannot be told apart from a
        // repeat and goes through.
        std::optional<QStringView> id;
        if (line.startsWith(u'@') && line.indexOf(u' ') > 1)
            id = ChatLineFilter::parseTags(line.sliced(1, line.indexOf(u' ') - 1)).id;
        const bool carriesId = id && !id->isEmpty();
        const qsizetype seenBefore = filter.seenCount();
        if (const std::optional<QString> command = filter.accept(line)) {
            FUZZ_CHECK(*command == command->trimmed());
            if (carriesId) {
                FUZZ_CHECK(filter.hasSeen(id->toString()));
                FUZZ_CHECK(filter.seenCount() == seenBefore + 1 || seenBefore == ChatLineFilter::MaxSeenIds);
                FUZZ_CHECK(!filter.accept(line));
            }
        }
        FUZZ_CHECK(filter.seenCount() <= ChatLineFilter::MaxSeenIds);
    }
    const ChatLineFilter::Tags tags = ChatLineFilter::parseTags(frame);
    for (const auto &tag : {tags.id, tags.roomId, tags.sourceRoomId}) {
        if (tag)
            FUZZ_CHECK(tag->isEmpty()
                || (tag->data() >= frame.data() && tag->data() + tag->size() <= frame.data() + frame.size()));
    }
    return 0;
}
