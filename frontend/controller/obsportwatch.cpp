#include "controller/obsportwatch.h"

#include "clock/clock.h"
#include "controller/logging.h"

#include <QTcpSocket>

ObsPortWatch::ObsPortWatch(Clock &clock, TargetSource target, QObject *parent)
    : QObject(parent)
    , m_target(std::move(target))
    , m_timer(clock.createTimer())
{
    connect(m_timer.get(), &ClockTimer::timeout, this, &ObsPortWatch::look);
}

ObsPortWatch::~ObsPortWatch()
{
    dropLook();
}

void ObsPortWatch::setRunning(bool running)
{
    if (running == m_timer->isActive())
        return;
    if (running) {
        m_timer->start(Period);
    } else {
        m_timer->stop();
        dropLook();
    }
}

bool ObsPortWatch::running() const
{
    return m_timer->isActive();
}

void ObsPortWatch::look()
{
    // On loopback a connect is answered or refused at once; one still open a period later found
    // nobody at home.
    if (m_socket)
        lookEnded(false);
    const Target target = m_target();
    if (target.port == 0)
        return;
    m_socket = std::make_unique<QTcpSocket>();
    QTcpSocket *socket = m_socket.get();
    connect(socket, &QTcpSocket::connected, this, [this] { lookEnded(true); });
    connect(socket, &QTcpSocket::errorOccurred, this, [this] { lookEnded(false); });
    socket->connectToHost(target.host, target.port);
}

void ObsPortWatch::dropLook()
{
    if (!m_socket)
        return;
    // Its signals may still be queued; they must not reach this object through a dead socket.
    m_socket->disconnect(this);
    m_socket->abort();
    m_socket.release()->deleteLater();
}

void ObsPortWatch::lookEnded(bool answered)
{
    dropLook();
    const bool opened = answered && !m_answering;
    m_answering = answered;
    if (opened) {
        qCInfo(lcController) << "OBS's WebSocket port answers again";
        emit portOpened();
    }
    emit looked(answered);
}
