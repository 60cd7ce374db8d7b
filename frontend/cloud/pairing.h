#pragma once

#include "clock/lifetime.h"
#include "cloud/cloudapi.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class Clock;

// What a pairing road obtained: the link, with the channel to listen to and the platform.
struct LinkGrant
{
    LinkCredentials credentials;
    QString channel; // `channel`, or `twitchChannel` when that is absent or empty
    QString platform; // "twitch" when the service names none

    bool operator==(const LinkGrant &) const = default;
};

// How a pairing road ended. Exactly one of: a grant, a failure (its message, possibly empty: the
// caller picks its own fallback text then), or a cancel.
struct PairingResult
{
    std::optional<LinkGrant> grant;
    std::optional<QString> failure;
    bool cancelled = false;
};

// Obtains a link from the cloud service, by browser sign-in (device authorization) or by a setup
// code. It knows nothing of screens, OBS or the session file: it returns what it obtained and the
// controller decides what that means.
class Pairing : public QObject
{
    Q_OBJECT
public:
    static constexpr int SignInIntervalFloorMs = 1000;
    static constexpr int SignInIntervalDefaultMs = 2000;

    // Opens a URL in the default browser: nothing once it has opened, the failure's text (which
    // may be empty) when it could not.
    using UrlOpener = std::function<std::optional<QString>(const QString &url)>;

    // api and clock must outlive this object.
    Pairing(CloudApi &api, Clock &clock, QObject *parent = nullptr);
    ~Pairing() override;

    // The browser sign-in, from the start call to an approved, expired, failed or cancelled end.
    // The sign-in counts as under way from the call until endSignIn(): the caller ends it once it
    // has done what the result asks for (establishing the link included).
    QCoro::Task<PairingResult> signIn(UrlOpener openUrl);
    // Read at the start of each poll cycle; ignored outside a sign-in.
    void cancelSignIn();
    void endSignIn();
    bool signInActive() const { return m_signInActive; }
    QString shownUserCode() const { return m_shownUserCode; }

    // Exchanges a setup code for the link, sending it as it is given (the field keeps it as
    // setupCodeFromInput() reads it).
    QCoro::Task<PairingResult> redeemSetupCode(QString code);

    static constexpr int SetupCodeLength = 6;
    // A setup code as people type or paste it: every space, tab or line break goes, and so does a
    // single "-" between two halves of equal length ("123-456"), before the code is cut to six
    // characters.
    static QString setupCodeFromInput(const QString &input);

    // The pause before each poll: intervalMs read as a number, 2000 ms when that is 0 or not a
    // number, then raised to at least 1000 ms.
    static int signInInterval(const QJsonValue &intervalMs);
    // expiresAt as milliseconds since the epoch: a number, or ISO 8601 / RFC 2822 text.
    static std::optional<qint64> readDeadline(const QJsonValue &expiresAt);
    // The grant in an approved or accepted answer; a failure when it lacks a part of the link.
    static PairingResult readGrant(const QJsonObject &answer);
    // Whether a failure text asks for the chat settings to be saved on the dashboard first (the
    // window then offers to open them). The service says so only in its English error text.
    static bool asksForChatSettings(const QString &failure);

signals:
    void signInChanged();
    // The approval page is open (or was offered to be opened by hand); polling starts.
    void waitingForApproval();
    // No browser opened the approval page; the sign-in goes on, waiting for an approval made by
    // opening the address by hand.
    void browserNotOpened(const QString &url, const QString &reason);

private:
    void setSignIn(bool active, const QString &userCode);

    CloudApi &m_api;
    Clock &m_clock;
    bool m_signInActive = false;
    QString m_shownUserCode;
    bool m_cancelRequested = false;
    Lifetime m_lifetime;
};
