// The relay source against real OBS Studio 29 (obs-websocket 5.1.0, no inputUuid) under Xvfb:
// inputs are addressed by name. Every SRT address points at a loopback port where nothing listens.

#include "cloud/cloudapi.h"
#include "fakeclock.h"
#include "fakecloudserver.h"
#include "fakeobsserver.h"
#include "obs/obsclient.h"
#include "realobs.h"
#include "relay/relaycard.h"

#include <QTest>

namespace {
const QString kPassword = QStringLiteral("kestrap-relay-test");
const QString kScene = QStringLiteral("Relay Scene");
const QString kFirstUrl = QStringLiteral("srt://127.0.0.1:9701?streamid=kestrap-test");
const QString kMovedUrl = QStringLiteral("srt://127.0.0.2:9702?streamid=kestrap-test");
const QString kOwnUrl = QStringLiteral("srt://127.0.0.3:9703?streamid=someone-else");
constexpr int kObsTimeoutMs = 15000;

class MemoryStore : public KnownInputStore
{
public:
    std::optional<QString> read(const QString &serverId) override
    {
        return values.contains(serverId) ? std::optional(values.value(serverId)) : std::nullopt;
    }
    void write(const QString &serverId, const QString &inputId) override { values.insert(serverId, inputId); }
    QHash<QString, QString> values;
};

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
        QVERIFY(m_cloud.listen());
        m_api = std::make_unique<CloudApi>(m_cloud.baseUrl());
        const auto connected =
            obsAwait(m_client.open(m_obs.url(), kPassword, {{QStringLiteral("rpcVersion"), 1}}), kObsTimeoutMs);
        QVERIFY(connected.ok());
        QVERIFY(call("CreateScene", QJsonObject{{"sceneName", kScene}}).has_value());
        setRelay(kFirstUrl);
        m_card = std::make_unique<RelayCard>(
            m_client, *m_api, m_clock, m_store,
            [] {
                return RelayCredentials{"srv-real", "tok-real"};
            },
            QUrl(QStringLiteral("https://dashboard.invalid")), [](const QUrl &) {});
        connect(
            m_card.get(), &RelayCard::logEntry, this, [this](const QString &text, const QString &) { m_log << text; });
    }

    void cleanupTestCase()
    {
        m_card.reset();
        obsAwait(m_client.close(), kObsTimeoutMs);
        m_obs.stop();
    }

    void addCreatesTheSourceFittedInTheChosenScene()
    {
        m_card->start(true, 0);
        QVERIFY(settled());
        QCOMPARE(m_card->status(), RelayCard::Status::Missing);
        QVERIFY(m_card->sceneNames().contains(kScene));
        m_card->selectScene(kScene);
        m_card->addToObs();
        QVERIFY(settled());
        QCOMPARE(m_card->status(), RelayCard::Status::Ok);
        QVERIFY(m_log.contains(QStringLiteral("Added \"Kestrap Relay\" to scene ") + kScene));
        // 5.1 has no inputUuid: the name is the known input id.
        QCOMPARE(m_store->values.value("srv-real"), QStringLiteral("Kestrap Relay"));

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
        setRelay(kMovedUrl);
        m_log.clear();
        m_card->setRelayRefreshTick(++m_tick);
        QVERIFY(settled());
        QCOMPARE(m_card->status(), RelayCard::Status::Ok);
        QCOMPARE(m_log, QStringList{"Relay address updated in OBS"});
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
        setRelay(kFirstUrl);
        m_log.clear();
        m_card->setRelayRefreshTick(++m_tick);
        QVERIFY(settled());
        QCOMPARE(m_card->status(), RelayCard::Status::NeedsUpdate);
        QCOMPARE(m_card->message(),
            QStringLiteral("“Kestrap Relay” points at a different address than your relay. Updating it briefly cuts "
                           "the picture from this source."));
        QVERIFY(m_log.isEmpty());
        QCOMPARE(inputSettings().value("input").toString(), kOwnUrl);
    }

private:
    void setRelay(const QString &url)
    {
        m_cloud.setAnswer(FakeCloudServer::RelaySource, CloudAnswer::json({{"relay", QJsonObject{{"readUrl", url}}}}));
    }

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
    FakeCloudServer m_cloud;
    ObsClient m_client;
    std::unique_ptr<CloudApi> m_api;
    FakeClock m_clock;
    std::shared_ptr<MemoryStore> m_store = std::make_shared<MemoryStore>();
    std::unique_ptr<RelayCard> m_card;
    QStringList m_log;
    quint64 m_tick = 0;
};

QTEST_GUILESS_MAIN(TestRelayRealObs)
#include "tst_relay_realobs.moc"
