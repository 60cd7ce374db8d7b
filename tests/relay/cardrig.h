#pragma once

// The relay card under test: CardHarness on any OBS connection, CardRig on the fake OBS server.

#include "cloud/cloudapi.h"
#include "fakeclock.h"
#include "fakecloudserver.h"
#include "fakeobsserver.h"
#include "obs/obsclient.h"
#include "relay/relaycard.h"

#include <QCoreApplication>
#include <QHash>
#include <QSignalSpy>
#include <QTest>

#include <memory>

inline const QString kReadUrl = QStringLiteral("srt://127.0.0.5:9000?streamid=abc");
inline const QString kOldReadUrl = QStringLiteral("srt://127.0.0.9:9000?streamid=abc");
inline const QString kServerId = QStringLiteral("srv-1");

class MemoryStore : public KnownInputStore
{
public:
    std::optional<QString> read(const QString &serverId) override
    {
        ++reads;
        if (failing || values.value(serverId).isEmpty())
            return std::nullopt;
        return values.value(serverId);
    }
    void write(const QString &serverId, const QString &inputId) override
    {
        if (!failing)
            values.insert(serverId, inputId);
    }
    QHash<QString, QString> values;
    bool failing = false;
    int reads = 0;
};

struct LogLine
{
    QString text;
    Activity::Kind type;
    bool operator==(const LogLine &) const = default;
};

// A relay card wired as the controller wires it, on the OBS connection it is given, with the fake
// cloud server, a fake clock and an in-memory known-input store; keeps what the card logs and opens.
struct CardHarness
{
    FakeCloudServer cloud;
    std::unique_ptr<CloudApi> api;
    FakeClock clock;
    std::shared_ptr<MemoryStore> store = std::make_shared<MemoryStore>();
    RemovedInputs removedInputs;
    std::optional<RelayCredentials> credentials = RelayCredentials{kServerId, QStringLiteral("tok-1")};
    QStringList opened;
    QList<LogLine> log;
    std::unique_ptr<RelayCard> card;
    std::unique_ptr<QSignalSpy> finished;

    // The connection must outlive the harness.
    explicit CardHarness(ObsClient &obsConnection)
        : removedInputs(obsConnection)
        , m_obsConnection(obsConnection)
    {
        const bool listening = cloud.listen();
        Q_ASSERT(listening);
        api = std::make_unique<CloudApi>(cloud.baseUrl());
        setRelay(kReadUrl);
    }

    ~CardHarness()
    {
        card.reset();
        // Let aborted requests and deferred deletes settle before the servers go.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void setRelay(const QString &readUrl)
    {
        cloud.setAnswer(FakeCloudServer::RelaySource,
            CloudAnswer::json({{QStringLiteral("relay"), QJsonObject{{QStringLiteral("readUrl"), readUrl}}}}));
    }

    RelayCard *make(bool obsConnected = true, quint64 tick = 0)
    {
        card = std::make_unique<RelayCard>(
            m_obsConnection, removedInputs, *api, clock, store, [this] { return credentials; },
            QUrl(QStringLiteral("https://dashboard.invalid")), [this](const QUrl &url) { opened << url.toString(); });
        finished = std::make_unique<QSignalSpy>(card.get(), &RelayCard::refreshFinished);
        QObject::connect(
            card.get(), &RelayCard::logEntry, card.get(), [this](const QString &text, Activity::Kind type) {
                log << LogLine{text, type};
            });
        card->start(obsConnected, tick);
        return card.get();
    }

    // Waits until n refreshes have ended since the card was made.
    bool waitRefreshes(int n, int timeoutMs = 20000)
    {
        return QTest::qWaitFor([&] { return finished->count() >= n; }, timeoutMs);
    }

    // No refresh runs and exactly n have ended: a timer that fired would have started one at once.
    bool idleAfter(int n) const
    {
        if (card->running() || finished->count() != n || relayCalls() != n) {
            qWarning() << "running" << card->running() << "refreshes" << finished->count() << "calls" << relayCalls();
            return false;
        }
        return true;
    }

    int relayCalls() const { return cloud.count(FakeCloudServer::RelaySource); }

private:
    ObsClient &m_obsConnection;
};

// A client connected to the fake OBS server, which speaks obs-websocket 5.3+ (inputs carry
// inputUuid) or 5.1 (they do not).
struct FakeObsConnection
{
    FakeObsServer obs;
    ObsClient client;

    explicit FakeObsConnection(bool uuids)
    {
        obs.setInputUuids(uuids);
        const bool listening = obs.listen();
        Q_ASSERT(listening);
        const auto connected = obsAwait(client.open(obs.url(), {}, {{QStringLiteral("rpcVersion"), 1}}));
        Q_ASSERT(connected.ok());
    }
};

// The card on the fake OBS server. The harness is the later base, so the card goes before the
// connection it uses.
struct CardRig : FakeObsConnection, CardHarness
{
    explicit CardRig(bool uuids = true)
        : FakeObsConnection(uuids)
        , CardHarness(client)
    {
    }

    // Sends an OBS event and waits until the client has handed it to its listeners.
    bool deliverEvent(const QString &type)
    {
        int seen = 0;
        QObject scope;
        QObject::connect(&client, &ObsClient::obsEvent, &scope, [&seen, type](const QString &t) {
            if (t == type)
                ++seen;
        });
        obs.emitEvent(type, QJsonObject{});
        return QTest::qWaitFor([&] { return seen > 0; }, 20000);
    }

    QString addInput(const QString &name, const QJsonObject &settings, const QString &state = "OBS_MEDIA_STATE_NONE")
    {
        const QString id = obs.addInput(name, QStringLiteral("ffmpeg_source"), settings, QStringLiteral("Scene"));
        obs.setMediaState(name, state);
        return id;
    }
};

inline QJsonObject managedAt(const QString &url, const QString &applied)
{
    return {{QStringLiteral("input"), url}, {QStringLiteral("kestrap_managed"), true},
        {QStringLiteral("kestrap_applied_url"), applied}};
}
