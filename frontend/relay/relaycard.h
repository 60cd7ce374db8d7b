#pragma once

// The relay card of the "connected" screen: fetches the relay from the cloud, reconciles it with
// OBS, updates the source by itself when that is safe and otherwise offers one button. It owns
// only its own state; the controller tells it the credentials, the OBS-connected flag, the
// relay refresh tick and when the window is shown, and hears back through logEntry().

#include "clock/activity.h"
#include "clock/lifetime.h"
#include "relay/knowninputstore.h"
#include "relay/removedinputs.h"
#include "relay/relaysource.h"

#include <QCoroTask>
#include <QObject>
#include <QStringList>
#include <QUrl>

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
    // False while OBS is not connected: the card then shows nothing.
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(State state READ state NOTIFY changed)
    Q_PROPERTY(Status status READ status NOTIFY changed)
    Q_PROPERTY(bool live READ live NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    // The card's one button: its text and kind, and whether it is there and can be pressed.
    Q_PROPERTY(QString actionText READ actionText NOTIFY changed)
    Q_PROPERTY(ActionKind actionKind READ actionKind NOTIFY changed)
    Q_PROPERTY(bool actionVisible READ actionVisible NOTIFY changed)
    Q_PROPERTY(bool actionEnabled READ actionEnabled NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool sceneChoiceVisible READ sceneChoiceVisible NOTIFY changed)
    Q_PROPERTY(QStringList sceneNames READ sceneNames NOTIFY changed)
    Q_PROPERTY(QString selectedScene READ selectedScene WRITE selectScene NOTIFY changed)

public:
    // Where the card stands with the cloud: no answer yet, no relay on the account, a relay not
    // ready yet (asked again in a minute), no usable answer, or a relay whose source in OBS has a
    // status.
    enum class State { Loading, None, Retry, Error, Ready };
    Q_ENUM(State)
    // How the relay's source in OBS stands; NoStatus unless the state is Ready.
    enum class Status { NoStatus, Ok, NeedsUpdate, Adoptable, Missing };
    Q_ENUM(Status)
    // How the card's one button is drawn.
    enum class ActionKind { Primary, Secondary, Link };
    Q_ENUM(ActionKind)

    using CredentialsSource = std::function<std::optional<RelayCredentials>()>;
    using UrlOpener = std::function<void(const QUrl &)>;

    static constexpr std::chrono::milliseconds kRetryDelay{60000};
    static constexpr std::chrono::milliseconds kPeriodicRefresh{3600000};

    // obs, removedInputs (kept on obs's connection), api and clock outlive the card: its owner (the
    // link controller) deletes it before them, first thing in its own destructor. The store is
    // shared because a refresh still holds it.
    RelayCard(ObsClient &obs, const RemovedInputs &removedInputs, CloudApi &api, Clock &clock,
        std::shared_ptr<KnownInputStore> store, CredentialsSource credentials, QUrl dashboardBaseUrl, UrlOpener openUrl,
        QObject *parent = nullptr);
    ~RelayCard() override;

    // Starts the triggers: call once the inputs below are set.
    void start(bool obsConnected, quint64 relayRefreshTick);

    bool shown() const { return m_obsConnected; }
    State state() const { return m_state; }
    Status status() const;
    bool live() const;
    QString message() const;
    QString actionText() const;
    ActionKind actionKind() const;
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
    QCoro::Task<> recheckTask();

public slots:
    void setObsConnected(bool connected);
    void setRelayRefreshTick(quint64 tick);
    // Classifies OBS's sources again against the relay already fetched, without asking the
    // cloud; nothing when there is none. For what OBS changes without telling (OBS 29 sends no
    // event when a source's settings are edited), whenever the user may look at the card.
    void recheck();

signals:
    void changed();
    void logEntry(const QString &text, Activity::Kind type);
    void refreshFinished(); // each refresh, whatever its end (tests and benchmarks wait on it)
    void recheckFinished(); // each recheck that ran, whatever its end

private:
    enum class Action { Add, Adopt, Update };
    QCoro::Task<> runAction(Action action);
    QCoro::Task<> reconcile(Relay relay, QString serverId);
    QCoro::Task<> loadSceneChoice();
    QCoro::Task<> runPending();
    void subscribeObsEvents();
    void unsubscribeObsEvents();
    void onObsEvent(const QString &type, const QJsonValue &data);
    bool showsInput(const QString &inputId) const;
    bool waitsForPlaybackToEnd() const;
    void requestRefresh();
    void setState(State state);
    void setBusy(bool busy);
    std::optional<QString> knownInputId(const QString &serverId) const;
    void storeKnownInputId(const QString &inputId);
    RelayObs obs() const { return RelayObs(&m_obs, m_lifetime.watch()); }

    // Ended first in the destructor: waiting refreshes and actions return without touching the
    // card, and the OBS handles they hold send nothing more.
    Lifetime m_lifetime;
    ObsClient &m_obs;
    const RemovedInputs &m_removedInputs;
    CloudApi &m_api;
    Clock &m_clock;
    std::shared_ptr<KnownInputStore> m_store;
    CredentialsSource m_credentials;
    QUrl m_dashboardBaseUrl;
    UrlOpener m_openUrl;
    std::shared_ptr<CloudCancelHandle> m_cancel;

    bool m_obsConnected = false;
    quint64 m_tick = 0;
    QMetaObject::Connection m_obsSubscription;
    std::unique_ptr<ClockTimer> m_retryTimer;
    std::unique_ptr<ClockTimer> m_periodicTimer;

    State m_state = State::Loading;
    Relay m_relay;
    RelaySourceStatus m_status;
    QStringList m_sceneNames;
    QString m_selectedScene;
    bool m_busy = false;
    bool m_running = false;
    bool m_pending = false; // a refresh was asked for while one ran
    bool m_recheckPending = false; // the same for a recheck
};
