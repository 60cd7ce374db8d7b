#include "controller/linkcontroller.h"

#include "commands/chatlistener.h"
#include "cloud/cloudapi.h"
#include "host/commandchannel.h"
#include "commands/commanddispatcher.h"
#include "host/config.h"
#include "cloud/liveness.h"
#include "obs/obsclient.h"
#include "cloud/pairing.h"
#include "controller/relayrefreshtick.h"
#include "clock/clock.h"
#include "host/shell.h"

#include <QJsonObject>

Q_LOGGING_CATEGORY(lcController, "kestrap.controller")

namespace {
const QString kConnected = QStringLiteral("connected");
const QString kConnectedToObs = QStringLiteral("Connected to OBS Studio");

QString sessionText(const QJsonObject &session, const QString &key)
{
    const QJsonValue value = session.value(key);
    return value.isString() ? value.toString() : QString();
}
} // namespace

LinkController::LinkController(ObsClient *obs, CommandChannel *commands, Shell *shell, const AppConfig &config,
    LinkTimings timings, QObject *parent)
    : QObject(parent)
    , m_obs(obs)
    , m_commands(commands)
    , m_shell(shell)
    , m_timings(std::move(timings))
    , m_obsUrl(config.obsUrl)
    , m_dashboardBaseUrl(config.dashboardBaseUrl)
    , m_log(new ActivityLog(this))
    , m_tick(new RelayRefreshTick(this))
    , m_api(new CloudApi(config.cloudApiBaseUrl, this))
    , m_dispatcher(new CommandDispatcher(obs, commands, m_log, m_tick, this))
    , m_chat(new ChatListener(
          config.chatEndpoint, m_dispatcher, m_log, [this] { return m_platform; }, this))
{
    m_liveness = new Liveness(this, m_api, this);
    m_pairing = new Pairing(this, m_api, this);
    connect(m_pairing, &Pairing::signInChanged, this, &LinkController::signInChanged);
    connect(m_tick, &RelayRefreshTick::changed, this, &LinkController::relayRefreshTickChanged);

    m_countdownTimer.setInterval(m_timings.reconnectTickMs);
    connect(&m_countdownTimer, &QTimer::timeout, this, &LinkController::countdownTick);
    connect(this, &LinkController::screenChanged, this, &LinkController::updateCountdown);
    connect(this, &LinkController::obsConnectedChanged, this, &LinkController::updateCountdown);
    connect(this, &LinkController::screenChanged, this, &LinkController::syncRelayCard);

    // Connected once for the life of the front end; the restore's first connect comes later.
    connect(m_obs, &ObsClient::opened, this, [this] { m_obsAnswered = true; });
    connect(m_obs, &ObsClient::identified, this, [this] { setObsConnected(true); });
    connect(m_obs, &ObsClient::closed, this, [this] { setObsConnected(false); });
    connect(m_obs, &ObsClient::errorOccurred, this, [this] { setObsConnected(false); });
    connect(m_obs, &ObsClient::obsEvent, this, [this](const QString &type, const QJsonValue &data) {
        if (type != QLatin1String("StreamStateChanged"))
            return;
        setStreaming(data.toObject().value(QStringLiteral("outputActive")).toBool());
        m_lastStreamStateTime = m_timings.now();
    });
}

LinkController::~LinkController()
{
    // The pieces that call back into this controller go while its members still live; the
    // liveness duties stop before the cloud API they use.
    delete m_relayCard;
    delete m_pairing;
    delete m_liveness;
    delete m_chat;
    delete m_dispatcher;
    delete m_api;
}

void LinkController::start()
{
    if (m_shell) {
        m_appVersion = m_shell->applicationVersion();
        emit appVersionChanged();
    }
    restoreSession();
}

// --- values -------------------------------------------------------------------------------

LinkController::Screen LinkController::currentScreen() const
{
    if (m_screen == QLatin1String("obs"))
        return Screen::Obs;
    if (m_screen == QLatin1String("pairing"))
        return Screen::Pairing;
    if (m_screen == QLatin1String("connected"))
        return Screen::Connected;
    return Screen::Loading;
}

bool LinkController::chatSettingsNeeded() const
{
    return m_errorText.contains(QLatin1String("Save your chat settings first"));
}

QString LinkController::platformLabel() const
{
    return m_platform == QLatin1String("kick") ? QStringLiteral("Kick") : QStringLiteral("Twitch");
}

int LinkController::relayRefreshTick() const
{
    return int(m_tick->value());
}

bool LinkController::signInActive() const
{
    return m_pairing->signInActive();
}

QString LinkController::shownUserCode() const
{
    return m_pairing->shownUserCode();
}

void LinkController::setScreen(const QString &screen)
{
    if (m_screen == screen)
        return;
    qCDebug(lcController) << "screen" << m_screen << "->" << screen;
    m_screen = screen;
    emit screenChanged();
}

void LinkController::setObsPassword(const QString &password)
{
    if (m_obsPassword == password)
        return;
    m_obsPassword = password;
    emit obsPasswordChanged();
}

void LinkController::setSetupCode(const QString &code)
{
    const QString kept = code.left(6);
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
    emit credentialsChanged();
}

void LinkController::setErrorText(const QString &text)
{
    if (m_errorText == text)
        return;
    m_errorText = text;
    emit errorTextChanged();
}

void LinkController::setNoticeText(const QString &text)
{
    if (m_noticeText == text)
        return;
    m_noticeText = text;
    emit noticeTextChanged();
}

void LinkController::setObsConnected(bool connected)
{
    if (m_obsConnected == connected)
        return;
    m_obsConnected = connected;
    emit obsConnectedChanged();
}

// The relay card lives exactly as long as the "connected" screen; it reports through logEntry.
void LinkController::syncRelayCard()
{
    if ((m_screen == kConnected) == !m_relayCard.isNull())
        return;
    delete m_relayCard;
    if (m_screen == kConnected) {
        m_relayCard = new RelayCard(
            m_obs, m_api, Clock::system(), std::make_shared<SettingsKnownInputStore>(),
            [this]() -> std::optional<RelayCredentials> {
                if (!m_credentials)
                    return std::nullopt;
                return RelayCredentials{m_credentials->serverId, m_credentials->linkToken};
            },
            m_dashboardBaseUrl,
            [this](const QUrl &url) {
                if (m_shell)
                    m_shell->openUrl(url.toString(QUrl::FullyEncoded));
            },
            this);
        connect(m_relayCard, &RelayCard::logEntry, this, &LinkController::addLogEntry);
        connect(this, &LinkController::obsConnectedChanged, m_relayCard,
            [card = m_relayCard.data(), this] { card->setObsConnected(m_obsConnected); });
        connect(m_tick, &RelayRefreshTick::changed, m_relayCard, &RelayCard::setRelayRefreshTick);
        m_relayCard->start(m_obsConnected, m_tick->value());
    }
    emit relayCardChanged();
}

void LinkController::setStreaming(bool streaming)
{
    if (m_streaming == streaming)
        return;
    m_streaming = streaming;
    emit streamingChanged();
}

void LinkController::setReconnecting(bool reconnecting)
{
    if (m_reconnecting == reconnecting)
        return;
    m_reconnecting = reconnecting;
    emit reconnectingChanged();
}

void LinkController::setCountdown(int seconds)
{
    if (m_countdown == seconds)
        return;
    m_countdown = seconds;
    emit reconnectCountdownChanged();
}

void LinkController::addLogEntry(const QString &text, const QString &type)
{
    m_log->addLogEntry(text, type.isEmpty() ? QStringLiteral("info") : type);
}

// --- sessions and helpers -------------------------------------------------------------------

QString LinkController::saveSession(const QJsonObject &session)
{
    const CommandReply reply =
        m_commands->invoke(QStringLiteral("save_session"), {{QStringLiteral("session"), session}});
    if (reply.ok)
        return QString();
    return reply.error.isNull() ? QStringLiteral("") : reply.error;
}

QString LinkController::saveLinkedSession(const QString &obsPassword, const QString &pairingCode)
{
    auto optional = [](const std::optional<QString> &value) {
        return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
    };
    return saveSession({{QStringLiteral("obs_password"), obsPassword}, {QStringLiteral("pairing_code"), pairingCode},
        {QStringLiteral("twitch_channel"), m_channel},
        {QStringLiteral("server_id"), optional(m_credentials ? std::optional(m_credentials->serverId) : std::nullopt)},
        {QStringLiteral("link_token"),
            optional(m_credentials ? std::optional(m_credentials->linkToken) : std::nullopt)},
        {QStringLiteral("platform"), m_platform}});
}

QString LinkController::saveUnlinkedSession(const QString &obsPassword)
{
    return saveSession({{QStringLiteral("obs_password"), obsPassword}, {QStringLiteral("pairing_code"), QString()},
        {QStringLiteral("twitch_channel"), QString()}, {QStringLiteral("server_id"), QJsonValue::Null},
        {QStringLiteral("link_token"), QJsonValue::Null}, {QStringLiteral("platform"), QJsonValue::Null}});
}

void LinkController::listenToChat(const QString &channel)
{
    m_chat->listenToChat(channel);
}

static QJsonObject identification()
{
    QJsonObject object;
    object.insert(QStringLiteral("rpcVersion"), 1);
    return object;
}

QCoro::Task<> LinkController::connectObsClient(QString password)
{
    co_await m_obs->open(m_obsUrl, password, identification());
}

QCoro::Task<> LinkController::readStreamingState()
{
    QPointer<LinkController> self(this);
    try {
        const QJsonValue status = co_await m_obs->call(QStringLiteral("GetStreamStatus"));
        if (!self)
            co_return;
        const bool active = status.toObject().value(QStringLiteral("outputActive")).toBool();
        setStreaming(active);
        if (active)
            m_lastStreamStateTime = m_timings.now();
    } catch (const std::exception &) {
        // The streaming values stay as they were.
    }
}

// --- restore ---------------------------------------------------------------------------------

QCoro::Task<> LinkController::restoreSession()
{
    QPointer<LinkController> self(this);
    const CommandReply loaded = m_commands->invoke(QStringLiteral("load_session"));
    const QJsonObject session = loaded.ok ? loaded.value.toObject() : QJsonObject();
    const QString channel = sessionText(session, QStringLiteral("twitch_channel"));
    const QString serverId = sessionText(session, QStringLiteral("server_id"));
    const QString linkToken = sessionText(session, QStringLiteral("link_token"));
    if (channel.isEmpty() || serverId.isEmpty() || linkToken.isEmpty()) {
        setScreen(QStringLiteral("obs"));
        co_return;
    }

    const QString storedPassword = sessionText(session, QStringLiteral("obs_password"));
    const QString platform = sessionText(session, QStringLiteral("platform"));
    setCredentials(LinkCredentials{serverId, linkToken});
    setPlatform(platform.isEmpty() ? QStringLiteral("twitch") : platform);
    setObsPassword(storedPassword);
    setSetupCode(sessionText(session, QStringLiteral("pairing_code")));
    setChannel(channel);
    addLogEntry(QStringLiteral("Restoring previous session..."), QStringLiteral("info"));

    bool obsUp = true;
    try {
        co_await connectObsClient(storedPassword);
    } catch (const std::exception &) {
        obsUp = false;
    }
    if (!self)
        co_return;

    if (!obsUp) {
        addLogEntry(
            QStringLiteral("Waiting for OBS — open it and I'll connect automatically."), QStringLiteral("info"));
        listenToChat(m_channel);
        const bool alive = co_await m_liveness->sendHeartbeat();
        if (!self || !alive)
            co_return;
        setScreen(kConnected);
        co_return;
    }

    co_await readStreamingState();
    if (!self)
        co_return;
    addLogEntry(kConnectedToObs, QStringLiteral("success"));
    listenToChat(m_channel);
    const bool alive = co_await m_liveness->sendHeartbeat();
    if (!self || !alive)
        co_return;
    addLogEntry(QStringLiteral("Restored link to #") + m_channel, QStringLiteral("success"));
    setScreen(kConnected);
}

// --- the OBS form ----------------------------------------------------------------------------

void LinkController::connectObs()
{
    connectObsTask();
}

QCoro::Task<> LinkController::connectObsTask()
{
    QPointer<LinkController> self(this);
    // The connect and the save both use the fields as they were at the submit.
    const QString password = m_obsPassword;
    const QString setupCode = m_setupCode;
    setErrorText(QString());
    addLogEntry(QStringLiteral("Connecting to OBS Studio on this computer..."), QStringLiteral("info"));

    std::optional<QString> failure;
    m_obsAnswered = false;
    try {
        co_await connectObsClient(password);
    } catch (const ObsError &e) {
        failure = e.message();
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!self)
        co_return;
    if (failure) {
        // When nothing answered on the port, the socket's own text ("Connection refused") says
        // less than our fallback about what to do.
        if (!m_obsAnswered)
            failure->clear();
        setErrorText(QStringLiteral("OBS Error: ")
            + (failure->isEmpty() ? QStringLiteral("Could not connect on port 4455") : *failure));
        addLogEntry(QStringLiteral("OBS Connection failed"), QStringLiteral("error"));
        co_return;
    }

    co_await readStreamingState();
    if (!self)
        co_return;
    addLogEntry(kConnectedToObs, QStringLiteral("success"));

    QString saveError;
    if (m_credentials && !m_channel.isEmpty()) {
        listenToChat(m_channel);
        const bool alive = co_await m_liveness->sendHeartbeat();
        if (!self || !alive)
            co_return;
        setNoticeText(QString());
        addLogEntry(QStringLiteral("Resumed link to #") + m_channel, QStringLiteral("success"));
        setScreen(kConnected);
        saveError = saveLinkedSession(password, setupCode);
    } else {
        setScreen(QStringLiteral("pairing"));
        saveError = saveUnlinkedSession(password);
    }
    // OBS is connected and the screen has moved on; a failed save must not read as an OBS
    // failure, but the user should know this setup will not survive a restart.
    if (!saveError.isNull()) {
        const QString text = QStringLiteral("Could not save this setup: ") + saveError;
        setErrorText(text);
        addLogEntry(text, QStringLiteral("error"));
    }
}

// --- automatic reconnect --------------------------------------------------------------------

void LinkController::retryObsNow()
{
    reconnectObs();
}

void LinkController::updateCountdown()
{
    const bool waiting = m_screen == kConnected && !m_obsConnected;
    if (waiting && !m_countdownTimer.isActive()) {
        setCountdown(m_timings.reconnectTicks);
        m_countdownTimer.start();
    } else if (!waiting && m_countdownTimer.isActive()) {
        m_countdownTimer.stop();
        setCountdown(-1);
    }
}

void LinkController::countdownTick()
{
    const int next = m_countdown - 1;
    if (next <= 0) {
        reconnectObs();
        setCountdown(m_timings.reconnectTicks);
    } else {
        setCountdown(next);
    }
}

QCoro::Task<bool> LinkController::reconnectObs()
{
    if (m_reconnectInFlight || m_obs->isIdentified())
        co_return m_obs->isIdentified();

    QPointer<LinkController> self(this);
    m_reconnectInFlight = true;
    setReconnecting(true);

    bool connected = true;
    try {
        co_await connectObsClient(m_obsPassword);
    } catch (const std::exception &) {
        connected = false;
    }
    if (!self)
        co_return false;
    if (connected) {
        co_await readStreamingState();
        if (!self)
            co_return false;
        addLogEntry(kConnectedToObs, QStringLiteral("success"));
        // A chat connection that closed on its own still fills the slot and is not restarted.
        if (m_credentials && !m_channel.isEmpty() && !m_chat->hasConnection()) {
            listenToChat(m_channel);
            co_await m_liveness->sendHeartbeat();
            if (!self)
                co_return false;
        }
    }
    m_reconnectInFlight = false;
    setReconnecting(false);
    co_return connected;
}

// --- the three actions of the "connected" screen ---------------------------------------------

void LinkController::beginSuppression()
{
    if (!m_suppressed) {
        m_suppressed = true;
        emit userDisconnectSuppressedChanged();
    }
}

void LinkController::endSuppressionLater()
{
    QTimer::singleShot(m_timings.suppressionMs, this, [this] {
        if (m_suppressed) {
            m_suppressed = false;
            emit userDisconnectSuppressedChanged();
        }
    });
}

void LinkController::switchProfile()
{
    switchProfileTask();
}

QCoro::Task<> LinkController::switchProfileTask()
{
    QPointer<LinkController> self(this);
    beginSuppression();
    co_await m_liveness->disconnectLink();
    if (!self)
        co_return;
    if (m_chat->hasConnection())
        m_chat->closeAndClear();
    setCredentials(std::nullopt);
    setSetupCode(QString());
    setChannel(QString());
    setNoticeText(QStringLiteral(
        "OBS is still connected. Enter the setup code from the dashboard profile you want this app to control."));
    addLogEntry(QStringLiteral("Ready to pair with a different chat/profile."), QStringLiteral("info"));
    setScreen(QStringLiteral("pairing"));
    saveUnlinkedSession(m_obsPassword); // a failure leaves the stored Session as it was
    endSuppressionLater();
}

void LinkController::disconnectAll()
{
    endLinkTask(KeepStoredSession);
}

void LinkController::forgetSetup()
{
    endLinkTask(ForgetStoredSession);
}

// "Disconnect OBS + chat" and "Forget setup": both end the link and OBS and empty the window;
// only forgetting deletes the stored Session, so the next start has nothing to restore.
QCoro::Task<> LinkController::endLinkTask(StoredSession stored)
{
    QPointer<LinkController> self(this);
    beginSuppression();
    if (m_chat->hasConnection())
        m_chat->closeKeep();
    co_await m_liveness->disconnectLink();
    if (!self)
        co_return;
    // No token of an ended link stays in memory for the relay card or a later connect to pick up.
    setCredentials(std::nullopt);
    m_obs->close();
    setScreen(QStringLiteral("obs"));
    setObsPassword(QString());
    setSetupCode(QString());
    setChannel(QString());
    setNoticeText(QString());
    m_log->clear();
    if (stored == ForgetStoredSession)
        m_commands->invoke(QStringLiteral("clear_session")); // a failure keeps the stored Session
    endSuppressionLater();
}

// --- pairing and the shell -----------------------------------------------------------------

void LinkController::startSignIn()
{
    m_pairing->startSignIn();
}

void LinkController::cancelSignIn()
{
    m_pairing->cancelSignIn();
}

void LinkController::submitSetupCode()
{
    m_pairing->submitSetupCode();
}

void LinkController::openChatSettings()
{
    if (!m_shell)
        return;
    QString base = m_dashboardBaseUrl.toString(QUrl::FullyEncoded);
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    m_shell->openUrl(base + QStringLiteral("/dashboard/config"));
}

void LinkController::hideWindow()
{
    if (m_shell)
        m_shell->hideWindow();
}
