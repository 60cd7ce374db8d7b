/*
 * Drives the two pairing roads and the deliberate endings of a link as coroutines that change the
 * view only through the LinkSeam. signIn and submitSetupCode each stop unless obsReadyForPairing
 * finds OBS identified, then await the Pairing helper for a grant and pass it to establishLink,
 * which stores the credentials, resumes the link and saves the Session as Linked. Each coroutine
 * takes a watch on m_lifetime before its first await and returns after each await when the flow is
 * gone. switchProfile and endLink await the service's end of the link before emptying state,
 * between userActionBegins and userActionEnds.
 */
#include "controller/pairingflow.h"

#include "controller/linkseam.h"
#include "controller/logging.h"
#include "host/shell.h"

#include <QCoreApplication>

namespace {
// A failed save's text, for the roads' error box; nothing when it was saved.
std::optional<QString> saveFailure(const Result<void> &saved)
{
    // An ok save maps to no failure. Otherwise the failure is the storage's error text, which may
    // be empty; the callers then show their own fallback text.
    if (saved.ok)
        return std::nullopt;
    return saved.error;
}
} // namespace

PairingFlow::PairingFlow(LinkSeam &link, CloudApi &api, Clock &clock, Shell *shell, QObject *parent)
    : QObject(parent)
    , m_link(link)
    , m_shell(shell)
    , m_pairing(api, clock)
{
    // Forwarded as is; the controller passes it on for signInActive and shownUserCode.
    connect(&m_pairing, &Pairing::signInChanged, this, &PairingFlow::signInChanged);
    connect(&m_pairing, &Pairing::waitingForApproval, this, [this] {
        m_link.addLogEntry(
            QCoreApplication::translate("LinkController", "Waiting for you to approve in the browser..."),
            Activity::Kind::Info);
    });
    // The error box explains, and the URL is kept so the view can offer to open it by hand; the
    // signInChanged connection below empties it once the sign-in is no longer active.
    connect(&m_pairing, &Pairing::browserNotOpened, this, [this](const QString &url, const QString &reason) {
        m_link.setErrorText(browserNotOpenedText(url, reason));
        setApprovalUrl(url);
    });
    connect(&m_pairing, &Pairing::signInChanged, this, [this] {
        if (!m_pairing.signInActive())
            setApprovalUrl(QString());
    });
}

PairingFlow::~PairingFlow()
{
    // Ended here so that coroutines still suspended in this flow fail their alive check on resume
    // and return without touching its members.
    m_lifetime.end();
}

// The reason, or a default naming the URL when there is none, gets a capital first letter and a
// closing stop, then the advice. Example: the reason "could not start the browser" becomes "Could
// not start the browser. Open the address by hand in a browser...".
QString PairingFlow::browserNotOpenedText(const QString &url, const QString &reason)
{
    // Translated in the controller's context, where these texts have always been.
    QString text = reason.isEmpty()
        ? QCoreApplication::translate("LinkController", "No browser could be opened for %1").arg(url)
        : reason;
    text[0] = text[0].toUpper();
    // A translated reason may end with a Japanese full stop.
    if (!text.endsWith(QLatin1Char('.')) && !text.endsWith(QChar(0x3002)))
        text += QLatin1Char('.');
    return text + QLatin1Char(' ')
        + QCoreApplication::translate("LinkController",
            "Open the address by hand in a browser to approve this computer, or cancel and use a setup code "
            "instead.");
}

void PairingFlow::setApprovalUrl(const QString &url)
{
    // An equal URL emits nothing, so emptying an already empty URL on each signInChanged costs no
    // signal.
    if (m_approvalUrl == url)
        return;
    m_approvalUrl = url;
    emit approvalUrlChanged();
}

// Returns true at once when OBS is identified. Otherwise it shows the road's own text, logs an
// error, switches to the OBS form and offers OBS's settings, and returns false so the caller stops
// before anything changes.
bool PairingFlow::obsReadyForPairing(const QString &errorText)
{
    if (m_link.obsIdentified())
        return true;
    m_link.setErrorText(errorText);
    m_link.addLogEntry(QCoreApplication::translate("LinkController", "Can't finish setup — OBS is not connected."),
        Activity::Kind::Error);
    m_link.showObsForm();
    m_link.offerObsSettings();
    return false;
}

// --- the two roads ----------------------------------------------------------------------------

QCoro::Task<> PairingFlow::signIn()
{
    if (m_pairing.signInActive())
        co_return; // the view hides the button meanwhile; one sign-in at a time
    if (!obsReadyForPairing(
            QCoreApplication::translate("LinkController", "OBS is not connected. Connect OBS first, then sign in.")))
        co_return;

    // Taken before the first await because the flow may be destroyed while the sign-in waits on
    // the browser and the service.
    const auto alive = m_lifetime.watch();
    m_link.setErrorText(QString());
    qCInfo(lcController) << "browser sign-in started";
    m_link.addLogEntry(QCoreApplication::translate("LinkController", "Starting sign-in..."), Activity::Kind::Info);
    // Copied so the opener lambda captures the pointer rather than this.
    Shell *shell = m_shell;
    // The opener yields nullopt when the browser opened and the shell's error text when it did
    // not; with no shell it yields an empty string.
    const PairingResult result = co_await m_pairing.signIn([shell](const QString &url) -> std::optional<QString> {
        if (!shell)
            return QString();
        const Result<void> opened = shell->openUrl(url);
        if (opened.ok)
            return std::nullopt;
        return opened.error;
    });
    if (!alive)
        co_return;

    // Starts as the pairing's own failure; a grant's save failure replaces it below.
    std::optional<QString> failure = result.failure;
    // What was said about a browser that did not open has served its purpose.
    if (!failure)
        m_link.setErrorText(QString());
    if (result.cancelled)
        m_link.addLogEntry(QCoreApplication::translate("LinkController", "Sign-in cancelled."), Activity::Kind::Error);
    else if (result.grant) {
        // A named text, like every argument of a coroutine here that is not static data.
        const QString success = QCoreApplication::translate("LinkController", "Connected to #%1");
        // establishLink yields success when the service refused the link or the flow is gone, so
        // only a failed save becomes a failure here.
        failure = saveFailure(co_await establishLink(*result.grant, success, QString()));
    }
    // Checked again because establishLink awaited.
    if (!alive)
        co_return;
    if (result.cancelled)
        qCInfo(lcController) << "browser sign-in ended: cancelled";
    else if (!failure)
        qCInfo(lcController).noquote() << "browser sign-in ended: linked to #" + m_link.channel();
    if (failure) {
        // The log file keeps the English of our own words.
        const char *const fallback = QT_TRANSLATE_NOOP("LinkController", "Sign-in failed");
        // Example: an empty failure puts the translated "Sign-in failed" in the box and the
        // activity log, and the untranslated words in the log file.
        const QString text = failure->isEmpty() ? QCoreApplication::translate("LinkController", fallback) : *failure;
        qCInfo(lcController).noquote() << "browser sign-in ended: failed:"
                                       << (failure->isEmpty() ? QString::fromLatin1(fallback) : *failure);
        m_link.setErrorText(text);
        m_link.addLogEntry(text, Activity::Kind::Error);
    }
    // The sign-in is over once its ending has been shown; the button shows again.
    m_pairing.endSignIn();
}

QCoro::Task<> PairingFlow::submitSetupCode()
{
    // An empty code is reported before OBS is checked and never reaches the service.
    const QString code = m_link.setupCode();
    if (code.isEmpty()) {
        m_link.setErrorText(QCoreApplication::translate("LinkController", "Please enter a pairing code"));
        co_return;
    }
    if (!obsReadyForPairing(QCoreApplication::translate(
            "LinkController", "OBS is not connected. Connect OBS first, then enter your setup code.")))
        co_return;

    const auto alive = m_lifetime.watch();
    m_link.setErrorText(QString());
    m_link.addLogEntry(
        QCoreApplication::translate("LinkController", "Checking setup code %1...").arg(code), Activity::Kind::Info);
    const PairingResult result = co_await m_pairing.redeemSetupCode(code);
    if (!alive)
        co_return;
    std::optional<QString> failure = result.failure;
    if (result.grant) {
        const QString success = QCoreApplication::translate("LinkController", "Paired with #%1");
        failure = saveFailure(co_await establishLink(*result.grant, success, code));
    }
    // Nothing more on success: establishLink has already logged the pairing.
    if (!alive || !failure)
        co_return;
    // The log file keeps the English of our own words.
    const char *const fallback = QT_TRANSLATE_NOOP("LinkController", "Failed to validate pairing code");
    const QString text = failure->isEmpty() ? QCoreApplication::translate("LinkController", fallback) : *failure;
    qCInfo(lcController).noquote() << "pairing by setup code failed:"
                                   << (failure->isEmpty() ? QString::fromLatin1(fallback) : *failure);
    m_link.setErrorText(text);
    // With no text, the box gets the fallback "Failed to validate pairing code" while the activity
    // log gets the shorter "Pairing failed".
    m_link.addLogEntry(failure->isEmpty() ? QCoreApplication::translate("LinkController", "Pairing failed") : *failure,
        Activity::Kind::Error);
}

// Arguments are taken by value so they live in the coroutine frame across the await. An empty
// pairingCode marks the sign-in road, both in the log line and in the saved Session.
QCoro::Task<Result<void>> PairingFlow::establishLink(LinkGrant grant, QString successText, QString pairingCode)
{
    const auto alive = m_lifetime.watch();
    m_link.setCredentials(grant.credentials);
    m_link.setPlatform(grant.platform);
    m_link.setChannel(grant.channel);
    m_link.setSetupCodeNotice(QString());
    qCInfo(lcController).noquote() << "paired" << (pairingCode.isEmpty() ? "by sign-in" : "by setup code") << "with"
                                   << grant.platform << "channel #" + grant.channel;
    // successText holds %1 for the channel: "Paired with #%1" and channel "abc" log "Paired with
    // #abc".
    m_link.addLogEntry(successText.arg(grant.channel), Activity::Kind::Success);
    const bool linkAlive = co_await m_link.resumeLink(grant.channel);
    // A link the service refused has had its expired-link procedure; there is nothing to save.
    if (!alive || !linkAlive)
        co_return Result<void>::success();

    // Only a link that is still alive after resumeLink shows the connected screen and is saved as
    // Linked, with OBS's password and the code.
    m_link.showConnected();
    co_return m_link.saveSession(SessionKeeper::Shape::Linked, m_link.obsPassword(), pairingCode);
}

// --- the ending actions of the "connected" screen ------------------------------------------------

QCoro::Task<> PairingFlow::switchProfile()
{
    const auto alive = m_lifetime.watch();
    qCInfo(lcController).noquote() << "Switch chat/profile: unlinking #" + m_link.channel() + ", OBS stays connected";
    m_link.userActionBegins();
    co_await m_link.endLinkWithService();
    if (!alive)
        co_return;
    // Unlike endLink, the chat is closed only after the service has ended the link, and with
    // Clear.
    if (m_link.chatHeld())
        m_link.closeChat(LinkSeam::ChatClose::Clear);
    // Credentials, code and channel are emptied for the next setup code, while OBS's password is
    // kept and saved in an Unlinked Session.
    m_link.setCredentials(std::nullopt);
    m_link.setSetupCode(QString());
    m_link.setChannel(QString());
    m_link.setSetupCodeNotice(QCoreApplication::translate("LinkController",
        "OBS is still connected. Enter the setup code from the dashboard profile you want this app to control."));
    m_link.addLogEntry(QCoreApplication::translate("LinkController", "Ready to pair with a different chat/profile."),
        Activity::Kind::Info);
    m_link.showPairing();
    m_link.requestSetupCode();
    // A failure leaves the stored Session as it was.
    std::ignore = m_link.saveSession(SessionKeeper::Shape::Unlinked, m_link.obsPassword());
    m_link.userActionEnds();
}

QCoro::Task<> PairingFlow::endLink(StoredSession stored)
{
    const auto alive = m_lifetime.watch();
    qCInfo(lcController).noquote() << (stored == StoredSession::Forget
            ? "Forget setup: the link and OBS are ended and this computer's setup is deleted"
            : "Disconnect: the link and OBS are ended, the setup is kept");
    m_link.userActionBegins();
    // Closed with Keep, before the service is asked to end the link.
    if (m_link.chatHeld())
        m_link.closeChat(LinkSeam::ChatClose::Keep);
    co_await m_link.endLinkWithService();
    if (!alive)
        co_return;
    // No token of an ended link stays in memory for the relay card or a later connect to pick up.
    m_link.setCredentials(std::nullopt);
    // Ended on purpose: not reported as OBS lost.
    m_link.closeObs();
    m_link.showObsForm();
    m_link.putObsPassword(QString(), false);
    m_link.setSetupCode(QString());
    m_link.setChannel(QString());
    m_link.setSetupCodeNotice(QString());
    m_link.setErrorText(QString());
    m_link.clearLog();
    m_link.offerObsSettings();
    // Only Forget deletes the stored Session; Keep leaves it as it was.
    if (stored == StoredSession::Forget)
        m_link.forgetSession();
    m_link.userActionEnds();
}
