#pragma once

#include "clock/lifetime.h"
#include "cloud/pairing.h"
#include "host/result.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

class Clock;
class CloudApi;
class LinkSeam;
class Shell;

// Pairing and unpairing as the user sees them: the browser sign-in (its approval page opened
// through the shell or offered to be opened by hand), the setup code, the link established from
// either road's grant, and the three ways a link ends on purpose (switching the chat/profile,
// disconnecting, forgetting the setup).
//
// The seam: the flow owns the sign-in's own values (whether it runs, the code shown, the approval
// page to open by hand), which the controller shows read-only, forwarding their signals.
// Everything else the view shows (the screen, the texts, the link, the stored Session) it changes
// only through the LinkSeam the controller hands in.
class PairingFlow : public QObject
{
    Q_OBJECT
public:
    // link, api, clock and shell (may be null: no browser opens) must outlive the flow.
    PairingFlow(LinkSeam &link, CloudApi &api, Clock &clock, Shell *shell, QObject *parent = nullptr);
    ~PairingFlow() override;

    // The "pairing" screen's two roads; each needs OBS connected and shows its own ending.
    QCoro::Task<> signIn();
    void cancelSignIn() { m_pairing.cancelSignIn(); }
    QCoro::Task<> submitSetupCode();

    // "Switch chat/profile": the link ends, OBS stays, and the setup code form asks for another.
    QCoro::Task<> switchProfile();
    // "Disconnect OBS + chat" and "Forget setup": both end the link and OBS and empty the window;
    // only forgetting deletes the stored Session, so the next start has nothing to restore.
    enum class StoredSession { Keep, Forget };
    QCoro::Task<> endLink(StoredSession stored);

    bool signInActive() const { return m_pairing.signInActive(); }
    QString shownUserCode() const { return m_pairing.shownUserCode(); }
    // The approval page of a sign-in that no browser opened; empty otherwise.
    QString approvalUrl() const { return m_approvalUrl; }

    // The error box's text when no browser opened the approval page: the shell's reason (the
    // tail of a sentence) made a sentence, and what to do now.
    static QString browserNotOpenedText(const QString &url, const QString &reason);

signals:
    void signInChanged();
    void approvalUrlChanged();

private:
    void setApprovalUrl(const QString &url);
    // Neither road starts without OBS: the "obs" screen shows with the road's text.
    bool obsReadyForPairing(const QString &errorText);
    // The shared ending of both roads. Yields the save of the Session: when it failed, the link
    // stays established all the same.
    QCoro::Task<Result<void>> establishLink(LinkGrant grant, QString successText, QString pairingCode);

    LinkSeam &m_link;
    Shell *m_shell;
    Pairing m_pairing;
    QString m_approvalUrl;
    Lifetime m_lifetime;
};
