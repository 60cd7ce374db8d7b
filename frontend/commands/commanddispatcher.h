#pragma once

#include "clock/activity.h"
#include "clock/lifetime.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <chrono>

class Clock;
class ObsClient;
class SystemActions;

// Where a command came from; the diagnostics name it, so a streamer can tell a chat command from
// one the dashboard queued.
enum class CommandRoad { Chat, Queue };

// Carries out the command texts that arrive from the chat and from the cloud queue. It keeps no
// state of its own: it works through OBS and the host and reports each step as a log entry.
//
// Each command also leaves one line in the diagnostics (category "kestrap.commands", info): its
// road, its type and whether it was carried out or refused, and why. A command counts as carried
// out once OBS answered its request with success (a scene switch: the switch that was made), the
// launch of OBS started, or the host took the shutdown; the shutdown's line comes when the host is
// asked, a second after the command. The raw text never goes there, only a scene name.
class CommandDispatcher : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds ShutdownDelay{1000};

    static constexpr QStringView Prefix = u"#KestrapLink_Cmd: ";
    static constexpr QStringView SceneSwitchPrefix = u"#KestrapLink_Cmd: SceneSwitch: ";
    static constexpr QStringView RelayChanged = u"#KestrapLink_Cmd: RelayChanged";
    static constexpr QStringView OpenObs = u"#KestrapLink_Cmd: OpenOBS";
    static constexpr QStringView ShutdownPc = u"#KestrapLink_Cmd: ShutdownPC";
    static constexpr QStringView StartStream = u"#KestrapLink_Cmd: StartStream";
    static constexpr QStringView StopStream = u"#KestrapLink_Cmd: StopStream";

    // obs, system and clock must outlive the dispatcher.
    CommandDispatcher(ObsClient &obs, SystemActions &system, Clock &clock, QObject *parent = nullptr);
    ~CommandDispatcher() override;

    // Completes when the command's work is done (a shutdown: once it is scheduled); never fails.
    // A text that is not a command (no prefix) is ignored without a trace.
    QCoro::Task<> dispatchCommand(QString text, CommandRoad road);

signals:
    // One line of the activity log: its text and type ("incoming", "success" or "error").
    void logged(const QString &text, Activity::Kind type);
    // The relay's address changed: the relay card fetches it again.
    void relayChanged();

private:
    QCoro::Task<> switchScene(QString name, CommandRoad road);
    QCoro::Task<> runStreamRequest(
        QString requestType, QString incomingText, QString successText, QString errorText, CommandRoad road);
    void openObs(CommandRoad road);
    void scheduleShutdown(CommandRoad road);
    void log(const QString &text, Activity::Kind type);

    ObsClient &m_obs;
    SystemActions &m_system;
    Clock &m_clock;
    Lifetime m_lifetime;
};
