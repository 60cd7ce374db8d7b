#pragma once

// The front end's one controller and the one writer of the link state: the screen, the form
// fields, the credentials, channel and platform, the texts of the error and notice boxes, the OBS
// flags and the activity log. It composes a child for each job: the OBS connect flow (restore,
// the form, the automatic reconnect, the changed-password path) over the OBS connector, the
// pairing flow (sign-in, setup code, the link established and ended), the session keeper (the
// stored Session), the cloud calls, liveness, the chat listener and the dispatcher. The two flows
// change the state only through the LinkSeam this class implements, whose setters are this
// class's own; the other children report by return value or signal. A value a child owns outright
// (the countdown, OBS's port, the sign-in's code and approval page) is shown here read-only, its
// signal forwarded.

#include "clock/activity.h"
#include "cloud/cloudapi.h"
#include "cloud/liveness.h"
#include "commands/chatlistener.h"
#include "commands/commanddispatcher.h"
#include "clock/lifetime.h"
#include "controller/actionsuppression.h"
#include "controller/activitylog.h"
#include "controller/linkseam.h"
#include "controller/obsconnectflow.h"
#include "controller/obsconnector.h"
#include "controller/pairingflow.h"
#include "controller/reconnectcountdown.h"
#include "controller/relayrefreshtick.h"
#include "controller/sessionkeeper.h"
#include "host/obssettings.h"
#include "host/result.h"
#include "relay/relaycard.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>

class Clock;
class ObsClient;
class SessionStorage;
class Shell;
class SystemActions;
struct AppConfig;

class LinkController : public QObject, private LinkSeam
{
    Q_OBJECT
public:
    enum class Screen { Loading, Obs, Pairing, Connected };
    Q_ENUM(Screen)
    // The form a notice speaks about: it shows with that form and only then.
    enum class NoticeFor { SetupCode, ObsPassword };
    Q_ENUM(NoticeFor)

private:
    Q_PROPERTY(Screen screen READ screen NOTIFY screenChanged)
    Q_PROPERTY(QString obsPassword READ obsPassword WRITE setObsPassword NOTIFY obsPasswordChanged)
    // The password field holds what OBS's own settings on this computer say, untouched since.
    Q_PROPERTY(bool obsPasswordFound READ obsPasswordFound NOTIFY obsPasswordChanged)
    // The port OBS's WebSocket server listens on: OBS's own setting when found, 4455 otherwise.
    Q_PROPERTY(int obsPort READ obsPort NOTIFY obsPortChanged)
    Q_PROPERTY(QString setupCode READ setupCode WRITE setSetupCode NOTIFY setupCodeChanged)
    Q_PROPERTY(QString channel READ channel NOTIFY channelChanged)
    Q_PROPERTY(QString platformLabel READ platformLabel NOTIFY platformChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    // The service asked for the chat settings to be saved first: the view offers to open them.
    Q_PROPERTY(bool chatSettingsNeeded READ chatSettingsNeeded NOTIFY errorTextChanged)
    Q_PROPERTY(QString noticeText READ noticeText NOTIFY noticeTextChanged)
    Q_PROPERTY(NoticeFor noticeFor READ noticeFor NOTIFY noticeTextChanged)
    // An account link is held (also while the "obs" screen asks for OBS's new password).
    Q_PROPERTY(bool linked READ linked NOTIFY credentialsChanged)
    // The approval page of a browser sign-in that no browser opened, to open by hand; empty
    // otherwise.
    Q_PROPERTY(QString approvalUrl READ approvalUrl NOTIFY approvalUrlChanged)
    Q_PROPERTY(ActivityLog *activityLog READ activityLog CONSTANT)
    Q_PROPERTY(bool obsConnected READ obsConnected NOTIFY obsConnectedChanged)
    Q_PROPERTY(bool reconnecting READ reconnecting NOTIFY reconnectingChanged)
    // Whole seconds, or -1 while the countdown does not run.
    Q_PROPERTY(int reconnectCountdown READ reconnectCountdown NOTIFY reconnectCountdownChanged)
    // Exists while the screen is "connected".
    Q_PROPERTY(RelayCard *relayCard READ relayCard NOTIFY relayCardChanged)
    // Empty while the shell has not answered.
    Q_PROPERTY(QString appVersion READ appVersion NOTIFY appVersionChanged)
    Q_PROPERTY(bool signInActive READ signInActive NOTIFY signInChanged)
    Q_PROPERTY(QString shownUserCode READ shownUserCode NOTIFY signInChanged)

public:
    static constexpr std::chrono::milliseconds ReconnectTick = ReconnectCountdown::Tick;
    static constexpr int ReconnectTicks = ReconnectCountdown::Ticks;
    // Crash alerts stay quiet this long after one of the user's ending actions.
    static constexpr std::chrono::milliseconds SuppressionAfterAction = ActionSuppression::After;

    // obs, sessions, system, obsSettings, shell and clock must outlive the controller. config
    // supplies the OBS address, the two base URLs and the chat endpoint. Without obsSettings (or
    // when it finds nothing) the OBS form starts empty and the configured port is used.
    LinkController(ObsClient &obs, SessionStorage &sessions, SystemActions &system,
        const ObsSettingsSource *obsSettings, Shell *shell, const AppConfig &config, Clock &clock,
        QObject *parent = nullptr);
    ~LinkController() override;

    // Start-up: the application version, then the restore of the stored Session.
    void start();

    // The view calls these; each runs asynchronously and never fails.
    Q_INVOKABLE void connectObs();
    Q_INVOKABLE void retryObsNow(); // "Retry now"
    Q_INVOKABLE void switchProfile();
    Q_INVOKABLE void forgetSetup();
    Q_INVOKABLE void disconnectAll();
    Q_INVOKABLE void startSignIn();
    Q_INVOKABLE void cancelSignIn();
    Q_INVOKABLE void submitSetupCode();
    Q_INVOKABLE void openChatSettings(); // dashboard base URL + "/dashboard/config"
    Q_INVOKABLE void hideWindow(); // the Command-W / Control-W shortcut
    // The view's window was shown or brought to the front: what it says is checked again.
    void windowShown();

    void addLogEntry(const QString &text, Activity::Kind type = Activity::Kind::Info) override;

    // The awaitable forms of the operations above.
    QCoro::Task<> restoreSession();
    QCoro::Task<> connectObsTask() { return m_obsFlow.connectFromForm(); }
    QCoro::Task<bool> reconnectObs() { return m_obsFlow.reconnect(); }
    QCoro::Task<> switchProfileTask() { return m_pairing.switchProfile(); }
    enum StoredSession { KeepStoredSession, ForgetStoredSession };
    QCoro::Task<> endLinkTask(StoredSession stored)
    {
        return m_pairing.endLink(
            stored == ForgetStoredSession ? PairingFlow::StoredSession::Forget : PairingFlow::StoredSession::Keep);
    }
    QCoro::Task<> startSignInTask() { return m_pairing.signIn(); }
    QCoro::Task<> submitSetupCodeTask() { return m_pairing.submitSetupCode(); }

    // Values.
    Screen screen() const { return m_screen; }
    QString obsPassword() const override { return m_obsPassword; }
    bool obsPasswordFound() const override { return m_obsPasswordFound; }
    int obsPort() const { return m_connector.port(); }
    QString setupCode() const override { return m_setupCode; }
    QString channel() const override { return m_channel; }
    QString platform() const { return m_platform; }
    QString platformLabel() const;
    bool linked() const override { return m_credentials.has_value(); }
    std::optional<LinkCredentials> getCredentials() const { return m_credentials; }
    QString errorText() const override { return m_errorText; }
    bool chatSettingsNeeded() const;
    QString noticeText() const { return m_noticeText; }
    NoticeFor noticeFor() const { return m_noticeFor; }
    QString approvalUrl() const { return m_pairing.approvalUrl(); }
    ActivityLog *activityLog() { return &m_log; }
    bool obsConnected() const override { return m_obsConnected; }
    bool reconnecting() const override { return m_reconnecting; }
    int reconnectCountdown() const { return m_connector.countdown(); }
    bool streaming() const { return m_liveness.streaming(); }
    qint64 lastStreamStateTime() const { return m_liveness.lastStreamStateTime(); }
    bool userDisconnectSuppressed() const { return m_suppression.active(); }
    bool chatHeld() const override { return m_chat.hasConnection(); }
    int relayRefreshTick() const;
    RelayCard *relayCard() const { return m_relayCard; }
    const CloudApi &cloudApi() const { return m_api; }
    QString appVersion() const { return m_appVersion; }
    bool signInActive() const { return m_pairing.signInActive(); }
    QString shownUserCode() const { return m_pairing.shownUserCode(); }

    // The form fields, written by the view.
    void setObsPassword(const QString &password);
    // Keeps the code as Pairing::setupCodeFromInput() reads it: no spaces, at most six characters.
    void setSetupCode(const QString &code) override;

    // Trust for a wss:// chat endpoint in tests; the shipped program uses the system's store.
    void setChatSslConfiguration(const QSslConfiguration &config) { m_chat.setSslConfiguration(config); }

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
    // The two events a streamer must not miss while the window is out of sight (the host shows
    // them as desktop notifications): OBS was lost around a stream and the crash alert went out,
    // and the service ended the link.
    void crashAlertRaised();
    void linkExpired();
    // The pairing screen asks the user for a setup code: the view opens that form.
    void setupCodeRequested();
    void obsPortChanged();
    void approvalUrlChanged();

private:
    // The view's tests put texts on screen that only the service could otherwise send.
    friend class TestView;
    friend struct ScreenshotStates; // the screenshot tool stages texts no flow reaches on its own

    void setScreen(Screen screen);
    void setChannel(const QString &channel) override;
    void setPlatform(const QString &platform) override;
    void setCredentials(std::optional<LinkCredentials> credentials) override;
    void setErrorText(const QString &text) override;
    void setNoticeText(const QString &text, NoticeFor form = NoticeFor::SetupCode);
    void setObsConnected(bool connected);
    void setReconnecting(bool reconnecting) override;
    void putObsPassword(const QString &password, bool found) override;
    void syncRelayCard();
    void expireLink();

    // The seam the two flows work through; each call is this class's own setter or child.
    void showObsForm() override { setScreen(Screen::Obs); }
    void showPairing() override { setScreen(Screen::Pairing); }
    void showConnected() override { setScreen(Screen::Connected); }
    bool obsFormShown() const override { return m_screen == Screen::Obs; }
    bool connectedShown() const override { return m_screen == Screen::Connected; }
    void setSetupCodeNotice(const QString &text) override { setNoticeText(text, NoticeFor::SetupCode); }
    void setObsPasswordNotice(const QString &text) override { setNoticeText(text, NoticeFor::ObsPassword); }
    void clearLog() override { m_log.clear(); }
    bool obsIdentified() const override { return m_connector.identified(); }
    Result<void> saveSession(
        SessionKeeper::Shape shape, const QString &obsPassword, const QString &pairingCode = QString()) override;
    void forgetSession() override { m_sessions.forget(); }
    QCoro::Task<> obsCameUp() override;
    QCoro::Task<bool> resumeLink(QString channel) override;
    QCoro::Task<> endLinkWithService() override;
    void closeChat(ChatClose close) override;
    void userActionBegins() override { m_suppression.begin(); }
    void userActionEnds() override { m_suppression.endLater(); }
    void requestSetupCode() override { emit setupCodeRequested(); }
    void closeObs() override { m_connector.closeOnPurpose(); }
    void offerObsSettings() override { m_obsFlow.offerSettings(ObsConnectFlow::Advice::Withhold); }

    ObsClient &m_obs;
    Shell *m_shell;
    Clock &m_clock;
    QUrl m_dashboardBaseUrl;
    // Watched by this object's coroutines after every wait: the controller may be destroyed while
    // they are suspended, and its members before its QObject base.
    Lifetime m_lifetime;

    Screen m_screen = Screen::Loading;
    QString m_obsPassword;
    bool m_obsPasswordFound = false;
    QString m_setupCode;
    QString m_channel;
    QString m_platform = QStringLiteral("twitch");
    std::optional<LinkCredentials> m_credentials;
    QString m_errorText;
    QString m_noticeText;
    NoticeFor m_noticeFor = NoticeFor::SetupCode;
    bool m_obsConnected = false;
    bool m_reconnecting = false;
    QString m_appVersion;

    // Children, in the order they are built; destroyed in reverse, each before what it uses.
    ActivityLog m_log;
    RelayRefreshTick m_tick;
    CloudApi m_api;
    CommandDispatcher m_dispatcher;
    ChatListener m_chat;
    Liveness m_liveness;
    ObsConnector m_connector;
    SessionKeeper m_sessions;
    ActionSuppression m_suppression;
    // Kept for the whole OBS connection, which may outlast a relay card.
    RemovedInputs m_removedInputs;
    // The flows go before every child they use, so a wait of theirs that a child's end resumes
    // finds their lifetime over.
    ObsConnectFlow m_obsFlow;
    PairingFlow m_pairing;
    // Lives exactly as long as the "connected" screen; a child, so it goes before the members.
    QPointer<RelayCard> m_relayCard;
};
