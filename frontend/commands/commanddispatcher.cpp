#include "commands/commanddispatcher.h"

#include "clock/clock.h"
#include "commands/logging.h"
#include "commands/outputwatch.h"
#include "host/systemactions.h"
#include "obs/obsclient.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QStringList>

#include <optional>
#include <stdexcept>

namespace {

constexpr Activity::Kind Incoming = Activity::Kind::Incoming;
constexpr Activity::Kind Success = Activity::Kind::Success;
constexpr Activity::Kind Error = Activity::Kind::Error;

// Why OBS did not carry a request out, as the diagnostics say it.
QString refusalOf(const Failure &obs)
{
    if (!obs.code())
        return QStringLiteral("OBS not connected"); // no socket, or one not identified yet
    const int code = *obs.code();
    const QString &text = obs.text();
    if (code == -1) // the transport's own text, or our deadline's
        return text.isEmpty() ? QStringLiteral("OBS connection failed") : text;
    // Close codes start at 1000; request status codes stay below.
    const QString what = code >= 1000 ? QStringLiteral("OBS connection closed (%1)").arg(code)
                                      : QStringLiteral("OBS error %1").arg(code);
    return text.isEmpty() ? what : what + QStringLiteral(": ") + text;
}

QString roadName(CommandRoad road)
{
    return road == CommandRoad::Chat ? QStringLiteral("chat") : QStringLiteral("queue");
}

QString sceneCommand(const QString &name)
{
    return QStringLiteral("SceneSwitch \"") + name + QLatin1Char('"');
}

void carriedOut(CommandRoad road, const QString &command)
{
    qCInfo(lcCommands).noquote() << roadName(road) + QStringLiteral(" command ") + command
            + QStringLiteral(" carried out");
}

void refused(CommandRoad road, const QString &command, const QString &why)
{
    qCInfo(lcCommands).noquote() << roadName(road) + QStringLiteral(" command ") + command
            + QStringLiteral(" refused: ") + why;
}

// OBS took the request, but what it asked for did not happen.
void failed(CommandRoad road, const QString &command, const QString &why)
{
    qCInfo(lcCommands).noquote() << roadName(road) + QStringLiteral(" command ") + command + QStringLiteral(" failed: ")
            + why;
}

void notNeeded(CommandRoad road, const QString &command, const QString &why)
{
    qCInfo(lcCommands).noquote() << roadName(road) + QStringLiteral(" command ") + command
            + QStringLiteral(" not needed: ") + why;
}

// OBS's own word on its stream output: live or not, or nothing when it cannot say.
QCoro::Task<std::optional<bool>> streamLive(QPointer<ObsClient> obs)
{
    if (!obs)
        co_return std::nullopt;
    try {
        const QJsonValue status = co_await obs->call(QStringLiteral("GetStreamStatus"));
        const QJsonValue active = status.toObject().value(QLatin1String("outputActive"));
        if (active.isBool())
            co_return active.toBool();
    } catch (...) {
    }
    co_return std::nullopt;
}

// Why a stream request that OBS took did not take effect, for the diagnostics.
QString outputFailure(OutputWatch::Goal goal, OutputWatch::Outcome outcome, const OutputWatch &watch)
{
    const bool start = goal == OutputWatch::Goal::Live;
    const QString state = QStringLiteral(" (outputState ")
        + (watch.lastState().isEmpty() ? QStringLiteral("none reported") : watch.lastState()) + QLatin1Char(')');
    const QString unreachable = QStringLiteral("; the stream server may be unreachable");
    switch (outcome) {
    case OutputWatch::Outcome::GaveUp:
        return QStringLiteral("OBS took it, but its stream output stopped without going live") + state + unreachable;
    case OutputWatch::Outcome::TimedOut:
        return start ? QStringLiteral("OBS took it, but the stream was not live %1 seconds later")
                           .arg(CommandDispatcher::OutputDeadline.count() / 1000)
                + state + unreachable
                     : QStringLiteral("OBS took it, but the stream was still live %1 seconds later")
                           .arg(CommandDispatcher::OutputDeadline.count() / 1000)
                + state;
    case OutputWatch::Outcome::Lost:
        return (start ? QStringLiteral("OBS took it, but the connection to OBS ended before the stream went live (")
                      : QStringLiteral("OBS took it, but the connection to OBS ended before the stream stopped ("))
            + (watch.loss() ? refusalOf(*watch.loss()) : QStringLiteral("OBS connection closed")) + QLatin1Char(')');
    case OutputWatch::Outcome::Abandoned:
    case OutputWatch::Outcome::Reached:
        break;
    }
    return QStringLiteral("OBS went away");
}

// Asks OBS for the scene. A task runs to its first wait when called, so the request has been sent
// when this returns; a failure waits in the task for whoever awaits it.
// (GCC 12 fails on a QStringLiteral in the expressions of a co_return or co_await.)
QCoro::Task<QJsonValue> requestScene(QPointer<ObsClient> obs, QString sceneName)
{
    if (!obs)
        throw obsFailure(std::nullopt, QCoreApplication::translate("ObsClient", "Not connected"));
    QJsonObject data;
    data.insert(QLatin1String("sceneName"), sceneName);
    co_return co_await obs->call(QString::fromLatin1("SetCurrentProgramScene"), data);
}

// OBS answered GetSceneList without a list to search.
struct NoSceneList : std::runtime_error
{
    NoSceneList()
        : std::runtime_error("GetSceneList answered without scenes")
    {
    }
};

} // namespace

struct CommandDispatcher::StreamRequest
{
    QString type; // the OBS request
    QString incoming;
    QString success;
    QString error;
    OutputWatch::Goal goal;
};

CommandDispatcher::CommandDispatcher(ObsClient &obs, SystemActions &system, Clock &clock, QObject *parent)
    : QObject(parent)
    , m_obs(obs)
    , m_system(system)
    , m_clock(clock)
{
}

CommandDispatcher::~CommandDispatcher()
{
    m_lifetime.end();
}

void CommandDispatcher::log(const QString &text, Activity::Kind type)
{
    emit logged(text, type);
}

QCoro::Task<> CommandDispatcher::dispatchCommand(QString text, CommandRoad road)
{
    // Tested in this order and matched exactly as written: a chat text arrives trimmed, a cloud
    // text does not, and neither is trimmed again here.
    if (text.startsWith(SceneSwitchPrefix)) {
        co_await switchScene(text.sliced(SceneSwitchPrefix.size()).trimmed(), road);
    } else if (text == RelayChanged) {
        log(QCoreApplication::translate("CommandDispatcher", "Your relay's address changed"), Incoming);
        emit relayChanged();
        carriedOut(road, QStringLiteral("RelayChanged"));
    } else if (text == OpenObs) {
        openObs(road);
    } else if (text == ShutdownPc) {
        scheduleShutdown(road);
    } else if (text == StartStream) {
        // Named, not a braced temporary in the call: GCC 12 destroys such a temporary argument of
        // a coroutine twice, which only static texts survived.
        StreamRequest request{QStringLiteral("StartStream"),
            QCoreApplication::translate("CommandDispatcher", "Start stream requested"),
            QCoreApplication::translate("CommandDispatcher", "Stream started"),
            QCoreApplication::translate("CommandDispatcher", "OBS Error starting stream"), OutputWatch::Goal::Live};
        co_await runStreamRequest(std::move(request), road);
    } else if (text == StopStream) {
        StreamRequest request{QStringLiteral("StopStream"),
            QCoreApplication::translate("CommandDispatcher", "Stop stream requested"),
            QCoreApplication::translate("CommandDispatcher", "Stream stopped"),
            QCoreApplication::translate("CommandDispatcher", "OBS Error stopping stream"), OutputWatch::Goal::Stopped};
        co_await runStreamRequest(std::move(request), road);
    } else if (text.startsWith(Prefix)) {
        // A command of a newer service, or a mistyped one; its text stays out of the log.
        refused(road, QStringLiteral("unknown"), QStringLiteral("not a known command"));
    }
    // Anything else the bot says is not a command at all.
}

QCoro::Task<> CommandDispatcher::switchScene(QString name, CommandRoad road)
{
    const auto alive = m_lifetime.watch();
    QPointer<ObsClient> obs = &m_obs;
    auto setScene = [obs](QString sceneName) { return requestScene(obs, std::move(sceneName)); };

    // The request is on its way before the entry is written: a new log line may have the window
    // draw it, and OBS need not wait for that. The entry still comes first in the log, since
    // OBS's answer is read only after this returns to the event loop.
    QCoro::Task<QJsonValue> first = setScene(name);
    log(QCoreApplication::translate("CommandDispatcher", "Scene switch requested: %1").arg(name), Incoming);

    QString firstError;
    QString firstRefusal = QStringLiteral("OBS error");
    try {
        co_await std::move(first);
        if (alive) {
            log(QCoreApplication::translate("CommandDispatcher", "Scene changed to %1").arg(name), Success);
            carriedOut(road, sceneCommand(name));
        }
        co_return;
    } catch (const Failure &e) {
        firstError = e.text();
        firstRefusal = refusalOf(e);
    } catch (const std::exception &e) {
        firstError = QString::fromUtf8(e.what());
        firstRefusal = firstError;
    } catch (...) {
    }
    if (!alive)
        co_return;

    // The scene may exist under another case; OBS's own order decides between Cam and CAM.
    try {
        if (!obs)
            throw obsFailure(std::nullopt, QCoreApplication::translate("ObsClient", "Not connected"));
        const QJsonValue answer = co_await obs->call(QStringLiteral("GetSceneList"));
        if (!alive)
            co_return;
        const QJsonValue scenes = answer.toObject().value(QStringLiteral("scenes"));
        if (!scenes.isArray())
            throw NoSceneList();

        // QString::toLower is the full Unicode mapping and never consults the locale, so a
        // Turkish or Lithuanian system finds the same scene as any other.
        const QString wanted = name.toLower();
        QStringList available;
        QString match;
        bool found = false;
        const QJsonArray list = scenes.toArray();
        for (const QJsonValue scene : list) {
            const QJsonValue sceneName = scene.toObject().value(QStringLiteral("sceneName"));
            if (!sceneName.isString())
                continue; // nothing to show or to switch to
            const QString own = sceneName.toString();
            available.append(own);
            if (!found && own.toLower() == wanted) {
                match = own;
                found = true;
            }
        }

        if (found) {
            co_await setScene(match);
            if (alive) {
                log(QCoreApplication::translate("CommandDispatcher", "Scene changed to %1").arg(match), Success);
                carriedOut(road, sceneCommand(match));
            }
        } else {
            log(QCoreApplication::translate("CommandDispatcher", "Scene \"%1\" was not found. Available: %2")
                    .arg(name, available.join(QStringLiteral(", "))),
                Error);
            refused(road, sceneCommand(name), QStringLiteral("scene not found"));
        }
        co_return;
    } catch (...) {
    }
    if (!alive)
        co_return;
    QString why = firstError;
    if (why.isEmpty())
        why = QCoreApplication::translate("CommandDispatcher", "Error");
    log(QCoreApplication::translate("CommandDispatcher", "OBS Error switching to %1: %2").arg(name, why), Error);
    refused(road, sceneCommand(name), firstRefusal);
}

QCoro::Task<> CommandDispatcher::runStreamRequest(StreamRequest request, CommandRoad road)
{
    const auto alive = m_lifetime.watch();
    log(request.incoming, Incoming);
    QPointer<ObsClient> obs = &m_obs;
    // Watching starts before the request goes out: OBS may report its output before it answers.
    OutputWatch watch(obs.data(), *this, request.goal);
    std::optional<QString> refusal;
    bool alreadyRunning = false;
    try {
        if (!obs)
            throw obsFailure(std::nullopt, QCoreApplication::translate("ObsClient", "Not connected"));
        co_await obs->call(request.type);
    } catch (const Failure &e) {
        refusal = refusalOf(e);
        // OBS's OutputRunning: it starts no stream while one runs.
        alreadyRunning = e.kind() == Failure::Kind::Obs && e.code() == 500;
    } catch (const std::exception &e) {
        refusal = QString::fromUtf8(e.what());
    } catch (...) {
        refusal = QStringLiteral("OBS error");
    }
    if (!alive)
        co_return;

    if (refusal) {
        if (alreadyRunning && request.goal == OutputWatch::Goal::Live) {
            // What the streamer asked for holds: the stream is on the air.
            const std::optional<bool> live = co_await streamLive(obs);
            if (!alive)
                co_return;
            if (live == true) {
                log(request.success, Success);
                notNeeded(road, request.type, QStringLiteral("the stream was already live"));
                co_return;
            }
        }
        // The activity log shows only the fixed text; the reason goes to the diagnostics.
        log(request.error, Error);
        refused(road, request.type, *refusal);
        co_return;
    }

    watch.accepted();
    OutputWatch::Outcome outcome = co_await watch.until(m_clock, OutputDeadline);
    if (!alive)
        co_return;
    if (outcome == OutputWatch::Outcome::TimedOut) {
        // OBS may have reported nothing we could read; its own status has the last word.
        const std::optional<bool> live = co_await streamLive(obs);
        if (!alive)
            co_return;
        if (live && *live == (request.goal == OutputWatch::Goal::Live))
            outcome = OutputWatch::Outcome::Reached;
    }
    if (outcome == OutputWatch::Outcome::Reached) {
        log(request.success, Success);
        carriedOut(road, request.type);
        co_return;
    }
    log(request.error, Error);
    failed(road, request.type, outputFailure(request.goal, outcome, watch));
}

void CommandDispatcher::openObs(CommandRoad road)
{
    log(QCoreApplication::translate("CommandDispatcher", "Launch OBS requested"), Incoming);
    const Result<void> launched = m_system.launchObs();
    if (launched.ok) {
        log(QCoreApplication::translate("CommandDispatcher", "OBS launch started"), Success);
        carriedOut(road, QStringLiteral("OpenOBS"));
    } else {
        log(QCoreApplication::translate("CommandDispatcher", "Error launching OBS: %1").arg(launched.error), Error);
        refused(road, QStringLiteral("OpenOBS"), launched.error);
    }
}

void CommandDispatcher::scheduleShutdown(CommandRoad road)
{
    log(QCoreApplication::translate("CommandDispatcher", "Shutdown requested from your stream controls"), Error);
    // Bound to the host's system actions, not to this object: nothing on the front end may call
    // the shutdown off once it has been asked for. Its failure is still reported while we live.
    SystemActions *system = &m_system;
    m_clock.singleShot(ShutdownDelay, system, [system, road, alive = m_lifetime.watch(), this] {
        const Result<void> done = system->shutdownPc();
        if (done.ok) {
            carriedOut(road, QStringLiteral("ShutdownPC"));
            return;
        }
        refused(road, QStringLiteral("ShutdownPC"), done.error);
        if (alive)
            log(QCoreApplication::translate("CommandDispatcher", "Error shutting down: %1").arg(done.error), Error);
    });
}
