// Integration tests against real OBS Studio under Xvfb: Debian 12's OBS 29 (obs-websocket 5.1.0)
// and Debian 13's OBS 30.2 (obs-websocket 5.5.2), one per run (RealObs::major()). Several cases
// send the same requests to real OBS and to FakeObsServer, set up as that version, and compare
// the answers, which keeps the fake that every other test relies on honest.

#include "fakeobsserver.h"
#include "obs/obsclient.h"
#include "realobs.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

namespace {
// Runs one real OBS process and one FakeObsServer side by side through ObsClient connections.
// initTestCase starts OBS and gives the fake the same password, obs-websocket version and
// input-UUID behaviour. connectBoth opens one client to each server on first use and keeps them
// for later cases. both() sends one request through each client and appends any difference in
// outcome to a mismatch string. describe turns outcomes into comparable strings, json renders
// replies with UUIDs masked, and StreamStates records stream events. Cases share state in slot
// order: inputsLikeFake relies on the scene 'Kestrap A' that sceneListLikeFake created on both
// servers.
const QJsonObject kRpc1{{QStringLiteral("rpcVersion"), 1}};
const QString kPassword = QStringLiteral("kestrap-test-password");
// Used for every wait on real OBS; calls to the fake pass no timeout.
constexpr int kObsTimeoutMs = 15000;

// Gives 'ok' for no failure, otherwise the code (or 'none' when there is none), a space and the
// text. For example, an abnormal close with empty text becomes '1006 ' with a trailing space, so
// whole outcomes compare as plain strings.
QString describe(const std::optional<Failure> &e)
{
    if (!e)
        return QStringLiteral("ok");
    return QStringLiteral("%1 %2").arg(e->code() ? QString::number(*e->code()) : QStringLiteral("none"), e->text());
}

bool obs30()
{
    return RealObs::major() >= 30;
}

// The version the fake is set to report, and the one connectWithPassword expects real OBS to
// report.
QString webSocketVersion()
{
    return obs30() ? QStringLiteral("5.5.2") : QStringLiteral("5.1.0");
}

// UUIDs are made anew by each server: only where one is given (a string) or not (null, absent)
// can match.
QJsonValue uuidsHidden(const QJsonValue &v)
{
    if (v.isArray()) {
        QJsonArray out;
        for (const QJsonValue &item : v.toArray())
            out.append(uuidsHidden(item));
        return out;
    }
    if (!v.isObject())
        return v;
    QJsonObject out = v.toObject();
    for (auto it = out.begin(); it != out.end(); ++it) {
        // Only string values are masked. For example, {"sceneUuid":"a","x":{"inputUuid":null}}
        // becomes {"sceneUuid":"<uuid>","x":{"inputUuid":null}}, so a null on one side against a
        // string on the other still differs.
        if (it.key().endsWith(QLatin1String("Uuid")) && it.value().isString())
            it.value() = QStringLiteral("<uuid>");
        else
            it.value() = uuidsHidden(it.value());
    }
    return out;
}

QString json(const QJsonValue &v)
{
    // Undefined is spelled out because QJsonDocument cannot hold it. Objects and arrays otherwise
    // become compact text with UUIDs masked, so two replies can be compared with QCOMPARE and
    // printed readably on failure.
    if (v.isUndefined())
        return QStringLiteral("undefined");
    return QString::fromUtf8(QJsonDocument::fromVariant(uuidsHidden(v).toVariant()).toJson(QJsonDocument::Compact));
}

// Subscribes when constructed, so only events after construction are kept; a case must make it
// before sending StartStream. Each entry is outputState plus outputActive as 0 or 1, e.g.
// 'OBS_WEBSOCKET_OUTPUT_STARTED 1'. The lambda is bound to this object, so it stops with it.
struct StreamStates : QObject
{
    explicit StreamStates(ObsClient &client)
    {
        connect(&client, &ObsClient::obsEvent, this, [this](const QString &type, const QJsonValue &data) {
            if (type != QLatin1String("StreamStateChanged"))
                return;
            const QJsonObject d = data.toObject();
            states
                << QStringLiteral("%1 %2").arg(d.value("outputState").toString()).arg(d.value("outputActive").toBool());
        });
    }
    QStringList states;
};
} // namespace

class TestRealObs : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void connectWithPassword();
    void refusedPasswords_data();
    void refusedPasswords();
    void sceneListLikeFake();
    void refusedRequestsLikeFake_data();
    void refusedRequestsLikeFake();
    void inputsLikeFake();
    void startStreamWithoutServer();
    void liveStream();
    void killClosesOnceAndFailsPendingCalls();
    void requestsRightAfterThePortOpens();

private:
    bool connectBoth();
    QJsonValue both(
        const QString &type, const std::optional<QJsonObject> &data, QString *mismatch, QString *realOutcome = nullptr);

    RealObs m_obs;
    FakeObsServer m_fake;
    // Shared by the comparing cases and replaced only by connectBoth; held by pointer so a broken
    // pair can be rebuilt.
    std::unique_ptr<ObsClient> m_real;
    std::unique_ptr<ObsClient> m_fakeClient;
};

void TestRealObs::initTestCase()
{
    // Skipping in initTestCase skips every case in the run.
    if (!RealObs::available())
        QSKIP(qPrintable(RealObs::unavailableReason()));
    QVERIFY2(m_obs.start(kPassword), qPrintable(m_obs.failure()));
    // The fake is configured before it listens, so its first client already sees these settings.
    m_fake.setPassword(kPassword);
    m_fake.setObsWebSocketVersion(webSocketVersion());
    m_fake.setInputUuids(obs30()); // obs-websocket 5.1.0 has none
    QVERIFY(m_fake.listen());
}

void TestRealObs::cleanupTestCase()
{
    m_real.reset();
    m_fakeClient.reset();
    m_obs.stop();
}

bool TestRealObs::connectBoth()
{
    // The pair is reused only when both are still identified; otherwise both are replaced, so the
    // two clients always start together.
    if (m_real && m_real->isIdentified() && m_fakeClient && m_fakeClient->isIdentified())
        return true;
    m_real = std::make_unique<ObsClient>();
    m_fakeClient = std::make_unique<ObsClient>();
    const auto real = obsAwait(m_real->open(m_obs.url(), kPassword, kRpc1), kObsTimeoutMs);
    const auto fake = obsAwait(m_fakeClient->open(m_fake.url(), kPassword, kRpc1));
    if (!real.ok() || !fake.ok())
        qWarning() << "connect: real" << describe(real.error) << "fake" << describe(fake.error);
    return real.ok() && fake.ok();
}

// Sends one request to both servers; returns real OBS's response data and describes any
// difference in the outcome (status code and comment).
QJsonValue TestRealObs::both(
    const QString &type, const std::optional<QJsonObject> &data, QString *mismatch, QString *realOutcome)
{
    // Requires connectBoth to have succeeded, since both clients are dereferenced. A failed call
    // yields a null QJsonValue; a successful call without response data returns what the client
    // stored, which the StartStream and SetSceneItemTransform checks expect to be undefined.
    const auto real = obsAwait(m_real->call(type, data), kObsTimeoutMs);
    const auto fake = obsAwait(m_fakeClient->call(type, data));
    if (realOutcome)
        *realOutcome = describe(real.error);
    // Both code and comment text must match exactly. mismatch is appended to, never cleared, so
    // one string gathers differences across several calls.
    if (describe(real.error) != describe(fake.error))
        *mismatch += QStringLiteral("%1: real '%2' fake '%3'\n").arg(type, describe(real.error), describe(fake.error));
    return real.value.value_or(QJsonValue());
}

void TestRealObs::connectWithPassword()
{
    ObsClient client;
    QStringList events;
    QObject::connect(&client, &ObsClient::opened, [&] { events << "ConnectionOpened"; });
    QObject::connect(&client, &ObsClient::hello, [&] { events << "Hello"; });
    QObject::connect(&client, &ObsClient::identified, [&] { events << "Identified"; });
    const auto out = obsAwait(client.open(m_obs.url(), kPassword, kRpc1), kObsTimeoutMs);
    QVERIFY2(out.ok(), qPrintable(describe(out.error)));
    // open's result carries Hello fields (version, authentication) and Identified fields
    // (negotiatedRpcVersion) alike.
    QCOMPARE(out.value->value("obsWebSocketVersion").toString(), webSocketVersion());
    QCOMPARE(out.value->value("negotiatedRpcVersion").toInt(), 1);
    QCOMPARE(out.value->value("rpcVersion").toInt(), 1);
    QVERIFY(out.value->value("authentication").isObject());
    // The signals must fire in this order, each exactly once.
    QCOMPARE(events, QStringList({"ConnectionOpened", "Hello", "Identified"}));
    QVERIFY(client.isIdentified());
    const auto version = obsAwait(client.call("GetVersion"), kObsTimeoutMs);
    QVERIFY(version.ok());
    const QString obsVersion = version.value->toObject().value("obsVersion").toString();
    // For example, with major 30 the reported obsVersion must begin with '30.'.
    QVERIFY2(obsVersion.startsWith(QString::number(RealObs::major()) + "."), qPrintable(obsVersion));
}

void TestRealObs::refusedPasswords_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("reason");
    // The expected reasons come from the fake's own constants, so real OBS must refuse with the
    // same text the fake sends.
    QTest::newRow("wrong") << "not the password" << FakeObsServer::kAuthFailed;
    QTest::newRow("empty") << "" << FakeObsServer::kAuthMissing;
}

void TestRealObs::refusedPasswords()
{
    QFETCH(QString, password);
    QFETCH(QString, reason);
    ObsClient client;
    int closes = 0;
    QObject::connect(&client, &ObsClient::closed, [&] { ++closes; });
    const auto out = obsAwait(client.open(m_obs.url(), password, kRpc1), kObsTimeoutMs);
    // Real OBS must close with 4009 and this reason, and closed must fire exactly once.
    QCOMPARE(describe(out.error), QStringLiteral("4009 %1").arg(reason));
    QCOMPARE(closes, 1);
    QVERIFY(!client.isIdentified());
}

void TestRealObs::sceneListLikeFake()
{
    QVERIFY(connectBoth());
    QString mismatch;
    for (const QString scene : {"Kestrap A", "Kestrap B"})
        both("CreateScene", QJsonObject{{"sceneName", scene}}, &mismatch);
    QCOMPARE(mismatch, QString());
    // both returns only real OBS's data, so the fake's list is fetched again for comparison.
    const QJsonValue real = both("GetSceneList", std::nullopt, &mismatch);
    const auto fake = obsAwait(m_fakeClient->call("GetSceneList"));
    QCOMPARE(mismatch, QString());
    QVERIFY(fake.ok());
    QCOMPARE(json(real), json(*fake.value));
    // Three means the fresh OBS's one default scene plus the two just created.
    QCOMPARE(real.toObject().value("scenes").toArray().size(), 3);
}

void TestRealObs::refusedRequestsLikeFake_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("data"); // JSON text; empty: no requestData
    QTest::addColumn<QString>("outcome"); // what real OBS answers: code and comment
    QTest::newRow("missing scene") << "SetCurrentProgramScene"
                                   << R"({"sceneName":"No such scene"})"
                                   << "600 No source was found by the name of `No such scene`.";
    QTest::newRow("missing field")
        << "SetCurrentProgramScene"
        << "{}"
        << (obs30() ? "300 Your request must contain at least one of the following fields: `sceneName` or `sceneUuid`."
                    : "300 Your request is missing the `sceneName` field.");
    QTest::newRow("unknown request") << "NoSuchRequest"
                                     << ""
                                     << "204 Your request type is not valid.";
    QTest::newRow("input in missing scene")
        << "CreateInput"
        << R"({"sceneName":"No such scene","inputName":"x","inputKind":"ffmpeg_source","inputSettings":{}})"
        << "600 No source was found by the name of `No such scene`.";
    QTest::newRow("input name taken")
        << "CreateInput"
        << R"({"sceneName":"Scene","inputName":"Scene","inputKind":"ffmpeg_source","inputSettings":{}})"
        << "601 A source already exists by that input name.";
    QTest::newRow("missing input") << "GetInputSettings"
                                   << R"({"inputName":"No such input"})"
                                   << "600 No source was found by the name of `No such input`.";
    QTest::newRow("media of missing input") << "GetMediaInputStatus"
                                            << R"({"inputName":"No such input"})"
                                            << "600 No source was found by the name of `No such input`.";
    QTest::newRow("missing scene item") << "SetSceneItemTransform"
                                        << R"({"sceneName":"Scene","sceneItemId":999,"sceneItemTransform":{}})"
                                        << "600 No scene items were found in scene `Scene` with the ID `999`.";
    // OBS answers 501 with an empty comment, hence the trailing space.
    QTest::newRow("stop without stream") << "StopStream"
                                         << ""
                                         << "501 ";
}

void TestRealObs::refusedRequestsLikeFake()
{
    QFETCH(QString, type);
    QFETCH(QString, data);
    QFETCH(QString, outcome);
    QVERIFY(connectBoth());
    QString mismatch;
    QString real;
    std::optional<QJsonObject> requestData;
    // Every row holds valid JSON; an empty string sends the request with no requestData at all.
    if (!data.isEmpty())
        requestData = QJsonDocument::fromJson(data.toUtf8()).object();
    both(type, requestData, &mismatch, &real);
    // real is checked against the table, and mismatch shows the fake gave the same outcome.
    QCOMPARE(real, outcome);
    QCOMPARE(mismatch, QString());
    QVERIFY(m_real->isIdentified()); // a refused request leaves the connection up
}

void TestRealObs::inputsLikeFake()
{
    QVERIFY(connectBoth());
    QString mismatch;
    // The relay URL points at port 1 on localhost, so the media source has nothing to reach.
    const QJsonObject create{{"sceneName", "Kestrap A"}, {"inputName", "Kestrap relay"}, {"inputKind", "ffmpeg_source"},
        {"inputSettings", QJsonObject{{"input", "srt://127.0.0.1:1/none"}, {"is_local_file", false}}},
        {"sceneItemEnabled", true}};
    const QJsonValue created = both("CreateInput", create, &mismatch);
    QCOMPARE(mismatch, QString());
    QVERIFY(created.toObject().contains("sceneItemId"));
    // The reply must carry inputUuid only on OBS 30.
    QCOMPARE(created.toObject().contains("inputUuid"), obs30()); // 5.1.0 has none

    const QJsonObject byName{{"inputName", "Kestrap relay"}};
    const QJsonValue list = both("GetInputList", QJsonObject{{"inputKind", "ffmpeg_source"}}, &mismatch);
    const auto fakeList = obsAwait(m_fakeClient->call("GetInputList", QJsonObject{{"inputKind", "ffmpeg_source"}}));
    // The fake's list is fetched again because both returns only real OBS's data; masked UUIDs let
    // the two lists compare.
    QCOMPARE(json(list), json(*fakeList.value));

    // overlay true merges the new key into the existing settings rather than replacing them.
    both("SetInputSettings",
        QJsonObject{{"inputName", "Kestrap relay"}, {"inputSettings", QJsonObject{{"kestrap_managed", true}}},
            {"overlay", true}},
        &mismatch);
    // OBS may add settings of its own (the media source adds `input_format`); what was written
    // must read back the same from both.
    const QJsonObject settings = both("GetInputSettings", byName, &mismatch).toObject();
    const QJsonObject fakeSettings = obsAwait(m_fakeClient->call("GetInputSettings", byName)).value->toObject();
    QCOMPARE(settings.value("inputKind"), fakeSettings.value("inputKind"));
    const QJsonObject fakeInner = fakeSettings.value("inputSettings").toObject();
    // Only keys the fake holds are compared, so extra keys that OBS adds do not fail the case.
    for (auto it = fakeInner.begin(); it != fakeInner.end(); ++it)
        QCOMPARE(json(settings.value("inputSettings").toObject().value(it.key())), json(it.value()));
    QCOMPARE(settings.value("inputSettings").toObject().value("kestrap_managed").toBool(), true);

    const QJsonValue transform = both("SetSceneItemTransform",
        QJsonObject{{"sceneName", "Kestrap A"}, {"sceneItemId", created.toObject().value("sceneItemId")},
            {"sceneItemTransform", QJsonObject{{"positionX", 10.0}, {"positionY", 20.0}}}},
        &mismatch);
    // Undefined here means the reply carried no response data.
    QVERIFY(transform.isUndefined());
    const QJsonValue video = both("GetVideoSettings", std::nullopt, &mismatch);
    // Only plausibility is checked, since the value depends on the real OBS setup.
    QVERIFY(video.toObject().value("baseWidth").toInt() > 0);
    const QJsonValue media = both("GetMediaInputStatus", byName, &mismatch);
    // Logged rather than compared; only the outcome of this call is checked, through mismatch.
    qInfo() << "real media status of an unreachable relay:" << json(media);
    both("RemoveInput", byName, &mismatch);
    // Covers every both() call made since the check at the top of this case.
    QCOMPARE(mismatch, QString());
}

void TestRealObs::startStreamWithoutServer()
{
    QVERIFY(connectBoth());
    // With this set, the fake must fail its stream the way real OBS does when no stream server
    // answers.
    m_fake.setStreamCanConnect(false);
    StreamStates real(*m_real);
    StreamStates fake(*m_fakeClient);
    QString mismatch;
    QVERIFY(both("StartStream", std::nullopt, &mismatch).isUndefined());
    QCOMPARE(mismatch, QString());
    // Waits up to 30 s for the starting and stopped pair.
    QTRY_VERIFY2_WITH_TIMEOUT(real.states.size() >= 2, qPrintable(real.states.join(", ")), 30000);
    QCOMPARE(real.states, QStringList({"OBS_WEBSOCKET_OUTPUT_STARTING 0", "OBS_WEBSOCKET_OUTPUT_STOPPED 0"}));
    // Retried, since the fake's events may arrive after real OBS's.
    QTRY_COMPARE(fake.states, real.states);
    const auto status = obsAwait(m_real->call("GetStreamStatus"), kObsTimeoutMs);
    QVERIFY(status.ok());
    QCOMPARE(status.value->toObject().value("outputActive").toBool(), false);
}

void TestRealObs::liveStream()
{
    if (!RtmpServer::available())
        QSKIP("nginx with the RTMP module is not installed");
    RtmpServer rtmp;
    QVERIFY2(rtmp.start(), qPrintable(rtmp.failure()));
    RealObs live;
    // A second OBS is started, pointed at the RTMP server's port, so m_obs keeps its own setup.
    QVERIFY2(live.start(kPassword, rtmp.port()), qPrintable(live.failure()));
    ObsClient client;
    QVERIFY(obsAwait(client.open(live.url(), kPassword, kRpc1), kObsTimeoutMs).ok());
    m_fake.setStreamCanConnect(true);
    QVERIFY(connectBoth());
    // Both recorders exist before either StartStream, so no event is missed.
    StreamStates real(client);
    StreamStates fake(*m_fakeClient);

    QVERIFY(obsAwait(client.call("StartStream"), kObsTimeoutMs).ok());
    QVERIFY(obsAwait(m_fakeClient->call("StartStream")).ok());
    QTRY_VERIFY_WITH_TIMEOUT(real.states.size() >= 2, 30000);
    QCOMPARE(real.states, QStringList({"OBS_WEBSOCKET_OUTPUT_STARTING 0", "OBS_WEBSOCKET_OUTPUT_STARTED 1"}));
    const auto status = obsAwait(client.call("GetStreamStatus"), kObsTimeoutMs);
    QCOMPARE(status.value->toObject().value("outputActive").toBool(), true);
    QTRY_VERIFY(m_fake.streamActive());
    // Starting a running stream is refused the same way by both.
    QCOMPARE(describe(obsAwait(client.call("StartStream"), kObsTimeoutMs).error),
        describe(obsAwait(m_fakeClient->call("StartStream")).error));

    QVERIFY(obsAwait(client.call("StopStream"), kObsTimeoutMs).ok());
    QVERIFY(obsAwait(m_fakeClient->call("StopStream")).ok());
    // Four events means the two start events plus two for stopping; the fake must then show the
    // same sequence.
    QTRY_VERIFY_WITH_TIMEOUT(real.states.size() >= 4, 30000);
    QTRY_COMPARE(fake.states, real.states);
}

// Kills m_obs, so later cases start their own OBS.
void TestRealObs::killClosesOnceAndFailsPendingCalls()
{
    ObsClient client;
    QVERIFY(obsAwait(client.open(m_obs.url(), kPassword, kRpc1), kObsTimeoutMs).ok());
    QStringList closes;
    QList<bool> identifiedDuringClose;
    QObject::connect(&client, &ObsClient::closed, [&](const Failure &e) {
        closes << describe(e);
        // Records whether the client still counted as identified while closed was being emitted.
        identifiedDuringClose << client.isIdentified();
    });

    // Frozen, OBS cannot answer: the call is certainly still waiting when OBS dies.
    m_obs.pause();
    auto pending = client.call("GetSceneList");
    m_obs.kill();
    const auto out = obsAwait(std::move(pending), kObsTimeoutMs);
    QVERIFY(out.finished);
    // 1006 is the WebSocket code for an abnormal close, here with empty text.
    QCOMPARE(describe(out.error), QStringLiteral("1006 "));
    QCOMPARE(closes, QStringList({"1006 "}));
    // The client is still identified while closed is emitted and is no longer identified
    // afterwards.
    QCOMPARE(identifiedDuringClose, QList<bool>({true}));
    QVERIFY(!client.isIdentified());
    // The socket is gone with its close: nothing of it can report again.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QCOMPARE(closes.size(), 1);
    // With no connection, a call fails at once with no code, so no timeout is needed.
    QCOMPARE(describe(obsAwait(client.call("GetVersion")).error), QStringLiteral("none Not connected"));
}

// OBS 30 identifies a client as soon as its port opens, while it is still loading, and refuses
// requests with 207 for a moment. The program connects that early (it watches the port): what it
// asks is answered once OBS has loaded, not refused.
void TestRealObs::requestsRightAfterThePortOpens()
{
    RealObs obs;
    // OBS 30 takes its WebSocket settings as a JSON config, OBS 29 as an INI section. Both turn
    // authentication off, which is why the client below opens with an empty password.
    if (obs30()) {
        const QJsonObject config{
            {"first_load", false}, {"server_enabled", true}, {"alerts_enabled", false}, {"auth_required", false}};
        QVERIFY2(obs.startWithWebSocketConfig(config), qPrintable(obs.failure()));
    } else {
        QVERIFY2(obs.startWithWebSocketSection(
                     "FirstLoad=false\nServerEnabled=true\nAlertsEnabled=false\nAuthRequired=false\n"),
            qPrintable(obs.failure()));
    }
    // start...() has returned as soon as the port accepted a connection.
    ObsClient client;
    QVERIFY(obsAwait(client.open(obs.url(), QString(), kRpc1), kObsTimeoutMs).ok());
    const auto status = obsAwait(client.call(QStringLiteral("GetStreamStatus")), kObsTimeoutMs);
    // The request must succeed, not come back refused with 207.
    QCOMPARE(describe(status.error), QStringLiteral("ok"));
    QCOMPARE(status.value->toObject().value("outputActive"), QJsonValue(false));
    const auto scenes = obsAwait(client.call(QStringLiteral("GetSceneList")), kObsTimeoutMs);
    QCOMPARE(describe(scenes.error), QStringLiteral("ok"));
    // A non-empty scene list shows the answer came after OBS had finished loading.
    QVERIFY(!scenes.value->toObject().value("scenes").toArray().isEmpty());
    obsAwait(client.close(), kObsTimeoutMs);
    obs.stop();
}

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestRealObs)
#include "tst_realobs.moc"
