// Relay source reconciliation against the fake obs-websocket server: classification, update,
// adoption and creation, with inputUuid (5.3+) and with the 5.1 fall-back to inputName.

#include "fakeobsserver.h"
#include "obs/obsclient.h"
#include "relay/relaysource.h"

#include <QTest>

namespace {
const QString kMedia = QStringLiteral("ffmpeg_source");
const QString kRead = QStringLiteral("srt://127.0.0.5:9000?streamid=abc");
const QString kOldRead = QStringLiteral("srt://127.0.0.9:9000?streamid=abc");

struct ObsFixture
{
    FakeObsServer server;
    ObsClient client;

    explicit ObsFixture(bool uuids = true)
    {
        server.setInputUuids(uuids);
        // listen() is called outside Q_ASSERT and its result kept in a variable, so the server
        // still starts in builds where Q_ASSERT expands to nothing.
        const bool listening = server.listen();
        Q_ASSERT(listening);
        // Blocks through obsAwait until the handshake is answered, requesting rpcVersion 1; the
        // call also sits outside Q_ASSERT so the connection is made even when assertions are
        // compiled out.
        const auto connected = obsAwait(client.open(server.url(), {}, {{QStringLiteral("rpcVersion"), 1}}));
        Q_ASSERT(connected.ok());
    }
    // Wraps the client in a RelayObs handle, the form that every reconciliation function here
    // takes; a new handle is built on each call.
    RelayObs obs() { return RelayObs(&client); }
    // Lists request types in the order the fake server received them, so tests can assert the
    // exact sequence of calls, not just their presence.
    QStringList requestTypes() const
    {
        QStringList types;
        for (const auto &r : server.requests())
            types << r.requestType;
        return types;
    }
    // The input() result is dereferenced without a check, so callers must name an input that
    // exists on the server.
    QJsonObject settings(const QString &name) const { return server.input(name)->settings; }
};

// Builds the settings of a managed input: url is what OBS currently plays and applied is the URL
// last written for it. When the two differ the classifier reports EditedElsewhere; when they match
// but point at another host it reports RelayMoved, as with managedAt(kOldRead, kOldRead).
QJsonObject managedAt(const QString &url, const QJsonValue &applied)
{
    return {{QStringLiteral("input"), url}, {QStringLiteral("kestrap_managed"), true},
        {QStringLiteral("kestrap_applied_url"), applied}};
}

// Keeps the order of the refs, so comparisons also check the order in which sources are reported.
QStringList names(const QList<RelaySourceRef> &sources)
{
    QStringList out;
    for (const auto &s : sources)
        out << s.inputName;
    return out;
}

// One input to place on the fake server; by default it is a media source that is not playing, so
// it never blocks an automatic update.
struct Seed
{
    QString name;
    QJsonObject settings;
    QString mediaState = QStringLiteral("OBS_MEDIA_STATE_NONE");
    QString kind = kMedia;
};
} // namespace

using Seeds = QList<Seed>;
// Needed so QTest data columns can carry a list of Seed values.
Q_DECLARE_METATYPE(Seeds)
using Kind = RelaySourceStatus::Kind;
using Reason = RelaySourceStatus::Reason;

class TestRelaySource : public QObject
{
    Q_OBJECT
private slots:
    // Every scenario is added twice, once with input UUIDs (5.3) and once without (5.1), and must
    // give the same classification. statusRequests is the number of GetMediaInputStatus calls
    // expected; these are made only for RelayMoved sources and stop once a playing one is found.
    void classify_data()
    {
        QTest::addColumn<bool>("uuids");
        QTest::addColumn<Seeds>("seeds");
        QTest::addColumn<QString>("known"); // name of the input whose id is the known input id
        QTest::addColumn<QString>("failStatus"); // GetMediaInputStatus refused once
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QStringList>("sources");
        QTest::addColumn<bool>("automatic");
        QTest::addColumn<std::optional<Reason>>("reason");
        QTest::addColumn<int>("statusRequests");

        const QJsonObject stale = managedAt(kOldRead, kOldRead);
        const QString playing = QStringLiteral("OBS_MEDIA_STATE_PLAYING");
        const QString buffering = QStringLiteral("OBS_MEDIA_STATE_BUFFERING");
        const std::optional<Reason> noReason;
        const std::optional<Reason> moved = Reason::RelayMoved;
        const std::optional<Reason> edited = Reason::EditedElsewhere;

        // In "second stale input playing", A is queried (not playing) and then B (playing), giving
        // 2 status requests; C is never queried, yet all three are still reported in order and
        // automatic is false.
        for (bool uuids : {true, false}) {
            const auto row = [uuids](const char *name) {
                // Names each row with its protocol version and feeds in the uuids column; it
                // returns a pointer so the remaining columns can be chained with *row(...) <<.
                return &(QTest::addRow("%s %s", uuids ? "5.3" : "5.1", name) << uuids);
            };
            *row("ok: every managed input current")
                << Seeds{{"A", managedAt(kRead, kRead)}, {"B", managedAt(kRead, kRead)}} << ""
                << "" << Kind::Ok << QStringList{"A", "B"} << false << noReason << 0;
            *row("ok: other query parameters do not matter")
                << Seeds{{"A", managedAt(kRead + "&latency=2000", kRead)}} << ""
                << "" << Kind::Ok << QStringList{"A"} << false << noReason << 0;
            *row("ok: the known input id counts as managed")
                << Seeds{{"Other", {{"input", kRead}}}, {"Mine", {{"input", kRead}}}} << "Mine"
                << "" << Kind::Ok << QStringList{"Mine"} << false << noReason << 0;
            *row("changed, not playing: automatic")
                << Seeds{{"A", managedAt(kRead, kRead)}, {"B", stale}} << ""
                << "" << Kind::NeedsUpdate << QStringList{"B"} << true << moved << 1;
            *row("changed while playing: ask") << Seeds{{"A", stale, playing}} << ""
                                               << "" << Kind::NeedsUpdate << QStringList{"A"} << false << moved << 1;
            *row("changed while buffering: ask") << Seeds{{"A", stale, buffering}} << ""
                                                 << "" << Kind::NeedsUpdate << QStringList{"A"} << false << moved << 1;
            *row("failed status request counts as not playing")
                << Seeds{{"A", stale, playing}} << ""
                << "A" << Kind::NeedsUpdate << QStringList{"A"} << true << moved << 1;
            *row("second stale input playing: both asked, in order")
                << Seeds{{"A", stale}, {"B", stale, playing}, {"C", stale}} << ""
                << "" << Kind::NeedsUpdate << QStringList{"A", "B", "C"} << false << moved << 2;
            *row("edited elsewhere: never automatic, no status request")
                << Seeds{{"A", stale}, {"B", managedAt("srt://127.0.0.7:1?streamid=mine", kOldRead)}} << ""
                << "" << Kind::NeedsUpdate << QStringList{"A", "B"} << false << edited << 0;
            *row("applied URL not text counts as edited elsewhere")
                << Seeds{{"A", managedAt(kOldRead, QJsonValue(5))}} << ""
                << "" << Kind::NeedsUpdate << QStringList{"A"} << false << edited << 0;
            *row("a managed flag that is not boolean true does not count")
                << Seeds{{"A", {{"input", kOldRead}, {"kestrap_managed", "true"}}},
                       {"B", {{"input", kOldRead}, {"kestrap_managed", 1}}}}
                << ""
                << "" << Kind::Adoptable << QStringList{"A", "B"} << false << noReason << 0;
            *row("adoptable: the stream id on another host")
                << Seeds{{"Cam", {{"input", "srt://127.0.0.8:1?streamid=other"}}},
                       {"Old relay", {{"input", kOldRead + "&latency=100"}}}}
                << ""
                << "" << Kind::Adoptable << QStringList{"Old relay"} << false << noReason << 0;
            *row("missing: a path hides the stream id")
                << Seeds{{"A", {{"input", "srt://127.0.0.5:9000/live?streamid=abc"}}}} << ""
                << "" << Kind::Missing << QStringList{} << false << noReason << 0;
            *row("missing: other kinds are not listed")
                << Seeds{{"Browser", {{"input", kRead}}, "", "browser_source"}, {"File", {}}} << ""
                << "" << Kind::Missing << QStringList{} << false << noReason << 0;
        }
    }
    void classify()
    {
        QFETCH(bool, uuids);
        QFETCH(Seeds, seeds);
        QFETCH(QString, known);
        QFETCH(QString, failStatus);
        QFETCH(Kind, kind);
        QFETCH(QStringList, sources);
        QFETCH(bool, automatic);
        QFETCH(std::optional<Reason>, reason);
        QFETCH(int, statusRequests);

        // A new server per row, so inputs and injected failures never carry over between rows.
        ObsFixture f(uuids);
        std::optional<QString> knownId;
        for (const Seed &s : seeds) {
            const QString id = f.server.addInput(s.name, s.kind, s.settings, QStringLiteral("Scene"));
            f.server.setMediaState(s.name, s.mediaState);
            // The known id takes the same form the client uses to address inputs: the UUID under
            // 5.3, the input name under 5.1.
            if (s.name == known)
                knownId = uuids ? id : s.name;
        }
        // Only emptiness matters: failNext refuses whichever GetMediaInputStatus comes next with
        // code 604, and in that row the classifier treats the refusal as not playing, so automatic
        // becomes true.
        if (!failStatus.isEmpty())
            f.server.failNext(QStringLiteral("GetMediaInputStatus"), 604);

        const auto out = obsAwait(classifyRelaySource(f.obs(), Relay{kRead}, knownId));
        QVERIFY2(out.ok(), out.error ? qPrintable(out.error->text()) : "no answer");
        QCOMPARE(out.value->kind, kind);
        QCOMPARE(names(out.value->sources), sources);
        QCOMPARE(out.value->automatic, automatic);
        QCOMPARE(out.value->reason, reason);
        QCOMPARE(f.requestTypes().count(QStringLiteral("GetMediaInputStatus")), statusRequests);
        // Inputs are addressed the way the server can find them.
        for (const auto &r : f.server.requests()) {
            if (r.requestType == QLatin1String("GetInputSettings")) {
                QCOMPARE(r.requestData.contains(QStringLiteral("inputUuid")), uuids);
                QCOMPARE(r.requestData.contains(QStringLiteral("inputName")), !uuids);
            }
        }
        // Returned refs carry the real UUID under 5.3 and fall back to the input name under 5.1,
        // so later update or adopt calls can address them either way.
        for (const auto &s : out.value->sources)
            QCOMPARE(s.inputUuid, uuids ? f.server.input(s.inputName)->uuid : s.inputName);
    }

    // Both inputs are stale and not playing, so five requests are expected: the list, two settings
    // reads and two status queries.
    void classifyListsOneRequestAtATime()
    {
        ObsFixture f;
        for (const char *name : {"A", "B"}) {
            f.server.addInput(name, kMedia, managedAt(kOldRead, kOldRead));
            f.server.setMediaState(name, "OBS_MEDIA_STATE_NONE");
        }
        // Each request reaches the server only after the one before has been answered.
        f.server.holdResponses(true);
        QList<int> outstanding;
        connect(&f.server, &FakeObsServer::requestReceived, this, [&](const FakeObsServer::Request &) {
            outstanding << f.server.heldCount();
            // Released from the event loop after the handler returns rather than inside the
            // signal, so the response goes out after the request has been fully recorded.
            QTimer::singleShot(0, &f.server, [&] { f.server.releaseHeld(); });
        });
        const auto out = obsAwait(classifyRelaySource(f.obs(), Relay{kRead}, std::nullopt));
        QVERIFY(out.ok());
        QCOMPARE(outstanding, (QList<int>{0, 0, 0, 0, 0}));
        QCOMPARE(f.requestTypes(),
            (QStringList{
                "GetInputList", "GetInputSettings", "GetInputSettings", "GetMediaInputStatus", "GetMediaInputStatus"}));
        // The listing asks only for media inputs, which is why other kinds never appear in
        // classify results.
        QCOMPARE(f.server.requests().first().requestData, (QJsonObject{{"inputKind", kMedia}}));
    }

    void classifyFailsWithTheListing_data()
    {
        QTest::addColumn<QString>("request");
        QTest::newRow("input list") << "GetInputList";
        QTest::newRow("input settings") << "GetInputSettings";
    }
    // A refused listing or settings read fails the whole classification with OBS's own code 600
    // instead of giving a partial status.
    void classifyFailsWithTheListing()
    {
        QFETCH(QString, request);
        ObsFixture f;
        f.server.addInput("A", kMedia, managedAt(kRead, kRead));
        f.server.failNext(request, 600, QStringLiteral("No source was found"));
        const auto out = obsAwait(classifyRelaySource(f.obs(), Relay{kRead}, std::nullopt));
        QVERIFY(out.finished && out.error);
        QCOMPARE(out.error->code(), std::optional<int>(600));
    }

    void updateMergesAndKeepsOtherSettings_data()
    {
        QTest::addColumn<bool>("uuids");
        QTest::newRow("5.3") << true;
        QTest::newRow("5.1") << false;
    }
    // Runs in both address modes: classifies first, then updates the refs it returned.
    void updateMergesAndKeepsOtherSettings()
    {
        QFETCH(bool, uuids);
        ObsFixture f(uuids);
        QJsonObject settings = managedAt(kOldRead + "&latency=2000", kOldRead);
        settings.insert("reconnect_delay_sec", 7);
        f.server.addInput("Relay", kMedia, settings);
        const auto status = obsAwait(classifyRelaySource(f.obs(), Relay{kRead}, std::nullopt));
        QVERIFY(status.ok());
        const auto out = obsAwait(updateRelaySources(f.obs(), Relay{kRead}, status.value->sources));
        QVERIFY(out.ok());
        const QJsonObject now = f.settings("Relay");
        // Only the host changes: kOldRead plus "&latency=2000" becomes kRead plus "&latency=2000",
        // so query parameters set by the user are kept.
        QCOMPARE(now.value("input").toString(), kRead + "&latency=2000");
        QCOMPARE(now.value("kestrap_applied_url").toString(), kRead + "&latency=2000");
        QCOMPARE(now.value("kestrap_managed"), QJsonValue(true));
        // Unrelated settings survive because the write is sent with overlay true, which in
        // obs-websocket merges the given keys into the existing settings instead of replacing
        // them.
        QCOMPARE(now.value("reconnect_delay_sec").toInt(), 7);
        const auto set = f.server.requests().last();
        QCOMPARE(set.requestType, QStringLiteral("SetInputSettings"));
        QCOMPARE(set.requestData.value("overlay"), QJsonValue(true));
        // Classified again, the source is current.
        const auto again = obsAwait(classifyRelaySource(f.obs(), Relay{kRead}, std::nullopt));
        QCOMPARE(again.value->kind, Kind::Ok);
    }

    // Sources are updated one at a time, each with a read followed by a write; the refusal is
    // armed when B's settings are read, so B's write fails with 606.
    void updateFailingHalfwayKeepsEarlierSources()
    {
        ObsFixture f;
        for (const char *name : {"A", "B", "C"})
            f.server.addInput(name, kMedia, managedAt(kOldRead, kOldRead));
        int reads = 0;
        connect(&f.server, &FakeObsServer::requestReceived, this, [&](const FakeObsServer::Request &r) {
            if (r.requestType == QLatin1String("GetInputSettings") && ++reads == 2)
                f.server.failNext(QStringLiteral("SetInputSettings"), 606, QStringLiteral("refused"));
        });
        QList<RelaySourceRef> sources;
        for (const auto &in : f.server.inputs())
            sources << RelaySourceRef{in.name, in.uuid};
        const auto out = obsAwait(updateRelaySources(f.obs(), Relay{kRead}, sources));
        QVERIFY(out.finished && out.error);
        QCOMPARE(out.error->code(), std::optional<int>(606));
        // A keeps its new URL and B and C are untouched: nothing is rolled back, and after the
        // failure C is never read.
        QCOMPARE(f.settings("A").value("input").toString(), kRead);
        QCOMPARE(f.settings("B").value("input").toString(), kOldRead);
        QCOMPARE(f.settings("C").value("input").toString(), kOldRead);
        QCOMPARE(f.requestTypes(),
            (QStringList{"GetInputSettings", "SetInputSettings", "GetInputSettings", "SetInputSettings"}));
    }

    // Runs with names as ids (5.1). Adoption marks an input as managed and records its current URL
    // as the applied one, without rewriting the URL or other settings.
    void adoptMarksManagedWithoutTouchingTheUrl()
    {
        ObsFixture f(false);
        const QString userUrl = kOldRead + "&latency=300";
        f.server.addInput("Mine", kMedia, {{"input", userUrl}, {"reconnect_delay_sec", 4}});
        f.server.addInput("Odd", QStringLiteral("browser_source"), {{"input", 17}}); // not listed below
        const QList<RelaySourceRef> sources{{"Mine", "Mine", true}, {"Odd", "Odd", true}};
        QVERIFY(obsAwait(adoptRelaySources(f.obs(), Relay{kRead}, sources)).ok());
        QCOMPARE(f.settings("Mine").value("input").toString(), userUrl);
        QCOMPARE(f.settings("Mine").value("kestrap_applied_url").toString(), userUrl);
        QCOMPARE(f.settings("Mine").value("kestrap_managed"), QJsonValue(true));
        QCOMPARE(f.settings("Mine").value("reconnect_delay_sec").toInt(), 4);
        // Odd, a browser source whose input is a number, is passed in as well but ends with no
        // applied URL.
        QCOMPARE(f.settings("Odd").value("kestrap_applied_url").toString(), QString());

        // Adopted, it is managed and stale because its host differs: updated by itself unless playing.
        f.server.setMediaState("Mine", "OBS_MEDIA_STATE_NONE");
        const auto status = obsAwait(classifyRelaySource(f.obs(), Relay{kRead}, std::nullopt));
        QCOMPARE(status.value->kind, Kind::NeedsUpdate);
        QCOMPARE(status.value->reason, Reason::RelayMoved);
        QCOMPARE(names(status.value->sources), QStringList{"Mine"});
    }

    void createNamesFitsAndMarks_data()
    {
        QTest::addColumn<bool>("uuids");
        QTest::newRow("5.3") << true;
        QTest::newRow("5.1") << false;
    }
    // "Kestrap Relay" is taken by an input and "Kestrap Relay 2" by a scene, so the first free
    // name is "Kestrap Relay 3"; scene names count as taken just as input names do.
    void createNamesFitsAndMarks()
    {
        QFETCH(bool, uuids);
        ObsFixture f(uuids);
        f.server.setVideoSettings(1280, 720);
        f.server.addScene(QStringLiteral("Kestrap Relay 2"));
        f.server.addScene(QStringLiteral("kestrap relay 4"));
        f.server.addInput("Kestrap Relay", QStringLiteral("browser_source"));
        const auto out = obsAwait(createRelaySource(f.obs(), Relay{kRead}, QStringLiteral("Scene")));
        QVERIFY2(out.ok(), out.error ? qPrintable(out.error->text()) : "no answer");
        QCOMPARE(out.value->inputName, QStringLiteral("Kestrap Relay 3"));
        const auto created = f.server.input("Kestrap Relay 3");
        QVERIFY(created);
        QCOMPARE(out.value->inputUuid, uuids ? created->uuid : QStringLiteral("Kestrap Relay 3"));
        QCOMPARE(created->kind, kMedia);
        QCOMPARE(created->settings,
            (QJsonObject{{"input", kRead}, {"is_local_file", false}, {"reconnect_delay_sec", 1},
                {"restart_on_activate", false}, {"close_when_inactive", false}, {"kestrap_managed", true},
                {"kestrap_applied_url", kRead}}));
        // Creation lists inputs, then scenes to choose a name, then creates the input, reads the
        // canvas size and fits the new item to it.
        QCOMPARE(f.requestTypes(),
            (QStringList{"GetInputList", "GetSceneList", "CreateInput", "GetVideoSettings", "SetSceneItemTransform"}));
        // Unlike classification, this listing carries no kind filter, because names of inputs of
        // every kind must be avoided.
        QVERIFY(!f.server.requests().first().hasRequestData);
        const auto items = f.server.sceneItems(QStringLiteral("Scene"));
        QCOMPARE(items.size(), 1);
        QVERIFY(items.first().enabled);
        const QJsonObject t = items.first().transform;
        // The item is bounded to the 1280x720 canvas with inner scaling at position 0,0, so it
        // fills the canvas while keeping its aspect ratio.
        QCOMPARE(t.value("boundsWidth").toDouble(), 1280.0);
        QCOMPARE(t.value("boundsHeight").toDouble(), 720.0);
        QCOMPARE(t.value("boundsType").toString(), QStringLiteral("OBS_BOUNDS_SCALE_INNER"));
        QCOMPARE(t.value("alignment").toInt(), 5);
        QCOMPARE(t.value("boundsAlignment").toInt(), 0);
        QCOMPARE(t.value("positionX").toDouble(), 0.0);
        QCOMPARE(t.value("positionY").toDouble(), 0.0);
    }

    void createIgnoresAFailedFit_data()
    {
        QTest::addColumn<QString>("request");
        QTest::newRow("video settings") << "GetVideoSettings";
        QTest::newRow("transform") << "SetSceneItemTransform";
    }
    // Fitting is best effort: a refused video-settings read or transform, code 500, still leaves a
    // created input and a successful result.
    void createIgnoresAFailedFit()
    {
        QFETCH(QString, request);
        ObsFixture f;
        f.server.failNext(request, 500);
        const auto out = obsAwait(createRelaySource(f.obs(), Relay{kRead}, QStringLiteral("Scene")));
        QVERIFY(out.ok());
        QCOMPARE(out.value->inputName, QStringLiteral("Kestrap Relay"));
        QVERIFY(f.server.input("Kestrap Relay"));
    }

    // Creating into a scene that does not exist is refused with 600; no input is left behind and
    // no fitting is attempted.
    void createFailsWhenOBSRefuses()
    {
        ObsFixture f;
        const auto out = obsAwait(createRelaySource(f.obs(), Relay{kRead}, QStringLiteral("No such scene")));
        QVERIFY(out.finished && out.error);
        QCOMPARE(out.error->code(), std::optional<int>(600));
        QVERIFY(f.server.inputs().isEmpty());
        QVERIFY(!f.requestTypes().contains(QStringLiteral("GetVideoSettings")));
    }

    // The owner ends as soon as the first request arrives; the call then finishes with an error,
    // and no request after GetInputList reaches the server.
    void handleOfAGoneOwnerSendsNothing()
    {
        ObsFixture f;
        f.server.addInput("A", kMedia, managedAt(kRead, kRead));
        Lifetime owner;
        int seen = 0;
        connect(&f.server, &FakeObsServer::requestReceived, this, [&](const FakeObsServer::Request &) {
            if (++seen == 1)
                owner.end();
        });
        const auto out = obsAwait(classifyRelaySource(RelayObs(&f.client, owner.watch()), Relay{kRead}, std::nullopt));
        QVERIFY(out.finished && out.error);
        QCOMPARE(f.requestTypes(), QStringList{"GetInputList"});
    }
};

// Runs the tests without a GUI application; the moc include is required because the Q_OBJECT test
// class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestRelaySource)
#include "tst_relaysource.moc"
