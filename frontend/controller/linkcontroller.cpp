#include "controller/linkcontroller.h"

#include "clock/clock.h"
#include "controller/logging.h"
#include "host/config.h"
#include "host/session.h"
#include "host/sessionstorage.h"
#include "host/shell.h"
#include "host/systemactions.h"
#include "obs/obsclient.h"
#include "relay/knowninputstore.h"

#include <QJsonObject>

#include <tuple>
#include <utility>

namespace {
const QString kConnectedToObs = QStringLiteral("Connected to OBS Studio");
} // namespace

LinkController::LinkController(ObsClient &obs, SessionStorage &sessions, SystemActions &system,
    const ObsSettingsSource *obsSettings, Shell *shell, const AppConfig &config, Clock &clock, QObject *parent)
    : QObject(parent)
    , m_obs(obs)
    , m_shell(shell)
    , m_clock(clock)
    , m_dashboardBaseUrl(config.dashboardBaseUrl)
    , m_api(config.cloudApiBaseUrl)
    , m_dispatcher(obs, system, clock)
    , m_chat(config.chatEndpoint, m_dispatcher, [this] { return m_platform; })
    , m_liveness(m_api, obs, clock,
          [this](QString command) { return m_dispatcher.dispatchCommand(std::move(command), CommandRoad::Queue); })
    , m_pairing(m_api, clock, shell)
    , m_connector(obs, obsSettings, config.obsUrl, clock)
    , m_sessions(sessions)
    , m_suppression(clock)
    , m_removedInputs(obs)
{
    m_api.setClock(clock);
    m_chat.setClock(clock);
    connect(&m_dispatcher, &CommandDispatcher::logged, this, &LinkController::addLogEntry);
    connect(&m_dispatcher, &CommandDispatcher::relayChanged, &m_tick, &RelayRefreshTick::raise);
    connect(&m_chat, &ChatListener::logged, this, &LinkController::addLogEntry);
    connect(&m_tick, &RelayRefreshTick::changed, this, &LinkController::relayRefreshTickChanged);
    connect(&m_pairing, &PairingFlow::signInChanged, this, &LinkController::signInChanged);
    connect(&m_pairing, &PairingFlow::approvalUrlChanged, this, &LinkController::approvalUrlChanged);
    connect(&m_pairing, &PairingFlow::browserNotOpened, this, &LinkController::setErrorText);
    connect(&m_pairing, &PairingFlow::waitingForApproval, this,
        [this] { addLogEntry(QStringLiteral("Waiting for you to approve in the browser..."), Activity::Kind::Info); });
    connect(&m_liveness, &Liveness::streamingChanged, this, &LinkController::streamingChanged);
    connect(&m_liveness, &Liveness::linkExpired, this, &LinkController::expireLink);
    connect(&m_liveness, &Liveness::heartbeatUnconfirmed, this, [this] {
        addLogEntry(QStringLiteral("Could not verify the chat/profile link yet. Retrying in the background."),
            Activity::Kind::Info);
    });
    connect(&m_liveness, &Liveness::crashAlertRaised, this, [this] {
        addLogEntry(
            QStringLiteral("OBS Connection lost unexpectedly! (Was streaming recently)"), Activity::Kind::Error);
        emit crashAlertRaised();
    });

    connect(&m_connector, &ObsConnector::countdownChanged, this, &LinkController::reconnectCountdownChanged);
    connect(&m_connector, &ObsConnector::attemptDue, this, [this] { detach(reconnectObs()); });
    connect(&m_connector, &ObsConnector::portChanged, this, &LinkController::obsPortChanged);
    connect(&m_connector, &ObsConnector::portOpened, this, &LinkController::obsPortOpened);
    connect(&m_connector, &ObsConnector::connectedChanged, this, &LinkController::setObsConnected);
    connect(&m_suppression, &ActionSuppression::activeChanged, this, [this](bool active) {
        m_liveness.setSuppressed(active);
        emit userDisconnectSuppressedChanged();
    });
    // What the countdown and the port watch wait for: the screen, OBS and the link.
    for (const auto changed : {&LinkController::screenChanged, &LinkController::obsConnectedChanged,
             &LinkController::reconnectingChanged, &LinkController::credentialsChanged})
        connect(this, changed, this, &LinkController::updateWaiting);
    connect(this, &LinkController::screenChanged, this, &LinkController::syncRelayCard);
    m_connector.followObs();
}

LinkController::~LinkController()
{
    m_lifetime.end();
    // The card uses the cloud calls and the clock below; it goes first.
    delete m_relayCard;
}

void LinkController::start()
{
    if (m_shell) {
        m_appVersion = m_shell->applicationVersion();
        emit appVersionChanged();
    }
    detach(restoreSession());
}

// --- values -------------------------------------------------------------------------------

QString LinkController::platformLabel() const
{
    return m_platform == QLatin1String("kick") ? QStringLiteral("Kick") : QStringLiteral("Twitch");
}

bool LinkController::chatSettingsNeeded() const
{
    return Pairing::asksForChatSettings(m_errorText);
}

int LinkController::relayRefreshTick() const
{
    return int(m_tick.value());
}

// The relay card lives exactly as long as the "connected" screen; it reports through logEntry.
void LinkController::syncRelayCard()
{
    if ((m_screen == Screen::Connected) == !m_relayCard.isNull())
        return;
    delete m_relayCard;
    if (m_screen == Screen::Connected) {
        m_relayCard = new RelayCard(
            m_obs, m_removedInputs, m_api, m_clock, std::make_shared<SettingsKnownInputStore>(),
            [this]() -> std::optional<RelayCredentials> {
                if (!m_credentials)
                    return std::nullopt;
                return RelayCredentials{m_credentials->serverId, m_credentials->linkToken};
            },
            m_dashboardBaseUrl,
            [this](const QUrl &url) {
                // The card has no place to say that no browser opened; a click that did nothing
                // can be repeated.
                if (m_shell)
                    std::ignore = m_shell->openUrl(url.toString(QUrl::FullyEncoded));
            },
            this);
        connect(m_relayCard, &RelayCard::logEntry, this, &LinkController::addLogEntry);
        connect(this, &LinkController::obsConnectedChanged, m_relayCard,
            [card = m_relayCard.data(), this] { card->setObsConnected(m_obsConnected); });
        connect(&m_tick, &RelayRefreshTick::changed, m_relayCard, &RelayCard::setRelayRefreshTick);
        m_relayCard->start(m_obsConnected, m_tick.value());
    }
    emit relayCardChanged();
}

void LinkController::windowShown()
{
    if (m_relayCard)
        m_relayCard->recheck();
}

void LinkController::setScreen(Screen screen)
{
    if (m_screen == screen)
        return;
    qCDebug(lcController) << "screen" << m_screen << "->" << screen;
    m_screen = screen;
    // Liveness learns first, so the heartbeat and polling of "connected" run from this moment.
    m_liveness.setShownConnected(screen == Screen::Connected);
    emit screenChanged();
}

// The view writes what the user types here: it wins over what OBS's settings said.
void LinkController::setObsPassword(const QString &password)
{
    putObsPassword(password, false);
}

void LinkController::putObsPassword(const QString &password, bool found)
{
    if (m_obsPassword == password && m_obsPasswordFound == found)
        return;
    m_obsPassword = password;
    m_obsPasswordFound = found;
    emit obsPasswordChanged();
}

std::optional<ObsWebSocketSettings> LinkController::offerObsSettings(Advice advice)
{
    const std::optional<ObsWebSocketSettings> found = m_connector.readSettings();
    if (advice == Advice::Give)
        adviseOnServer(found);
    if (const std::optional<QString> offered = m_connector.passwordToOffer(found, m_obsPassword, m_obsPasswordFound))
        putObsPassword(*offered, true);
    return found;
}

void LinkController::adviseOnServer(const std::optional<ObsWebSocketSettings> &settings)
{
    if (const std::optional<QString> text = m_connector.adviceOnServer(settings, m_errorText))
        setErrorText(*text);
}

void LinkController::obsPortOpened()
{
    if (m_screen == Screen::Connected) {
        m_portAttemptAsked = true;
        detach(reconnectObs());
        return;
    }
    // The "obs" screen (asking for OBS's new password) connects only when asked to; what it says
    // about a closed port is no longer true, and OBS may have written new settings on its way up.
    if (m_connector.saysPortClosed(m_errorText))
        setErrorText(QString());
    offerObsSettings(Advice::Give);
}

void LinkController::updateWaiting()
{
    // The port watch runs on the "obs" screen too while it asks for OBS's new password with the
    // link held, and never while an attempt to open OBS is under way.
    const bool screenWaits = m_screen == Screen::Connected || m_screen == Screen::Obs;
    m_connector.setWaiting(m_screen == Screen::Connected && !m_obsConnected,
        linked() && screenWaits && !m_obsConnected && !m_reconnecting && !m_connectInFlight);
}

// OBS refused the saved password: the form says what happened above the field, and the link
// stays, which the setup steps show.
void LinkController::askForObsPassword()
{
    qCInfo(lcController) << "OBS refused the saved password; asking for the new one";
    putObsPassword(QString(), false);
    setErrorText(QString());
    setNoticeText(tr("OBS's WebSocket password has changed. Enter the new one from Tools > WebSocket Server "
                     "Settings; your Kestrap account stays linked."),
        NoticeFor::ObsPassword);
    setScreen(Screen::Obs);
    offerObsSettings(Advice::Withhold);
}

void LinkController::setSetupCode(const QString &code)
{
    const QString kept = Pairing::setupCodeFromInput(code);
    if (m_setupCode == kept)
        return;
    m_setupCode = kept;
    emit setupCodeChanged();
}

void LinkController::setChannel(const QString &channel)
{
    if (m_channel == channel)
        return;
    m_channel = channel;
    m_liveness.setLink(m_credentials, !m_channel.isEmpty());
    emit channelChanged();
}

void LinkController::setPlatform(const QString &platform)
{
    if (m_platform == platform)
        return;
    m_platform = platform;
    emit platformChanged();
}

void LinkController::setCredentials(std::optional<LinkCredentials> credentials)
{
    if (m_credentials == credentials)
        return;
    m_credentials = std::move(credentials);
    m_liveness.setLink(m_credentials, !m_channel.isEmpty());
    emit credentialsChanged();
}

void LinkController::setErrorText(const QString &text)
{
    if (m_errorText == text)
        return;
    m_errorText = text;
    emit errorTextChanged();
}

void LinkController::setNoticeText(const QString &text, NoticeFor form)
{
    if (m_noticeText == text && m_noticeFor == form)
        return;
    m_noticeText = text;
    m_noticeFor = form;
    emit noticeTextChanged();
}

void LinkController::setObsConnected(bool connected)
{
    if (m_obsConnected == connected)
        return;
    m_obsConnected = connected;
    emit obsConnectedChanged();
}

void LinkController::setReconnecting(bool reconnecting)
{
    if (m_reconnecting == reconnecting)
        return;
    m_reconnecting = reconnecting;
    emit reconnectingChanged();
}

void LinkController::addLogEntry(const QString &text, Activity::Kind type)
{
    m_log.addEntry(text, type);
}

// --- sessions and helpers -------------------------------------------------------------------

Result<void> LinkController::saveSession(
    SessionKeeper::Shape shape, const QString &obsPassword, const QString &pairingCode)
{
    return m_sessions.save({obsPassword, pairingCode, m_channel, m_credentials, m_platform}, shape);
}

QCoro::Task<ObsConnector::Attempt> LinkController::attemptObsWithSaved(QString password)
{
    const auto alive = m_lifetime.watch();
    const ObsConnector::Outcome outcome = co_await m_connector.attemptWithSaved(password);
    // OBS took the password in its own settings: it is the field's from now on.
    if (alive && outcome.foundPassword)
        putObsPassword(*outcome.foundPassword, true);
    co_return outcome.attempt;
}

void LinkController::listenToChat(const QString &channel)
{
    m_chat.listenToChat(channel);
}

QCoro::Task<> LinkController::obsCameUp()
{
    const auto alive = m_lifetime.watch();
    co_await m_liveness.readStreamStatus();
    if (!alive)
        co_return;
    addLogEntry(kConnectedToObs, Activity::Kind::Success);
}

QCoro::Task<bool> LinkController::resumeLink(QString channel)
{
    // Chat that still listens from before OBS went away (it may have closed on its own and be
    // coming back by itself) is kept.
    if (!m_chat.isListeningTo(channel))
        listenToChat(channel);
    co_return co_await m_liveness.sendHeartbeat();
}

// The service refused the link: back to pairing with a notice, keeping OBS, the log and the
// error box as they are.
void LinkController::expireLink()
{
    addLogEntry(
        QStringLiteral("This Link session is no longer active. Enter a new setup code."), Activity::Kind::Error);
    setNoticeText(QStringLiteral("This app is connected to OBS, but the chat/profile link has expired or was replaced. "
                                 "Enter a new setup code to choose the right stream profile."));
    // Emptied at once, so the listener does not report this close as a lost command channel.
    if (m_chat.hasConnection())
        m_chat.closeAndClear();
    setCredentials(std::nullopt);
    setChannel(QString());
    setSetupCode(QString());
    setScreen(Screen::Pairing);
    emit setupCodeRequested();
    std::ignore =
        saveSession(SessionKeeper::Shape::Unlinked, m_obsPassword); // a failure changes nothing the user could act on
    emit linkExpired();
}

// --- restore ---------------------------------------------------------------------------------

QCoro::Task<> LinkController::restoreSession()
{
    const auto alive = m_lifetime.watch();
    const std::optional<Session> restorable = m_sessions.restorable();
    if (!restorable) {
        setScreen(Screen::Obs);
        offerObsSettings(Advice::Give);
        co_return;
    }

    const Session session = *restorable;
    const QString storedPassword = session.obs_password;
    const QString platform = session.platform.value_or(QString());
    setCredentials(LinkCredentials{*session.server_id, *session.link_token});
    setPlatform(platform.isEmpty() ? QStringLiteral("twitch") : platform);
    setObsPassword(storedPassword);
    setSetupCode(session.pairing_code);
    setChannel(session.twitch_channel);
    addLogEntry(QStringLiteral("Restoring previous session..."), Activity::Kind::Info);
    // OBS's own settings say which port it listens on, and whether its server is on.
    const std::optional<ObsWebSocketSettings> settings = m_connector.readSettings();

    const ObsConnector::Attempt attempt = co_await attemptObsWithSaved(storedPassword);
    if (!alive)
        co_return;
    if (attempt == ObsConnector::Attempt::Unreachable) {
        m_connector.attemptUnreachable();
        adviseOnServer(settings);
    }
    if (attempt == ObsConnector::Attempt::Refused) {
        askForObsPassword();
        co_return;
    }
    const bool obsUp = attempt == ObsConnector::Attempt::Identified;

    if (obsUp) {
        co_await obsCameUp();
        if (!alive)
            co_return;
    } else {
        addLogEntry(QStringLiteral("Waiting for OBS — open it and I'll connect automatically."), Activity::Kind::Info);
    }
    const bool linkAlive = co_await resumeLink(m_channel);
    if (!alive || !linkAlive)
        co_return;
    if (obsUp)
        addLogEntry(QStringLiteral("Restored link to #") + m_channel, Activity::Kind::Success);
    setScreen(Screen::Connected);
    // OBS took the password from its own settings in place of the stored one.
    if (m_obsPassword != storedPassword)
        // Only the next start reads it: should this save fail, that start falls back to OBS's
        // settings again, as this one did.
        std::ignore = saveSession(SessionKeeper::Shape::Linked, m_obsPassword, m_setupCode);
}

// --- the OBS form ----------------------------------------------------------------------------

void LinkController::connectObs()
{
    detach(connectObsTask());
}

QCoro::Task<> LinkController::connectObsTask()
{
    // A second submit while the first attempt runs (Enter, then the button) would close the
    // first attempt's socket and report its end as a failure while OBS connects; it is ignored.
    if (m_connectInFlight)
        co_return;
    const auto alive = m_lifetime.watch();
    m_connectInFlight = true;
    updateWaiting();
    // OBS's settings are read again: OBS may have been set up, or moved to another port, since
    // the screen showed. While they say its server is off, that is what the error box says.
    setErrorText(QString());
    const std::optional<ObsWebSocketSettings> settings = offerObsSettings(Advice::Give);
    // The connect and the save both use the fields as they were at the submit.
    const QString password = m_obsPassword;
    const QString setupCode = m_setupCode;
    addLogEntry(QStringLiteral("Connecting to OBS Studio on this computer..."), Activity::Kind::Info);

    std::optional<QString> failure;
    try {
        co_await m_connector.open(password);
    } catch (const Failure &e) {
        failure = e.text();
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!alive)
        co_return;
    m_connectInFlight = false;
    updateWaiting();
    if (failure) {
        // When nothing answered on the port, the socket's own text ("Connection refused") says
        // less than naming the port OBS should be listening on.
        if (!m_connector.answered()) {
            failure->clear();
            m_connector.attemptUnreachable();
        }
        qCInfo(lcController).noquote()
            << "connecting to OBS failed:"
            << (failure->isEmpty() ? QStringLiteral("nothing answered on port %1").arg(m_connector.port()) : *failure);
        setErrorText(failure->isEmpty() ? m_connector.unreachableText() : QStringLiteral("OBS Error: ") + *failure);
        if (failure->isEmpty())
            adviseOnServer(settings);
        addLogEntry(QStringLiteral("OBS Connection failed"), Activity::Kind::Error);
        co_return;
    }
    // What was said before, the server-off advice included, is over.
    setErrorText(QString());

    co_await obsCameUp();
    if (!alive)
        co_return;

    Result<void> saved;
    if (m_credentials && !m_channel.isEmpty()) {
        const bool linkAlive = co_await resumeLink(m_channel);
        if (!alive || !linkAlive)
            co_return;
        setNoticeText(QString());
        qCInfo(lcController).noquote() << "OBS accepted the password entered here; the link to #" + m_channel
                                       << "goes on";
        addLogEntry(QStringLiteral("Resumed link to #") + m_channel, Activity::Kind::Success);
        setScreen(Screen::Connected);
        saved = saveSession(SessionKeeper::Shape::Linked, password, setupCode);
    } else {
        setScreen(Screen::Pairing);
        saved = saveSession(SessionKeeper::Shape::Unlinked, password);
    }
    // OBS is connected and the screen has moved on; a failed save must not read as an OBS
    // failure, but the user should know this setup will not survive a restart.
    if (!saved.ok) {
        const QString text = QStringLiteral("Could not save this setup: ") + saved.error;
        setErrorText(text);
        addLogEntry(text, Activity::Kind::Error);
    }
}

// --- automatic reconnect --------------------------------------------------------------------

void LinkController::retryObsNow()
{
    detach(reconnectObs());
}

QCoro::Task<bool> LinkController::reconnectObs()
{
    const bool askedByPortWatch = std::exchange(m_portAttemptAsked, false);
    if (m_reconnecting || m_connector.identified())
        co_return m_connector.identified();

    const auto alive = m_lifetime.watch();
    setReconnecting(true);
    // OBS's settings are read again at each attempt: the port may have moved, and whether the
    // server is on decides what the error box says.
    const std::optional<ObsWebSocketSettings> settings = m_connector.readSettings();

    const QString password = m_obsPassword;
    const ObsConnector::Attempt attempt = co_await attemptObsWithSaved(password);
    if (!alive)
        co_return false;
    const bool connected = attempt == ObsConnector::Attempt::Identified;
    if (connected) {
        setErrorText(QString());
    } else if (attempt == ObsConnector::Attempt::Unreachable) {
        m_connector.attemptUnreachable(askedByPortWatch);
        adviseOnServer(settings);
    }
    // Only the next start reads it: should this save fail, that start falls back to OBS's settings
    // again, as this attempt did.
    if (connected && m_obsPassword != password && m_credentials)
        std::ignore = saveSession(SessionKeeper::Shape::Linked, m_obsPassword, m_setupCode);
    if (connected) {
        co_await obsCameUp();
        if (!alive)
            co_return false;
        // A chat connection that closed on its own still fills the slot and is not restarted.
        if (m_credentials && !m_channel.isEmpty() && !m_chat.hasConnection()) {
            co_await resumeLink(m_channel);
            if (!alive)
                co_return false;
        }
    }
    setReconnecting(false);
    // The password was changed in OBS while it was away. Waiting cannot mend that; the form
    // asks for the new one and the link stays.
    if (attempt == ObsConnector::Attempt::Refused && m_screen == Screen::Connected)
        askForObsPassword();
    co_return connected;
}

// --- the three actions of the "connected" screen ---------------------------------------------

void LinkController::switchProfile()
{
    detach(switchProfileTask());
}

QCoro::Task<> LinkController::switchProfileTask()
{
    const auto alive = m_lifetime.watch();
    qCInfo(lcController).noquote() << "Switch chat/profile: unlinking #" + m_channel + ", OBS stays connected";
    m_suppression.begin();
    co_await m_liveness.disconnectLink();
    if (!alive)
        co_return;
    if (m_chat.hasConnection())
        m_chat.closeAndClear();
    setCredentials(std::nullopt);
    setSetupCode(QString());
    setChannel(QString());
    setNoticeText(QStringLiteral(
        "OBS is still connected. Enter the setup code from the dashboard profile you want this app to control."));
    addLogEntry(QStringLiteral("Ready to pair with a different chat/profile."), Activity::Kind::Info);
    setScreen(Screen::Pairing);
    emit setupCodeRequested();
    std::ignore =
        saveSession(SessionKeeper::Shape::Unlinked, m_obsPassword); // a failure leaves the stored Session as it was
    m_suppression.endLater();
}

void LinkController::disconnectAll()
{
    detach(endLinkTask(KeepStoredSession));
}

void LinkController::forgetSetup()
{
    detach(endLinkTask(ForgetStoredSession));
}

// "Disconnect OBS + chat" and "Forget setup": both end the link and OBS and empty the window;
// only forgetting deletes the stored Session, so the next start has nothing to restore.
QCoro::Task<> LinkController::endLinkTask(StoredSession stored)
{
    const auto alive = m_lifetime.watch();
    qCInfo(lcController).noquote() << (stored == ForgetStoredSession
            ? "Forget setup: the link and OBS are ended and this computer's setup is deleted"
            : "Disconnect: the link and OBS are ended, the setup is kept");
    m_suppression.begin();
    if (m_chat.hasConnection())
        m_chat.closeKeep();
    co_await m_liveness.disconnectLink();
    if (!alive)
        co_return;
    // No token of an ended link stays in memory for the relay card or a later connect to pick up.
    setCredentials(std::nullopt);
    // Ended on purpose: not reported as OBS lost.
    m_connector.closeOnPurpose();
    setScreen(Screen::Obs);
    setObsPassword(QString());
    setSetupCode(QString());
    setChannel(QString());
    setNoticeText(QString());
    setErrorText(QString());
    m_log.clear();
    offerObsSettings(Advice::Withhold);
    if (stored == ForgetStoredSession)
        m_sessions.forget();
    m_suppression.endLater();
}

// --- pairing -------------------------------------------------------------------------------

bool LinkController::obsReadyForPairing(const QString &errorText)
{
    if (m_connector.identified())
        return true;
    setErrorText(errorText);
    addLogEntry(QStringLiteral("Can't finish setup — OBS is not connected."), Activity::Kind::Error);
    setScreen(Screen::Obs);
    offerObsSettings(Advice::Withhold);
    return false;
}

void LinkController::startSignIn()
{
    detach(startSignInTask());
}

void LinkController::cancelSignIn()
{
    m_pairing.cancelSignIn();
}

void LinkController::submitSetupCode()
{
    detach(submitSetupCodeTask());
}

QCoro::Task<> LinkController::startSignInTask()
{
    if (m_pairing.signInActive())
        co_return; // the view hides the button meanwhile; one sign-in at a time
    if (!obsReadyForPairing(QStringLiteral("OBS is not connected. Connect OBS first, then sign in.")))
        co_return;

    const auto alive = m_lifetime.watch();
    setErrorText(QString());
    qCInfo(lcController) << "browser sign-in started";
    addLogEntry(QStringLiteral("Starting sign-in..."), Activity::Kind::Info);
    const PairingResult result = co_await m_pairing.signIn();
    if (!alive)
        co_return;

    std::optional<QString> failure = result.failure;
    // What was said about a browser that did not open has served its purpose.
    if (!failure)
        setErrorText(QString());
    if (result.cancelled)
        addLogEntry(QStringLiteral("Sign-in cancelled."), Activity::Kind::Error);
    else if (result.grant)
        failure = saveFailure(co_await establishLink(*result.grant, QStringLiteral("Connected to #"), QString()));
    if (!alive)
        co_return;
    if (result.cancelled)
        qCInfo(lcController) << "browser sign-in ended: cancelled";
    else if (!failure)
        qCInfo(lcController).noquote() << "browser sign-in ended: linked to #" + m_channel;
    if (failure) {
        const QString text = failure->isEmpty() ? QStringLiteral("Sign-in failed") : *failure;
        qCInfo(lcController).noquote() << "browser sign-in ended: failed:" << text;
        setErrorText(text);
        addLogEntry(text, Activity::Kind::Error);
    }
    m_pairing.endSignIn();
}

QCoro::Task<> LinkController::submitSetupCodeTask()
{
    const QString code = m_setupCode;
    if (code.isEmpty()) {
        setErrorText(QStringLiteral("Please enter a pairing code"));
        co_return;
    }
    if (!obsReadyForPairing(QStringLiteral("OBS is not connected. Connect OBS first, then enter your setup code.")))
        co_return;

    const auto alive = m_lifetime.watch();
    setErrorText(QString());
    addLogEntry(QStringLiteral("Checking setup code ") + code + QStringLiteral("..."), Activity::Kind::Info);
    const PairingResult result = co_await m_pairing.redeemSetupCode(code);
    if (!alive)
        co_return;
    std::optional<QString> failure = result.failure;
    if (result.grant)
        failure = saveFailure(co_await establishLink(*result.grant, QStringLiteral("Paired with #"), code));
    if (!alive || !failure)
        co_return;
    const QString text = failure->isEmpty() ? QStringLiteral("Failed to validate pairing code") : *failure;
    qCInfo(lcController).noquote() << "pairing by setup code failed:" << text;
    setErrorText(text);
    addLogEntry(failure->isEmpty() ? QStringLiteral("Pairing failed") : *failure, Activity::Kind::Error);
}

// The shared ending of both pairing roads. Yields the save of the Session: when it failed, the
// link stays established all the same.
QCoro::Task<Result<void>> LinkController::establishLink(LinkGrant grant, QString successText, QString pairingCode)
{
    const auto alive = m_lifetime.watch();
    setCredentials(grant.credentials);
    setPlatform(grant.platform);
    setChannel(grant.channel);
    setNoticeText(QString());
    qCInfo(lcController).noquote() << "paired" << (pairingCode.isEmpty() ? "by sign-in" : "by setup code") << "with"
                                   << grant.platform << "channel #" + grant.channel;
    addLogEntry(successText + grant.channel, Activity::Kind::Success);
    const bool linkAlive = co_await resumeLink(grant.channel);
    // A link the service refused has had its expired-link procedure; there is nothing to save.
    if (!alive || !linkAlive)
        co_return Result<void>::success();

    setScreen(Screen::Connected);
    co_return saveSession(SessionKeeper::Shape::Linked, m_obsPassword, pairingCode);
}

std::optional<QString> LinkController::saveFailure(const Result<void> &saved)
{
    if (saved.ok)
        return std::nullopt;
    return saved.error;
}

// --- the shell -------------------------------------------------------------------------------

void LinkController::openChatSettings()
{
    if (!m_shell)
        return;
    QString base = m_dashboardBaseUrl.toString(QUrl::FullyEncoded);
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    // The window has no place to say that no browser opened; a click that did nothing can be
    // repeated.
    std::ignore = m_shell->openUrl(base + QStringLiteral("/dashboard/config"));
}

void LinkController::hideWindow()
{
    if (m_shell)
        m_shell->hideWindow();
}
