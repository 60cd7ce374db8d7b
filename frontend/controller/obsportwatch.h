#pragma once

#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

class Clock;
class ClockTimer;
class QTcpSocket;

// Notices OBS opening its WebSocket port between the controller's 30-second attempts. While it
// runs it looks at the port every two seconds with a bare TCP connect, which is dropped as soon as
// it has answered: no WebSocket handshake, so OBS sees no client and logs nothing, and nothing is
// logged here per look. A look that finds the port answering while it was last known closed
// reports portOpened() once; the port must be seen closed again before it reports again, so an
// OBS that takes TCP connections but refuses the attempts is not tried every two seconds.
//
// The controller says when it runs (never while OBS is identified or an attempt is under way) and
// what an attempt learned of the port in between.
class ObsPortWatch : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds Period{2000};

    struct Target
    {
        QString host;
        quint16 port = 0;
    };
    // Asked at every look, so a port read from OBS's settings in the meantime is followed.
    using TargetSource = std::function<Target()>;

    // clock must outlive this object.
    ObsPortWatch(Clock &clock, TargetSource target, QObject *parent = nullptr);
    ~ObsPortWatch() override;

    // Runs (the first look one period from now) or stops; a look under way is dropped on stop.
    void setRunning(bool running);
    bool running() const;
    // What the controller learned of the port by other means: a WebSocket opened on it, or an
    // attempt found nothing answering there.
    void setAnswering(bool answering) { m_answering = answering; }
    bool answering() const { return m_answering; }

signals:
    void portOpened();
    // Each look's outcome, reported after portOpened() when both come.
    void looked(bool answering);

private:
    void look();
    void dropLook();
    void lookEnded(bool answered);

    TargetSource m_target;
    std::unique_ptr<ClockTimer> m_timer;
    std::unique_ptr<QTcpSocket> m_socket; // the look under way, if any
    bool m_answering = false;
};
