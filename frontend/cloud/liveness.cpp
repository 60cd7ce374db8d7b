/*
 * Runs the link's background duties against the cloud service: a heartbeat on a timer, a
 * command-queue poll loop while the link is shown as connected, and a crash alert when the
 * ObsClient connection closes or errors during or soon after a stream. The controller feeds state
 * in through setLink, setShownConnected and setSuppressed, and stream state comes from
 * StreamStateChanged events and readStreamStatus. setShownConnected starts or stops the timer and
 * the poll loop, which share a PollState so that stopping can cancel the request in flight. Each
 * coroutine tests a watch on m_lifetime after its awaits, and the destructor ends that lifetime.
 */
#include "cloud/liveness.h"

#include "clock/clock.h"
#include "cloud/logging.h"
#include "obs/obsclient.h"

#include <QJsonArray>
#include <QUuid>

Liveness::Liveness(CloudApi &api, ObsClient &obs, Clock &clock, CommandHandler handleCommand, QObject *parent)
    : QObject(parent)
    , m_api(api)
    , m_obs(obs)
    , m_clock(clock)
    , m_handleCommand(std::move(handleCommand))
    , m_heartbeatTimer(clock.createTimer())
{
    // The heartbeat is detached, so its result, false on 403 included, is not waited for here; a
    // 403 reaches the controller through linkExpired.
    connect(m_heartbeatTimer.get(), &ClockTimer::timeout, this, [this] { detach(sendHeartbeat()); });

    // For the whole life of the front end: one alert at most between two identified connections.
    connect(&obs, &ObsClient::identified, this, [this] { m_crashAlerted = false; });
    // A clean close and an error both lead to checkCrash; m_crashAlerted keeps a close that
    // follows an error from raising a second alert.
    connect(&obs, &ObsClient::closed, this, &Liveness::checkCrash);
    connect(&obs, &ObsClient::errorOccurred, this, &Liveness::checkCrash);
    connect(&obs, &ObsClient::obsEvent, this, [this](const QString &type, const QJsonValue &data) {
        // Every change counts, a stop included: the time marks the last change, not the last
        // moment of streaming.
        if (type == QLatin1String("StreamStateChanged"))
            noteStreamState(data.toObject().value(QStringLiteral("outputActive")).toBool(), true);
    });
}

Liveness::~Liveness()
{
    // The lifetime is ended before the members go, so suspended coroutines that test their watch
    // after an await return without touching this object.
    m_lifetime.end();
}

// This only stores the values. Clearing the credentials makes the next heartbeat return false,
// ends the poll loop at its next turn and stops checkCrash from alerting.
void Liveness::setLink(std::optional<LinkCredentials> credentials, bool hasChannel)
{
    m_credentials = std::move(credentials);
    m_hasChannel = hasChannel;
}

void Liveness::setShownConnected(bool connected)
{
    // A repeated value is ignored, so a second poll loop is never started beside a running one and
    // no extra heartbeat is sent.
    if (connected == m_shownConnected)
        return;
    m_shownConnected = connected;
    if (connected)
        startConnectedDuties();
    else
        stopConnectedDuties();
}

void Liveness::setSuppressed(bool suppressed)
{
    m_suppressed = suppressed;
}

// This returns true on success, on a thrown failure and on any refusal other than 403, so only
// missing credentials or a 403 give false.
QCoro::Task<bool> Liveness::sendHeartbeat()
{
    if (!m_credentials)
        co_return false;

    const auto alive = m_lifetime.watch();
    std::optional<CloudReply> reply;
    QString failure;
    try {
        reply = co_await m_api.post(QStringLiteral("/api/link/heartbeat"), credentialsBody(*m_credentials));
    } catch (const Failure &e) {
        failure = e.text();
    }
    // If the object's lifetime ended while the post was out, the answer is dropped: true is
    // returned and nothing is emitted.
    if (!alive)
        co_return true;

    if (reply && reply->ok())
        co_return true;
    // A 403 means the link has ended: linkExpired is emitted instead of heartbeatUnconfirmed.
    if (reply && reply->status == 403) {
        emit linkExpired();
        co_return false;
    }
    // Only a thrown failure is logged; a non-ok status other than 403 goes straight to
    // heartbeatUnconfirmed.
    if (!reply)
        qCWarning(lcCloud) << "Failed to send Link heartbeat" << failure;
    emit heartbeatUnconfirmed();
    co_return true;
}

// A thrown Failure is swallowed and is logged unless it was a cancel, so the caller sees no
// exception from the post.
QCoro::Task<> Liveness::disconnectLink()
{
    if (!m_credentials)
        co_return;
    try {
        co_await m_api.post(QStringLiteral("/api/link/disconnect"), credentialsBody(*m_credentials));
    } catch (const Failure &e) {
        if (e.kind() != Failure::Kind::Cancelled)
            qCWarning(lcCloud) << "Failed to disconnect Link session" << e.text();
    }
}

QCoro::Task<> Liveness::readStreamStatus()
{
    const auto alive = m_lifetime.watch();
    try {
        const QJsonValue status = co_await m_obs.call(QStringLiteral("GetStreamStatus"));
        if (!alive)
            co_return;
        // If OBS reports live, noteStreamState(true, true) stamps the time now. If it reports off,
        // only m_streaming is cleared and the older time is kept, so a stop seen earlier still
        // counts toward the crash window.
        const bool active = status.toObject().value(QStringLiteral("outputActive")).toBool();
        // Finding the stream live counts as a change of its state; finding it off does not.
        noteStreamState(active, active);
    } catch (const std::exception &) {
        // The streaming values stay as they were.
    }
}

// stamp and active are independent: the time is updated whenever stamp is set, even with no
// change, while streamingChanged fires only on a real change of m_streaming.
void Liveness::noteStreamState(bool active, bool stamp)
{
    if (stamp)
        m_lastStreamStateTime = m_clock.nowMs();
    if (m_streaming == active)
        return;
    m_streaming = active;
    emit streamingChanged();
}

void Liveness::startConnectedDuties()
{
    // The 30 s timer is started and one heartbeat is sent straight away as well.
    m_heartbeatTimer->start(HeartbeatInterval);
    // Each start gets a new PollState. A loop that was stopped keeps its own cancelled state and
    // cannot be revived by a later start.
    m_poll = std::make_shared<PollState>();
    detach(sendHeartbeat());
    detach(pollCommands(m_poll));
}

void Liveness::stopConnectedDuties()
{
    m_heartbeatTimer->stop();
    // std::exchange clears m_poll first, so polling() reads false at once. The old loop sees
    // cancelled at its next check, and cancelling the request ends a post that is still in flight.
    if (auto poll = std::exchange(m_poll, nullptr)) {
        poll->cancelled = true;
        poll->request->cancel();
    }
}

// This loops while its PollState is not cancelled and credentials are held. Each turn posts to the
// command queue with the state's cancel handle, runs the answer's text commands in order, then
// pauses after a failure or after a quick empty answer.
QCoro::Task<> Liveness::pollCommands(std::shared_ptr<PollState> state)
{
    const auto alive = m_lifetime.watch();
    while (true) {
        if (state->cancelled || !alive)
            co_return;
        if (!m_credentials)
            co_return;

        bool failed = false;
        bool empty = true;
        // The send time is taken before the post, so the empty-answer gap includes the request's
        // own duration.
        const qint64 sentAt = m_clock.nowMs();
        try {
            const CloudReply reply = co_await m_api.post(
                QStringLiteral("/api/link/commands"), credentialsBody(*m_credentials), state->request);
            // A 403 ends the loop quietly; the heartbeat's own 403 is what emits linkExpired.
            if (!alive || reply.status == 403)
                co_return;
            if (!reply.ok())
                throw cloudFailure(QStringLiteral("Command poll answered %1").arg(reply.status));
            const auto body = reply.jsonValue();
            if (!body)
                throw cloudFailure(QStringLiteral("Command poll answer is not JSON"));
            // Only an object can carry a list; any other JSON answer carries none, which is an
            // empty list and not a failure.
            const QJsonValue commands = body->toObject().value(QStringLiteral("commands"));
            // A missing or null list counts as empty; a string, number or object in its place is a
            // failure and leads to the retry pause.
            if (!commands.isUndefined() && !commands.isNull() && !commands.isArray())
                throw cloudFailure(QStringLiteral("Command poll answer has no command list"));
            // Every command of an answer already received is handed on, even after a cancel.
            const QJsonArray list = commands.toArray();
            for (const QJsonValue command : list) {
                if (!command.isString()) {
                    qCWarning(lcCloud) << "Skipped a queued command that is not text";
                    continue;
                }
                empty = false;
                // Each command is awaited before the next one starts, so commands run strictly in
                // queue order.
                co_await m_handleCommand(command.toString());
                if (!alive)
                    co_return;
            }
        } catch (const std::exception &) {
            // Any exception, one thrown by the command handler included, makes the whole turn a
            // failure, and the commands after it in the same answer are not run.
            failed = true;
        }
        // A failure, a cancelled post that threw included, waits PollRetryPause (5 s) before the
        // next turn unless the loop was cancelled.
        if (failed) {
            if (state->cancelled || !alive)
                co_return;
            co_await m_clock.sleep(PollRetryPause, this);
        } else if (empty) {
            const qint64 since = m_clock.nowMs() - sentAt;
            // An empty answer that came back after 300 ms waits 700 ms more; one that took 1200 ms
            // is followed at once. An answer that carried commands loops straight away.
            if (since < EmptyPollGap.count())
                co_await m_clock.sleep(std::chrono::milliseconds(EmptyPollGap.count() - since), this);
        }
    }
}

void Liveness::checkCrash()
{
    // Recent means streaming now, or a stream state change within 300000 ms. For example, a stop
    // stamped at 1,000,000 ms and OBS lost at 1,200,000 ms are 200,000 ms apart, so the loss
    // counts.
    const bool recent = m_streaming || m_clock.nowMs() - m_lastStreamStateTime < CrashWindowMs;
    // Every condition must hold: no alert yet since the last identified, credentials and a channel
    // held, not suppressed, and the link shown as connected.
    if (m_crashAlerted || !m_credentials || m_suppressed || !m_shownConnected || !m_hasChannel || !recent)
        return;

    // The flag is set before sending, and only ObsClient::identified clears it again.
    m_crashAlerted = true;
    emit crashAlertRaised();
    // One eventId per crash, reused by every retry in sendCrashAlert.
    const QString eventId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    detach(sendCrashAlert(
        orderedJsonObject({{QStringLiteral("serverId"), m_credentials->serverId},
            {QStringLiteral("linkToken"), m_credentials->linkToken}, {QStringLiteral("eventId"), eventId}}),
        eventId));
}

// Posts the same body until the service takes it, the refusal is not worth retrying, the lifetime
// ends, or the next try would pass the retry cap.
QCoro::Task<> Liveness::sendCrashAlert(QByteArray body, QString eventId)
{
    const auto alive = m_lifetime.watch();
    const qint64 started = m_clock.nowMs();
    std::chrono::milliseconds pause = CrashAlertFirstPause;
    while (true) {
        bool again = false;
        try {
            const CloudReply reply = co_await m_api.post(QStringLiteral("/api/link/crash-alert"), body);
            if (reply.ok()) {
                qCInfo(lcCloud).noquote() << QStringLiteral("Crash alert %1 taken by the service").arg(eventId);
                co_return;
            }
            qCWarning(lcCloud) << "Failed to send crash alert"
                               << QStringLiteral("Crash alert failed: %1").arg(reply.status);
            // Only 5xx, 408 and 429 are retried; any other refusal, such as 400 or 403, ends the
            // attempt.
            again = reply.status >= 500 || reply.status == 408 || reply.status == 429;
        } catch (const Failure &e) {
            // Cancelled: the front end is going away; nobody is left to tell.
            if (e.kind() == Failure::Kind::Cancelled)
                co_return;
            qCWarning(lcCloud) << "Failed to send crash alert" << e.text();
            again = true;
        }
        if (!alive || !again)
            co_return;
        // Ignoring request time, tries start at about 0, 2, 6, 14, 30, 62, 122, 182 and 242 s. The
        // next would start at 302 s, which exceeds 300 s, so sending stops there.
        if (m_clock.nowMs() + pause.count() - started > CrashAlertRetryCap.count()) {
            qCWarning(lcCloud) << "Gave up sending crash alert";
            co_return;
        }
        co_await m_clock.sleep(pause, this);
        if (!alive)
            co_return;
        // The pauses run 2, 4, 8, 16, 32 s, then stay at 60 s because the doubled value is capped.
        pause = std::min(pause * 2, CrashAlertLongestPause);
    }
}
