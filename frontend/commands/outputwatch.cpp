#include "commands/outputwatch.h"

#include "clock/clock.h"

#include <QJsonObject>

#include <utility>

namespace {
const QString kStarting = QStringLiteral("OBS_WEBSOCKET_OUTPUT_STARTING");
const QString kStopping = QStringLiteral("OBS_WEBSOCKET_OUTPUT_STOPPING");
const QString kStopped = QStringLiteral("OBS_WEBSOCKET_OUTPUT_STOPPED");
} // namespace

OutputWatch::OutputWatch(ObsClient *obs, QObject &owner, Goal goal)
    : m_goal(goal)
{
    if (!obs) {
        m_outcome = Outcome::Abandoned;
        return;
    }
    QObject::connect(obs, &ObsClient::obsEvent, &m_context, [this](const QString &type, const QJsonValue &data) {
        if (type == QLatin1String("StreamStateChanged"))
            onStreamState(data.toObject());
    });
    QObject::connect(obs, &ObsClient::closed, &m_context, [this](const Failure &e) {
        m_loss = e;
        settle(Outcome::Lost);
    });
    QObject::connect(obs, &QObject::destroyed, &m_context, [this] { settle(Outcome::Abandoned); });
    QObject::connect(&owner, &QObject::destroyed, &m_context, [this] { settle(Outcome::Abandoned); });
}

OutputWatch::~OutputWatch() = default;

void OutputWatch::onStreamState(const QJsonObject &data)
{
    const QString state = data.value(QLatin1String("outputState")).toString();
    if (!state.isEmpty())
        m_lastState = state;
    if (m_goal == Goal::Live) {
        // OBS counts the output active only once it is sending (STARTED, or back after a
        // reconnect); STARTING is still false.
        if (data.value(QLatin1String("outputActive")).toBool())
            return settle(Outcome::Reached);
        if (state == kStarting)
            m_begun = true;
        else if (state == kStopped && (m_begun || m_accepted))
            settle(Outcome::GaveUp);
        return;
    }
    if (state == kStopping)
        m_begun = true;
    else if (state == kStopped && (m_begun || m_accepted))
        settle(Outcome::Reached);
}

OutputWatch::Wait OutputWatch::until(Clock &clock, std::chrono::milliseconds deadline)
{
    if (!m_outcome && !m_deadline) {
        // The timer may end the wait, and with it the coroutine that holds this watch, while it
        // is still inside its own signal: it goes later, not there and then.
        m_deadline = std::shared_ptr<ClockTimer>(clock.createTimer().release(), [](ClockTimer *t) {
            t->stop();
            t->deleteLater();
        });
        m_deadline->setSingleShot(true);
        QObject::connect(m_deadline.get(), &ClockTimer::timeout, &m_context, [this] { settle(Outcome::TimedOut); });
        m_deadline->start(deadline);
    }
    return Wait{this};
}

void OutputWatch::settle(Outcome outcome)
{
    if (m_outcome)
        return;
    m_outcome = outcome;
    if (m_deadline)
        m_deadline->stop();
    // Resuming may end the coroutine that owns this watch: nothing of it is touched afterwards.
    if (auto waiting = std::exchange(m_waiting, {}))
        waiting.resume();
}
