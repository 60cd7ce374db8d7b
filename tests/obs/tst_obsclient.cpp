/*
 * Exercises ObsClient against FakeObsServer and plain QTcpServers over real local WebSocket
 * connections. It covers the Hello/Identify handshake, the process-wide request id counter, the
 * exact request text, matching responses to requests, request and transport failures, event
 * delivery, closing, and the handshake, request and not-ready deadlines. The helpers in the
 * anonymous namespace turn the client's signals into comparable texts, filter obsEvent deliveries,
 * connect with an optional password, flush queued events and format a Failure as "code text".
 * Tests that need deadlines inject a FakeClock with setClock before opening and move it by hand
 * instead of sleeping. Qt Test runs the slots in declaration order, and firstRequestIdIsOne relies
 * on that because the id counter is shared by every client in the process.
 */
#include "fakeclock.h"
#include "fakeobsserver.h"
#include "obs/obsclient.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QWebSocket>

#include <functional>

namespace {
// Identify options passed to open(); identify() checks that the Identify message the server
// receives carries exactly this rpcVersion of 1.
const QJsonObject kRpc1{{QStringLiteral("rpcVersion"), 1}};

// Records the client's own signals as texts, and the `identified` flag seen during each close.
class EventLog : public QObject
{
public:
    // Each lambda uses `this` as its context, so the connections go away when the log is
    // destroyed. Entries appear in the order the client emits its signals.
    explicit EventLog(ObsClient &client)
        : m_client(client)
    {
        connect(&client, &ObsClient::opened, this, [this] { entries << QStringLiteral("ConnectionOpened"); });
        connect(&client, &ObsClient::hello, this, [this] { entries << QStringLiteral("Hello"); });
        connect(&client, &ObsClient::identified, this, [this] { entries << QStringLiteral("Identified"); });
        connect(&client, &ObsClient::errorOccurred, this,
            [this](const Failure &e) { add(QStringLiteral("ConnectionError"), e); });
        connect(&client, &ObsClient::closed, this, [this](const Failure &e) {
            // Sampled before the entry is added, so a test can tell whether the client still
            // counted as identified while closed was being emitted: true for closing an identified
            // connection, false for a handshake that failed.
            identifiedDuringClose.append(m_client.isIdentified());
            add(QStringLiteral("ConnectionClosed"), e);
        });
    }
    // Without the text-less ConnectionError that Qt may or may not report when the peer ends the
    // TCP connection; whether it comes is a matter of timing, not of the client.
    QStringList withoutBareErrors() const
    {
        QStringList out = entries;
        // Only exact matches are removed: an error with code -1 and empty text. An error with
        // text, such as a refused handshake, stays in the list.
        out.removeAll(QStringLiteral("ConnectionError(-1,)"));
        return out;
    }
    int count(const QString &prefix) const
    {
        // Prefix match, so "ConnectionClosed" counts every close entry whatever its code and
        // reason.
        return int(
            std::count_if(entries.begin(), entries.end(), [&](const QString &e) { return e.startsWith(prefix); }));
    }

    // Public so tests can compare the whole list or clear it between phases.
    QStringList entries;
    // One value per closed emission, in order.
    QList<bool> identifiedDuringClose;

private:
    // Formats "Name(code,text)". For example, a close with 4011 and "Kicked by server" gives
    // "ConnectionClosed(4011,Kicked by server)", and a Failure without a code gives "none" in the
    // code slot.
    void add(const QString &name, const Failure &e)
    {
        entries.append(QStringLiteral("%1(%2,%3)")
                           .arg(name, e.code() ? QString::number(*e.code()) : QStringLiteral("none"), e.text()));
    }

    // Held by reference only, so an EventLog must not outlive the client it watches.
    ObsClient &m_client;
};

// OBS events as "type:data" texts, for the types asked for.
QMetaObject::Connection recordEvents(
    ObsClient &client, QStringList &into, std::function<QString(const QString &, const QJsonValue &)> describe)
{
    // There is no context object, so the connection lasts as long as the client unless the
    // returned handle is disconnected. `into` is captured by reference and must stay valid while
    // events can arrive.
    return QObject::connect(
        &client, &ObsClient::obsEvent, [&into, describe](const QString &type, const QJsonValue &data) {
            const QString text = describe(type, data);
            // A null QString from `describe` means the event type is not wanted. An empty but
            // non-null text would still be recorded.
            if (!text.isNull())
                into << text;
        });
}

// Returns only whether the client reached Identified. The password defaults to empty, so no
// authentication is sent unless the server asks and one is given.
bool connectClient(ObsClient &client, const FakeObsServer &server, const QString &password = {})
{
    return obsConnect(client, server.url(), password);
}

// Runs what is already queued (deferred closes, deleted sockets), so a signal that would still
// come has come.
void drainEvents()
{
    // Three rounds, so that work posted while one round runs, such as a close queued by a deferred
    // delete, is run by the next. DeferredDelete needs its own call because plain
    // sendPostedEvents() does not deliver deleteLater deletions.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// Joins the code and text with one space, so an empty text leaves a trailing space: a dropped
// connection reads "1006 " and a Failure without a code reads "none Not connected".
QString codeText(const std::optional<Failure> &e)
{
    if (!e)
        return QStringLiteral("no error");
    return QStringLiteral("%1 %2").arg(e->code() ? QString::number(*e->code()) : QStringLiteral("none"), e->text());
}
} // namespace

// The slot order matters: firstRequestIdIsOne is declared first so no other test has used an id
// yet.
class TestObsClient : public QObject
{
    Q_OBJECT
private slots:
    void firstRequestIdIsOne();
    void authenticationString_data();
    void authenticationString();
    void identify_data();
    void identify();
    void requestIdsSharedAndNeverReset();
    void sendRules();
    void requestTextOnTheWire_data();
    void requestTextOnTheWire();
    void responsesMatchedInAnyOrder();
    void failedRequest_data();
    void failedRequest();
    void droppedFrames_data();
    void droppedFrames();
    void eventsAndListeners();
    void listenerChangesDuringEmission();
    void connectWhileConnected();
    void closeSocket();
    void subprotocol_data();
    void subprotocol();
    void transportErrors();
    void closeFailsPendingRequests();
    void destroyedWhileWaiting();
    void batchAndReidentify();
    void silentPeerFailsTheAttempt_data();
    void silentPeerFailsTheAttempt();
    void unansweredRequestFails();
    void requestWhileObsLoads_data();
    void requestWhileObsLoads();
};

void TestObsClient::firstRequestIdIsOne()
{
    // Holds only while nothing in this process has sent a request, which is why this slot runs
    // first.
    QCOMPARE(ObsClient::peekNextRequestId(), quint64(1));
    FakeObsServer server;
    QVERIFY(server.listen());
    ObsClient client;
    QVERIFY(connectClient(client, server));
    QVERIFY(obsAwait(client.call(QStringLiteral("GetVersion"))).ok());
    QVERIFY(obsAwait(client.call(QStringLiteral("GetVersion"))).ok());
    // The server records the ids as strings in the order it received them, which shows the counter
    // starts at 1 and goes up by one.
    QCOMPARE(server.requestIds(), QStringList({"1", "2"}));
}

void TestObsClient::authenticationString_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("salt");
    QTest::addColumn<QString>("challenge");
    // `expected` is the base64 SHA-256 authentication string for the other three columns.
    QTest::addColumn<QString>("expected");
    // Expected values computed independently:
    //   secret=$(printf '%s' "$password$salt" | openssl dgst -sha256 -binary | base64)
    //   printf '%s' "$secret$challenge" | openssl dgst -sha256 -binary | base64
    QTest::newRow("ascii") << "supersecretpassword"
                           << "lM1GncleQOaCu9lT1yeUZhFYnqhsLLP1G5lAGo3ixaI="
                           << "+IxH4CnCiqpX1rM9scsNynZzbOe4KhDeYcTNS3PDaeY="
                           << "1Ct943GAT+6YQUUX47Ia/ncufilbe6+oD6lY+5kaCu4=";
    // The password has characters outside ASCII, one of them outside the Basic Multilingual Plane
    // (a surrogate pair in QString), so its conversion to bytes before hashing affects the result.
    QTest::newRow("utf-8") << QString::fromUtf8("pässwörd🔒") << "abc"
                           << "xyz"
                           << "3RqLoFue/JdXiv7GmisWtYypnfQuxY4FeExiQUN+34k=";
}

void TestObsClient::authenticationString()
{
    QFETCH(QString, password);
    QFETCH(QString, salt);
    QFETCH(QString, challenge);
    QFETCH(QString, expected);
    // A free function, so no connection or server is needed.
    QCOMPARE(obsAuthenticationString(password, salt, challenge), expected);
}

void TestObsClient::identify_data()
{
    QTest::addColumn<QString>("serverPassword");
    QTest::addColumn<QString>("clientPassword");
    QTest::addColumn<bool>("authenticationSent");
    // A nonzero closeCode is the close code and closeReason the text the attempt must fail with.
    QTest::addColumn<int>("closeCode"); // 0: connect succeeds
    QTest::addColumn<QString>("closeReason");

    // The server asks for no authentication, so a password given by the client must not be sent.
    QTest::newRow("no auth asked, password ignored") << ""
                                                     << "secret" << false << 0 << "";
    QTest::newRow("no auth asked, no password") << ""
                                                << "" << false << 0 << "";
    QTest::newRow("auth, right password") << "secret"
                                          << "secret" << true << 0 << "";
    // A wrong password is still sent, and the server answers with close code 4009 and kAuthFailed.
    QTest::newRow("auth, wrong password") << "secret"
                                          << "wrong" << true << 4009 << FakeObsServer::kAuthFailed;
    // The server asks for authentication but the client has an empty password: no authentication
    // field goes out, and the server closes with kAuthMissing.
    QTest::newRow("auth, empty password") << "secret"
                                          << "" << false << 4009 << FakeObsServer::kAuthMissing;
}

void TestObsClient::identify()
{
    QFETCH(QString, serverPassword);
    QFETCH(QString, clientPassword);
    QFETCH(bool, authenticationSent);
    QFETCH(int, closeCode);
    QFETCH(QString, closeReason);

    FakeObsServer server;
    server.setPassword(serverPassword);
    QVERIFY(server.listen());
    ObsClient client;
    EventLog log(client);

    // Uses open() directly rather than connectClient so that both the Identified data and the
    // exact failure can be checked.
    const auto out = obsAwait(client.open(server.url(), clientPassword, kRpc1));
    QVERIFY(out.finished);
    // The server must see exactly one Identify, whether or not it then closes the connection.
    QCOMPARE(server.identifyMessages().size(), 1);
    const QJsonObject identify = server.identifyMessages().first();
    QCOMPARE(identify.value("rpcVersion").toInt(-1), 1);
    QCOMPARE(identify.contains("authentication"), authenticationSent);
    // The size check rules out any field other than rpcVersion and the optional authentication.
    QCOMPARE(identify.size(), authenticationSent ? 2 : 1);
    // Base64 of a 32-byte SHA-256 digest is 44 characters: ceil(32/3) = 11 groups of 4.
    if (authenticationSent)
        QCOMPARE(identify.value("authentication").toString().size(), 44);

    if (closeCode == 0) {
        QVERIFY2(out.ok(), qPrintable(codeText(out.error)));
        QCOMPARE(out.value->value("obsWebSocketVersion").toString(), QStringLiteral("5.1.0"));
        QCOMPARE(out.value->value("negotiatedRpcVersion").toInt(), 1);
        QCOMPARE(out.value->value("rpcVersion").toInt(), 1);
        QVERIFY(client.isIdentified());
        // A successful open emits exactly these three signals, in this order.
        QCOMPARE(log.entries, QStringList({"ConnectionOpened", "Hello", "Identified"}));
        return;
    }
    QVERIFY(out.error);
    QCOMPARE(out.error->code(), std::optional<int>(closeCode));
    QCOMPARE(out.error->text(), closeReason);
    QVERIFY(!client.isIdentified());
    // The failure comes after Hello and before Identified, as a close carrying the server's code
    // and reason. A bare transport error that timing may add is filtered out.
    QCOMPARE(log.withoutBareErrors(),
        QStringList(
            {"ConnectionOpened", "Hello", QStringLiteral("ConnectionClosed(%1,%2)").arg(closeCode).arg(closeReason)}));
    // During the only close emission the client did not count as identified.
    QCOMPARE(log.identifiedDuringClose, QList<bool>({false}));

    // A failed attempt leaves the client ready for the next one at once.
    QVERIFY(connectClient(client, server, serverPassword));
    QVERIFY(client.isIdentified());
}

void TestObsClient::requestIdsSharedAndNeverReset()
{
    FakeObsServer server;
    QVERIFY(server.listen());
    ObsClient a;
    ObsClient b;
    ObsClient unconnected;
    QVERIFY(connectClient(a, server));
    QVERIFY(connectClient(b, server));

    // The counter belongs to the class, not to a client, so all three clients draw from it.
    const quint64 first = ObsClient::peekNextRequestId();
    QVERIFY(obsAwait(a.call("GetVersion")).ok());
    QVERIFY(obsAwait(b.call("GetVersion")).ok());
    QVERIFY(obsAwait(a.close()).ok());
    QVERIFY(connectClient(a, server));
    QVERIFY(obsAwait(a.call("GetVersion")).ok());
    // A send that fails still uses up its id.
    const auto failed = obsAwait(unconnected.call("GetVersion"));
    QCOMPARE(codeText(failed.error), QStringLiteral("none Not connected"));
    // Batch ids are recorded apart from single requests by the server.
    QVERIFY(obsAwait(b.callBatch({QJsonObject{{"requestType", "GetVersion"}}})).ok());
    QVERIFY(obsAwait(a.call("GetVersion")).ok());

    const auto id = [first](int offset) { return QString::number(first + offset); };
    // Trace: a uses first+0 and b uses first+1. a reconnects and uses first+2, so reconnecting
    // does not reset the counter. The failed send uses first+3 but never arrives, the batch uses
    // first+4, and a uses first+5.
    QCOMPARE(server.requestIds(), QStringList({id(0), id(1), id(2), id(5)}));
    QCOMPARE(server.batchRequestIds(), QStringList({id(4)}));
    // Six ids were taken in all, counting the one that was never sent.
    QCOMPARE(ObsClient::peekNextRequestId(), first + 6);
}

void TestObsClient::sendRules()
{
    FakeObsServer server;
    QVERIFY(server.listen());
    ObsClient client;

    // No socket.
    for (const auto &out : {obsAwait(client.call("GetVersion")), obsAwait(client.call("GetVersion", QJsonObject{}))}) {
        QVERIFY(out.error);
        QCOMPARE(out.error->code(), std::nullopt);
        QCOMPARE(out.error->text(), QStringLiteral("Not connected"));
    }
    // reidentify follows the same rule.
    QCOMPARE(obsAwait(client.reidentify({})).error->text(), QStringLiteral("Not connected"));

    // Socket open, not identified yet: calls started from the opening and Hello listeners.
    std::optional<QCoro::Task<QJsonValue>> fromOpened;
    std::optional<QCoro::Task<QJsonArray>> fromHello;
    {
        // Used as the context of both connections, so they are dropped when this block ends and do
        // not fire on later connects.
        QObject scope;
        // `opened` and `hello` come before Identified, so these calls must fail with "Socket not
        // identified" rather than being sent or queued.
        QObject::connect(&client, &ObsClient::opened, &scope, [&] { fromOpened.emplace(client.call("GetVersion")); });
        QObject::connect(&client, &ObsClient::hello, &scope, [&] { fromHello.emplace(client.callBatch({})); });
        QVERIFY(connectClient(client, server));
    }
    QVERIFY(fromOpened && fromHello);
    // The tasks are awaited only after the connect has finished, which shows they had already
    // failed on their own.
    for (const auto &error : {obsAwait(std::move(*fromOpened)).error, obsAwait(std::move(*fromHello)).error}) {
        QVERIFY(error);
        QCOMPARE(error->code(), std::nullopt);
        QCOMPARE(error->text(), QStringLiteral("Socket not identified"));
    }
    // Neither early call reached the server.
    QVERIFY(server.requests().isEmpty());

    // The request carries requestData only when given.
    QVERIFY(obsAwait(client.call("GetVersion")).ok());
    QVERIFY(obsAwait(client.call("GetInputList", QJsonObject{{"inputKind", "ffmpeg_source"}})).ok());
    QCOMPARE(server.requests().size(), 2);
    // A call without data sends no requestData key at all.
    QVERIFY(!server.requests().at(0).hasRequestData);
    QCOMPARE(server.requests().at(1).requestData, (QJsonObject{{"inputKind", "ffmpeg_source"}}));
}

void TestObsClient::requestTextOnTheWire_data()
{
    QTest::addColumn<QString>("requestType");
    QTest::addColumn<std::optional<QJsonObject>>("requestData");
    // Placeholder %1 stands for the request id, filled in with the value read just before the
    // call.
    QTest::addColumn<QString>("expected"); // %1: the request id

    // Wraps a scene name as an optional requestData object.
    const auto scene = [](const QString &name) { return std::optional(QJsonObject{{"sceneName", name}}); };
    QTest::newRow("no data") << "GetVersion" << std::optional<QJsonObject>()
                             << R"({"op":6,"d":{"requestId":"%1","requestType":"GetVersion"}})";
    QTest::newRow("plain name")
        << "SetCurrentProgramScene" << scene("Bench 4")
        << R"({"op":6,"d":{"requestData":{"sceneName":"Bench 4"},"requestId":"%1","requestType":"SetCurrentProgramScene"}})";
    QTest::newRow("quote")
        << "SetCurrentProgramScene" << scene(R"(Cam "B")")
        << R"({"op":6,"d":{"requestData":{"sceneName":"Cam \"B\""},"requestId":"%1","requestType":"SetCurrentProgramScene"}})";
    // The backslash is escaped and the forward slash is left as it is.
    QTest::newRow("backslash and slash")
        << "SetCurrentProgramScene" << scene(R"(a\b/c)")
        << R"({"op":6,"d":{"requestData":{"sceneName":"a\\b/c"},"requestId":"%1","requestType":"SetCurrentProgramScene"}})";
    QTest::newRow("controls and DEL") << "SetCurrentProgramScene"
                                      << scene(QString::fromUtf8("a\tb\nc\x01"
                                                                 "d\x7f"))
                                      << R"({"op":6,"d":{"requestData":{"sceneName":"a\tb\nc\u0001d)"
            + QString(QChar(0x7f)) + R"("},"requestId":"%1","requestType":"SetCurrentProgramScene"}})";
    QTest::newRow("beyond ASCII")
        << "SetCurrentProgramScene" << scene(QString::fromUtf8("Größe 🎥 配信"))
        << QString::fromUtf8(
               R"({"op":6,"d":{"requestData":{"sceneName":"Größe 🎥 配信"},"requestId":"%1","requestType":"SetCurrentProgramScene"}})");
    // A quote inside the request type is escaped the same way as inside data.
    QTest::newRow("odd request type") << R"(Get"Odd)" << std::optional<QJsonObject>()
                                      << R"({"op":6,"d":{"requestId":"%1","requestType":"Get\"Odd"}})";
    // Keys are sorted at every level ("a" before "b", "inputName" before "overlay"), the empty
    // object stays {}, and 2.5 and null keep their form.
    QTest::newRow("nested and empty data")
        << "SetInputSettings"
        << std::optional(QJsonObject{{"inputName", "Relay"}, {"overlay", true},
               {"inputSettings", QJsonObject{{"b", QJsonArray{1, 2.5, QJsonValue::Null}}, {"a", QJsonObject{}}}}})
        << R"({"op":6,"d":{"requestData":{"inputName":"Relay","inputSettings":{"a":{},"b":[1,2.5,null]},"overlay":true},"requestId":"%1","requestType":"SetInputSettings"}})";
}

// The text of a request is what the object {requestType, requestId, requestData} serialised by
// Qt reads, keys sorted, `op` before `d`; OBS and the fakes read it the same either way, but a
// change here would show in every capture and trace a streamer sends us.
void TestObsClient::requestTextOnTheWire()
{
    QFETCH(QString, requestType);
    QFETCH(std::optional<QJsonObject>, requestData);
    QFETCH(QString, expected);

    FakeObsServer server;
    QVERIFY(server.listen());
    ObsClient client;
    QVERIFY(connectClient(client, server));

    // Read just before the call, this is the id the call will use, since nothing else sends in
    // between.
    const quint64 id = ObsClient::peekNextRequestId();
    // The result is ignored; only the text the server saw matters here.
    obsAwait(client.call(requestType, requestData));
    QCOMPARE(server.messages().last(), expected.arg(id));
    // The same text as Qt writes the whole message; the fake read it back as it was meant.
    QJsonObject d{{"requestType", requestType}, {"requestId", QString::number(id)}};
    if (requestData)
        d.insert("requestData", *requestData);
    // Built by hand around the compact data object because a QJsonObject holding both keys would
    // sort "d" before "op".
    QCOMPARE(server.messages().last(),
        QString::fromUtf8("{\"op\":6,\"d\":" + QJsonDocument(d).toJson(QJsonDocument::Compact) + "}"));
    QCOMPARE(server.requests().last().requestType, requestType);
    // Without data the fake reports an empty object.
    QCOMPARE(server.requests().last().requestData, requestData.value_or(QJsonObject{}));
}

void TestObsClient::responsesMatchedInAnyOrder()
{
    FakeObsServer server;
    // Adds a scene that the SetCurrentProgramScene call further down names.
    server.addScene("Second");
    QVERIFY(server.listen());
    ObsClient client;
    QVERIFY(connectClient(client, server));

    server.holdResponses(true);
    auto video = client.call("GetVideoSettings");
    auto scenes = client.call("GetSceneList");
    auto version = client.call("GetVersion");
    // Waits until all three requests have reached the server before any answer is released.
    QTRY_COMPARE(server.heldCount(), 3);
    // Answers arrive in the reverse of send order. Each result is then checked for a field only
    // its own request returns, which shows the matching goes by request id.
    server.releaseHeldInReverse();
    server.holdResponses(false);

    const auto v = obsAwait(std::move(video));
    const auto s = obsAwait(std::move(scenes));
    const auto r = obsAwait(std::move(version));
    QVERIFY(v.ok() && s.ok() && r.ok());
    QCOMPARE(v.value->toObject().value("baseWidth").toInt(), 1920);
    QCOMPARE(s.value->toObject().value("currentProgramSceneName").toString(), QStringLiteral("Scene"));
    QCOMPARE(r.value->toObject().value("obsVersion").toString(), QStringLiteral("29.0.2"));

    // A response without responseData completes with nothing.
    const auto none = obsAwait(client.call("SetCurrentProgramScene", QJsonObject{{"sceneName", "Second"}}));
    QVERIFY(none.ok());
    // A missing responseData gives an undefined QJsonValue, not null.
    QVERIFY(none.value->isUndefined());
}

void TestObsClient::failedRequest_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("hasComment");
    QTest::addColumn<QString>("comment");
    QTest::newRow("with comment") << 600 << true << "No source was found by the name of `X`.";
    QTest::newRow("without comment") << 702 << false << "";
}

void TestObsClient::failedRequest()
{
    QFETCH(int, code);
    QFETCH(bool, hasComment);
    QFETCH(QString, comment);

    FakeObsServer server;
    QVERIFY(server.listen());
    ObsClient client;
    QVERIFY(connectClient(client, server));
    // The fake fails only the next StartStream, with this code and an optional comment.
    server.failNext("StartStream", code, hasComment ? std::optional<QString>(comment) : std::nullopt);
    const auto out = obsAwait(client.call("StartStream"));
    QVERIFY(out.error);
    QCOMPARE(out.error->code(), std::optional<int>(code));
    // Without a comment the error text is empty.
    QCOMPARE(out.error->text(), comment);
    // A failed request leaves the connection identified, and the next StartStream succeeds.
    QVERIFY(client.isIdentified());
    QVERIFY(obsAwait(client.call("StartStream")).ok());
}

void TestObsClient::droppedFrames_data()
{
    QTest::addColumn<QString>("frame");
    // Each row is a frame the client must ignore: bad JSON, a JSON array, a missing or wrongly
    // typed op or d, an unknown op, a response with an unknown id, or a Hello after the client is
    // identified.
    QTest::newRow("not json") << "this is not JSON {";
    QTest::newRow("json array") << "[5, {}]";
    QTest::newRow("no op") << R"({"d":{"eventType":"StreamStateChanged","eventData":{"outputActive":true}}})";
    QTest::newRow("no d") << R"({"op":5})";
    QTest::newRow("op as text") << R"({"op":"5","d":{"eventType":"StreamStateChanged"}})";
    QTest::newRow("unknown request id")
        << R"({"op":7,"d":{"requestId":"unknown","requestStatus":{"result":false,"code":600}}})";
    QTest::newRow("unknown op") << R"({"op":42,"d":{}})";
    QTest::newRow("unexpected hello") << R"({"op":0,"d":{"rpcVersion":1}})";
}

void TestObsClient::droppedFrames()
{
    QFETCH(QString, frame);
    FakeObsServer server;
    QVERIFY(server.listen());
    ObsClient client;
    QVERIFY(connectClient(client, server));
    // Created after the connect, so the log can only hold signals caused by the junk frame.
    EventLog log(client);
    int events = 0;
    QObject::connect(&client, &ObsClient::obsEvent, [&] { ++events; });

    // A call waits while the junk arrives and must still get its own answer afterwards.
    server.holdResponses(true);
    auto pending = client.call("GetVideoSettings");
    QTRY_COMPARE(server.heldCount(), 1);
    // Sent while the call is held, so the junk lands between the request and its answer.
    server.sendRaw(frame);
    server.holdResponses(false);
    server.releaseHeld();
    const auto out = obsAwait(std::move(pending));
    QVERIFY2(out.ok(), qPrintable(codeText(out.error)));
    QCOMPARE(out.value->toObject().value("baseHeight").toInt(), 1080);

    QVERIFY(client.isIdentified());
    // The junk produced no obsEvent and no client signal, and the connection still works.
    QCOMPARE(events, 0);
    QCOMPARE(log.entries, QStringList());
    QVERIFY(obsAwait(client.call("GetVersion")).ok());
}

void TestObsClient::eventsAndListeners()
{
    FakeObsServer server;
    QVERIFY(server.listen());
    ObsClient client;
    QVERIFY(connectClient(client, server));

    // One signal carries every OBS event with its type; a receiver that goes stops receiving.
    QStringList calls;
    auto *first = new QObject;
    QObject::connect(&client, &ObsClient::obsEvent, first, [&](const QString &type, const QJsonValue &data) {
        if (type == "StreamStateChanged")
            calls << QStringLiteral("first:%1").arg(data.toObject().value("outputState").toString());
    });
    // A second receiver through recordEvents that keeps only three event types.
    recordEvents(client, calls, [](const QString &type, const QJsonValue &data) {
        if (type == "StreamStateChanged")
            return QStringLiteral("second:%1").arg(data.toObject().value("outputActive").toBool());
        // An event sent without eventData reaches receivers as an undefined value.
        if (type == "InputCreated")
            return QStringLiteral("input:%1").arg(data.isUndefined() ? "no data" : "data");
        if (type == "SceneCreated")
            return QStringLiteral("scene:%1").arg(data.toObject().value("sceneName").toString());
        return QString();
    });

    QVERIFY(obsAwait(client.call("StartStream")).ok());
    // StartStream makes the fake emit two StreamStateChanged events, STARTING then STARTED. Each
    // event reaches both receivers in connection order, which makes four entries.
    QTRY_COMPARE(calls.size(), 4);
    QCOMPARE(calls,
        QStringList(
            {"first:OBS_WEBSOCKET_OUTPUT_STARTING", "second:0", "first:OBS_WEBSOCKET_OUTPUT_STARTED", "second:1"}));

    calls.clear();
    delete first;
    server.emitEvent("StreamStateChanged", QJsonObject{{"outputActive", false}});
    server.emitEvent("InputCreated");
    server.emitEvent("SceneCreated", QJsonObject{{"sceneName", "Intro"}});
    QTRY_COMPARE(calls.size(), 3);
    // Only the recordEvents receiver is left, and it still sees each wanted type.
    QCOMPARE(calls, QStringList({"second:0", "input:no data", "scene:Intro"}));
}

void TestObsClient::listenerChangesDuringEmission()
{
    FakeObsServer server;
    QVERIFY(server.listen());
    ObsClient client;
    QVERIFY(connectClient(client, server));

    // A receiver that disconnects itself and another one, and connects a third, while the event
    // is being delivered: the removed ones are not called, the new one waits for the next event.
    QStringList calls;
    // Declared before the connects so the first lambda can refer to its own connection and to the
    // one made after it.
    QMetaObject::Connection self, victim;
    self = QObject::connect(&client, &ObsClient::obsEvent, [&] {
        calls << "self";
        QObject::disconnect(self);
        QObject::disconnect(victim);
        QObject::connect(&client, &ObsClient::obsEvent, [&] { calls << "added"; });
    });
    QObject::connect(&client, &ObsClient::obsEvent, [&] { calls << "stays"; });
    victim = QObject::connect(&client, &ObsClient::obsEvent, [&] { calls << "victim"; });

    server.emitEvent("CurrentSceneCollectionChanged");
    // In Qt, a connection removed while a signal is being delivered is not called for that
    // emission, and one added during it is not called until the next.
    QTRY_COMPARE(calls, QStringList({"self", "stays"}));
    calls.clear();
    server.emitEvent("CurrentSceneCollectionChanged");
    // "added" was connected once, since `self` was already gone; it runs after "stays" because it
    // was connected later.
    QTRY_COMPARE(calls, QStringList({"stays", "added"}));
}

void TestObsClient::connectWhileConnected()
{
    FakeObsServer server;
    QVERIFY(server.listen());
    ObsClient client;
    QVERIFY(connectClient(client, server));
    // Created after the first connect, so only the reconnect is logged.
    EventLog log(client);
    // Connecting again first closes the current connection with code 1000, while the client still
    // counts as identified, and then runs a whole new handshake.
    QVERIFY(connectClient(client, server));
    QCOMPARE(
        log.withoutBareErrors(), QStringList({"ConnectionClosed(1000,)", "ConnectionOpened", "Hello", "Identified"}));
    QCOMPARE(log.identifiedDuringClose, QList<bool>({true}));
    // QTRY because the server sees the old connection close asynchronously.
    QTRY_COMPARE(server.connectionCount(), 1);
    QVERIFY(obsAwait(client.call("GetVersion")).ok());
}

void TestObsClient::closeSocket()
{
    FakeObsServer server;
    QVERIFY(server.listen());
    ObsClient client;
    EventLog log(client);
    // A timeout of 0 means the close must be complete at once. Closing a client that never opened
    // emits nothing.
    QVERIFY(obsAwait(client.close(), 0).ok()); // completes at once: no wait allowed
    QCOMPARE(log.entries, QStringList());

    QVERIFY(connectClient(client, server));
    log.entries.clear();
    QVERIFY(obsAwait(client.close()).ok());
    // A normal close gives code 1000 with no reason.
    QCOMPARE(log.withoutBareErrors(), QStringList({"ConnectionClosed(1000,)"}));
    QCOMPARE(log.identifiedDuringClose, QList<bool>({true}));
    QVERIFY(!client.isIdentified());
    // A second close completes at once and emits no further close.
    QVERIFY(obsAwait(client.close(), 0).ok());
    QCOMPARE(log.count("ConnectionClosed"), 1);
    QTRY_COMPARE(server.connectionCount(), 0);
    // After close the client behaves as never connected.
    QCOMPARE(obsAwait(client.call("GetVersion")).error->text(), QStringLiteral("Not connected"));
}

void TestObsClient::subprotocol_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QString>("error");
    // With no subprotocol from the server the socket opens and the client then closes it with
    // 1000. The attempt fails with code -1 and a text of the client's own.
    QTest::newRow("none") << int(FakeObsServer::SubprotocolMode::None)
                          << QStringList({"ConnectionOpened", "ConnectionClosed(1000,)"})
                          << "-1 Server sent no subprotocol";
    // Qt refuses the handshake itself when the server picks a subprotocol it was not offered, so
    // the socket never opens and the attempt ends with the transport's error text.
    const QString refused =
        QStringLiteral("WebSocket server has chosen protocol obswebsocket.msgpack which has not been requested");
    // Here the error entry has text, so withoutBareErrors keeps it.
    QTest::newRow("wrong") << int(FakeObsServer::SubprotocolMode::Wrong)
                           << QStringList(
                                  {QStringLiteral("ConnectionError(-1,%1)").arg(refused), "ConnectionClosed(1000,)"})
                           << QStringLiteral("-1 %1").arg(refused);
}

void TestObsClient::subprotocol()
{
    QFETCH(int, mode);
    QFETCH(QStringList, events);
    QFETCH(QString, error);

    FakeObsServer server;
    server.setSubprotocolMode(FakeObsServer::SubprotocolMode(mode));
    QVERIFY(server.listen());
    ObsClient client;
    EventLog log(client);
    const auto out = obsAwait(client.open(server.url(), QString(), kRpc1));
    QVERIFY(out.error);
    QCOMPARE(codeText(out.error), error);
    QCOMPARE(log.withoutBareErrors(), events);
    QVERIFY(!client.isIdentified());
    // In both modes the attempt ends before any Identify is sent.
    QVERIFY(server.identifyMessages().isEmpty());
    // Flushes queued work so a late second close would show in the count.
    drainEvents();
    QCOMPARE(log.count("ConnectionClosed"), 1);
}

void TestObsClient::transportErrors()
{
    // The server drops the TCP connection during the opening handshake: Qt reports the peer's close
    // as a transport error without text, which does not end the attempt by itself; the close that
    // follows does, with its own code.
    {
        FakeObsServer server;
        QVERIFY(server.listen());
        // Drops every connection as soon as one arrives, during the opening handshake.
        QObject::connect(&server, &FakeObsServer::clientConnected, &server, [&] { server.dropAll(); });
        ObsClient client;
        EventLog log(client);
        const auto out = obsAwait(client.open(server.url(), QString(), kRpc1));
        // The attempt ends with the close's code 1006 and empty text, not with the transport
        // error.
        QCOMPARE(codeText(out.error), QStringLiteral("1006 "));
        // Compared unfiltered, because here the bare error is expected.
        QCOMPARE(log.entries, QStringList({"ConnectionError(-1,)", "ConnectionClosed(1006,)"}));
    }
    // Nothing listens: a transport error with text ends the attempt with that text.
    {
        // Takes a port from the OS and closes it again, so nothing listens on it for the connect
        // below.
        QTcpServer reserve;
        QVERIFY(reserve.listen(QHostAddress::LocalHost, 0));
        const quint16 port = reserve.serverPort();
        reserve.close();
        ObsClient client;
        EventLog log(client);
        const auto out = obsAwait(client.open(QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(port)), QString(), kRpc1));
        QVERIFY(out.error);
        QCOMPARE(out.error->code(), std::optional<int>(-1));
        QVERIFY(!out.error->text().isEmpty());
        // The error's text becomes the attempt's text, and a 1006 close follows it.
        QCOMPARE(log.entries,
            QStringList({QStringLiteral("ConnectionError(-1,%1)").arg(out.error->text()), "ConnectionClosed(1006,)"}));
        drainEvents();
        QCOMPARE(log.count("ConnectionClosed"), 1);
    }
}

void TestObsClient::closeFailsPendingRequests()
{
    FakeObsServer server;
    QVERIFY(server.listen());
    ObsClient client;
    QVERIFY(connectClient(client, server));
    EventLog log(client);

    server.holdResponses(true);
    auto call = client.call("GetSceneList");
    auto batch = client.callBatch({QJsonObject{{"requestType", "GetVersion"}}});
    // Both the single call and the batch are waiting when the server closes.
    QTRY_COMPARE(server.heldCount(), 2);
    // A close frame with a code and reason fails every pending request with that code and reason.
    server.closeAll(4011, "Kicked by server");

    const auto c = obsAwait(std::move(call));
    const auto b = obsAwait(std::move(batch));
    QCOMPARE(codeText(c.error), QStringLiteral("4011 Kicked by server"));
    QCOMPARE(codeText(b.error), QStringLiteral("4011 Kicked by server"));
    QCOMPARE(log.withoutBareErrors(), QStringList({"ConnectionClosed(4011,Kicked by server)"}));
    QCOMPARE(log.identifiedDuringClose, QList<bool>({true}));
    QVERIFY(!client.isIdentified());

    // The same without a close frame: a request waiting when the TCP connection drops.
    server.holdResponses(false);
    QVERIFY(connectClient(client, server));
    server.holdResponses(true);
    auto dropped = client.call("GetVersion");
    // The count reaches 3, not 1: the two responses held before the close were never released and
    // still count.
    QTRY_COMPARE(server.heldCount(), 3);
    server.dropAll();
    // No close frame, so the waiting call gets code 1006 with an empty text.
    QCOMPARE(codeText(obsAwait(std::move(dropped)).error), QStringLiteral("1006 "));
    // One close per connection, two in all.
    QCOMPARE(log.count("ConnectionClosed"), 2);
}

void TestObsClient::destroyedWhileWaiting()
{
    FakeObsServer server;
    QVERIFY(server.listen());

    // A call waiting for its answer.
    auto *client = new ObsClient;
    QVERIFY(connectClient(*client, server));
    server.holdResponses(true);
    auto pending = client->call("GetVersion");
    QTRY_COMPARE(server.heldCount(), 1);
    // Deleting the client must finish the pending task with an error rather than leave it waiting.
    delete client;
    auto out = obsAwait(std::move(pending));
    QVERIFY(out.finished && out.error);
    // Released only after the client is gone, so the answer has no one to reach.
    server.releaseHeld();

    // A connect waiting for Hello, the client deleted from a listener of its own.
    server.holdResponses(false);
    client = new ObsClient;
    // No context object; the lambda deletes the client while it is emitting `opened`, and clears
    // the pointer so the check below can see that it ran.
    QObject::connect(client, &ObsClient::opened, [&] {
        delete client;
        client = nullptr;
    });
    // client->open is called before the deletion, and its task must still finish with an error.
    auto connecting = obsAwait(client->open(server.url(), QString(), kRpc1));
    QVERIFY(connecting.finished && connecting.error);
    QVERIFY(!client);

    // Deleted inside its own close emission while a call waits.
    client = new ObsClient;
    QVERIFY(connectClient(*client, server));
    // The close emission deletes its own client while a call is waiting.
    QObject::connect(client, &ObsClient::closed, [&] {
        delete client;
        client = nullptr;
    });
    server.holdResponses(true);
    auto waiting = client->call("GetVersion");
    QTRY_VERIFY(server.heldCount() >= 1);
    // The waiting call must still finish with an error after the client is deleted inside closed.
    server.closeAll(1001, "Going away");
    out = obsAwait(std::move(waiting));
    QVERIFY(out.finished && out.error);
    QVERIFY(!client);
}

void TestObsClient::batchAndReidentify()
{
    FakeObsServer server;
    QVERIFY(server.listen());
    ObsClient client;
    QVERIFY(connectClient(client, server));

    const auto batch = obsAwait(
        client.callBatch({QJsonObject{{"requestType", "GetVersion"}}, QJsonObject{{"requestType", "NoSuchRequest"}}},
            QJsonObject{{"haltOnFailure", false}}));
    QVERIFY(batch.ok());
    QCOMPARE(batch.value->size(), 2);
    // An unknown request type is reported inside the batch with status code 204, and the batch as
    // a whole still succeeds.
    QCOMPARE(batch.value->at(1).toObject().value("requestStatus").toObject().value("code").toInt(), 204);

    // reidentify returns the Identified data again, including the negotiated RPC version.
    const auto again = obsAwait(client.reidentify(QJsonObject{{"eventSubscriptions", 0}}));
    QVERIFY(again.ok());
    QCOMPARE(again.value->value("negotiatedRpcVersion").toInt(), 1);
}

// Runs the slots under a QCoreApplication with no GUI. The .moc include below is needed because
// the Q_OBJECT class is declared in this .cpp; the slots defined after it are still part of that
// class.
QTEST_GUILESS_MAIN(TestObsClient)
#include "tst_obsclient.moc"

void TestObsClient::silentPeerFailsTheAttempt_data()
{
    // With None the peer is a bare QTcpServer that accepts TCP and never takes part in the
    // WebSocket handshake.
    QTest::addColumn<int>("silence"); // FakeObsServer::Silence; None: a TCP server that never answers
    QTest::newRow("accepts TCP, never answers") << int(FakeObsServer::Silence::None);
    QTest::newRow("never sends Hello") << int(FakeObsServer::Silence::NoHello);
    QTest::newRow("never answers Identify") << int(FakeObsServer::Silence::NoIdentified);
}

// A peer that stops talking part-way to Identified: the attempt fails once the deadline passes,
// its socket is gone, and the same client then connects to a healthy OBS.
void TestObsClient::silentPeerFailsTheAttempt()
{
    QFETCH(int, silence);
    // Injected with setClock before open, so the handshake deadline runs on this clock and moves
    // only when the test advances it.
    FakeClock clock;
    FakeObsServer server;
    QTcpServer mute;
    QUrl url;
    if (silence == int(FakeObsServer::Silence::None)) {
        QVERIFY(mute.listen(QHostAddress::LocalHost, 0));
        url = QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(mute.serverPort()));
    } else {
        server.setSilence(FakeObsServer::Silence(silence));
        QVERIFY(server.listen());
        url = server.url();
    }
    ObsClient client;
    client.setClock(clock);
    EventLog log(client);
    auto attempt = client.open(url, QString(), kRpc1);
    // Waits until the attempt reaches the step where the peer goes silent.
    if (silence == int(FakeObsServer::Silence::None))
        QTRY_VERIFY(mute.hasPendingConnections());
    else if (silence == int(FakeObsServer::Silence::NoHello))
        QTRY_COMPARE(server.connectionCount(), 1);
    else
        QTRY_COMPARE(server.identifyMessages().size(), 1);
    // Lets the client arm its deadline before the clock moves.
    drainEvents();
    // One millisecond short of HandshakeDeadline the attempt must still be waiting; the last
    // millisecond makes it fail, so the deadline fires once the full span has passed.
    clock.advance(ObsClient::HandshakeDeadline - std::chrono::milliseconds(1));
    drainEvents();
    QVERIFY(!attempt.isReady());
    clock.advance(std::chrono::milliseconds(1));
    const auto out = obsAwait(std::move(attempt));
    // A timeout has code -1 and the client's TimeoutMessage.
    QCOMPARE(codeText(out.error), QStringLiteral("-1 ") + ObsClient::TimeoutMessage);
    QVERIFY(!client.isIdentified());
    drainEvents();
    // Exactly one close, even after queued work has run.
    QCOMPARE(log.count("ConnectionClosed"), 1);
    // A bare QTcpServer has no connection count, so only the fake is checked for the closed
    // socket.
    if (silence != int(FakeObsServer::Silence::None))
        QTRY_COMPARE(server.connectionCount(), 0);

    // The timed-out attempt leaves the client able to connect to a new server.
    FakeObsServer healthy;
    QVERIFY(healthy.listen());
    QVERIFY(connectClient(client, healthy));
    QVERIFY(client.isIdentified());
}

// A request OBS never answers fails after its deadline, the connection stays up, and the late
// answer is dropped without touching a later request.
void TestObsClient::unansweredRequestFails()
{
    FakeClock clock;
    FakeObsServer server;
    QVERIFY(server.listen());
    ObsClient client;
    client.setClock(clock);
    QVERIFY(connectClient(client, server));

    server.holdResponses(true);
    auto call = client.call("GetVersion");
    auto batch = client.callBatch({QJsonObject{{"requestType", "GetVersion"}}});
    QTRY_COMPARE(server.heldCount(), 2);
    // The same boundary as the handshake test: 1 ms before RequestDeadline nothing has failed, and
    // at the deadline both the call and the batch fail.
    clock.advance(ObsClient::RequestDeadline - std::chrono::milliseconds(1));
    QVERIFY(!call.isReady() && !batch.isReady());
    clock.advance(std::chrono::milliseconds(1));
    QCOMPARE(codeText(obsAwait(std::move(call)).error), QStringLiteral("-1 ") + ObsClient::TimeoutMessage);
    QCOMPARE(codeText(obsAwait(std::move(batch)).error), QStringLiteral("-1 ") + ObsClient::TimeoutMessage);
    // A request timeout does not close the connection.
    QVERIFY(client.isIdentified());

    server.holdResponses(false);
    // The stale GetVersion answers now arrive; the next call must get its own GetStreamStatus
    // answer, not one of them.
    server.releaseHeld();
    const auto next = obsAwait(client.call("GetStreamStatus"));
    QVERIFY(!next.error);
    QCOMPARE(next.value->toObject().value("outputActive").toBool(), false);
}

void TestObsClient::requestWhileObsLoads_data()
{
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("expected");
    // Each row ends a retried request a different way; `expected` is either the stream state or
    // the error's "code text".
    QTest::newRow("loading ends") << "loaded"
                                  << "active";
    QTest::newRow("OBS closes the connection") << "closed"
                                               << "4011 Kicked by server";
    QTest::newRow("connection drops") << "dropped"
                                      << "1006 ";
    QTest::newRow("OBS never finishes loading") << "never"
                                                << "207 OBS is not ready to perform the request.";
}

// OBS 30 identifies a client while it still loads and refuses requests with 207 for a moment: the
// caller gets OBS's real answer once it has loaded, and nothing waits for ever.
void TestObsClient::requestWhileObsLoads()
{
    QFETCH(QString, end);
    QFETCH(QString, expected);

    FakeClock clock;
    FakeObsServer server;
    QVERIFY(server.listen());
    // An active stream makes success read "active", which a default result would not.
    server.setStreamActive(true);
    // While loading, the fake refuses requests with 207.
    server.setLoading(true);
    ObsClient client;
    client.setClock(clock);
    QVERIFY(connectClient(client, server));

    const qint64 start = clock.nowMs();
    auto call = client.call("GetStreamStatus");
    // Moves the clock a pause at a time until `done`; false when it never comes.
    const auto pausesUntil = [&](const std::function<bool()> &done, int most) {
        for (int i = 0; i < most && !done(); ++i) {
            clock.advance(ObsClient::NotReadyPause);
            (void)QTest::qWaitFor(done, 100);
        }
        return done();
    };
    QTRY_COMPARE(server.requests().size(), 1);
    // A second try comes only after the clock moves, and the call has not yet finished.
    QVERIFY(pausesUntil([&] { return server.requests().size() >= 2; }, 20));
    QVERIFY(!call.isReady());
    // Each try is a request of its own.
    QVERIFY(server.requests().at(0).requestId != server.requests().at(1).requestId);

    if (end == QLatin1String("loaded")) {
        server.setLoading(false);
        // Once loading ends, the next try succeeds and the call completes.
        QVERIFY(pausesUntil([&] { return call.isReady(); }, 20));
    } else if (end == QLatin1String("closed")) {
        // A close while the client waits between tries fails the call with that close's code and
        // reason.
        server.closeAll(4011, "Kicked by server");
    } else if (end == QLatin1String("dropped")) {
        // A dropped connection fails the call with 1006 and empty text.
        server.dropAll();
    } else {
        // How many pauses fit in the allowance; the loop allows twice that many rounds, each
        // waiting for one more try or for the call to finish.
        const int pauses = int(ObsClient::NotReadyAllowance / ObsClient::NotReadyPause);
        for (int i = 0; i < 2 * pauses && !call.isReady(); ++i) {
            const auto before = server.requests().size();
            QVERIFY(pausesUntil([&] { return server.requests().size() > before || call.isReady(); }, 20));
        }
        QVERIFY(call.isReady());
        // It went on asking for the whole allowance, and not much longer.
        QVERIFY(clock.nowMs() - start >= ObsClient::NotReadyAllowance.count());
        // The upper bound leaves room for up to 20 extra pauses past the allowance.
        QVERIFY(clock.nowMs() - start <= (ObsClient::NotReadyAllowance + 20 * ObsClient::NotReadyPause).count());
    }
    const auto out = obsAwait(std::move(call));
    QVERIFY(out.finished);
    // Error rows compare the code text; the success row maps outputActive to a word.
    if (out.error)
        QCOMPARE(codeText(out.error), expected);
    else
        QCOMPARE(out.value->toObject().value("outputActive").toBool() ? QStringLiteral("active")
                                                                      : QStringLiteral("inactive"),
            expected);
    // Nothing goes on asking.
    const auto asked = server.requests().size();
    // A whole allowance passes after the call has finished, and no further try is sent.
    clock.advance(ObsClient::NotReadyAllowance);
    drainEvents();
    QCOMPARE(server.requests().size(), asked);
}
