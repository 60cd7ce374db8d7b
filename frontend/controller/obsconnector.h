#pragma once

#include "clock/lifetime.h"
#include "controller/obsportwatch.h"
#include "controller/reconnectcountdown.h"
#include "host/obssettings.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QUrl>

#include <optional>

class Clock;
class ObsClient;

// Connecting OBS: the WebSocket opened at the port OBS's own settings name, the fall-back from a
// refused saved password to the one in OBS's settings, what the error box says about a closed
// port, and the two things that bring the next automatic attempt: the countdown of the
// "connected" screen and the watch on OBS's port.
//
// The seam with the controller: the connector owns the port in use, the countdown and what it
// learned of the socket, and the controller shows the first two read-only, forwarding their
// signals. It never writes the controller's values (the password field, the error box, the
// screen): an attempt returns what it found (Outcome, a password OBS took from its own settings),
// the texts come back as answers to questions, and the OBS connect flow (obsconnectflow.h)
// decides what they mean and applies them through the controller's seam.
class ObsConnector : public QObject
{
    Q_OBJECT
public:
    // How one attempt to open OBS ended: OBS refusing the password is not OBS being closed.
    enum class Attempt { Identified, Refused, Unreachable };
    struct Outcome
    {
        Attempt attempt = Attempt::Unreachable;
        // OBS refused the saved password and took this one from its own settings.
        std::optional<QString> foundPassword;
    };

    // obs, settings (may be null) and clock must outlive the connector; url is OBS's address, its
    // port used until OBS's settings name another (4455 when it has none).
    ObsConnector(ObsClient &obs, const ObsSettingsSource *settings, QUrl url, Clock &clock, QObject *parent = nullptr);
    ~ObsConnector() override;

    // Starts following the OBS client's connection; called once, after whatever else listens to
    // the client has connected, so that those hear of a close before the connector reports it.
    void followObs();

    int port() const { return m_port; }
    bool identified() const;
    // Whole seconds, or -1 while the countdown does not run.
    int countdown() const { return m_countdown.value(); }

    // OBS's own WebSocket settings, when they can be found; the port in use follows them.
    std::optional<ObsWebSocketSettings> readSettings();
    // What the password field should now hold after a read of OBS's settings, or nothing to
    // change: what the user typed stays, and so does an empty field when OBS asks for no password;
    // a password OBS already refused is not offered again.
    std::optional<QString> passwordToOffer(
        const std::optional<ObsWebSocketSettings> &settings, const QString &field, bool fieldFound) const;

    // The error box's texts about a closed port.
    static QString serverOffAdvice();
    QString unreachableText() const;
    bool saysPortClosed(const QString &errorText) const;
    // What the error box should say given OBS's settings, or nothing to change: while they say
    // its server is off, that advice (in place of a text that only says the port did not answer,
    // never over the texts of other flows); once they say it is on, the advice goes.
    std::optional<QString> adviceOnServer(
        const std::optional<ObsWebSocketSettings> &settings, const QString &errorText) const;

    // One open at the port in use; fails with OBS's error.
    QCoro::Task<> open(QString password);
    // Opens OBS with a saved password. When OBS refuses it and OBS's own settings hold another
    // one, that one is tried at once.
    QCoro::Task<Outcome> attemptWithSaved(QString password);
    // Whether a WebSocket opened during the last attempt.
    bool answered() const { return m_answered; }
    // An attempt found nothing answering. One the port watch asked for leaves the port counted as
    // answering, so that a port that takes connections but never lets OBS identify is not tried
    // again every two seconds.
    void attemptUnreachable(bool askedByWatch = false);
    // This side ends the connection: its close is not reported as OBS lost.
    void closeOnPurpose();

    // The countdown runs while the "connected" screen waits for OBS; the port watch while a link
    // is held, its screen waits and no attempt is under way.
    void setWaiting(bool countdown, bool watch);

signals:
    void connectedChanged(bool connected);
    void portChanged();
    void countdownChanged();
    // The countdown ran out.
    void attemptDue();
    // OBS's port started answering.
    void portOpened();

private:
    QCoro::Task<Attempt> attempt(QString password);

    ObsClient &m_obs;
    const ObsSettingsSource *m_settings;
    QUrl m_url;
    int m_port;
    bool m_answered = false; // a WebSocket opened during the current attempt
    bool m_closing = false; // this side ends the connection: its close is no loss
    QString m_refusedFoundPassword; // OBS's own settings held it, and OBS refused it
    QString m_webSocketVersion; // as the last Hello said
    ReconnectCountdown m_countdown;
    ObsPortWatch m_portWatch;
    Lifetime m_lifetime;
};
