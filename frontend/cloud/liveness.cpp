#include "cloud/liveness.h"

#include "commands/chatlistener.h"
#include "commands/commanddispatcher.h"
#include "controller/linkcontroller.h"
#include "obs/obsclient.h"

#include <QCoroTimer>
#include <QJsonArray>
#include <QUuid>

#include <chrono>

namespace {
QByteArray credentialsBody(const LinkCredentials &credentials)
{
    return orderedJsonObject(
        {{QStringLiteral("serverId"), credentials.serverId}, {QStringLiteral("linkToken"), credentials.linkToken}});
}
} // namespace

Liveness::Liveness(LinkController *controller, CloudApi *api, QObject *parent)
    : QObject(parent)
    , m_controller(controller)
    , m_api(api)
{
    m_heartbeatTimer.setInterval(controller->timings().heartbeatMs);
    connect(&m_heartbeatTimer, &QTimer::timeout, this, [this] { sendHeartbeat(); });
    connect(controller, &LinkController::screenChanged, this, &Liveness::onScreenChanged);

    ObsClient *obs = controller->obsClient();
    connect(obs, &ObsClient::identified, this, [this] { m_crashAlerted = false; });
    connect(obs, &ObsClient::closed, this, &Liveness::checkCrash);
    connect(obs, &ObsClient::errorOccurred, this, &Liveness::checkCrash);
}

Liveness::~Liveness()
{
    if (m_poll)
        m_poll->cancelled = true;
}

QCoro::Task<bool> Liveness::sendHeartbeat()
{
    const auto credentials = m_controller->getCredentials();
    if (!credentials)
        co_return false;

    QPointer<Liveness> self(this);
    std::optional<CloudReply> reply;
    QString failure;
    try {
        reply = co_await m_api->post(QStringLiteral("/api/link/heartbeat"), credentialsBody(*credentials));
    } catch (const CloudError &e) {
        failure = e.message();
    }
    if (!self)
        co_return true;

    if (reply && reply->ok())
        co_return true;
    if (reply && reply->status == 403) {
        expiredLink();
        co_return false;
    }
    if (!reply)
        qCWarning(lcCloud) << "Failed to send Link heartbeat" << failure;
    m_controller->addLogEntry(QStringLiteral("Could not verify the chat/profile link yet. Retrying in the background."),
        QStringLiteral("info"));
    co_return true;
}

void Liveness::expiredLink()
{
    LinkController *c = m_controller;
    c->addLogEntry(
        QStringLiteral("This Link session is no longer active. Enter a new setup code."), QStringLiteral("error"));
    c->setNoticeText(
        QStringLiteral("This app is connected to OBS, but the chat/profile link has expired or was replaced. "
                       "Enter a new setup code to choose the right stream profile."));
    // Emptied at once, so the listener does not report this close as a lost command channel.
    if (c->chatListener()->hasConnection())
        c->chatListener()->closeAndClear();
    c->setCredentials(std::nullopt);
    c->setChannel(QString());
    c->setSetupCode(QString());
    c->setScreen(QStringLiteral("pairing"));
    c->saveUnlinkedSession(c->obsPassword()); // a failure changes nothing the user could act on
}

QCoro::Task<> Liveness::disconnectLink()
{
    const auto credentials = m_controller->getCredentials();
    if (!credentials)
        co_return;
    try {
        co_await m_api->post(QStringLiteral("/api/link/disconnect"), credentialsBody(*credentials));
    } catch (const CloudError &e) {
        qCWarning(lcCloud) << "Failed to disconnect Link session" << e.message();
    }
}

void Liveness::onScreenChanged()
{
    const bool connected = m_controller->screen() == QLatin1String("connected");
    if (connected && !m_connectedDuties)
        startConnectedDuties();
    else if (!connected && m_connectedDuties)
        stopConnectedDuties();
}

void Liveness::startConnectedDuties()
{
    m_connectedDuties = true;
    m_heartbeatTimer.start();
    m_poll = std::make_shared<PollState>();
    sendHeartbeat();
    pollCommands(m_poll);
}

void Liveness::stopConnectedDuties()
{
    m_connectedDuties = false;
    m_heartbeatTimer.stop();
    if (auto poll = std::exchange(m_poll, nullptr)) {
        poll->cancelled = true;
        poll->request->cancel();
    }
}

QCoro::Task<> Liveness::pollCommands(std::shared_ptr<PollState> state)
{
    QPointer<Liveness> self(this);
    while (true) {
        if (state->cancelled || !self)
            co_return;
        const auto credentials = m_controller->getCredentials();
        if (!credentials)
            co_return;

        bool failed = false;
        try {
            const CloudReply reply = co_await m_api->post(
                QStringLiteral("/api/link/commands"), credentialsBody(*credentials), state->request);
            if (!self || reply.status == 403)
                co_return;
            if (!reply.ok())
                throw CloudError(QStringLiteral("Command poll answered %1").arg(reply.status));
            const auto body = reply.json();
            if (!body)
                throw CloudError(QStringLiteral("Command poll answer is not a JSON object"));
            const QJsonValue commands = body->value(QStringLiteral("commands"));
            if (!commands.isUndefined() && !commands.isNull() && !commands.isArray())
                throw CloudError(QStringLiteral("Command poll answer has no command list"));
            // Every command of an answer already received is handed on, even after a cancel.
            for (const QJsonValue &command : commands.toArray()) {
                co_await m_controller->commandDispatcher()->dispatchCommand(command);
                if (!self)
                    co_return;
            }
        } catch (const std::exception &) {
            failed = true;
        }
        if (failed) {
            if (state->cancelled)
                co_return;
            co_await QCoro::sleepFor(std::chrono::milliseconds(m_controller->timings().pollRetryMs));
        }
    }
}

void Liveness::checkCrash()
{
    const LinkController *c = m_controller;
    const qint64 now = c->timings().now();
    const bool recent = c->streaming() || now - c->lastStreamStateTime() < c->timings().crashWindowMs;
    const auto credentials = c->getCredentials();
    if (m_crashAlerted || !credentials || c->userDisconnectSuppressed() || c->screen() != QLatin1String("connected")
        || c->channel().isEmpty() || !recent)
        return;

    m_crashAlerted = true;
    m_controller->addLogEntry(
        QStringLiteral("OBS Connection lost unexpectedly! (Was streaming recently)"), QStringLiteral("error"));
    const QString eventId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    sendCrashAlert(orderedJsonObject({{QStringLiteral("serverId"), credentials->serverId},
        {QStringLiteral("linkToken"), credentials->linkToken}, {QStringLiteral("eventId"), eventId}}));
}

QCoro::Task<> Liveness::sendCrashAlert(QByteArray body)
{
    try {
        const CloudReply reply = co_await m_api->post(QStringLiteral("/api/link/crash-alert"), body);
        if (!reply.ok())
            qCWarning(lcCloud) << "Failed to send crash alert"
                               << QStringLiteral("Crash alert failed: %1").arg(reply.status);
    } catch (const CloudError &e) {
        qCWarning(lcCloud) << "Failed to send crash alert" << e.message();
    }
}
