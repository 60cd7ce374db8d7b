// The parts of FakeObsServer that real OBS Studio 29 cannot check (obs-websocket 5.1.0 has no
// inputUuid), seen through ObsClient as the relay code sees them.

#include "fakeobsserver.h"
#include "obs/obsclient.h"

#include <QTest>

// Registering StreamStart with the meta-type system is what lets streamOutputChoices_data use it
// as a QTest column type and lets QFETCH read it back.
Q_DECLARE_METATYPE(FakeObsServer::StreamStart)

namespace {
// Turns a request's failure into "<code> <text>", with 0 when the failure has no code, or into
// "ok" when there is none, so one QCOMPARE checks both code and message; a failure with code 500
// and empty text gives "500 ", as liveStreamStates expects.
QString outcome(const std::optional<Failure> &e)
{
    return e ? QStringLiteral("%1 %2").arg(e->code().value_or(0)).arg(e->text()) : QStringLiteral("ok");
}

// Every StreamStateChanged the client hears, as "<outputState> <outputActive>".
void recordStreamStates(ObsClient &client, QStringList &states)
{
    // The bool goes through QString::arg as a number, which is why the expected strings end in 1
    // or 0; the lambda keeps a reference to states, so the list must be alive whenever the client
    // emits.
    QObject::connect(&client, &ObsClient::obsEvent, [&states](const QString &type, const QJsonValue &data) {
        // Only stream-state events are recorded; any other event the client hears is dropped here.
        if (type == "StreamStateChanged")
            states << QStringLiteral("%1 %2")
                          .arg(data.toObject().value("outputState").toString())
                          .arg(data.toObject().value("outputActive").toBool());
    });
}
} // namespace

// Each private slot is a QtTest test function, and a slot with a _data companion runs once per row
// of the table that companion builds.
class TestFakeObsServer : public QObject
{
    Q_OBJECT
private slots:
    void inputsWithUuids();
    void removedInputsLinger_data();
    void removedInputsLinger();
    void settingsChangedFrom54_data();
    void settingsChangedFrom54();
    void scenesAsEachVersionLists_data();
    void scenesAsEachVersionLists();
    void loadingRefusesRequests();
    void liveStreamStates();
    void streamOutputChoices_data();
    void streamOutputChoices();
};

// Walks one input through create, list, both kinds of settings update, media state, transform and
// removal, checking at each step that the 36-character UUID is what addresses it and what its
// events carry.
void TestFakeObsServer::inputsWithUuids()
{
    FakeObsServer server;
    // Camera is added before the server listens, so it takes scene item 1 and the input the client
    // creates becomes item 2.
    server.addInput("Camera", "v4l2_input", {}, "Scene");
    QVERIFY(server.listen());
    ObsClient client;
    QVERIFY(obsAwait(client.open(server.url(), {}, {{"rpcVersion", 1}})).ok());
    QStringList events;
    // Records each event's UUID length rather than the UUID, because the UUID is unknown until
    // CreateInput answers; "Relay:36" proves the event carried a full UUID.
    QObject::connect(&client, &ObsClient::obsEvent, [&events](const QString &type, const QJsonValue &data) {
        if (type == "InputCreated" || type == "InputRemoved")
            events << type + ":" + data.toObject().value("inputName").toString() + ":"
                    + QString::number(data.toObject().value("inputUuid").toString().size());
    });

    // kestrap_managed is set here so that the later overlay merge can show it survives a change to
    // input alone.
    const auto created = obsAwait(client.call("CreateInput",
        QJsonObject{{"sceneName", "Scene"}, {"inputName", "Relay"}, {"inputKind", "ffmpeg_source"},
            {"inputSettings", QJsonObject{{"input", "srt://a"}, {"kestrap_managed", true}}},
            {"sceneItemEnabled", true}}));
    QVERIFY(created.ok());
    const QString uuid = created.value->toObject().value("inputUuid").toString();
    QCOMPARE(uuid.size(), 36);
    QCOMPARE(created.value->toObject().value("sceneItemId").toInt(), 2); // Camera is item 1
    // QTRY_COMPARE spins the event loop until the event arrives, since it may reach the client
    // after the answer to CreateInput.
    QTRY_COMPARE(events, QStringList({"InputCreated:Relay:36"}));

    const auto list = obsAwait(client.call("GetInputList", QJsonObject{{"inputKind", "ffmpeg_source"}}));
    // Filtering by inputKind leaves only Relay, reported with unversionedInputKind equal to its
    // kind; without a filter the list also holds Camera, hence 2.
    QCOMPARE(list.value->toObject().value("inputs").toArray(),
        QJsonArray({QJsonObject{{"inputName", "Relay"}, {"inputKind", "ffmpeg_source"},
            {"unversionedInputKind", "ffmpeg_source"}, {"inputUuid", uuid}}}));
    QCOMPARE(obsAwait(client.call("GetInputList")).value->toObject().value("inputs").toArray().size(), 2);

    // overlay true merges, overlay false replaces.
    const QJsonObject byUuid{{"inputUuid", uuid}};
    QVERIFY(obsAwait(
        client.call("SetInputSettings",
            QJsonObject{{"inputUuid", uuid}, {"inputSettings", QJsonObject{{"input", "srt://b"}}}, {"overlay", true}}))
                .ok());
    QCOMPARE(obsAwait(client.call("GetInputSettings", byUuid)).value->toObject().value("inputSettings").toObject(),
        (QJsonObject{{"input", "srt://b"}, {"kestrap_managed", true}}));
    QVERIFY(obsAwait(
        client.call("SetInputSettings",
            QJsonObject{{"inputUuid", uuid}, {"inputSettings", QJsonObject{{"input", "srt://c"}}}, {"overlay", false}}))
                .ok());
    // Read on the server side: overlay false replaced the whole object, so kestrap_managed is
    // gone.
    QCOMPARE(server.input(uuid)->settings, (QJsonObject{{"input", "srt://c"}}));

    // Media state is driven from the server, and GetMediaInputStatus by UUID must report exactly
    // what was set.
    server.setMediaState(uuid, "OBS_MEDIA_STATE_ERROR");
    QCOMPARE(obsAwait(client.call("GetMediaInputStatus", byUuid)).value->toObject().value("mediaState").toString(),
        QStringLiteral("OBS_MEDIA_STATE_ERROR"));

    QVERIFY(obsAwait(client.call("SetSceneItemTransform",
                         QJsonObject{{"sceneName", "Scene"}, {"sceneItemId", 2},
                             {"sceneItemTransform", QJsonObject{{"boundsWidth", 1920.0}}}}))
                .ok());
    // Index 1 of the server's item list is Relay (item id 2), Camera being index 0.
    QCOMPARE(server.sceneItems("Scene").at(1).transform.value("boundsWidth").toDouble(), 1920.0);

    // With removed inputs not kept, removal takes effect at once, unlike in removedInputsLinger.
    server.setKeepsRemovedInputs(false);
    QVERIFY(obsAwait(client.call("RemoveInput", byUuid)).ok());
    QTRY_COMPARE(events, QStringList({"InputCreated:Relay:36", "InputRemoved:Relay:36"}));
    // Once gone, lookups by UUID fail with code 600 and a message that quotes the UUID.
    QCOMPARE(outcome(obsAwait(client.call("GetInputSettings", byUuid)).error),
        QStringLiteral("600 No source was found by the UUID of `%1`.").arg(uuid));
    QCOMPARE(server.sceneItems("Scene").size(), 1);
}

// As OBS 29 does (tst_relay_realobs sees it), a removed input stays while something holds it:
// listed, answering, keeping its name; removing it again says nothing more.
void TestFakeObsServer::removedInputsLinger_data()
{
    QTest::addColumn<bool>("uuids");
    // The "5.1" row has no input UUIDs, so the test addresses the input by name there and by UUID
    // otherwise.
    QTest::newRow("5.3 and later") << true;
    QTest::newRow("5.1") << false;
}

void TestFakeObsServer::removedInputsLinger()
{
    QFETCH(bool, uuids);
    FakeObsServer server;
    server.setInputUuids(uuids);
    const QString uuid = server.addInput("Relay", "ffmpeg_source", {{"input", "srt://a"}}, "Scene");
    QVERIFY(server.listen());
    ObsClient client;
    QVERIFY(obsAwait(client.open(server.url(), {}, {{"rpcVersion", 1}})).ok());
    QStringList events;
    // Every event is recorded, not just input ones, so the comparison below also proves the second
    // removal sent nothing at all.
    QObject::connect(&client, &ObsClient::obsEvent, [&events](const QString &type, const QJsonValue &data) {
        events << type + ":" + data.toObject().value("inputName").toString();
    });
    const QJsonObject address = uuids ? QJsonObject{{"inputUuid", uuid}} : QJsonObject{{"inputName", "Relay"}};
    const auto names = [&] {
        QStringList out;
        const auto list = obsAwait(client.call("GetInputList"));
        for (const auto &input : list.value->toObject().value("inputs").toArray())
            out << input.toObject().value("inputName").toString();
        return out;
    };

    QVERIFY(obsAwait(client.call("RemoveInput", address)).ok());
    // Removing the lingering input a second time still answers success.
    QVERIFY(obsAwait(client.call("RemoveInput", address)).ok());
    QVERIFY(obsAwait(client.call("GetVersion")).ok()); // events sent before its answer have arrived
    QCOMPARE(events, QStringList({"InputRemoved:Relay"}));
    // The removed input is still listed, still answers for its settings, and reports an ended
    // media state.
    QCOMPARE(names(), QStringList({"Relay"}));
    QCOMPARE(obsAwait(client.call("GetInputSettings", address)).value->toObject().value("inputSettings"),
        QJsonValue(QJsonObject{{"input", "srt://a"}}));
    QCOMPARE(obsAwait(client.call("GetMediaInputStatus", address)).value->toObject().value("mediaState"),
        QJsonValue("OBS_MEDIA_STATE_ENDED"));
    // Its scene item stays too, and its name stays taken, so creating "Relay" again fails with
    // 601.
    QCOMPARE(server.sceneItems("Scene").size(), 1);
    const QJsonObject create{{"sceneName", "Scene"}, {"inputName", "Relay"}, {"inputKind", "ffmpeg_source"}};
    QCOMPARE(outcome(obsAwait(client.call("CreateInput", create)).error),
        QStringLiteral("601 A source already exists by that input name."));

    // Releasing the held inputs drops both the input and its scene item, after which the name is
    // free and CreateInput succeeds.
    server.releaseRemovedInputs();
    QCOMPARE(names(), QStringList());
    QCOMPARE(server.sceneItems("Scene").size(), 0);
    QVERIFY(obsAwait(client.call("CreateInput", create)).ok());
    QCOMPARE(names(), QStringList({"Relay"}));
}

// obs-websocket tells of changed settings from 5.4 on, whoever changed them.
void TestFakeObsServer::settingsChangedFrom54_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("uuids");
    QTest::addColumn<bool>("sent");
    // Each row sets the version and whether inputs have UUIDs; only 5.4.0 and later expect
    // InputSettingsChanged.
    QTest::newRow("5.1.0") << "5.1.0" << false << false;
    QTest::newRow("5.3.4") << "5.3.4" << true << false;
    QTest::newRow("5.4.0") << "5.4.0" << true << true;
    QTest::newRow("5.5.2") << "5.5.2" << true << true;
}

void TestFakeObsServer::settingsChangedFrom54()
{
    QFETCH(QString, version);
    QFETCH(bool, uuids);
    QFETCH(bool, sent);
    FakeObsServer server;
    server.setObsWebSocketVersion(version);
    server.setInputUuids(uuids);
    // latency is present only so the event can show the settings after the change, not just the
    // fields sent.
    const QString uuid = server.addInput("Relay", "ffmpeg_source", {{"input", "srt://a"}, {"latency", 200}});
    QVERIFY(server.listen());
    ObsClient client;
    QVERIFY(obsAwait(client.open(server.url(), {}, {{"rpcVersion", 1}})).ok());
    QList<QJsonValue> changes;
    QObject::connect(&client, &ObsClient::obsEvent, [&changes](const QString &type, const QJsonValue &data) {
        if (type == "InputSettingsChanged")
            changes << data;
    });
    // No overlay field is sent, and the expected event still carries latency 200, so the fake
    // merges in that case.
    QVERIFY(obsAwait(client.call("SetInputSettings",
                         QJsonObject{{"inputName", "Relay"}, {"inputSettings", QJsonObject{{"input", "srt://b"}}}}))
                .ok());
    // The GetVersion round trip lets any event sent before its answer arrive, so an empty list
    // really means none was sent.
    QVERIFY(obsAwait(client.call("GetVersion")).ok());
    if (!sent) {
        QCOMPARE(changes, QList<QJsonValue>());
        return;
    }
    QCOMPARE(changes,
        QList<QJsonValue>({QJsonObject{{"inputName", "Relay"}, {"inputUuid", uuid},
            {"inputSettings", QJsonObject{{"input", "srt://b"}, {"latency", 200}}}}}));
}

// What tst_realobs sees from OBS 29 and OBS 30.2 after creating two scenes beside "Scene".
void TestFakeObsServer::scenesAsEachVersionLists_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QStringList>("listed"); // GetSceneList's order
    QTest::addColumn<bool>("uuids");
    QTest::addColumn<QString>("missingScene"); // SetCurrentProgramScene without a scene
    // The two rows differ in GetSceneList order (5.1.0 puts the newest scene first), in whether
    // scenes have UUIDs, and in the wording of the missing-field error, both code 300.
    QTest::newRow("5.1.0") << "5.1.0" << QStringList{"B", "A", "Scene"} << false
                           << "300 Your request is missing the `sceneName` field.";
    QTest::newRow("5.5.2") << "5.5.2" << QStringList{"A", "B", "Scene"} << true
                           << "300 Your request must contain at least one of the following fields: `sceneName` or "
                              "`sceneUuid`.";
}

void TestFakeObsServer::scenesAsEachVersionLists()
{
    QFETCH(QString, version);
    QFETCH(QStringList, listed);
    QFETCH(bool, uuids);
    QFETCH(QString, missingScene);
    FakeObsServer server;
    server.setObsWebSocketVersion(version);
    QVERIFY(server.listen());
    ObsClient client;
    QVERIFY(obsAwait(client.open(server.url(), {}, {{"rpcVersion", 1}})).ok());
    QStringList created;
    // Each string literal is turned into a QString per pass of the loop.
    for (const QString scene : {"A", "B"}) {
        const auto out = obsAwait(client.call("CreateScene", QJsonObject{{"sceneName", scene}}));
        QVERIFY(out.ok());
        // Where CreateScene answers with no object (the 5.1.0 row), an empty string is recorded so
        // created still has two entries to compare.
        created << (out.value->isObject() ? out.value->toObject().value("sceneUuid").toString() : QString());
    }
    const QJsonObject list = obsAwait(client.call("GetSceneList")).value->toObject();
    QStringList names;
    QHash<QString, QString> uuidOf;
    for (const QJsonValue &scene : list.value("scenes").toArray()) {
        names << scene.toObject().value("sceneName").toString();
        // UUIDs are keyed by scene name so the ones from GetSceneList can be matched with those
        // CreateScene returned.
        uuidOf.insert(names.last(), scene.toObject().value("sceneUuid").toString());
    }
    QCOMPARE(names, listed);
    // The program-scene UUID field is present exactly when scenes have UUIDs.
    QCOMPARE(list.contains("currentProgramSceneUuid"), uuids);
    if (uuids) {
        // One UUID per scene, the same wherever it is shown.
        QCOMPARE(QStringList({uuidOf.value("A"), uuidOf.value("B")}), created);
        // The program scene is still "Scene", the one there before A and B were created.
        QCOMPARE(list.value("currentProgramSceneUuid").toString(), uuidOf.value("Scene"));
        QVERIFY(!uuidOf.value("Scene").isEmpty() && uuidOf.value("A") != uuidOf.value("Scene"));
        // The preview scene UUID is present but null, not absent.
        QCOMPARE(list.value("currentPreviewSceneUuid"), QJsonValue(QJsonValue::Null));
    } else {
        QCOMPARE(created, QStringList({QString(), QString()}));
    }
    // An empty request names no scene, so it fails with the row's version-specific message.
    QCOMPARE(outcome(obsAwait(client.call("SetCurrentProgramScene", QJsonObject{})).error), missingScene);
}

// Seen from OBS 30.2 in the real-OBS harness: the port answers and a client is identified before
// OBS has loaded, and requests are refused until it has.
void TestFakeObsServer::loadingRefusesRequests()
{
    FakeObsServer server;
    // Loading is set before listening; the handshake below must still succeed while every request
    // is refused.
    server.setLoading(true);
    QVERIFY(server.listen());
    ObsClient client;
    QVERIFY(obsAwait(client.open(server.url(), {}, {{"rpcVersion", 1}})).ok());
    // As a batch, which the client hands back as OBS answered it (a single request it asks again).
    for (const QString type : {"GetVersion", "GetSceneList", "StartStream"}) {
        const auto answer = obsAwait(client.callBatch({QJsonObject{{"requestType", type}}}));
        QVERIFY(answer.ok());
        // The batch holds one request, so its first result is that request's status: result false,
        // code 207, fixed comment.
        const QJsonObject status = answer.value->first().toObject().value("requestStatus").toObject();
        QCOMPARE(status.value("result"), QJsonValue(false));
        QCOMPARE(status.value("code").toInt(), 207);
        QCOMPARE(status.value("comment").toString(), QStringLiteral("OBS is not ready to perform the request."));
    }
    // The refused StartStream must not have started the stream.
    QVERIFY(!server.streamActive());
    // Once loading ends, the same connection, still identified, gets answers without reconnecting.
    server.setLoading(false);
    QVERIFY(obsAwait(client.call("GetSceneList")).ok());
    QVERIFY(client.isIdentified());
}

void TestFakeObsServer::liveStreamStates()
{
    FakeObsServer server;
    QVERIFY(server.listen());
    ObsClient client;
    QVERIFY(obsAwait(client.open(server.url(), {}, {{"rpcVersion", 1}})).ok());
    QStringList states;
    recordStreamStates(client, states);
    // StartStream is answered before its state events arrive, so QTRY waits for both STARTING and
    // STARTED.
    QVERIFY(obsAwait(client.call("StartStream")).ok());
    QTRY_COMPARE(states.size(), 2);
    QCOMPARE(obsAwait(client.call("GetStreamStatus")).value->toObject().value("outputActive").toBool(), true);
    // Starting an active stream fails with code 500 and no text.
    QCOMPARE(outcome(obsAwait(client.call("StartStream")).error), QStringLiteral("500 "));
    QVERIFY(obsAwait(client.call("StopStream")).ok());
    QTRY_COMPARE(states.size(), 4);
    QCOMPARE(states,
        QStringList({"OBS_WEBSOCKET_OUTPUT_STARTING 0", "OBS_WEBSOCKET_OUTPUT_STARTED 1",
            "OBS_WEBSOCKET_OUTPUT_STOPPING 0", "OBS_WEBSOCKET_OUTPUT_STOPPED 0"}));
    // After StopStream the server side agrees the stream is inactive.
    QCOMPARE(server.streamActive(), false);
}

// What a test can make of the stream output: the events that reached the client by the time the
// request was answered, and those after one more round trip (by which the fake has said all it
// will).
void TestFakeObsServer::streamOutputChoices_data()
{
    using Start = FakeObsServer::StreamStart;
    QTest::addColumn<QString>("request");
    QTest::addColumn<Start>("start");
    QTest::addColumn<bool>("stopStalls");
    QTest::addColumn<bool>("reportsFirst");
    // atAnswer is the states the client had when the request was answered; after is all it gets;
    // activeAfter is what GetStreamStatus reports at the end.
    QTest::addColumn<QStringList>("atAnswer");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<bool>("activeAfter");
    const QString starting = "OBS_WEBSOCKET_OUTPUT_STARTING 0";
    const QString started = "OBS_WEBSOCKET_OUTPUT_STARTED 1";
    const QString stopping = "OBS_WEBSOCKET_OUTPUT_STOPPING 0";
    const QString stopped = "OBS_WEBSOCKET_OUTPUT_STOPPED 0";
    // Without reportsFirst the state events follow the answer, so nothing is seen at answer time.
    QTest::newRow("live") << "StartStream" << Start::Live << false << false << QStringList{}
                          << QStringList{starting, started} << true;
    QTest::newRow("live, reported first") << "StartStream" << Start::Live << false << true
                                          << QStringList{starting, started} << QStringList{starting, started} << true;
    // An unreachable start goes from STARTING straight to STOPPED, never STARTED, and ends
    // inactive.
    QTest::newRow("unreachable") << "StartStream" << Start::Unreachable << false << false << QStringList{}
                                 << QStringList{starting, stopped} << false;
    QTest::newRow("unreachable, reported first")
        << "StartStream" << Start::Unreachable << false << true << QStringList{starting, stopped}
        << QStringList{starting, stopped} << false;
    // A stalled start stops at STARTING and never becomes active.
    QTest::newRow("stalls") << "StartStream" << Start::Stalls << false << false << QStringList{}
                            << QStringList{starting} << false;
    QTest::newRow("stop") << "StopStream" << Start::Live << false << false << QStringList{}
                          << QStringList{stopping, stopped} << false;
    QTest::newRow("stop, reported first") << "StopStream" << Start::Live << false << true
                                          << QStringList{stopping, stopped} << QStringList{stopping, stopped} << false;
    // A stalled stop stops at STOPPING and leaves the stream active.
    QTest::newRow("stop stalls") << "StopStream" << Start::Live << true << false << QStringList{}
                                 << QStringList{stopping} << true;
}

void TestFakeObsServer::streamOutputChoices()
{
    QFETCH(QString, request);
    QFETCH(FakeObsServer::StreamStart, start);
    QFETCH(bool, stopStalls);
    QFETCH(bool, reportsFirst);
    QFETCH(QStringList, atAnswer);
    QFETCH(QStringList, after);
    QFETCH(bool, activeAfter);

    FakeObsServer server;
    server.setStreamStart(start);
    server.setStreamStopStalls(stopStalls);
    server.setStreamReportsFirst(reportsFirst);
    // StopStream rows start with the stream live so there is something to stop.
    server.setStreamActive(request == "StopStream");
    QVERIFY(server.listen());
    ObsClient client;
    QVERIFY(obsAwait(client.open(server.url(), {}, {{"rpcVersion", 1}})).ok());
    QStringList states;
    recordStreamStates(client, states);
    QStringList seenAtAnswer;
    // The coroutine resumes when the answer arrives and copies the live states list at that
    // moment; states and seen refer to this test's lists, which outlive the awaited task.
    auto answered = [](ObsClient &c, QString type, QStringList &seen, const QStringList &states) -> QCoro::Task<> {
        co_await c.call(type);
        seen = states;
    };
    QVERIFY(obsAwait(answered(client, request, seenAtAnswer, states)).ok());
    QCOMPARE(seenAtAnswer, atAnswer);
    // QTRY waits until the expected number of states has arrived; the GetStreamStatus round trip
    // then lets any later event arrive, so the comparison after it proves no extra state came.
    QTRY_COMPARE(states.size(), after.size());
    const auto status = obsAwait(client.call("GetStreamStatus"));
    QCOMPARE(states, after);
    QCOMPARE(status.value->toObject().value("outputActive").toBool(), activeAfter);
}

// The GUI-less main runs the tests under a QCoreApplication, which is enough for the sockets and
// event loop used here.
QTEST_GUILESS_MAIN(TestFakeObsServer)
#include "tst_fakeobsserver.moc"
