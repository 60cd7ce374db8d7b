#pragma once

#include "cloud/pairing.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

class Clock;
class CloudApi;
class Shell;

// The two pairing roads up to the link's grant: the browser sign-in, its approval page opened
// through the shell or offered to be opened by hand, and the setup code.
//
// The seam with the controller: the flow owns the sign-in's own values (whether it runs, the code
// shown, the approval page to open by hand), which the controller shows read-only, forwarding
// their signals. It never writes the controller's values: a road's end comes back as its PairingResult,
// and what the error box should say about a browser that did not open comes as browserNotOpened().
class PairingFlow : public QObject
{
    Q_OBJECT
public:
    // api, clock and shell (may be null: no browser opens) must outlive the flow.
    PairingFlow(CloudApi &api, Clock &clock, Shell *shell, QObject *parent = nullptr);

    // Both roads end in the grant, a failure text to show (empty for the caller's generic text), or
    // (the sign-in only) a cancel.
    QCoro::Task<PairingResult> signIn();
    void cancelSignIn() { m_pairing.cancelSignIn(); }
    // The sign-in is over once its ending has been shown; the button shows again.
    void endSignIn() { m_pairing.endSignIn(); }
    QCoro::Task<PairingResult> redeemSetupCode(QString code);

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
    void waitingForApproval();
    void browserNotOpened(const QString &errorText);

private:
    void setApprovalUrl(const QString &url);

    Shell *m_shell;
    Pairing m_pairing;
    QString m_approvalUrl;
};
