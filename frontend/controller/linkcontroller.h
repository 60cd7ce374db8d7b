#pragma once

// The front end's one controller and the owner of the shared front-end state. This header pins
// the names the view binds to; the other front-end pieces (liveness, pairing, chat, commands,
// relay card) read and change the same state through the C++ interface below.

#include "controller/activitylog.h"
#include "controller/linktimings.h"
#include "relay/relaycard.h"
#include "host/shell.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <QtQmlIntegration>

#include <functional>
#include <optional>

class ObsClient;
class CommandChannel;
struct AppConfig;
class CloudApi;
class Liveness;
class Pairing;
class ChatListener;
class CommandDispatcher;
class RelayRefreshTick;

Q_DECLARE_LOGGING_CATEGORY(lcController)

struct LinkCredentials
{
    QString serverId;
    QString linkToken;

    bool operator==(const LinkCredentials &) const = default;
};

class LinkController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The link controller belongs to the front end.")
    Q_PROPERTY(Screen screen READ currentScreen NOTIFY screenChanged)
    Q_PROPERTY(QString obsPassword READ obsPassword WRITE setObsPassword NOTIFY obsPasswordChanged)
    Q_PROPERTY(QString setupCode READ setupCode WRITE setSetupCode NOTIFY setupCodeChanged)
    Q_PROPERTY(QString channel READ channel NOTIFY channelChanged)
    Q_PROPERTY(QString platform READ platform NOTIFY platformChanged)
    Q_PROPERTY(QString platformLabel READ platformLabel NOTIFY platformChanged)
    Q_PROPERTY(bool linked READ linked NOTIFY credentialsChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    // The error text asks the user to save the chat settings on the dashboard first.
    Q_PROPERTY(bool chatSettingsNeeded READ chatSettingsNeeded NOTIFY errorTextChanged)
    Q_PROPERTY(QString noticeText READ noticeText NOTIFY noticeTextChanged)
    Q_PROPERTY(ActivityLog *activityLog READ activityLog CONSTANT)
    Q_PROPERTY(bool obsConnected READ obsConnected NOTIFY obsConnectedChanged)
    Q_PROPERTY(bool reconnecting READ reconnecting NOTIFY reconnectingChanged)
    // Whole seconds, or -1 while the countdown does not run.
    Q_PROPERTY(int reconnectCountdown READ reconnectCountdown NOTIFY reconnectCountdownChanged)
    Q_PROPERTY(bool streaming READ streaming NOTIFY streamingChanged)
    Q_PROPERTY(int relayRefreshTick READ relayRefreshTick NOTIFY relayRefreshTickChanged)
    // Exists while the screen is "connected".
    Q_PROPERTY(RelayCard *relayCard READ relayCard NOTIFY relayCardChanged)
    // Empty while the shell has not answered.
    Q_PROPERTY(QString appVersion READ appVersion NOTIFY appVersionChanged)
    // Pairing's sign-in values.
    Q_PROPERTY(bool signInActive READ signInActive NOTIFY signInChanged)
    Q_PROPERTY(QString shownUserCode READ shownUserCode NOTIFY signInChanged)

public:
    enum class Screen { Loading, Obs, Pairing, Connected };
    Q_ENUM(Screen)

    // obs, commands and shell must outlive the controller. config supplies the OBS address, the
    // two base URLs and the chat endpoint.
    LinkController(ObsClient *obs, CommandChannel *commands, Shell *shell, const AppConfig &config,
        LinkTimings timings = {}, QObject *parent = nullptr);
    ~LinkController() override;

    // Start-up: the application version, then the restore of the stored Session.
    void start();

    // The view calls these; each runs asynchronously and never fails.
    Q_INVOKABLE void connectObs();
    Q_INVOKABLE void retryObsNow(); // "Retry now": reconnectObs, not awaited
    Q_INVOKABLE void switchProfile();
    Q_INVOKABLE void forgetSetup();
    Q_INVOKABLE void disconnectAll();
    Q_INVOKABLE void startSignIn();
    Q_INVOKABLE void cancelSignIn();
    Q_INVOKABLE void submitSetupCode();
    Q_INVOKABLE void openChatSettings(); // dashboard base URL + "/dashboard/config"
    Q_INVOKABLE void hideWindow(); // the Command-W / Control-W shortcut
    Q_INVOKABLE void addLogEntry(const QString &text, const QString &type = QStringLiteral("info"));

    // The awaitable forms of the operations above.
    QCoro::Task<> restoreSession();
    QCoro::Task<> connectObsTask();
    QCoro::Task<bool> reconnectObs();
    QCoro::Task<> switchProfileTask();
    enum StoredSession { KeepStoredSession, ForgetStoredSession };
    QCoro::Task<> endLinkTask(StoredSession stored);

    // Values.
    QString screen() const { return m_screen; } // "loading", "obs", "pairing" or "connected"
    Screen currentScreen() const;
    QString obsPassword() const { return m_obsPassword; }
    QString setupCode() const { return m_setupCode; }
    QString channel() const { return m_channel; }
    QString platform() const { return m_platform; }
    QString platformLabel() const;
    bool linked() const { return m_credentials.has_value(); }
    std::optional<LinkCredentials> getCredentials() const { return m_credentials; }
    QString errorText() const { return m_errorText; }
    bool chatSettingsNeeded() const;
    QString noticeText() const { return m_noticeText; }
    ActivityLog *activityLog() const { return m_log; }
    bool obsConnected() const { return m_obsConnected; }
    bool reconnecting() const { return m_reconnecting; }
    int reconnectCountdown() const { return m_countdown; }
    bool streaming() const { return m_streaming; }
    qint64 lastStreamStateTime() const { return m_lastStreamStateTime; }
    bool userDisconnectSuppressed() const { return m_suppressed; }
    int relayRefreshTick() const;
    QString appVersion() const { return m_appVersion; }
    bool signInActive() const;
    QString shownUserCode() const;

    // Changes made by the other front-end pieces.
    void setScreen(const QString &screen);
    void setObsPassword(const QString &password);
    void setSetupCode(const QString &code); // keeps at most six characters
    void setChannel(const QString &channel);
    void setPlatform(const QString &platform);
    void setCredentials(std::optional<LinkCredentials> credentials);
    void setErrorText(const QString &text);
    void setNoticeText(const QString &text);

    // Session saves in the two shapes; each returns the host's error text, null on success.
    QString saveLinkedSession(const QString &obsPassword, const QString &pairingCode);
    QString saveUnlinkedSession(const QString &obsPassword);

    // Starts a chat connection for the channel (nothing on Kick).
    void listenToChat(const QString &channel);

    // Parts owned by the controller.
    ObsClient *obsClient() const { return m_obs; }
    CommandChannel *commandChannel() const { return m_commands; }
    Shell *shell() const { return m_shell; }
    CloudApi *cloudApi() const { return m_api; }
    Liveness *liveness() const { return m_liveness; }
    Pairing *pairing() const { return m_pairing; }
    ChatListener *chatListener() const { return m_chat; }
    CommandDispatcher *commandDispatcher() const { return m_dispatcher; }
    RelayRefreshTick *relayRefreshTickCounter() const { return m_tick; }
    RelayCard *relayCard() const { return m_relayCard; }
    const LinkTimings &timings() const { return m_timings; }
    QUrl obsUrl() const { return m_obsUrl; }
    QUrl dashboardBaseUrl() const { return m_dashboardBaseUrl; }

signals:
    void screenChanged();
    void obsPasswordChanged();
    void setupCodeChanged();
    void channelChanged();
    void platformChanged();
    void credentialsChanged();
    void errorTextChanged();
    void noticeTextChanged();
    void obsConnectedChanged();
    void reconnectingChanged();
    void reconnectCountdownChanged();
    void streamingChanged();
    void relayRefreshTickChanged();
    void relayCardChanged();
    void appVersionChanged();
    void signInChanged();
    void userDisconnectSuppressedChanged();

private:
    QCoro::Task<> readStreamingState();
    QCoro::Task<> connectObsClient(QString password);
    void setObsConnected(bool connected);
    void syncRelayCard();
    void setStreaming(bool streaming);
    void setReconnecting(bool reconnecting);
    void setCountdown(int seconds);
    void beginSuppression();
    void endSuppressionLater();
    void updateCountdown();
    void countdownTick();
    QString saveSession(const QJsonObject &session);

    ObsClient *m_obs;
    CommandChannel *m_commands;
    QPointer<Shell> m_shell;
    LinkTimings m_timings;
    QUrl m_obsUrl;
    QUrl m_dashboardBaseUrl;

    ActivityLog *m_log;
    RelayRefreshTick *m_tick;
    QPointer<RelayCard> m_relayCard;
    CloudApi *m_api;
    CommandDispatcher *m_dispatcher;
    ChatListener *m_chat;
    Liveness *m_liveness;
    Pairing *m_pairing;

    QString m_screen = QStringLiteral("loading");
    QString m_obsPassword;
    QString m_setupCode;
    QString m_channel;
    QString m_platform = QStringLiteral("twitch");
    std::optional<LinkCredentials> m_credentials;
    QString m_errorText;
    QString m_noticeText;
    bool m_obsConnected = false;
    bool m_reconnecting = false;
    bool m_reconnectInFlight = false;
    bool m_obsAnswered = false; // a WebSocket opened during the current connect attempt
    int m_countdown = -1;
    QTimer m_countdownTimer;
    bool m_streaming = false;
    qint64 m_lastStreamStateTime = 0;
    bool m_suppressed = false;
    QString m_appVersion;
};
