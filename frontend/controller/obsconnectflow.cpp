#include "controller/obsconnectflow.h"

#include "clock/failure.h"
#include "controller/linkseam.h"
#include "controller/logging.h"

#include <QCoreApplication>

#include <exception>
#include <tuple>
#include <utility>

ObsConnectFlow::ObsConnectFlow(LinkSeam &link, ObsConnector &connector)
    : m_link(link)
    , m_connector(connector)
{
}

ObsConnectFlow::~ObsConnectFlow()
{
    m_lifetime.end();
}

std::optional<ObsWebSocketSettings> ObsConnectFlow::offerSettings(Advice advice)
{
    const std::optional<ObsWebSocketSettings> found = m_connector.readSettings();
    if (advice == Advice::Give)
        adviseOnServer(found);
    if (const std::optional<QString> offered =
            m_connector.passwordToOffer(found, m_link.obsPassword(), m_link.obsPasswordFound()))
        m_link.putObsPassword(*offered, true);
    return found;
}

void ObsConnectFlow::adviseOnServer(const std::optional<ObsWebSocketSettings> &settings)
{
    if (const std::optional<QString> text = m_connector.adviceOnServer(settings, m_link.errorText()))
        m_link.setErrorText(*text);
}

void ObsConnectFlow::portOpened()
{
    if (m_link.connectedShown()) {
        m_portAttemptAsked = true;
        detach(reconnect());
        return;
    }
    // The "obs" screen (asking for OBS's new password) connects only when asked to; what it says
    // about a closed port is no longer true, and OBS may have written new settings on its way up.
    if (m_connector.saysPortClosed(m_link.errorText()))
        m_link.setErrorText(QString());
    offerSettings(Advice::Give);
}

void ObsConnectFlow::updateWaiting()
{
    // The port watch runs on the "obs" screen too while it asks for OBS's new password with the
    // link held, and never while an attempt to open OBS is under way.
    const bool connectedWaits = m_link.connectedShown() && !m_link.obsConnected();
    const bool screenWaits = m_link.connectedShown() || m_link.obsFormShown();
    m_connector.setWaiting(connectedWaits,
        m_link.linked() && screenWaits && !m_link.obsConnected() && !m_link.reconnecting() && !m_connectInFlight);
}

// OBS refused the saved password: the form says what happened above the field, and the link
// stays, which the setup steps show.
void ObsConnectFlow::askForPassword()
{
    qCInfo(lcController) << "OBS refused the saved password; asking for the new one";
    m_link.putObsPassword(QString(), false);
    m_link.setErrorText(QString());
    // The controller's context, where this text has always been translated.
    m_link.setObsPasswordNotice(QCoreApplication::translate("LinkController",
        "OBS's WebSocket password has changed. Enter the new one from Tools > WebSocket Server "
        "Settings; your Kestrap account stays linked."));
    m_link.showObsForm();
    offerSettings(Advice::Withhold);
}

QCoro::Task<ObsConnector::Attempt> ObsConnectFlow::attemptWithSaved(QString password)
{
    const auto alive = m_lifetime.watch();
    const ObsConnector::Outcome outcome = co_await m_connector.attemptWithSaved(password);
    // OBS took the password in its own settings: it is the field's from now on.
    if (alive && outcome.foundPassword)
        m_link.putObsPassword(*outcome.foundPassword, true);
    co_return outcome.attempt;
}

// --- restore ---------------------------------------------------------------------------------

QCoro::Task<> ObsConnectFlow::restore(QString storedPassword)
{
    const auto alive = m_lifetime.watch();
    // OBS's own settings say which port it listens on, and whether its server is on.
    const std::optional<ObsWebSocketSettings> settings = m_connector.readSettings();

    const ObsConnector::Attempt attempt = co_await attemptWithSaved(storedPassword);
    if (!alive)
        co_return;
    if (attempt == ObsConnector::Attempt::Unreachable) {
        m_connector.attemptUnreachable();
        adviseOnServer(settings);
    }
    if (attempt == ObsConnector::Attempt::Refused) {
        askForPassword();
        co_return;
    }
    const bool obsUp = attempt == ObsConnector::Attempt::Identified;

    if (obsUp) {
        co_await m_link.obsCameUp();
        if (!alive)
            co_return;
    } else {
        m_link.addLogEntry(
            QCoreApplication::translate("LinkController", "Waiting for OBS — open it and I'll connect automatically."),
            Activity::Kind::Info);
    }
    const bool linkAlive = co_await m_link.resumeLink(m_link.channel());
    if (!alive || !linkAlive)
        co_return;
    if (obsUp)
        m_link.addLogEntry(QCoreApplication::translate("LinkController", "Restored link to #%1").arg(m_link.channel()),
            Activity::Kind::Success);
    m_link.showConnected();
    // OBS took the password from its own settings in place of the stored one.
    if (m_link.obsPassword() != storedPassword)
        // Only the next start reads it: should this save fail, that start falls back to OBS's
        // settings again, as this one did.
        std::ignore = m_link.saveSession(SessionKeeper::Shape::Linked, m_link.obsPassword(), m_link.setupCode());
}

// --- the OBS form ----------------------------------------------------------------------------

QCoro::Task<> ObsConnectFlow::connectFromForm()
{
    // A second submit while the first attempt runs (Enter, then the button) would close the
    // first attempt's socket and report its end as a failure while OBS connects; it is ignored.
    if (m_connectInFlight)
        co_return;
    const auto alive = m_lifetime.watch();
    m_connectInFlight = true;
    updateWaiting();
    // OBS's settings are read again: OBS may have been set up, or moved to another port, since
    // the screen showed. While they say its server is off, that is what the error box says.
    m_link.setErrorText(QString());
    const std::optional<ObsWebSocketSettings> settings = offerSettings(Advice::Give);
    // The connect and the save both use the fields as they were at the submit.
    const QString password = m_link.obsPassword();
    const QString setupCode = m_link.setupCode();
    m_link.addLogEntry(QCoreApplication::translate("LinkController", "Connecting to OBS Studio on this computer..."),
        Activity::Kind::Info);

    std::optional<QString> failure;
    try {
        co_await m_connector.open(password);
    } catch (const Failure &e) {
        failure = e.text();
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!alive)
        co_return;
    m_connectInFlight = false;
    updateWaiting();
    if (failure) {
        // When nothing answered on the port, the socket's own text ("Connection refused") says
        // less than naming the port OBS should be listening on.
        if (!m_connector.answered()) {
            failure->clear();
            m_connector.attemptUnreachable();
        }
        qCInfo(lcController).noquote()
            << "connecting to OBS failed:"
            << (failure->isEmpty() ? QStringLiteral("nothing answered on port %1").arg(m_connector.port()) : *failure);
        m_link.setErrorText(failure->isEmpty()
                ? m_connector.unreachableText()
                : QCoreApplication::translate("LinkController", "OBS Error: %1").arg(*failure));
        if (failure->isEmpty())
            adviseOnServer(settings);
        m_link.addLogEntry(
            QCoreApplication::translate("LinkController", "OBS Connection failed"), Activity::Kind::Error);
        co_return;
    }
    // What was said before, the server-off advice included, is over.
    m_link.setErrorText(QString());

    co_await m_link.obsCameUp();
    if (!alive)
        co_return;

    Result<void> saved;
    if (m_link.linked() && !m_link.channel().isEmpty()) {
        const bool linkAlive = co_await m_link.resumeLink(m_link.channel());
        if (!alive || !linkAlive)
            co_return;
        m_link.setSetupCodeNotice(QString());
        qCInfo(lcController).noquote() << "OBS accepted the password entered here; the link to #" + m_link.channel()
                                       << "goes on";
        m_link.addLogEntry(QCoreApplication::translate("LinkController", "Resumed link to #%1").arg(m_link.channel()),
            Activity::Kind::Success);
        m_link.showConnected();
        saved = m_link.saveSession(SessionKeeper::Shape::Linked, password, setupCode);
    } else {
        m_link.showPairing();
        saved = m_link.saveSession(SessionKeeper::Shape::Unlinked, password);
    }
    // OBS is connected and the screen has moved on; a failed save must not read as an OBS
    // failure, but the user should know this setup will not survive a restart.
    if (!saved.ok) {
        const QString text =
            QCoreApplication::translate("LinkController", "Could not save this setup: %1").arg(saved.error);
        m_link.setErrorText(text);
        m_link.addLogEntry(text, Activity::Kind::Error);
    }
}

// --- automatic reconnect --------------------------------------------------------------------

QCoro::Task<bool> ObsConnectFlow::reconnect()
{
    const bool askedByPortWatch = std::exchange(m_portAttemptAsked, false);
    if (m_link.reconnecting() || m_connector.identified())
        co_return m_connector.identified();

    const auto alive = m_lifetime.watch();
    m_link.setReconnecting(true);
    // OBS's settings are read again at each attempt: the port may have moved, and whether the
    // server is on decides what the error box says.
    const std::optional<ObsWebSocketSettings> settings = m_connector.readSettings();

    const QString password = m_link.obsPassword();
    const ObsConnector::Attempt attempt = co_await attemptWithSaved(password);
    if (!alive)
        co_return false;
    const bool connected = attempt == ObsConnector::Attempt::Identified;
    if (connected) {
        m_link.setErrorText(QString());
    } else if (attempt == ObsConnector::Attempt::Unreachable) {
        m_connector.attemptUnreachable(askedByPortWatch);
        adviseOnServer(settings);
    }
    // Only the next start reads it: should this save fail, that start falls back to OBS's settings
    // again, as this attempt did.
    if (connected && m_link.obsPassword() != password && m_link.linked())
        std::ignore = m_link.saveSession(SessionKeeper::Shape::Linked, m_link.obsPassword(), m_link.setupCode());
    if (connected) {
        co_await m_link.obsCameUp();
        if (!alive)
            co_return false;
        // A chat connection that closed on its own still fills the slot and is not restarted.
        if (m_link.linked() && !m_link.channel().isEmpty() && !m_link.chatHeld()) {
            co_await m_link.resumeLink(m_link.channel());
            if (!alive)
                co_return false;
        }
    }
    m_link.setReconnecting(false);
    // The password was changed in OBS while it was away. Waiting cannot mend that; the form
    // asks for the new one and the link stays.
    if (attempt == ObsConnector::Attempt::Refused && m_link.connectedShown())
        askForPassword();
    co_return connected;
}
