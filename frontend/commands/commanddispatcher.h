#pragma once

#include <QCoroTask>
#include <QJsonValue>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>

class Clock;
class ObsClient;
class SystemActions;

// Carries out the command texts that arrive from the chat and from the cloud queue. It keeps no
// state of its own: it works through OBS and the host and reports each step as a log entry.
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

    // Completes when the command's work is done (a shutdown: once it is scheduled). Given text it
    // never fails; any other JSON value fails at once with std::invalid_argument and logs nothing,
    // which the cloud queue counts as a failed poll.
    QCoro::Task<> dispatchCommand(QJsonValue text);

signals:
    // One line of the activity log: its text and type ("incoming", "success" or "error").
    void logged(const QString &text, const QString &type);
    // The relay's address changed: the relay card fetches it again.
    void relayChanged();

private:
    QCoro::Task<> switchScene(QString name);
    QCoro::Task<> runStreamRequest(QString requestType, QString incomingText, QString successText, QString errorText);
    void openObs();
    void scheduleShutdown();
    void log(const QString &text, const QString &type);

    ObsClient &m_obs;
    SystemActions &m_system;
    Clock &m_clock;
};
