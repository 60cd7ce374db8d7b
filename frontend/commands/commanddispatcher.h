#pragma once

#include <QCoroTask>
#include <QJsonValue>
#include <QObject>
#include <QPointer>
#include <QString>

class ActivityLog;
class CommandChannel;
class ObsClient;
class RelayRefreshTick;

// Carries out the command texts that arrive from the chat and from the cloud queue. It keeps no
// state of its own: everything it touches belongs to the controller or the host.
class CommandDispatcher : public QObject
{
    Q_OBJECT
public:
    static constexpr int DefaultShutdownDelayMs = 1000;

    static constexpr QStringView Prefix = u"#KestrapLink_Cmd: ";
    static constexpr QStringView SceneSwitchPrefix = u"#KestrapLink_Cmd: SceneSwitch: ";
    static constexpr QStringView RelayChanged = u"#KestrapLink_Cmd: RelayChanged";
    static constexpr QStringView OpenObs = u"#KestrapLink_Cmd: OpenOBS";
    static constexpr QStringView ShutdownPc = u"#KestrapLink_Cmd: ShutdownPC";
    static constexpr QStringView StartStream = u"#KestrapLink_Cmd: StartStream";
    static constexpr QStringView StopStream = u"#KestrapLink_Cmd: StopStream";

    CommandDispatcher(ObsClient *obs, CommandChannel *channel, ActivityLog *log, RelayRefreshTick *relayRefreshTick,
        QObject *parent = nullptr);

    // Completes when the command's work is done (a shutdown: once it is scheduled). Given text it
    // never fails; any other JSON value fails at once with std::invalid_argument and logs nothing,
    // which the cloud queue counts as a failed poll.
    QCoro::Task<> dispatchCommand(QJsonValue text);

    // Tests shorten the wait before the host is asked to shut down; the program keeps 1000 ms.
    void setShutdownDelay(int ms) { m_shutdownDelayMs = ms; }
    int shutdownDelay() const { return m_shutdownDelayMs; }

private:
    QCoro::Task<> switchScene(QString name);
    QCoro::Task<> runStreamRequest(QString requestType, QString incomingText, QString successText, QString errorText);
    void openObs();
    void scheduleShutdown();
    void log(const QString &text, const QString &type);

    QPointer<ObsClient> m_obs;
    QPointer<CommandChannel> m_channel;
    QPointer<ActivityLog> m_log;
    QPointer<RelayRefreshTick> m_tick;
    int m_shutdownDelayMs = DefaultShutdownDelayMs;
};
