#include "commands/chatlistener.h"
#include "commands/commanddispatcher.h"
#include "fakechatserver.h"
#include "fakeclock.h"
#include "fakeobsserver.h"
#include "fakesystemactions.h"
#include "obs/obsclient.h"

#include <QCoroTask>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTest>
#include <QWebSocket>

#include <memory>

using namespace std::chrono_literals;

namespace {

// One line of the activity log as the listener and the dispatcher report it.
struct LogEntry
{
    QString text;
    Activity::Kind type;
    bool operator==(const LogEntry &) const = default;
};

const QString Pong = QStringLiteral("PONG :tmi.twitch.tv");

QString cmd(const QString &word)
{
    return QStringLiteral("#KestrapLink_Cmd: ") + word;
}

// A PRIVMSG as Twitch writes it. tags: null for none.
QString privmsg(const QString &text, const QString &tags = QString(), const QString &nick = QStringLiteral("kestrap"),
    const QString &channel = QStringLiteral("mychannel"))
{
    QString line;
    if (!tags.isNull())
        line = QLatin1Char('@') + tags + QLatin1Char(' ');
    return line + QLatin1Char(':') + nick + QLatin1Char('!') + nick.toLower() + QLatin1Char('@') + nick.toLower()
        + QStringLiteral(".tmi.twitch.tv PRIVMSG #") + channel + QStringLiteral(" :") + text;
}

// A realistic viewer line, to have the bot's lines among others.
QString viewerLine(int n)
{
    return QStringLiteral("@badge-info=;badges=;color=#1E90FF;display-name=Viewer%1;emotes=;first-msg=0;flags=;"
                          "id=v-%1;mod=0;room-id=1;subscriber=0;tmi-sent-ts=1700000000000;turbo=0;user-id=%1;"
                          "user-type= :viewer%1!viewer%1@viewer%1.tmi.twitch.tv PRIVMSG #mychannel :")
               .arg(n)
        + cmd(QStringLiteral("StartStream"));
}

int countOf(const QList<LogEntry> &entries, const QString &text)
{
    int n = 0;
    for (const auto &e : entries)
        n += e.text == text;
    return n;
}

} // namespace

// A listener wired to a real dispatcher, a fake chat server and a fake OBS.
struct Rig
{
    explicit Rig(FakeChatServer::Mode mode = FakeChatServer::Mode::Plain)
        : chat(mode)
    {
        QObject::connect(
            &dispatcher, &CommandDispatcher::logged, &dispatcher, [this](const QString &text, Activity::Kind type) {
                entries.append({text, type});
            });
        QObject::connect(&dispatcher, &CommandDispatcher::relayChanged, &dispatcher, [this] { ++relayChanges; });
    }

    // Records what a listener logs.
    void record(ChatListener &l)
    {
        QObject::connect(&l, &ChatListener::logged, &l, [this](const QString &text, Activity::Kind type) {
            entries.append({text, type});
        });
    }

    bool connectObs() { return obs.listen() && obsConnect(client, obs.url()); }

    // Listening, with OBS connected and holding its answers: a dispatched command waits in OBS
    // until releaseObs(). The requests of the OBS connect are forgotten.
    bool listenWithObsHolding()
    {
        if (!connectObs() || !listen())
            return false;
        obs.holdResponses(true);
        obs.clearRequests();
        return true;
    }
    void releaseObs()
    {
        obs.holdResponses(false);
        obs.releaseHeld();
    }

    // Starts the listener and waits until the server has the three login lines.
    bool listen(const QString &channelName = QStringLiteral("mychannel"))
    {
        const int index = chat.connectionCount();
        listener->listenToChat(channelName);
        return QTest::qWaitFor([&] { return chat.connectionCount() > index && chat.lines(index).size() >= 3; }, 5000);
    }

    // Sends a PING on the connection and waits for its answer: every frame sent before it on
    // that connection has then been handled (up to the first wait of each frame).
    bool settle(int connection)
    {
        const int before = int(chat.lines(connection).count(QStringLiteral("PONG :tmi.twitch.tv")));
        chat.sendLines(connection, {QStringLiteral("PING :tmi.twitch.tv")});
        return QTest::qWaitFor(
            [&] { return chat.lines(connection).count(QStringLiteral("PONG :tmi.twitch.tv")) > before; }, 5000);
    }

    // Waits until the server has read every frame the listener sent on the connection before
    // now, without the listener hearing anything (see FakeChatServer::ping). What the lines lack
    // then, the listener did not send.
    bool flush(int connection)
    {
        const int before = chat.pongs(connection);
        chat.ping(connection);
        return QTest::qWaitFor([&] { return chat.pongs(connection) > before; }, 5000);
    }

    int connecting() const { return countOf(entries, QStringLiteral("Connecting to your command channel...")); }

    QStringList requestTypes() const
    {
        QStringList types;
        for (const auto &r : obs.requests())
            types.append(r.requestType);
        return types;
    }

    FakeChatServer chat;
    FakeObsServer obs;
    ObsClient client;
    FakeSystemActions system;
    FakeClock clock;
    CommandDispatcher dispatcher{client, system, clock};
    QString platform = QStringLiteral("twitch");
    std::unique_ptr<ChatListener> listener;
    QList<LogEntry> entries;
    int relayChanges = 0;
};

class TestChatListener : public QObject
{
    Q_OBJECT

    std::unique_ptr<Rig> makeRig(FakeChatServer::Mode mode = FakeChatServer::Mode::Plain, bool trust = true)
    {
        auto rig = std::make_unique<Rig>(mode);
        if (!rig->chat.listen())
            qWarning() << rig->chat.errorString();
        Rig *r = rig.get();
        rig->listener = std::make_unique<ChatListener>(rig->chat.url(), rig->dispatcher, [r] { return r->platform; });
        rig->listener->setClock(rig->clock);
        rig->record(*rig->listener);
        if (trust)
            rig->listener->setSslConfiguration(rig->chat.clientSslConfiguration());
        return rig;
    }

private slots:
    void logsInAndAnswersPing()
    {
        auto rig = makeRig();
        QVERIFY(rig->listen(QStringLiteral("MyChannel")));
        const QStringList frames = rig->chat.frames(0);
        QCOMPARE(frames.size(), 3); // one line per frame, no line ending
        QCOMPARE(frames[0], QStringLiteral("CAP REQ :twitch.tv/tags twitch.tv/commands"));
        QVERIFY2(QRegularExpression(QStringLiteral("^NICK justinfan(0|[1-9][0-9]{0,4})$")).match(frames[1]).hasMatch(),
            qPrintable(frames[1]));
        QCOMPARE(frames[2], QStringLiteral("JOIN #mychannel"));
        QCOMPARE(rig->entries,
            (QList<LogEntry>{{"Connecting to your command channel...", Activity::Kind::Info},
                {"Listening to #mychannel commands", Activity::Kind::Success}}));
        QVERIFY(rig->listener->hasConnection());

        // The answer names Twitch's server, whatever the PING carried.
        rig->chat.sendLines(0, {QStringLiteral("PING :tmi.twitch.tv")});
        rig->chat.sendLines(0, {QStringLiteral("PING :somewhere.else")});
        QTRY_COMPARE(rig->chat.lines(0).mid(3), (QStringList{Pong, Pong}));
    }

    void acceptsOnlyTheBotInTheLinkedRoom_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("accepted");
        const QString text = cmd(QStringLiteral("RelayChanged")) + QStringLiteral("  "); // arrives trimmed
        QTest::newRow("bot, no tags") << privmsg(text) << true;
        QTest::newRow("bot nick in capitals")
            << privmsg(text, QStringLiteral("id=1"), QStringLiteral("KESTRAP")) << true;
        QTest::newRow("bot nick mixed case")
            << privmsg(text, QStringLiteral("id=1"), QStringLiteral("KeStRaP")) << true;
        QTest::newRow("other nick") << privmsg(text, QStringLiteral("id=1"), QStringLiteral("viewer")) << false;
        QTest::newRow("nick that starts like the bot")
            << privmsg(text, QStringLiteral("id=1"), QStringLiteral("kestrap_fan")) << false;
        QTest::newRow("linked channel in capitals")
            << privmsg(text, QStringLiteral("id=1"), QStringLiteral("kestrap"), QStringLiteral("MYCHANNEL")) << true;
        QTest::newRow("other channel") << privmsg(
            text, QStringLiteral("id=1"), QStringLiteral("kestrap"), QStringLiteral("otherchannel"))
                                       << false;
        // Shared chat: only two non-empty room ids that differ mark a message from another room.
        QTest::newRow("rooms differ") << privmsg(text, QStringLiteral("id=1;room-id=100;source-room-id=200")) << false;
        QTest::newRow("rooms equal") << privmsg(text, QStringLiteral("id=1;room-id=100;source-room-id=100")) << true;
        QTest::newRow("room-id only") << privmsg(text, QStringLiteral("id=1;room-id=100")) << true;
        QTest::newRow("source-room-id only") << privmsg(text, QStringLiteral("id=1;source-room-id=200")) << true;
        QTest::newRow("room-id empty") << privmsg(text, QStringLiteral("id=1;room-id=;source-room-id=200")) << true;
        QTest::newRow("source-room-id empty")
            << privmsg(text, QStringLiteral("id=1;room-id=100;source-room-id=")) << true;
        QTest::newRow("source-room-id without =")
            << privmsg(text, QStringLiteral("id=1;room-id=100;source-room-id")) << true;
        QTest::newRow("later duplicate makes them equal")
            << privmsg(text, QStringLiteral("source-room-id=200;room-id=100;source-room-id=100")) << true;
        QTest::newRow("later duplicate makes them differ")
            << privmsg(text, QStringLiteral("source-room-id=100;room-id=100;source-room-id=200")) << false;
        QTest::newRow("escaped values compared as written")
            << privmsg(text, QStringLiteral("room-id=1\\s;source-room-id=1 ")) << false;
        QTest::newRow("not a PRIVMSG") << QStringLiteral(":kestrap!kestrap@kestrap.tmi.twitch.tv NOTICE #mychannel :")
                + text << false;
    }

    void acceptsOnlyTheBotInTheLinkedRoom()
    {
        QFETCH(QString, line);
        QFETCH(bool, accepted);
        auto rig = makeRig();
        QVERIFY(rig->listen(QStringLiteral("MyChannel")));
        // The diagnostics name the road the command came by.
        if (accepted)
            QTest::ignoreMessage(QtInfoMsg, "chat command RelayChanged carried out");
        rig->chat.sendLines(0, {viewerLine(1), line, viewerLine(2)});
        QVERIFY(rig->settle(0));
        QCOMPARE(rig->relayChanges, accepted ? 1 : 0);
    }

    // The seen ids belong to the window: a new connection still knows them.
    void repeatsAreDroppedAcrossConnections()
    {
        auto rig = makeRig();
        QVERIFY(rig->listen());
        const QString relay = cmd(QStringLiteral("RelayChanged"));
        rig->chat.sendLines(0, {privmsg(relay, QStringLiteral("id=abc"))});
        rig->chat.sendLines(0, {privmsg(relay, QStringLiteral("id=abc"))});
        QVERIFY(rig->settle(0));
        QCOMPARE(rig->relayChanges, 1);

        QVERIFY(rig->listen());
        rig->chat.sendLines(1, {privmsg(relay, QStringLiteral("id=abc")), privmsg(relay, QStringLiteral("id=def"))});
        QVERIFY(rig->settle(1));
        QCOMPARE(rig->relayChanges, 2); // def; abc was a repeat

        // Without an id nothing is a repeat.
        rig->chat.sendLines(1, {privmsg(relay), privmsg(relay), privmsg(relay, QStringLiteral("id="))});
        QVERIFY(rig->settle(1));
        QCOMPARE(rig->relayChanges, 5);
    }

    void theOldestOfMoreThanAThousandIdsIsForgotten()
    {
        auto rig = makeRig();
        QVERIFY(rig->listen());
        const QString relay = cmd(QStringLiteral("RelayChanged"));
        QStringList lines;
        for (int i = 0; i <= 1000; ++i)
            lines.append(privmsg(relay, QStringLiteral("id=msg-%1").arg(i)));
        rig->chat.sendLines(0, lines);
        QVERIFY(rig->settle(0));
        QCOMPARE(rig->relayChanges, 1001);

        rig->chat.sendLines(0, {privmsg(relay, QStringLiteral("id=msg-1000"))}); // still known
        rig->chat.sendLines(0, {privmsg(relay, QStringLiteral("id=msg-0"))}); // forgotten
        QVERIFY(rig->settle(0));
        QCOMPARE(rig->relayChanges, 1002);
    }

    // PING is answered before the command of its frame; a PING after a command waits for that
    // command's dispatch; a later frame does not wait for an earlier one.
    void linesOfAFrameRunInOrder()
    {
        auto rig = makeRig();
        QVERIFY(rig->listenWithObsHolding());

        rig->chat.sendLines(0,
            {QStringLiteral("PING :tmi.twitch.tv"),
                privmsg(cmd(QStringLiteral("StartStream")), QStringLiteral("id=1"))});
        QTRY_VERIFY(rig->requestTypes().contains(QStringLiteral("StartStream")));
        QTRY_COMPARE(rig->chat.lines(0).mid(3), QStringList{Pong});

        rig->chat.sendLines(0,
            {privmsg(cmd(QStringLiteral("StopStream")), QStringLiteral("id=2")),
                QStringLiteral("PING :tmi.twitch.tv")});
        QTRY_VERIFY(rig->requestTypes().contains(QStringLiteral("StopStream")));
        // A PING of its own frame is answered meanwhile; the one behind StopStream waits for it.
        QVERIFY(rig->settle(0));
        QVERIFY(rig->flush(0));
        QCOMPARE(rig->chat.lines(0).mid(3), (QStringList{Pong, Pong}));

        rig->releaseObs();
        QTRY_COMPARE(rig->chat.lines(0).mid(3), (QStringList{Pong, Pong, Pong}));
    }

    void twoCommandsInOneFrameAreAwaitedInOrder()
    {
        auto rig = makeRig();
        QVERIFY(rig->listenWithObsHolding());

        rig->chat.sendLines(0,
            {privmsg(cmd(QStringLiteral("StartStream")), QStringLiteral("id=1")),
                privmsg(cmd(QStringLiteral("SceneSwitch: Scene")), QStringLiteral("id=2"))});
        QTRY_COMPARE(rig->requestTypes(), QStringList{QStringLiteral("StartStream")});
        // A later frame is handled meanwhile; the second line of the first frame is not.
        QVERIFY(rig->settle(0));
        QCOMPARE(rig->requestTypes(), QStringList{QStringLiteral("StartStream")});

        rig->releaseObs();
        QTRY_COMPARE(rig->requestTypes(),
            (QStringList{QStringLiteral("StartStream"), QStringLiteral("SetCurrentProgramScene")}));
        QTRY_COMPARE(countOf(rig->entries, QStringLiteral("Scene changed to Scene")), 1);
        QStringList texts;
        for (const auto &e : rig->entries)
            texts.append(e.text);
        QVERIFY(texts.indexOf(QStringLiteral("Stream started"))
            < texts.indexOf(QStringLiteral("Scene switch requested: Scene")));
    }

    // A dispatch that empties the slot (as "Switch chat/profile" or an expired link does) ends the
    // frame: its remaining lines belong to a connection that no longer counts.
    void slotEmptiedDuringAFrame()
    {
        auto rig = makeRig();
        QVERIFY(rig->listenWithObsHolding());

        rig->chat.sendLines(0,
            {privmsg(cmd(QStringLiteral("StartStream")), QStringLiteral("id=1")),
                privmsg(cmd(QStringLiteral("StopStream")), QStringLiteral("id=2")),
                privmsg(cmd(QStringLiteral("RelayChanged")), QStringLiteral("id=3"))});
        QTRY_COMPARE(rig->requestTypes(), QStringList{QStringLiteral("StartStream")});
        rig->listener->closeAndClear();
        rig->releaseObs();
        QTRY_COMPARE(countOf(rig->entries, QStringLiteral("Stream started")), 1);

        // A fresh frame on a fresh connection still runs, and nothing of the old frame did.
        QVERIFY(rig->listen());
        rig->chat.sendLines(1, {privmsg(cmd(QStringLiteral("RelayChanged")), QStringLiteral("id=4"))});
        QVERIFY(rig->settle(1));
        QCOMPARE(rig->relayChanges, 1);
        QCOMPARE(rig->requestTypes(), QStringList{QStringLiteral("StartStream")});
        QCOMPARE(countOf(rig->entries, QStringLiteral("Stop stream requested")), 0);
    }

    void replacingALiveConnection()
    {
        auto rig = makeRig();
        QVERIFY(rig->listen());
        // Still in flight on the old connection when it is replaced: ignored, and no PONG.
        rig->chat.sendLines(0,
            {QStringLiteral("PING :tmi.twitch.tv"),
                privmsg(cmd(QStringLiteral("RelayChanged")), QStringLiteral("id=old"))});
        rig->listener->listenToChat(QStringLiteral("mychannel"));
        QTRY_VERIFY(rig->chat.connectionCount() == 2 && rig->chat.lines(1).size() >= 3);
        QTRY_VERIFY(!rig->chat.isOpen(0));
        rig->chat.sendLines(0, {QStringLiteral("PING :tmi.twitch.tv")}); // after the close: goes nowhere
        QVERIFY(rig->settle(1));

        QCOMPARE(rig->relayChanges, 0);
        QCOMPARE(rig->chat.lines(0).size(), 3);
        QCOMPARE(countOf(rig->entries, QStringLiteral("Connecting to your command channel...")), 2);
        QCOMPARE(countOf(rig->entries, QStringLiteral("Listening to #mychannel commands")), 2);
        QCOMPARE(countOf(rig->entries, QStringLiteral("Command channel disconnected")), 0);
        QVERIFY(!rig->listener->filter().hasSeen(QStringLiteral("old")));
    }

    // A start while the previous connection is still opening: that one never logs in.
    void restartWhileOpening()
    {
        auto rig = makeRig();
        rig->listener->listenToChat(QStringLiteral("first"));
        rig->listener->listenToChat(QStringLiteral("second"));
        QTRY_COMPARE(countOf(rig->entries, QStringLiteral("Listening to #second commands")), 1);
        // The entry is written once the lines are sent; the server reads them later.
        const auto joined = [&] {
            for (int i = 0; i < rig->chat.connectionCount(); ++i) {
                if (rig->chat.lines(i).value(2) == QLatin1String("JOIN #second"))
                    return i;
            }
            return -1;
        };
        QTRY_VERIFY(joined() >= 0);
        const int second = joined();
        QVERIFY(rig->settle(second));
        // The first connection, if it reached the server at all, closes without a line: once
        // the server sees it closed, nothing more can arrive on it.
        for (int i = 0; i < rig->chat.connectionCount(); ++i) {
            if (i == second)
                continue;
            QTRY_VERIFY(!rig->chat.isOpen(i));
            QCOMPARE(rig->chat.lines(i), QStringList());
        }
        QCOMPARE(countOf(rig->entries, QStringLiteral("Listening to #first commands")), 0);
        QCOMPARE(countOf(rig->entries, QStringLiteral("Connecting to your command channel...")), 2);
        QCOMPARE(countOf(rig->entries, QStringLiteral("Command channel disconnected")), 0);
    }

    void stopping_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("logged");
        QTest::addColumn<bool>("slotFilled");
        QTest::newRow("close and keep") << "keep" << true << true;
        QTest::newRow("close and clear") << "clear" << false << false;
        QTest::newRow("closed by the server") << "server" << true << true;
    }

    void stopping()
    {
        QFETCH(QString, how);
        QFETCH(bool, logged);
        QFETCH(bool, slotFilled);
        auto rig = makeRig();
        QVERIFY(rig->listen());
        if (how == QLatin1String("keep"))
            rig->listener->closeKeep();
        else if (how == QLatin1String("clear"))
            rig->listener->closeAndClear();
        else
            rig->chat.closeConnection(0);
        QTRY_VERIFY(!rig->chat.isOpen(0));
        if (logged)
            QTRY_COMPARE(countOf(rig->entries, QStringLiteral("Command channel disconnected")), 1);
        QCOMPARE(countOf(rig->entries, QStringLiteral("Command channel connection error")), 0);
        QCOMPARE(rig->listener->hasConnection(), slotFilled);

        // Nothing reconnects before its pause; a new start replaces the closed connection silently.
        QCOMPARE(rig->chat.connectionCount(), 1);
        rig->listener->closeKeep(); // already closed: no second entry
        QVERIFY(rig->listen());
        QVERIFY(rig->settle(1));
        QCOMPARE(countOf(rig->entries, QStringLiteral("Command channel disconnected")), logged ? 1 : 0);
    }

    void connectionErrorIsLogged()
    {
        auto rig = makeRig();
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
        const quint16 port = closed.serverPort();
        closed.close(); // nothing listens there now
        ChatListener listener(QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(port)), rig->dispatcher,
            [] { return QStringLiteral("twitch"); });
        rig->record(listener);
        listener.listenToChat(QStringLiteral("mychannel"));
        QTRY_COMPARE(countOf(rig->entries, QStringLiteral("Command channel connection error")), 1);
        QCOMPARE(rig->entries.first().text, QStringLiteral("Connecting to your command channel..."));
        QCOMPARE(countOf(rig->entries, QStringLiteral("Listening to #mychannel commands")), 0);
        // A failed opening ends like any close of the slot's connection, and the closed connection
        // stays in the slot.
        QTRY_COMPARE(countOf(rig->entries, QStringLiteral("Command channel disconnected")), 1);
        QVERIFY(listener.hasConnection());
    }

    // The server ends the connection (a close, or RECONNECT before maintenance): the listener
    // comes back by itself after a pause, logs as on a first connection, and a command already
    // carried out is not carried out again when the server repeats it.
    void comesBackAfterServerEnds_data()
    {
        QTest::addColumn<bool>("announced");
        QTest::newRow("close") << false;
        QTest::newRow("RECONNECT") << true;
    }
    void comesBackAfterServerEnds()
    {
        QFETCH(bool, announced);
        auto rig = makeRig();
        QVERIFY(rig->connectObs());
        QVERIFY(rig->listen());
        const QString command = privmsg(cmd(QStringLiteral("StartStream")), QStringLiteral("id=m-1"));
        rig->chat.sendLines(0, {command});
        QTRY_COMPARE(rig->requestTypes().count(QStringLiteral("StartStream")), 1);

        for (int round = 1; round <= 3; ++round) {
            const int before = rig->chat.connectionCount();
            if (announced)
                rig->chat.sendLines(before - 1, {QStringLiteral(":tmi.twitch.tv RECONNECT")});
            else
                rig->chat.closeConnection(before - 1);
            QTRY_COMPARE(countOf(rig->entries, QStringLiteral("Command channel disconnected")), round);
            QVERIFY(rig->listener->reconnectPending());
            // Each connection heard from the server, so each pause is the first one again.
            rig->clock.advance(ChatListener::FirstRetryPause - 1ms);
            QCOMPARE(rig->connecting(), round); // a reconnection logs this as it starts
            rig->clock.advance(1ms);
            QTRY_VERIFY(rig->chat.connectionCount() == before + 1 && rig->chat.lines(before).size() >= 3);
            QCOMPARE(rig->chat.lines(before).last(), QStringLiteral("JOIN #mychannel"));
            QTRY_COMPARE(countOf(rig->entries, QStringLiteral("Listening to #mychannel commands")), round + 1);
            QCOMPARE(countOf(rig->entries, QStringLiteral("Connecting to your command channel...")), round + 1);
            rig->chat.sendLines(before, {command});
            QVERIFY(rig->settle(before));
        }
        QCOMPARE(rig->requestTypes().count(QStringLiteral("StartStream")), 1);
    }

    // A server that accepts and then fails every connection: the pauses grow from a second up
    // to a minute and no further.
    void pausesGrowToAMinute()
    {
        auto rig = makeRig();
        QObject::connect(&rig->chat, &FakeChatServer::newConnection, &rig->chat,
            [&](int connection) { rig->chat.closeConnection(connection); });
        rig->listener->listenToChat(QStringLiteral("mychannel"));
        std::chrono::milliseconds longest{0};
        for (int attempt = 1; attempt <= 10; ++attempt) {
            QTRY_COMPARE(rig->chat.connectionCount(), attempt);
            QTRY_VERIFY(rig->listener->reconnectPending());
            // The pause is somewhere in the upper half of 1 s, 2 s, 4 s ... 60 s.
            const auto ceiling = std::min<std::chrono::milliseconds>(
                ChatListener::LongestRetryPause, ChatListener::FirstRetryPause * (1 << (attempt - 1)));
            const auto floor = std::max<std::chrono::milliseconds>(ChatListener::FirstRetryPause, ceiling / 2);
            rig->clock.advance(floor - 1ms);
            QCOMPARE(rig->connecting(), attempt); // a reconnection logs this as it starts
            rig->clock.advance(ceiling - floor + 1ms);
            QTRY_COMPARE(rig->chat.connectionCount(), attempt + 1);
            longest = ceiling;
        }
        QCOMPARE(longest, ChatListener::LongestRetryPause);

        // A stop by the user ends it for good.
        QTRY_VERIFY(rig->listener->reconnectPending());
        rig->listener->closeKeep();
        QVERIFY(!rig->listener->reconnectPending());
        const int count = rig->connecting();
        rig->clock.advance(10 * ChatListener::LongestRetryPause);
        QCOMPARE(rig->connecting(), count);
    }

    // A connection that goes quiet with TCP still up: after the silence a PING goes out; an answer
    // keeps the connection, no answer replaces it.
    void silentConnectionIsReplaced()
    {
        auto rig = makeRig();
        QVERIFY(rig->listen());
        rig->clock.advance(ChatListener::SilenceBeforePing - 1ms);
        QVERIFY(rig->flush(0));
        QVERIFY(!rig->chat.lines(0).contains(QStringLiteral("PING :tmi.twitch.tv")));
        rig->clock.advance(1ms);
        QTRY_VERIFY(rig->chat.lines(0).contains(QStringLiteral("PING :tmi.twitch.tv")));
        rig->chat.sendLines(0, {QStringLiteral(":tmi.twitch.tv PONG tmi.twitch.tv :tmi.twitch.tv")});
        QVERIFY(rig->settle(0));
        rig->clock.advance(ChatListener::PongWait);
        // Still answering WebSocket pings (a silent one is cut off at once), and nothing logged
        // the loss of it.
        QVERIFY(rig->flush(0));
        QVERIFY(rig->chat.isOpen(0));
        QCOMPARE(countOf(rig->entries, QStringLiteral("Command channel disconnected")), 0);

        // Silent again (since the answer), and this time the PING goes unanswered.
        rig->clock.advance(ChatListener::SilenceBeforePing - ChatListener::PongWait);
        QTRY_COMPARE(rig->chat.lines(0).count(QStringLiteral("PING :tmi.twitch.tv")), 2);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("chat connection silent")));
        rig->clock.advance(ChatListener::PongWait);
        QTRY_COMPARE(countOf(rig->entries, QStringLiteral("Command channel disconnected")), 1);
        rig->clock.advance(ChatListener::FirstRetryPause);
        QTRY_VERIFY(rig->chat.connectionCount() == 2 && rig->chat.lines(1).size() >= 3);
        QTRY_VERIFY(!rig->chat.isOpen(0));
    }

    // The silence is counted from the last line the server sent, however long the connection
    // has been open: a chat that keeps talking is never asked whether it is still there.
    void silenceCountsFromTheLastLine()
    {
        auto rig = makeRig();
        QVERIFY(rig->listen());
        const QString ping = QStringLiteral("PING :tmi.twitch.tv");
        rig->clock.advance(ChatListener::SilenceBeforePing / 2);
        QVERIFY(rig->settle(0)); // a line from the server, and its answer
        rig->clock.advance(ChatListener::SilenceBeforePing / 2);
        QVERIFY(rig->flush(0));
        QVERIFY(!rig->chat.lines(0).contains(ping)); // the connection's first timer has run out

        rig->clock.advance(ChatListener::SilenceBeforePing / 2 - 1ms);
        QVERIFY(rig->flush(0));
        QVERIFY(!rig->chat.lines(0).contains(ping));
        rig->clock.advance(1ms);
        QTRY_VERIFY(rig->chat.lines(0).contains(ping));
    }

    void kickDoesNothing()
    {
        auto rig = makeRig();
        rig->platform = QStringLiteral("kick");
        rig->listener->listenToChat(QStringLiteral("mychannel"));
        // Nothing was opened, so nothing can arrive later either.
        QVERIFY(!rig->listener->hasConnection());
        QVERIFY(rig->listener->findChildren<QWebSocket *>().isEmpty());
        QCOMPARE(rig->chat.connectionCount(), 0);
        QVERIFY(rig->entries.isEmpty());
    }

    void secureWebSocket()
    {
        auto rig = makeRig(FakeChatServer::Mode::Tls);
        QCOMPARE(rig->chat.url().scheme(), QStringLiteral("wss"));
        QVERIFY(rig->listen());
        QCOMPARE(rig->chat.lines(0).value(2), QStringLiteral("JOIN #mychannel"));
        rig->chat.sendLines(0, {privmsg(cmd(QStringLiteral("RelayChanged")), QStringLiteral("id=1"))});
        QVERIFY(rig->settle(0));
        QCOMPARE(rig->relayChanges, 1);
    }

    // The certificate is checked: a server the client does not trust is never listened to.
    void untrustedCertificateFails()
    {
        auto rig = makeRig(FakeChatServer::Mode::Tls, false);
        rig->listener->listenToChat(QStringLiteral("mychannel"));
        QTRY_COMPARE(countOf(rig->entries, QStringLiteral("Command channel connection error")), 1);
        QCOMPARE(countOf(rig->entries, QStringLiteral("Listening to #mychannel commands")), 0);
        QCOMPARE(rig->chat.lines(0).size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestChatListener)
#include "tst_chatlistener.moc"
