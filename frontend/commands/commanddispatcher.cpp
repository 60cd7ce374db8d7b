#include "commands/commanddispatcher.h"

#include "clock/clock.h"
#include "commands/logging.h"
#include "host/systemactions.h"
#include "obs/obsclient.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

#include <stdexcept>

namespace {

const QString Incoming = QStringLiteral("incoming");
const QString Success = QStringLiteral("success");
const QString Error = QStringLiteral("error");

QString messageOf(const std::exception &e)
{
    if (const auto *obs = dynamic_cast<const ObsError *>(&e))
        return obs->message();
    return QString::fromUtf8(e.what());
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

CommandDispatcher::CommandDispatcher(ObsClient &obs, SystemActions &system, Clock &clock, QObject *parent)
    : QObject(parent)
    , m_obs(obs)
    , m_system(system)
    , m_clock(clock)
{
}

void CommandDispatcher::log(const QString &text, const QString &type)
{
    emit logged(text, type);
}

QCoro::Task<> CommandDispatcher::dispatchCommand(QJsonValue value)
{
    // The cloud queue hands over whatever its answer held; only text can be a command.
    if (!value.isString())
        throw std::invalid_argument("command is not text");
    const QString text = value.toString();

    // Tested in this order and matched exactly as written: a chat text arrives trimmed, a cloud
    // text does not, and neither is trimmed again here.
    if (text.startsWith(SceneSwitchPrefix)) {
        co_await switchScene(text.sliced(SceneSwitchPrefix.size()).trimmed());
    } else if (text == RelayChanged) {
        log(QStringLiteral("Your relay's address changed"), Incoming);
        emit relayChanged();
    } else if (text == OpenObs) {
        openObs();
    } else if (text == ShutdownPc) {
        scheduleShutdown();
    } else if (text == StartStream) {
        co_await runStreamRequest(QStringLiteral("StartStream"), QStringLiteral("Start stream requested"),
            QStringLiteral("Stream started"), QStringLiteral("OBS Error starting stream"));
    } else if (text == StopStream) {
        co_await runStreamRequest(QStringLiteral("StopStream"), QStringLiteral("Stop stream requested"),
            QStringLiteral("Stream stopped"), QStringLiteral("OBS Error stopping stream"));
    }
}

QCoro::Task<> CommandDispatcher::switchScene(QString name)
{
    QPointer<CommandDispatcher> self(this);
    QPointer<ObsClient> obs = &m_obs;
    log(QStringLiteral("Scene switch requested: ") + name, Incoming);

    auto setScene = [obs](QString sceneName) -> QCoro::Task<QJsonValue> {
        if (!obs)
            throw ObsError(std::nullopt, QStringLiteral("Not connected"));
        return obs->call(
            QStringLiteral("SetCurrentProgramScene"), QJsonObject{{QStringLiteral("sceneName"), sceneName}});
    };

    QString firstError;
    try {
        co_await setScene(name);
        if (self)
            log(QStringLiteral("Scene changed to ") + name, Success);
        co_return;
    } catch (const std::exception &e) {
        firstError = messageOf(e);
    } catch (...) {
    }
    if (!self)
        co_return;

    // The scene may exist under another case; OBS's own order decides between Cam and CAM.
    try {
        if (!obs)
            throw ObsError(std::nullopt, QStringLiteral("Not connected"));
        const QJsonValue answer = co_await obs->call(QStringLiteral("GetSceneList"));
        if (!self)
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
            if (self)
                log(QStringLiteral("Scene changed to ") + match, Success);
        } else {
            log(QStringLiteral("Scene \"") + name + QStringLiteral("\" was not found. Available: ")
                    + available.join(QStringLiteral(", ")),
                Error);
        }
        co_return;
    } catch (...) {
    }
    if (self)
        log(QStringLiteral("OBS Error switching to ") + name + QStringLiteral(": ")
                + (firstError.isEmpty() ? QStringLiteral("Error") : firstError),
            Error);
}

QCoro::Task<> CommandDispatcher::runStreamRequest(
    QString requestType, QString incomingText, QString successText, QString errorText)
{
    QPointer<CommandDispatcher> self(this);
    log(incomingText, Incoming);
    QPointer<ObsClient> obs = &m_obs;
    bool ok = false;
    try {
        if (!obs)
            throw ObsError(std::nullopt, QStringLiteral("Not connected"));
        co_await obs->call(requestType);
        ok = true;
    } catch (const std::exception &e) {
        // Only the fixed text reaches the log; the reason stays on the console.
        qCInfo(lcCommands) << requestType << "failed:" << messageOf(e);
    } catch (...) {
    }
    if (self)
        log(ok ? successText : errorText, ok ? Success : Error);
}

void CommandDispatcher::openObs()
{
    log(QStringLiteral("Launch OBS requested"), Incoming);
    const Result<void> launched = m_system.launchObs();
    if (launched.ok)
        log(QStringLiteral("OBS launch started"), Success);
    else
        log(QStringLiteral("Error launching OBS: ") + launched.error, Error);
}

void CommandDispatcher::scheduleShutdown()
{
    log(QStringLiteral("Shutdown requested from your stream controls"), Error);
    // Bound to the host's system actions, not to this object: nothing on the front end may call
    // the shutdown off once it has been asked for. Its failure is still reported while we live.
    QPointer<CommandDispatcher> self(this);
    SystemActions *system = &m_system;
    m_clock.singleShot(ShutdownDelay, system, [system, self] {
        const Result<void> done = system->shutdownPc();
        if (!done.ok && self)
            self->log(QStringLiteral("Error shutting down: ") + done.error, QStringLiteral("error"));
    });
}
