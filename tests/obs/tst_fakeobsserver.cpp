// The parts of FakeObsServer that real OBS Studio 29 cannot check (obs-websocket 5.1.0 has no
// inputUuid), seen through ObsClient as the relay code sees them.

#include "fakeobsserver.h"
#include "obs/obsclient.h"

#include <QTest>

namespace {
QString outcome(const std::optional<ObsError> &e)
{
    return e ? QStringLiteral("%1 %2").arg(e->code().value_or(0)).arg(e->message()) : QStringLiteral("ok");
}
} // namespace

class TestFakeObsServer : public QObject
{
    Q_OBJECT
private slots:
    void inputsWithUuids();
    void liveStreamStates();
};

void TestFakeObsServer::inputsWithUuids()
{
    FakeObsServer server;
    server.addInput("Camera", "v4l2_input", {}, "Scene");
    QVERIFY(server.listen());
    ObsClient client;
    QVERIFY(obsAwait(client.open(server.url(), {}, {{"rpcVersion", 1}})).ok());
    QStringList events;
    QObject::connect(&client, &ObsClient::obsEvent, [&events](const QString &type, const QJsonValue &data) {
        if (type == "InputCreated" || type == "InputRemoved")
            events << type + ":" + data.toObject().value("inputName").toString() + ":"
                    + QString::number(data.toObject().value("inputUuid").toString().size());
    });

    const auto created = obsAwait(client.call("CreateInput",
        QJsonObject{{"sceneName", "Scene"}, {"inputName", "Relay"}, {"inputKind", "ffmpeg_source"},
            {"inputSettings", QJsonObject{{"input", "srt://a"}, {"kestrap_managed", true}}},
            {"sceneItemEnabled", true}}));
    QVERIFY(created.ok());
    const QString uuid = created.value->toObject().value("inputUuid").toString();
    QCOMPARE(uuid.size(), 36);
    QCOMPARE(created.value->toObject().value("sceneItemId").toInt(), 2); // Camera is item 1
    QTRY_COMPARE(events, QStringList({"InputCreated:Relay:36"}));

    const auto list = obsAwait(client.call("GetInputList", QJsonObject{{"inputKind", "ffmpeg_source"}}));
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
    QCOMPARE(server.input(uuid)->settings, (QJsonObject{{"input", "srt://c"}}));

    server.setMediaState(uuid, "OBS_MEDIA_STATE_ERROR");
    QCOMPARE(obsAwait(client.call("GetMediaInputStatus", byUuid)).value->toObject().value("mediaState").toString(),
        QStringLiteral("OBS_MEDIA_STATE_ERROR"));

    QVERIFY(obsAwait(client.call("SetSceneItemTransform",
                         QJsonObject{{"sceneName", "Scene"}, {"sceneItemId", 2},
                             {"sceneItemTransform", QJsonObject{{"boundsWidth", 1920.0}}}}))
                .ok());
    QCOMPARE(server.sceneItems("Scene").at(1).transform.value("boundsWidth").toDouble(), 1920.0);

    QVERIFY(obsAwait(client.call("RemoveInput", byUuid)).ok());
    QTRY_COMPARE(events, QStringList({"InputCreated:Relay:36", "InputRemoved:Relay:36"}));
    QCOMPARE(outcome(obsAwait(client.call("GetInputSettings", byUuid)).error),
        QStringLiteral("600 No source was found by the UUID of `%1`.").arg(uuid));
    QCOMPARE(server.sceneItems("Scene").size(), 1);
}

void TestFakeObsServer::liveStreamStates()
{
    FakeObsServer server;
    QVERIFY(server.listen());
    ObsClient client;
    QVERIFY(obsAwait(client.open(server.url(), {}, {{"rpcVersion", 1}})).ok());
    QStringList states;
    QObject::connect(&client, &ObsClient::obsEvent, [&](const QString &type, const QJsonValue &data) {
        if (type == "StreamStateChanged")
            states << QStringLiteral("%1 %2")
                          .arg(data.toObject().value("outputState").toString())
                          .arg(data.toObject().value("outputActive").toBool());
    });
    QVERIFY(obsAwait(client.call("StartStream")).ok());
    QTRY_COMPARE(states.size(), 2);
    QCOMPARE(obsAwait(client.call("GetStreamStatus")).value->toObject().value("outputActive").toBool(), true);
    QCOMPARE(outcome(obsAwait(client.call("StartStream")).error), QStringLiteral("500 "));
    QVERIFY(obsAwait(client.call("StopStream")).ok());
    QTRY_COMPARE(states.size(), 4);
    QCOMPARE(states,
        QStringList({"OBS_WEBSOCKET_OUTPUT_STARTING 0", "OBS_WEBSOCKET_OUTPUT_STARTED 1",
            "OBS_WEBSOCKET_OUTPUT_STOPPING 0", "OBS_WEBSOCKET_OUTPUT_STOPPED 0"}));
    QCOMPARE(server.streamActive(), false);
}

QTEST_GUILESS_MAIN(TestFakeObsServer)
#include "tst_fakeobsserver.moc"
