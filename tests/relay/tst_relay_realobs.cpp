// The relay source against real OBS Studio 29 (obs-websocket 5.1.0, no inputUuid) under Xvfb:
// inputs are addressed by name. Every SRT address points at a loopback port where nothing listens.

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
            QSKIP("OBS Studio or xvfb-run is not installed");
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
        QCOMPARE(m_rig.log, (QList<LogLine>{{"Added \"Kestrap Relay\" to scene " + kScene, "success"}}));
        // 5.1 has no inputUuid: the name is the known input id.
        QCOMPARE(m_rig.store->values.value(kServerId), QStringLiteral("Kestrap Relay"));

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
        QVERIFY(settled());
        QCOMPARE(m_card->status(), RelayCard::Status::Ok);
        QCOMPARE(m_rig.log, (QList<LogLine>{{"Relay address updated in OBS", "success"}}));
        const QJsonObject settings = inputSettings();
        QCOMPARE(settings.value("input").toString(), kMovedUrl + "&latency=2000");
        QCOMPARE(settings.value("kestrap_applied_url").toString(), kMovedUrl + "&latency=2000");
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

private:
    std::optional<QJsonObject> call(const QString &type, const std::optional<QJsonObject> &data = std::nullopt)
    {
        const auto out = obsAwait(m_client.call(type, data), kObsTimeoutMs);
        if (!out.ok()) {
            qWarning() << type << "failed:" << (out.error ? out.error->message() : QStringLiteral("no answer"));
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

    RealObs m_obs;
    ObsClient m_client;
    CardHarness m_rig{m_client};
    RelayCard *m_card = nullptr; // the rig's
    quint64 m_tick = 0;
};

QTEST_GUILESS_MAIN(TestRelayRealObs)
#include "tst_relay_realobs.moc"
