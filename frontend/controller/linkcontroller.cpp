/*
 * Implements the controller: the constructor wires each child's signals into its own setters, its
 * log or its forwarded signals, and start() reads the version and runs the restore. Each setter
 * returns early on an unchanged value, so the handlers that recompute the waits or the relay card
 * run once per real change. The view's actions only detach the matching flow's coroutine, and the
 * flows come back through the seam helpers here. Coroutines check m_lifetime after each wait and
 * stop if the controller is gone.
 */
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
// Translated where it is shown: set before any translator is installed.
const char *const kConnectedToObs = QT_TRANSLATE_NOOP("LinkController", "Connected to OBS Studio");
} // namespace

// Initializers run in the header's member order. The chat listener reads the platform through a
// lambda, so it sees m_platform as it is at each call. Liveness sends its commands through the
// dispatcher's queue road.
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
    , m_connector(obs, obsSettings, config.obsUrl, clock)
    , m_sessions(sessions)
    , m_suppression(clock)
    , m_removedInputs(obs)
    , m_obsFlow(*this, m_connector)
    , m_pairing(*this, m_api, clock, shell)
{
    m_api.setClock(clock);
    m_chat.setClock(clock);
    connect(&m_dispatcher, &CommandDispatcher::logged, this, &LinkController::addLogEntry);
    // A relay change from the dispatcher raises the tick, whose changed signal reaches the view
    // and any relay card.
    connect(&m_dispatcher, &CommandDispatcher::relayChanged, &m_tick, &RelayRefreshTick::raise);
    connect(&m_chat, &ChatListener::logged, this, &LinkController::addLogEntry);
    connect(&m_tick, &RelayRefreshTick::changed, this, &LinkController::relayRefreshTickChanged);
    connect(&m_pairing, &PairingFlow::signInChanged, this, &LinkController::signInChanged);
    connect(&m_pairing, &PairingFlow::approvalUrlChanged, this, &LinkController::approvalUrlChanged);
    connect(&m_liveness, &Liveness::streamingChanged, this, &LinkController::streamingChanged);
    connect(&m_liveness, &Liveness::linkExpired, this, &LinkController::expireLink);
    // An unconfirmed heartbeat is only logged; the link and the screen stay as they are.
    connect(&m_liveness, &Liveness::heartbeatUnconfirmed, this, [this] {
        addLogEntry(
            tr("Could not verify the chat/profile link yet. Retrying in the background."), Activity::Kind::Info);
    });
    // Logged as an error before being forwarded, so the log holds it even if the host shows
    // nothing.
    connect(&m_liveness, &Liveness::crashAlertRaised, this, [this] {
        addLogEntry(tr("OBS Connection lost unexpectedly! (Was streaming recently)"), Activity::Kind::Error);
        emit crashAlertRaised();
    });

    connect(&m_connector, &ObsConnector::countdownChanged, this, &LinkController::reconnectCountdownChanged);
    // Each due attempt runs the reconnect detached; its bool result is dropped.
    connect(&m_connector, &ObsConnector::attemptDue, this, [this] { detach(m_obsFlow.reconnect()); });
    connect(&m_connector, &ObsConnector::portChanged, this, &LinkController::obsPortChanged);
    connect(&m_connector, &ObsConnector::portOpened, this, [this] { m_obsFlow.portOpened(); });
    connect(&m_connector, &ObsConnector::connectedChanged, this, &LinkController::setObsConnected);
    // While any ending action runs, liveness holds back its crash alerts, and the view's
    // suppressed flag follows.
    connect(&m_suppression, &ActionSuppression::activeChanged, this, [this](bool active) {
        m_liveness.setSuppressed(active);
        emit userDisconnectSuppressedChanged();
    });
    // What the countdown and the port watch wait for: the screen, OBS and the link.
    for (const auto changed : {&LinkController::screenChanged, &LinkController::obsConnectedChanged,
             &LinkController::reconnectingChanged, &LinkController::credentialsChanged})
        connect(this, changed, this, [this] { m_obsFlow.updateWaiting(); });
    // The relay card is created or removed on each screen change.
    connect(this, &LinkController::screenChanged, this, &LinkController::syncRelayCard);
    // Started after every connection exists, so its first signals reach their handlers.
    m_connector.followObs();
}

LinkController::~LinkController()
{
    // Ends the lifetime first, so a coroutine resumed while members are destroyed sees it over and
    // returns.
    m_lifetime.end();
    // The card uses the cloud calls and the clock below; it goes first.
    delete m_relayCard;
}

void LinkController::start()
{
    // Without a shell the version stays empty and appVersionChanged never fires.
    if (m_shell) {
        m_appVersion = m_shell->applicationVersion();
        emit appVersionChanged();
    }
    // Detached: start() returns before the restore finishes.
    detach(restoreSession());
}

// --- values -------------------------------------------------------------------------------

QString LinkController::platformLabel() const
{
    // Any value other than exactly "kick", including an empty one, shows as Twitch.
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
    // Nothing to do when a card exists exactly when the screen is "connected".
    if ((m_screen == Screen::Connected) == !m_relayCard.isNull())
        return;
    // Leaving "connected" deletes the card; on entering it the pointer is null and the delete does
    // nothing.
    delete m_relayCard;
    if (m_screen == Screen::Connected) {
        // The credentials callback reads m_credentials at each call, so the card sees a link that
        // is set or cleared later.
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
        // Seeded with the current OBS state and tick, since the connections above deliver only
        // later changes.
        m_relayCard->start(m_obsConnected, m_tick.value());
    }
    // Emitted both when a card is created and when one is removed.
    emit relayCardChanged();
}

void LinkController::windowShown()
{
    // Outside "connected" there is no card and nothing to recheck.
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
    // Typed text is never marked as OBS's own setting, so obsPasswordFound becomes false.
    putObsPassword(password, false);
}

void LinkController::putObsPassword(const QString &password, bool found)
{
    // Both properties share obsPasswordChanged, so a change of either emits it.
    if (m_obsPassword == password && m_obsPasswordFound == found)
        return;
    m_obsPassword = password;
    m_obsPasswordFound = found;
    emit obsPasswordChanged();
}

void LinkController::setSetupCode(const QString &code)
{
    // Normalised before comparing, so input that reads as the stored code emits nothing.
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
    // Liveness learns whether a channel is held only as "non-empty", along with the current
    // credentials.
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
    // Equal when both are empty or both hold equal credentials.
    if (m_credentials == credentials)
        return;
    m_credentials = std::move(credentials);
    // Liveness always gets the pair as it stands after either field changes.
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
    // Text and form share noticeTextChanged, so a change of either emits it.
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
    // Stores the link fields as they are now, so callers set them before saving.
    return m_sessions.save({obsPassword, pairingCode, m_channel, m_credentials, m_platform}, shape);
}

QCoro::Task<> LinkController::obsCameUp()
{
    // Taken before the wait; if the controller is destroyed meanwhile, alive reads false and
    // nothing is logged.
    const auto alive = m_lifetime.watch();
    co_await m_liveness.readStreamStatus();
    if (!alive)
        co_return;
    // The marked text is translated here, with whatever translator is installed by now.
    addLogEntry(tr(kConnectedToObs), Activity::Kind::Success);
}

QCoro::Task<bool> LinkController::resumeLink(QString channel)
{
    // Chat that still listens from before OBS went away (it may have closed on its own and be
    // coming back by itself) is kept.
    if (!m_chat.isListeningTo(channel))
        m_chat.listenToChat(channel);
    // The heartbeat's answer becomes the resume's answer.
    co_return co_await m_liveness.sendHeartbeat();
}

QCoro::Task<> LinkController::endLinkWithService()
{
    co_await m_liveness.disconnectLink();
}

void LinkController::closeChat(ChatClose close)
{
    if (close == ChatClose::Clear)
        m_chat.closeAndClear();
    else
        m_chat.closeKeep();
}

// The service refused the link: back to pairing with a notice, keeping OBS, the log and the
// error box as they are.
void LinkController::expireLink()
{
    addLogEntry(tr("This Link session is no longer active. Enter a new setup code."), Activity::Kind::Error);
    setNoticeText(tr("This app is connected to OBS, but the chat/profile link has expired or was replaced. "
                     "Enter a new setup code to choose the right stream profile."));
    // Emptied at once, so the listener does not report this close as a lost command channel.
    if (m_chat.hasConnection())
        m_chat.closeAndClear();
    // Credentials, channel and code are emptied before the screen changes, so the waits recomputed
    // on screenChanged already see no link.
    setCredentials(std::nullopt);
    setChannel(QString());
    setSetupCode(QString());
    setScreen(Screen::Pairing);
    emit setupCodeRequested();
    // Saved unlinked with the current OBS password and an empty pairing code.
    std::ignore =
        saveSession(SessionKeeper::Shape::Unlinked, m_obsPassword); // a failure changes nothing the user could act on
    // Emitted last, once the state is settled.
    emit linkExpired();
}

// --- restore ---------------------------------------------------------------------------------

QCoro::Task<> LinkController::restoreSession()
{
    // Without a restorable Session the OBS form opens, offering what OBS's settings say.
    const std::optional<Session> restorable = m_sessions.restorable();
    if (!restorable) {
        setScreen(Screen::Obs);
        m_obsFlow.offerSettings(ObsConnectFlow::Advice::Give);
        co_return;
    }

    const Session session = *restorable;
    const QString storedPassword = session.obs_password;
    const QString platform = session.platform.value_or(QString());
    // Server id and link token are dereferenced unchecked: a restorable Session is taken to carry
    // both.
    setCredentials(LinkCredentials{*session.server_id, *session.link_token});
    // A missing or empty platform falls back to "twitch".
    setPlatform(platform.isEmpty() ? QStringLiteral("twitch") : platform);
    // Goes through setObsPassword, so the restored password is not marked as found in OBS's
    // settings.
    setObsPassword(storedPassword);
    setSetupCode(session.pairing_code);
    // Set after the credentials, so the last setLink call gives liveness both together.
    setChannel(session.twitch_channel);
    addLogEntry(tr("Restoring previous session..."), Activity::Kind::Info);
    // The OBS flow carries on with the stored password.
    co_await m_obsFlow.restore(storedPassword);
}

// --- the view's actions, each a flow's ------------------------------------------------------

void LinkController::connectObs()
{
    // Detached: the view does not wait, and the flow reports through the seam.
    detach(connectObsTask());
}

void LinkController::retryObsNow()
{
    detach(reconnectObs());
}

void LinkController::switchProfile()
{
    detach(switchProfileTask());
}

void LinkController::disconnectAll()
{
    // Ends the link but keeps the stored Session.
    detach(endLinkTask(KeepStoredSession));
}

void LinkController::forgetSetup()
{
    // Ends the link and forgets the stored Session.
    detach(endLinkTask(ForgetStoredSession));
}

void LinkController::startSignIn()
{
    detach(startSignInTask());
}

void LinkController::cancelSignIn()
{
    // Runs at once; there is nothing to await.
    m_pairing.cancelSignIn();
}

void LinkController::submitSetupCode()
{
    detach(submitSetupCodeTask());
}

// --- the shell -------------------------------------------------------------------------------

void LinkController::openChatSettings()
{
    if (!m_shell)
        return;
    // Trailing slashes are trimmed, so a base ending in one or more slashes joins the path with
    // exactly one.
    QString base = m_dashboardBaseUrl.toString(QUrl::FullyEncoded);
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    // The window has no place to say that no browser opened; a click that did nothing can be
    // repeated.
    std::ignore = m_shell->openUrl(base + QStringLiteral("/dashboard/config"));
}

void LinkController::hideWindow()
{
    // Without a shell the shortcut does nothing.
    if (m_shell)
        m_shell->hideWindow();
}
