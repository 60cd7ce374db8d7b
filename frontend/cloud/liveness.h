#pragma once

#include "cloud/cloudapi.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QTimer>

#include <memory>

class LinkController;

// Keeps a held link alive and useful: the heartbeat (and the expired-link procedure on a 403),
// the command queue while "connected", the crash alert when OBS vanishes around a stream, and
// the disconnect call when the user ends the link.
class Liveness : public QObject
{
    Q_OBJECT
public:
    Liveness(LinkController *controller, CloudApi *api, QObject *parent = nullptr);
    ~Liveness() override;

    // False when no credentials are held or the service answered 403 (the expired-link
    // procedure has then run); true otherwise.
    QCoro::Task<bool> sendHeartbeat();
    // Tells the service the user ended the link; never fails.
    QCoro::Task<> disconnectLink();

    bool crashAlerted() const { return m_crashAlerted; }
    bool polling() const { return m_poll != nullptr; }

private:
    struct PollState
    {
        bool cancelled = false;
        CloudCancel request = std::make_shared<CloudCancelHandle>();
    };

    void expiredLink();
    void onScreenChanged();
    void startConnectedDuties();
    void stopConnectedDuties();
    QCoro::Task<> pollCommands(std::shared_ptr<PollState> state);
    void checkCrash();
    QCoro::Task<> sendCrashAlert(QByteArray body);

    LinkController *m_controller;
    CloudApi *m_api;
    QTimer m_heartbeatTimer;
    std::shared_ptr<PollState> m_poll;
    bool m_connectedDuties = false;
    bool m_crashAlerted = false;
};
