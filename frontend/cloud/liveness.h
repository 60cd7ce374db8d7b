#pragma once

#include "clock/lifetime.h"
#include "cloud/cloudapi.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class Clock;
class ClockTimer;
class ObsClient;

// Keeps a held link alive and useful: the heartbeat, the command queue while the link is shown as
// connected, the crash alert when OBS vanishes around a stream, and the disconnect call when the
// user ends the link. It changes no screen and saves nothing: it is told what the link is and says
// what happened, and the controller decides what that means for the window.
class Liveness : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds HeartbeatInterval{30000};
    static constexpr std::chrono::milliseconds PollRetryPause{5000};
    // A poll that brought nothing sooner than this after it went out waits out the rest before
    // the next one: a queue that answers at once must not be asked in a tight loop.
    static constexpr std::chrono::milliseconds EmptyPollGap{1000};
    // A lost OBS this soon after the last change of the stream state raises a crash alert.
    static constexpr qint64 CrashWindowMs = 300000;
    // A crash alert that got no answer or a passing refusal (5xx, 408, 429) is sent again with
    // the same eventId, after pauses doubling from the first up to a minute, until this much time
    // has passed since the first try.
    static constexpr std::chrono::milliseconds CrashAlertFirstPause{2000};
    static constexpr std::chrono::milliseconds CrashAlertLongestPause{60000};
    static constexpr std::chrono::milliseconds CrashAlertRetryCap{300000};

    // Carries out one command text of the queue; the next one waits for it. An entry that is not
    // text never reaches it: it is skipped and the rest of the answer carried out.
    using CommandHandler = std::function<QCoro::Task<>(QString)>;

    // api, obs and clock must outlive this object.
    Liveness(CloudApi &api, ObsClient &obs, Clock &clock, CommandHandler handleCommand, QObject *parent = nullptr);
    ~Liveness() override;

    // What the controller holds, kept current by it. A crash alert needs credentials and a
    // channel; `shownConnected` runs the heartbeat timer and the command polling.
    void setLink(std::optional<LinkCredentials> credentials, bool hasChannel);
    void setShownConnected(bool connected);
    void setSuppressed(bool suppressed); // the user is ending the link: OBS closing is no crash

    // False when no credentials are held or the service answered 403 (linkExpired() has then
    // been emitted and handled); true otherwise.
    QCoro::Task<bool> sendHeartbeat();
    // Tells the service the user ended the link; never fails.
    QCoro::Task<> disconnectLink();

    // The stream state the crash alert reads: after each successful OBS connect the controller
    // asks OBS for it here; every StreamStateChanged event updates it too.
    QCoro::Task<> readStreamStatus();
    bool streaming() const { return m_streaming; }
    qint64 lastStreamStateTime() const { return m_lastStreamStateTime; }

    bool crashAlerted() const { return m_crashAlerted; }
    bool polling() const { return m_poll != nullptr; }

signals:
    // The service answered a heartbeat with 403: the link has ended.
    void linkExpired();
    // A heartbeat got no usable answer; the link counts as alive.
    void heartbeatUnconfirmed();
    // OBS went away while streaming or shortly after; the alert is on its way to the service.
    void crashAlertRaised();
    void streamingChanged();

private:
    struct PollState
    {
        bool cancelled = false;
        CloudCancel request = std::make_shared<CloudCancelHandle>();
    };

    void startConnectedDuties();
    void stopConnectedDuties();
    QCoro::Task<> pollCommands(std::shared_ptr<PollState> state);
    void noteStreamState(bool active, bool stamp);
    void checkCrash();
    QCoro::Task<> sendCrashAlert(QByteArray body, QString eventId);

    CloudApi &m_api;
    ObsClient &m_obs;
    Clock &m_clock;
    CommandHandler m_handleCommand;

    std::optional<LinkCredentials> m_credentials;
    bool m_hasChannel = false;
    bool m_shownConnected = false;
    bool m_suppressed = false;
    bool m_streaming = false;
    qint64 m_lastStreamStateTime = 0;
    bool m_crashAlerted = false;
    std::unique_ptr<ClockTimer> m_heartbeatTimer;
    std::shared_ptr<PollState> m_poll;
    Lifetime m_lifetime;
};
