#pragma once

#include "clock/activity.h"
#include "cloud/cloudapi.h"
#include "controller/sessionkeeper.h"
#include "host/result.h"

#include <QCoroTask>
#include <QString>

#include <optional>

// What the OBS connect flow and the pairing flow may read and do of the link state. The
// controller owns that state (the screen, the form fields, the texts, the link, the OBS flags)
// and stays its one writer: it implements this interface and hands it to the flows, so a flow
// changes what the view shows only through these calls, and a test drives a flow against a fake
// of this interface instead of a whole controller.
class LinkSeam
{
public:
    virtual ~LinkSeam() = default;

    // The screens a flow moves to, and the two it asks about.
    virtual void showObsForm() = 0;
    virtual void showPairing() = 0;
    virtual void showConnected() = 0;
    virtual bool obsFormShown() const = 0;
    virtual bool connectedShown() const = 0;

    // The error box, the notices over the two forms, and the activity log.
    virtual QString errorText() const = 0;
    virtual void setErrorText(const QString &text) = 0;
    virtual void setSetupCodeNotice(const QString &text) = 0;
    virtual void setObsPasswordNotice(const QString &text) = 0;
    virtual void addLogEntry(const QString &text, Activity::Kind type) = 0;
    virtual void clearLog() = 0;

    // The form fields. A password "found" came from OBS's own settings and is untouched since.
    virtual QString obsPassword() const = 0;
    virtual bool obsPasswordFound() const = 0;
    virtual void putObsPassword(const QString &password, bool found) = 0;
    virtual QString setupCode() const = 0;
    virtual void setSetupCode(const QString &code) = 0;

    // The link.
    virtual bool linked() const = 0;
    virtual QString channel() const = 0;
    virtual void setCredentials(std::optional<LinkCredentials> credentials) = 0;
    virtual void setChannel(const QString &channel) = 0;
    virtual void setPlatform(const QString &platform) = 0;

    // The OBS flags, and whether OBS has identified the client this moment.
    virtual bool obsConnected() const = 0;
    virtual bool obsIdentified() const = 0;
    virtual bool reconnecting() const = 0;
    virtual void setReconnecting(bool reconnecting) = 0;

    // The stored Session, built from the state above with the password and code given; a failed
    // save carries the storage's own text.
    virtual Result<void> saveSession(
        SessionKeeper::Shape shape, const QString &obsPassword, const QString &pairingCode = QString()) = 0;
    virtual void forgetSession() = 0;

    // What follows every successful OBS connect: the stream state is read and the connect logged.
    virtual QCoro::Task<> obsCameUp() = 0;
    // Chat listens to the link's channel and the service hears from us. Yields false when the
    // service refused the link (its expired-link procedure has run by then).
    virtual QCoro::Task<bool> resumeLink(QString channel) = 0;
    // Tells the service the link ends here.
    virtual QCoro::Task<> endLinkWithService() = 0;
    virtual bool chatHeld() const = 0;
    // Closes the chat connection; a cleared one is not reported as a lost command channel.
    enum class ChatClose { Keep, Clear };
    virtual void closeChat(ChatClose close) = 0;
    // Crash alerts stay quiet around one of the user's ending actions.
    virtual void userActionBegins() = 0;
    virtual void userActionEnds() = 0;
    // The pairing screen asks for a setup code: the view opens that form.
    virtual void requestSetupCode() = 0;

    // OBS, as the connect flow does it: ended on purpose (not reported as lost), and the "obs"
    // screen filled from OBS's own settings without advice about its server.
    virtual void closeObs() = 0;
    virtual void offerObsSettings() = 0;
};
