/*
 * Checks the chat line filter on its own: how it splits a tag block into id, room-id and
 * source-room-id, which lines it accepts as a command from the bot in the configured channel and
 * what text it returns, how a frame is cut into lines at CR LF, and how the bounded set of seen
 * ids drops repeats and forgets the oldest. botLine builds a well-formed line, so each row changes
 * only one part of it. Tests that depend on the seen ids build their own filter and feed it lines
 * in a fixed order.
 */
#include "commands/chatlinefilter.h"

#include <QTest>

namespace {

const QString Cmd = QStringLiteral("#KestrapLink_Cmd: StartStream");

// A null tags string leaves out the tag block, while an empty one would give a bare "@ ". The user
// and host parts are the nick in lower case.
QString botLine(const QString &tags, const QString &nick = QStringLiteral("kestrap"),
    const QString &channel = QStringLiteral("mychannel"), const QString &text = Cmd)
{
    QString line;
    if (!tags.isNull())
        line = QLatin1Char('@') + tags + QLatin1Char(' ');
    return line + QLatin1Char(':') + nick + QLatin1Char('!') + nick.toLower() + QLatin1Char('@') + nick.toLower()
        + QStringLiteral(".tmi.twitch.tv PRIVMSG #") + channel + QStringLiteral(" :") + text;
}

QString valueOr(const std::optional<QStringView> &v)
{
    return v ? v->toString() : QStringLiteral("<none>");
}

} // namespace

class TestChatLineFilter : public QObject
{
    Q_OBJECT
private slots:
    void tags_data()
    {
        QTest::addColumn<QString>("block");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("roomId");
        QTest::addColumn<QString>("sourceRoomId");
        QTest::newRow("plain") << "id=a1;room-id=7;source-room-id=8"
                               << "a1"
                               << "7"
                               << "8";
        // A repeated key keeps its last value.
        QTest::newRow("later duplicate wins") << "id=a;room-id=1;id=b"
                                              << "b"
                                              << "1"
                                              << "<none>";
        // A bare "id" after id=a is the later item, and it leaves id with no value at all.
        QTest::newRow("later item without = leaves no value") << "id=a;id"
                                                              << "<none>"
                                                              << "<none>"
                                                              << "<none>";
        // A value stops at the next =, so id is "a", and room-id, whose value begins with =, is
        // empty.
        QTest::newRow("value ends at a further =") << "id=a=b=c;room-id==9"
                                                   << "a"
                                                   << ""
                                                   << "<none>";
        // Escapes such as \s are kept as written.
        QTest::newRow("no unescaping") << "id=a\\sb\\:c;room-id=1"
                                       << "a\\sb\\:c"
                                       << "1"
                                       << "<none>";
        QTest::newRow("empty values") << "id=;room-id=;source-room-id="
                                      << ""
                                      << ""
                                      << "";
        // Keys must match exactly, case included, so ID, room-id-x and xid set nothing.
        QTest::newRow("keys are exact") << "ID=x;room-id-x=1;xid=2;source-room-id=3"
                                        << "<none>"
                                        << "<none>"
                                        << "3";
        // Empty items between semicolons are skipped.
        QTest::newRow("empty items") << ";;id=z;;"
                                     << "z"
                                     << "<none>"
                                     << "<none>";
    }

    void tags()
    {
        QFETCH(QString, block);
        const auto tags = ChatLineFilter::parseTags(block);
        QTEST(valueOr(tags.id), "id");
        QTEST(valueOr(tags.roomId), "roomId");
        QTEST(valueOr(tags.sourceRoomId), "sourceRoomId");
    }

    void lines_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("expected"); // null: rejected
        const QString ok = Cmd;
        QTest::newRow("no tags") << botLine(QString()) << ok;
        QTest::newRow("tags") << botLine("badges=;id=1;room-id=5") << ok;
        QTest::newRow("nick in capitals") << botLine("id=2", "KESTRAP") << ok;
        // The first character is U+212A, whose lower-case form is a plain k, so the nick matches
        // the bot's.
        QTest::newRow("nick with Kelvin sign") << botLine("id=3", QString(QChar(0x212A)) + "estrap") << ok;
        QTest::newRow("channel in capitals") << botLine("id=4", "kestrap", "MyChannel") << ok;
        // The returned text has its leading and trailing whitespace removed.
        QTest::newRow("text trimmed") << botLine("id=5", "kestrap", "mychannel", " \t" + Cmd + "   ") << ok;
        // Text of blanks only is accepted and comes back empty, not rejected.
        QTest::newRow("text of blanks") << botLine("id=6", "kestrap", "mychannel", "   ") << QStringLiteral("");
        QTest::newRow("other nick") << botLine("id=7", "kestrap_") << QString();
        QTest::newRow("longer nick") << botLine("id=8", "kestrapp") << QString();
        QTest::newRow("shorter nick") << botLine("id=9", "kestra") << QString();
        QTest::newRow("other channel") << botLine("id=10", "kestrap", "otherchannel") << QString();
        QTest::newRow("channel prefix only") << botLine("id=11", "kestrap", "mychannelx") << QString();
        // An empty tag block rejects the whole line.
        QTest::newRow("empty tag block") << "@ :kestrap!k@k PRIVMSG #mychannel :" + Cmd << QString();
        QTest::newRow("tab inside tags") << "@id=12\tx=1 :kestrap!k@k PRIVMSG #mychannel :" + Cmd << QString();
        QTest::newRow("no user part") << ":kestrap! PRIVMSG #mychannel :" + Cmd << QString();
        QTest::newRow("no text") << ":kestrap!k@k PRIVMSG #mychannel :" << QString();
        QTest::newRow("no text marker") << ":kestrap!k@k PRIVMSG #mychannel " + Cmd << QString();
        QTest::newRow("not PRIVMSG") << ":kestrap!k@k NOTICE #mychannel :" + Cmd << QString();
        QTest::newRow("no prefix") << "PRIVMSG #mychannel :" + Cmd << QString();
        // Two different room ids mark a line from another room.
        QTest::newRow("shared chat from another room") << botLine("id=13;room-id=1;source-room-id=2") << QString();
        QTest::newRow("truncated") << QStringLiteral(":kestrap!") << QString();
        QTest::newRow("empty") << QString() << QString();
    }

    void lines()
    {
        QFETCH(QString, line);
        QFETCH(QString, expected);
        ChatLineFilter filter;
        // The channel is set in mixed case, and the rows match it in any case.
        filter.setChannel(QStringLiteral("MyChannel"));
        const auto accepted = filter.accept(line);
        // A null expected value means the line is rejected; otherwise the text must match exactly.
        QCOMPARE(accepted.has_value(), !expected.isNull());
        if (accepted)
            QCOMPARE(*accepted, expected);
    }

    // The set keeps the newest 1000 ids: after 1001 different ids the first is forgotten and
    // accepted again, while the others are still repeats.
    // A frame holds lines separated by CR LF; a CR or an LF on its own is part of its line.
    void frameLines_data()
    {
        QTest::addColumn<QString>("frame");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("one line") << "PING :tmi.twitch.tv" << QStringList{QStringLiteral("PING :tmi.twitch.tv")};
        QTest::newRow("two lines and the empty one after the last CR LF")
            << "a b\r\ncd\r\n"
            << QStringList{QStringLiteral("a b"), QStringLiteral("cd"), QString()};
        QTest::newRow("lone CR and LF stay in their line")
            << "a\rb\nc\r\nd" << QStringList{QStringLiteral("a\rb\nc"), QStringLiteral("d")};
        QTest::newRow("CR before the CR LF") << "a\r\r\nb" << QStringList{QStringLiteral("a\r"), QStringLiteral("b")};
        QTest::newRow("LF before CR") << "a\n\rb" << QStringList{QStringLiteral("a\n\rb")};
        QTest::newRow("CR at the very end") << "a\r" << QStringList{QStringLiteral("a\r")};
        QTest::newRow("empty lines") << "\r\n\r\n" << QStringList{QString(), QString(), QString()};
    }
    void frameLines()
    {
        QFETCH(QString, frame);
        QFETCH(QStringList, lines);
        // As the listener walks a frame.
        QStringList seen;
        qsizetype pos = 0;
        // Each slice runs to lineEnd, and the next one starts two characters later. For "a
        // b\r\ncd\r\n" the slices end at 3 and 7, then pos reaches 9, which equals size, and the
        // empty last line is taken before pos moves to 11.
        while (pos <= frame.size()) {
            const qsizetype end = ChatLineFilter::lineEnd(frame, pos);
            seen << frame.sliced(pos, end - pos);
            pos = end + 2;
        }
        QCOMPARE(seen, lines);
    }

    void seenIdsAreBounded()
    {
        ChatLineFilter filter;
        filter.setChannel(QStringLiteral("mychannel"));
        // 1001 ids, m0 through m1000, all new.
        for (int i = 0; i <= 1000; ++i)
            QVERIFY(filter.accept(botLine(QStringLiteral("id=m%1").arg(i))));
        // The set stays at 1000 ids, having dropped m0, the oldest.
        QCOMPARE(filter.seenCount(), 1000);
        QVERIFY(!filter.hasSeen(QStringLiteral("m0")));
        // m1000 and m1 are still held, so both are repeats.
        QVERIFY(!filter.accept(botLine(QStringLiteral("id=m1000"))));
        QVERIFY(!filter.accept(botLine(QStringLiteral("id=m1"))));
        QVERIFY(filter.accept(botLine(QStringLiteral("id=m0"))));
        // Taking m0 back pushed out m1, the oldest now.
        QVERIFY(filter.accept(botLine(QStringLiteral("id=m1"))));
        // m0 is held again, so it is now a repeat.
        QVERIFY(!filter.accept(botLine(QStringLiteral("id=m0"))));
    }

    void rejectedLinesLeaveNoId()
    {
        ChatLineFilter filter;
        filter.setChannel(QStringLiteral("mychannel"));
        // Three lines rejected for room, nick and channel. None may record id x, so a valid line
        // with that id is still accepted afterwards.
        QVERIFY(!filter.accept(botLine(QStringLiteral("id=x;room-id=1;source-room-id=2"))));
        QVERIFY(!filter.accept(botLine(QStringLiteral("id=x"), QStringLiteral("viewer"))));
        QVERIFY(!filter.accept(botLine(QStringLiteral("id=x"), QStringLiteral("kestrap"), QStringLiteral("other"))));
        QCOMPARE(filter.seenCount(), 0);
        QVERIFY(filter.accept(botLine(QStringLiteral("id=x"))));
    }
};

QTEST_APPLESS_MAIN(TestChatLineFilter)
#include "tst_chatlinefilter.moc"
