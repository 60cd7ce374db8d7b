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
// A stream start or stop is done when OBS's output is, not when OBS takes the request: OBS
// answers StartStream at once and only then tries the stream server, which may not answer. So
// after OBS took it, "Stream started" waits for OBS to report the output live, and "Stream
// stopped" for it to report the output stopped. A start that OBS reports stopped first, or that
// is not live OutputDeadline later (OBS's own stream status has the last word then), ends in
// "OBS Error starting stream"; a stop still live after OutputDeadline in "OBS Error stopping
// stream" (a stream delay can hold it that long: the stream is still on the air). A connection
// to OBS that ends meanwhile ends the wait with the error too. A start that OBS refuses because
// the stream runs already is "Stream started" when OBS's status says it is live.
//
// Each command also leaves one line in the diagnostics (category "kestrap.commands", info): its
// road, its type and what came of it: "carried out" only when it took effect (OBS switched the
// scene, the stream went live or stopped, the launch of OBS started, the host took the
// shutdown); "refused" and why when OBS or the host said no; "failed" and why when OBS took a
// stream request but its output did not follow (OBS's last outputState, and for a start that
// the stream server may be unreachable); "not needed" when the stream was live already. The
// shutdown's line comes when the host is asked, a second after the command. The raw text never
// goes there, only a scene name.
class CommandDispatcher : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds ShutdownDelay{1000};
    // How long a stream start or stop OBS took may take to show in its output.
    static constexpr std::chrono::milliseconds OutputDeadline{30000};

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
    struct StreamRequest;
    QCoro::Task<> runStreamRequest(StreamRequest request, CommandRoad road);
    void openObs(CommandRoad road);
    void scheduleShutdown(CommandRoad road);
    void log(const QString &text, Activity::Kind type);

    ObsClient &m_obs;
    SystemActions &m_system;
    Clock &m_clock;
    Lifetime m_lifetime;
};
