#pragma once

// The relay card of the "connected" screen: fetches the relay from the cloud, reconciles it with
// OBS, updates the source by itself when that is safe and otherwise offers one button. It owns
// only its own state; the controller tells it the credentials, the OBS-connected flag and the
// relay refresh tick, and hears back through logEntry().

#include "relay/knowninputstore.h"
#include "relay/relaysource.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QtQmlIntegration>

#include <functional>
#include <memory>
#include <optional>

class Clock;
class ClockTimer;
class CloudApi;
class CloudCancelHandle;
class ObsClient;

struct RelayCredentials
{
    QString serverId;
    QString linkToken;
};

class RelayCard : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the link controller with the connected screen")
    // False while OBS is not connected: the card then shows nothing.
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    // "loading", "none", "retry", "error" or "ready".
    Q_PROPERTY(QString state READ state NOTIFY changed)
    // With "ready": "ok", "needs-update", "adoptable" or "missing"; empty otherwise.
    Q_PROPERTY(QString status READ status NOTIFY changed)
    Q_PROPERTY(bool live READ live NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    // The card's one button: its text, "primary", "secondary" or "link", and whether it is
    // there and can be pressed.
    Q_PROPERTY(QString actionText READ actionText NOTIFY changed)
    Q_PROPERTY(QString actionKind READ actionKind NOTIFY changed)
    Q_PROPERTY(bool actionVisible READ actionVisible NOTIFY changed)
    Q_PROPERTY(bool actionEnabled READ actionEnabled NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool sceneChoiceVisible READ sceneChoiceVisible NOTIFY changed)
    Q_PROPERTY(QStringList sceneNames READ sceneNames NOTIFY changed)
    Q_PROPERTY(QString selectedScene READ selectedScene WRITE selectScene NOTIFY changed)

public:
    using CredentialsSource = std::function<std::optional<RelayCredentials>()>;
    using UrlOpener = std::function<void(const QUrl &)>;

    static constexpr std::chrono::milliseconds kRetryDelay{60000};
    static constexpr std::chrono::milliseconds kPeriodicRefresh{3600000};

    // obs, api and clock must outlive the card or be guarded by their owner; the store is
    // shared because the card may outlive a refresh that still holds it.
    RelayCard(ObsClient *obs, CloudApi *api, Clock &clock, std::shared_ptr<KnownInputStore> store,
        CredentialsSource credentials, QUrl dashboardBaseUrl, UrlOpener openUrl, QObject *parent = nullptr);
    ~RelayCard() override;

    // Starts the triggers: call once the inputs below are set.
    void start(bool obsConnected, quint64 relayRefreshTick);

    bool shown() const { return m_obsConnected; }
    QString state() const { return m_state; }
    QString status() const;
    bool live() const;
    QString message() const;
    QString actionText() const;
    QString actionKind() const;
    bool actionVisible() const { return !actionText().isEmpty(); }
    bool actionEnabled() const;
    bool busy() const { return m_busy; }
    bool sceneChoiceVisible() const;
    QStringList sceneNames() const { return m_sceneNames; }
    QString selectedScene() const { return m_selectedScene; }
    bool running() const { return m_running; }
    const RelaySourceStatus &sourceStatus() const { return m_status; }

    Q_INVOKABLE void selectScene(const QString &scene);
    // The button of the current state: "See plans", "Try again", "Add my relay to OBS",
    // "Keep it up to date" or "Update now".
    Q_INVOKABLE void activate();
    Q_INVOKABLE void seePlans();
    Q_INVOKABLE void tryAgain();
    Q_INVOKABLE void addToObs();
    Q_INVOKABLE void keepUpToDate();
    Q_INVOKABLE void updateNow();

    // The awaitable forms.
    QCoro::Task<> refreshRelay();
    QCoro::Task<> addToObsTask();
    QCoro::Task<> keepUpToDateTask();
    QCoro::Task<> updateNowTask();

public slots:
    void setObsConnected(bool connected);
    void setRelayRefreshTick(quint64 tick);

signals:
    void changed();
    void logEntry(const QString &text, const QString &type);
    void refreshFinished(); // each refresh, whatever its end (tests and benchmarks wait on it)

private:
    enum class Action { Add, Adopt, Update };
    QCoro::Task<> runAction(Action action);
    QCoro::Task<> reconcile(Relay relay, QString serverId);
    QCoro::Task<> loadSceneChoice();
    void subscribeObsEvents();
    void unsubscribeObsEvents();
    void requestRefresh();
    void setState(const QString &state);
    void setBusy(bool busy);
    std::optional<QString> knownInputId(const QString &serverId) const;
    void storeKnownInputId(const QString &inputId);
    RelayObs obs() const { return RelayObs(m_obs, m_stopped); }

    QPointer<ObsClient> m_obs;
    QPointer<CloudApi> m_api;
    Clock &m_clock;
    std::shared_ptr<KnownInputStore> m_store;
    CredentialsSource m_credentials;
    QUrl m_dashboardBaseUrl;
    UrlOpener m_openUrl;
    std::shared_ptr<bool> m_stopped = std::make_shared<bool>(false);
    std::shared_ptr<CloudCancelHandle> m_cancel;

    bool m_obsConnected = false;
    quint64 m_tick = 0;
    QMetaObject::Connection m_obsSubscription;
    std::unique_ptr<ClockTimer> m_retryTimer;
    std::unique_ptr<ClockTimer> m_periodicTimer;

    QString m_state = QStringLiteral("loading");
    Relay m_relay;
    RelaySourceStatus m_status;
    QStringList m_sceneNames;
    QString m_selectedScene;
    bool m_busy = false;
    bool m_running = false;
    bool m_pending = false;
};
