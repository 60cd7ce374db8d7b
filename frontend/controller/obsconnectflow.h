#pragma once

#include "clock/lifetime.h"
#include "controller/obsconnector.h"
#include "host/obssettings.h"

#include <QCoroTask>
#include <QString>

#include <optional>

class LinkSeam;

// The ways OBS gets connected, as the user sees them: the restore of a stored link at start-up,
// the "obs" screen's form (with the fall-back to the password in OBS's own settings), the
// automatic reconnect of the "connected" screen, and the changed-password path, where OBS refused
// the saved password and the form asks for the new one while the link stays.
//
// The seam: the connector does the opening and knows the port and the socket; this flow decides
// what each ending means and writes it through the LinkSeam the controller hands in (the screen,
// the texts, the password field, the reconnecting flag, the save). It holds only what no view
// shows: whether the form's own attempt runs and whether the port watch asked for the next one.
class ObsConnectFlow
{
public:
    // link and connector must outlive the flow.
    ObsConnectFlow(LinkSeam &link, ObsConnector &connector);
    ~ObsConnectFlow();

    // The OBS part of a restore, once the stored link is in the controller's state: OBS is opened
    // with the stored password (or the one in OBS's settings), then the link resumes on the
    // "connected" screen, OBS up or awaited. OBS refusing both passwords asks for the new one.
    QCoro::Task<> restore(QString storedPassword);
    // The form's "Connect": a held link resumes on "connected"; without one, "pairing" follows.
    QCoro::Task<> connectFromForm();
    // One automatic attempt ("Retry now", the countdown, the port watch); yields whether OBS is
    // connected afterwards.
    QCoro::Task<bool> reconnect();
    // OBS's port started answering.
    void portOpened();
    // The countdown and the port watch follow the screen, OBS, the link and the attempts.
    void updateWaiting();

    // The "obs" screen shows what OBS's own settings say: the password, the port, and, when asked
    // to, a server that is turned off.
    enum class Advice { Give, Withhold };
    std::optional<ObsWebSocketSettings> offerSettings(Advice advice);

private:
    // The error box says what the connector advises about OBS's server.
    void adviseOnServer(const std::optional<ObsWebSocketSettings> &settings);
    // OBS refused the saved password: the form asks for the new one, the link is kept.
    void askForPassword();
    // Opens OBS with a saved password, falling back on the one in OBS's own settings, which on
    // success becomes the password field's.
    QCoro::Task<ObsConnector::Attempt> attemptWithSaved(QString password);

    LinkSeam &m_link;
    ObsConnector &m_connector;
    bool m_connectInFlight = false; // the form's own attempt
    bool m_portAttemptAsked = false; // the port watch asked for the next reconnect
    Lifetime m_lifetime;
};
