// The relay source against real OBS Studio under Xvfb: OBS 29 (obs-websocket 5.1.0, no inputUuid),
// where inputs are addressed by name, and OBS 30.2 (5.5.2), where they have a UUID and OBS tells of
// changed settings. Every SRT address points at a loopback port where nothing listens. The tests
// run in order, each on what the one before left in OBS.

#include "cardrig.h"
#include "realobs.h"

namespace {
const QString kPassword = QStringLiteral("kestrap-relay-test");
const QString kScene = QStringLiteral("Relay Scene");
const QString kFirstUrl = QStringLiteral("srt://127.0.0.1:9701?streamid=kestrap-test");
const QString kMovedUrl = QStringLiteral("srt://127.0.0.2:9702?streamid=kestrap-test");
const QString kOwnUrl = QStringLiteral("srt://127.0.0.3:9703?streamid=someone-else");
constexpr int kObsTimeoutMs = 15000;

QJsonObject byName(const QString &name)
{
    return {{QStringLiteral("inputName"), name}};
}
} // namespace

class TestRelayRealObs : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!RealObs::available())
            QSKIP(qPrintable(RealObs::unavailableReason()));
        QVERIFY2(m_obs.start(kPassword), qPrintable(m_obs.failure()));
        const auto connected =
            obsAwait(m_client.open(m_obs.url(), kPassword, {{QStringLiteral("rpcVersion"), 1}}), kObsTimeoutMs);
        QVERIFY(connected.ok());
        QVERIFY(call("CreateScene", QJsonObject{{"sceneName", kScene}}).has_value());
        m_rig.setRelay(kFirstUrl);
        m_card = m_rig.make();
    }

    void cleanupTestCase()
    {
        m_rig.card.reset();
        obsAwait(m_user.close(), kObsTimeoutMs);
        obsAwait(m_client.close(), kObsTimeoutMs);
        m_obs.stop();
    }

    void addCreatesTheSourceFittedInTheChosenScene()
    {
        QVERIFY(settled());
        QCOMPARE(m_card->status(), RelayCard::Status::Missing);
        QVERIFY(m_card->sceneNames().contains(kScene));
        m_card->selectScene(kScene);
        m_card->addToObs();
        QVERIFY(settled());
        QCOMPARE(m_card->status(), RelayCard::Status::Ok);
        QCOMPARE(m_rig.log, (QList<LogLine>{{"Added \"Kestrap Relay\" to scene " + kScene, Activity::Kind::Success}}));
        // The card remembers the source by OBS's UUID; 5.1 has none, and there the name is the id.
        const auto listed = call("GetInputList", QJsonObject{{"inputKind", "ffmpeg_source"}});
        QVERIFY(listed);
        QCOMPARE(listed->value("inputs").toArray().size(), 1);
        const QJsonObject source = listed->value("inputs").toArray().first().toObject();
        QCOMPARE(source.value("inputName").toString(), QStringLiteral("Kestrap Relay"));
        QCOMPARE(source.contains("inputUuid"), RealObs::major() >= 30);
        QCOMPARE(m_rig.store->values.value(kServerId),
            RealObs::major() >= 30 ? source.value("inputUuid").toString() : QStringLiteral("Kestrap Relay"));

        const auto items = call("GetSceneItemList", QJsonObject{{"sceneName", kScene}});
        QVERIFY(items);
        int itemId = -1;
        for (const auto &item : items->value("sceneItems").toArray())
            if (item.toObject().value("sourceName").toString() == QLatin1String("Kestrap Relay"))
                itemId = item.toObject().value("sceneItemId").toInt();
        QVERIFY(itemId >= 0);
        const auto video = call("GetVideoSettings");
        const auto transform =
            call("GetSceneItemTransform", QJsonObject{{"sceneName", kScene}, {"sceneItemId", itemId}});
        QVERIFY(video && transform);
        const QJsonObject t = transform->value("sceneItemTransform").toObject();
        QCOMPARE(t.value("boundsWidth").toDouble(), video->value("baseWidth").toDouble());
        QCOMPARE(t.value("boundsHeight").toDouble(), video->value("baseHeight").toDouble());
        QCOMPARE(t.value("boundsType").toString(), QStringLiteral("OBS_BOUNDS_SCALE_INNER"));

        const QJsonObject settings = inputSettings();
        QCOMPARE(settings.value("input").toString(), kFirstUrl);
        QCOMPARE(settings.value("kestrap_managed"), QJsonValue(true));
        QCOMPARE(settings.value("kestrap_applied_url").toString(), kFirstUrl);
    }

    void movedRelayIsFollowedKeepingTheUsersLatency()
    {
        QVERIFY(call("SetInputSettings",
            QJsonObject{{"inputName", "Kestrap Relay"},
                {"inputSettings", QJsonObject{{"input", kFirstUrl + "&latency=2000"}}}, {"overlay", true}})
                    .has_value());
        m_rig.setRelay(kMovedUrl);
        m_rig.log.clear();
        m_card->setRelayRefreshTick(++m_tick);
        // OBS 30's source reports itself playing for a moment after the edit above, though nothing
        // answers at its address; a look that falls on that moment waits for it to end.
        QVERIFY(settledAt(RelayCard::Status::Ok));
        QCOMPARE(m_rig.log, (QList<LogLine>{{"Relay address updated in OBS", Activity::Kind::Success}}));
        const QJsonObject settings = inputSettings();
        QCOMPARE(settings.value("input").toString(), kMovedUrl + "&latency=2000");
        QCOMPARE(settings.value("kestrap_applied_url").toString(), kMovedUrl + "&latency=2000");
    }

    // OBS 30 (obs-websocket 5.4 and later) tells of the user's edit of a source, and the card
    // shows it at once. OBS 29 (5.1) sends no event: the card is right again once it checks,
    // which the window being shown makes it do.
    void editInObsShows()
    {
        QVERIFY(settled());
        QCOMPARE(m_card->status(), RelayCard::Status::Ok);
        QVERIFY(userConnected());
        const int calls = m_rig.relayCalls();
        const QJsonObject edit{
            {"inputName", "Kestrap Relay"}, {"inputSettings", QJsonObject{{"input", kOwnUrl}}}, {"overlay", true}};
        QVERIFY(obsAwait(m_user.call("SetInputSettings", edit), kObsTimeoutMs).ok());
        if (RealObs::major() >= 30) {
            QTRY_COMPARE_WITH_TIMEOUT(m_card->status(), RelayCard::Status::NeedsUpdate, kObsTimeoutMs);
        } else {
            QVERIFY(call("GetVersion")); // anything OBS sent the card before this answer has arrived
            QCOMPARE(m_card->status(), RelayCard::Status::Ok);
            QSignalSpy rechecks(m_card, &RelayCard::recheckFinished);
            m_card->recheck();
            QVERIFY(rechecks.wait(kObsTimeoutMs));
        }
        QVERIFY(settled());
        QCOMPARE(m_card->status(), RelayCard::Status::NeedsUpdate);
        QCOMPARE(m_card->message(),
            QStringLiteral("“Kestrap Relay” points at a different address than your relay. Updating it briefly cuts "
                           "the picture from this source."));
        QCOMPARE(m_rig.relayCalls(), calls);
        QCOMPARE(inputSettings().value("input").toString(), kOwnUrl);
    }

    void addressTheUserChangedIsLeftAlone()
    {
        QVERIFY(call("SetInputSettings",
            QJsonObject{
                {"inputName", "Kestrap Relay"}, {"inputSettings", QJsonObject{{"input", kOwnUrl}}}, {"overlay", true}})
                    .has_value());
        m_rig.setRelay(kFirstUrl);
        m_rig.log.clear();
        m_card->setRelayRefreshTick(++m_tick);
        QVERIFY(settled());
        QCOMPARE(m_card->status(), RelayCard::Status::NeedsUpdate);
        QCOMPARE(m_card->message(),
            QStringLiteral("“Kestrap Relay” points at a different address than your relay. Updating it briefly cuts "
                           "the picture from this source."));
        QVERIFY(m_rig.log.isEmpty());
        QCOMPARE(inputSettings().value("input").toString(), kOwnUrl);
    }

    // OBS 29 and 30 go on listing a removed input while something holds it; the card believes the
    // InputRemoved event, and the removed source keeps its name.
    void removedSourceCanBeAddedAgain()
    {
        QVERIFY(settled());
        QVERIFY(userConnected());
        const int refreshes = int(m_rig.finished->count());
        QVERIFY(obsAwait(m_user.call("RemoveInput", byName("Kestrap Relay")), kObsTimeoutMs).ok());
        QVERIFY(m_rig.waitRefreshes(refreshes + 1));
        QVERIFY(settled());
        QCOMPARE(m_card->status(), RelayCard::Status::Missing);
        QCOMPARE(m_card->actionText(), QStringLiteral("Add my relay to OBS"));
        QStringList listed;
        const auto inputs = call("GetInputList", QJsonObject{{"inputKind", "ffmpeg_source"}});
        QVERIFY(inputs);
        for (const auto &input : inputs->value("inputs").toArray())
            listed << input.toObject().value("inputName").toString();
        QVERIFY2(listed.contains("Kestrap Relay"), qPrintable(listed.join(", ")));
        // OBS's own InputRemoved names the source the card showed; the streamer is told once.
        QCOMPARE(m_rig.log.count(LogLine{"“Kestrap Relay” was removed in OBS", Activity::Kind::Info}), 1);

        m_rig.log.clear();
        m_card->selectScene(kScene);
        m_card->addToObs();
        // The new source's InputCreated may set the card right before the action has ended.
        const QString added = QStringLiteral("In OBS as “Kestrap Relay 2”. Link keeps its address up to date.");
        QTRY_VERIFY_WITH_TIMEOUT(!m_card->busy() && !m_card->running() && m_card->message() == added, 60000);
        QCOMPARE(
            m_rig.log, (QList<LogLine>{{"Added \"Kestrap Relay 2\" to scene " + kScene, Activity::Kind::Success}}));
    }

private:
    // A second connection, as the user's own changes in OBS.
    bool userConnected()
    {
        if (m_user.isIdentified())
            return true;
        return obsAwait(m_user.open(m_obs.url(), kPassword, {{QStringLiteral("rpcVersion"), 1}}), kObsTimeoutMs).ok();
    }

    std::optional<QJsonObject> call(const QString &type, const std::optional<QJsonObject> &data = std::nullopt)
    {
        const auto out = obsAwait(m_client.call(type, data), kObsTimeoutMs);
        if (!out.ok()) {
            qWarning() << type << "failed:" << (out.error ? out.error->text() : QStringLiteral("no answer"));
            return std::nullopt;
        }
        return out.value->toObject();
    }

    QJsonObject inputSettings()
    {
        return call("GetInputSettings", byName("Kestrap Relay"))
            .value_or(QJsonObject{})
            .value("inputSettings")
            .toObject();
    }

    // Waits until no refresh or action runs.
    bool settled()
    {
        return QTest::qWaitFor(
            [this] { return !m_card->running() && !m_card->busy() && m_card->state() != RelayCard::State::Loading; },
            60000);
    }

    // Settled with this status, which a recheck the card starts by itself may bring.
    bool settledAt(RelayCard::Status status)
    {
        const bool ok = QTest::qWaitFor(
            [this, status] {
                return !m_card->running() && !m_card->busy() && m_card->state() == RelayCard::State::Ready
                    && m_card->status() == status;
            },
            kObsTimeoutMs);
        if (!ok)
            qWarning() << "card settled at" << m_card->state() << m_card->status() << m_card->message();
        return ok;
    }

    RealObs m_obs;
    ObsClient m_client;
    ObsClient m_user;
    CardHarness m_rig{m_client};
    RelayCard *m_card = nullptr; // the rig's
    quint64 m_tick = 0;
};

QTEST_GUILESS_MAIN(TestRelayRealObs)
#include "tst_relay_realobs.moc"
