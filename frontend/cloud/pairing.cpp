/*
 * Obtains link credentials from the cloud service by two routes and turns each answer into a
 * PairingResult. signIn runs a device authorization: a start call gives a user code, an approval
 * URL, a deadline and a poll interval, then polls until approval, expiry, failure, a cancel or the
 * deadline. redeemSetupCode trades a typed code in one GET. Both routes pass the service's answer
 * to readGrant, and a thrown Failure becomes the failure text. setSignIn publishes the active flag
 * and shown code through signInChanged; cancelSignIn sets a flag that only the poll loop reads,
 * and endSignIn clears both.
 */
#include "cloud/pairing.h"

#include "clock/clock.h"

#include <QCoreApplication>
#include <QDateTime>

#include <chrono>
#include <cmath>
#include <limits>

namespace {
// Translated where it is used: set before any translator is installed.
const char *const kExpired = QT_TRANSLATE_NOOP("Pairing", "That sign-in expired. Click Sign in to try again.");

// A value that is absent or not a string reads as empty text, so a number in serverId counts as
// missing.
QString textField(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? value.toString() : QString();
}

PairingResult failed(QString message)
{
    PairingResult result;
    result.failure = std::move(message);
    return result;
}

// The device code is sent back with the JSON type the start answer gave it.
QByteArray deviceCodeBody(const QJsonValue &deviceCode)
{
    return orderedJsonObject({{QStringLiteral("deviceCode"), deviceCode}});
}
} // namespace

Pairing::Pairing(CloudApi &api, Clock &clock, QObject *parent)
    : QObject(parent)
    , m_api(api)
    , m_clock(clock)
{
}

Pairing::~Pairing()
{
    m_lifetime.end();
}

// Examples: 500 is raised to 1000; "3000" gives 3000; "", null or false read as 0 and give 2000;
// "abc", an array or an object stay NaN and give 2000; -5 and true both end at 1000; 1e12 is
// clamped to INT_MAX.
int Pairing::signInInterval(const QJsonValue &intervalMs)
{
    // Read the way a script's Number() reads it: text is parsed, null and false are 0.
    double number = std::numeric_limits<double>::quiet_NaN();
    if (intervalMs.isDouble()) {
        number = intervalMs.toDouble();
    } else if (intervalMs.isString()) {
        const QString text = intervalMs.toString().trimmed();
        bool ok = false;
        const double parsed = text.toDouble(&ok);
        // Text that is only whitespace trims to empty and reads as 0, the way Number("  ") does.
        number = text.isEmpty() ? 0 : ok ? parsed : number;
    } else if (intervalMs.isBool()) {
        number = intervalMs.toBool() ? 1 : 0;
    } else if (intervalMs.isNull()) {
        number = 0;
    }
    if (std::isnan(number) || number == 0)
        number = SignInIntervalDefaultMs;
    number = std::max<double>(number, SignInIntervalFloorMs);
    return int(std::min<double>(number, std::numeric_limits<int>::max()));
}

std::optional<qint64> Pairing::readDeadline(const QJsonValue &expiresAt)
{
    if (expiresAt.isDouble()) {
        const double ms = expiresAt.toDouble();
        if (!std::isfinite(ms))
            return std::nullopt;
        // Out of qint64's range the conversion is undefined; a time that far off is "never" (or
        // "long ago") all the same.
        constexpr double limit = 9.2e18;
        if (ms >= limit)
            return std::numeric_limits<qint64>::max();
        if (ms <= -limit)
            return std::numeric_limits<qint64>::min();
        return qint64(ms);
    }
    if (!expiresAt.isString())
        return std::nullopt;
    const QString text = expiresAt.toString().trimmed();
    // ISO 8601, with optional milliseconds, is tried first, then RFC 2822; text that neither reads
    // gives no deadline.
    QDateTime when = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!when.isValid())
        when = QDateTime::fromString(text, Qt::RFC2822Date);
    if (!when.isValid())
        return std::nullopt;
    return when.toMSecsSinceEpoch();
}

PairingResult Pairing::readGrant(const QJsonObject &answer)
{
    LinkGrant grant;
    grant.credentials = {textField(answer, QStringLiteral("serverId")), textField(answer, QStringLiteral("linkToken"))};
    grant.channel = textField(answer, QStringLiteral("channel"));
    // channel falls back to twitchChannel only when channel is missing, not text, or empty.
    if (grant.channel.isEmpty())
        grant.channel = textField(answer, QStringLiteral("twitchChannel"));
    grant.platform = textField(answer, QStringLiteral("platform"));
    if (grant.platform.isEmpty())
        grant.platform = QStringLiteral("twitch");
    // An answer without a complete link would leave the program "connected" to nothing and save a
    // Session that restores to nothing; refuse it instead.
    if (grant.credentials.serverId.isEmpty() || grant.credentials.linkToken.isEmpty() || grant.channel.isEmpty())
        return failed(QCoreApplication::translate("Pairing", "The service sent an incomplete link. Try again."));
    PairingResult result;
    result.grant = std::move(grant);
    return result;
}

// Emits only on a real change of the flag or the shown code.
void Pairing::setSignIn(bool active, const QString &userCode)
{
    if (m_signInActive == active && m_shownUserCode == userCode)
        return;
    m_signInActive = active;
    m_shownUserCode = userCode;
    emit signInChanged();
}

void Pairing::cancelSignIn()
{
    // A cancel outside a sign-in would otherwise linger and end the next one before it began.
    if (m_signInActive)
        m_cancelRequested = true;
}

void Pairing::endSignIn()
{
    m_cancelRequested = false;
    setSignIn(false, QString());
}

QCoro::Task<PairingResult> Pairing::signIn(UrlOpener openUrl)
{
    const auto alive = m_lifetime.watch();
    // The sign-in shows as active from before the start call, with no code yet, so watchers see it
    // during the request.
    setSignIn(true, QString());
    try {
        const CloudReply start = co_await m_api.post(QStringLiteral("/api/link/device/start"), std::nullopt);
        if (!alive)
            co_return failed(QString());
        if (!start.ok())
            co_return failed(QCoreApplication::translate("Pairing", "Could not start sign-in. Try again."));
        const auto authorization = start.json();
        // A start answer that is not a JSON object fails with an empty message, leaving the
        // wording to the caller.
        if (!authorization)
            co_return failed(QString());
        setSignIn(true, textField(*authorization, QStringLiteral("userCode")));

        const QString approvalUrl = authorization->value(QStringLiteral("verificationUrlComplete")).toString();
        // A nullopt from openUrl means the browser opened; any text, even empty, means it did not.
        const std::optional<QString> notOpened = openUrl(approvalUrl);
        if (!alive)
            co_return failed(QString());
        // The approval page can still be opened by hand: the sign-in goes on either way.
        if (notOpened)
            emit browserNotOpened(approvalUrl, *notOpened);
        emit waitingForApproval();

        const auto deadline = readDeadline(authorization->value(QStringLiteral("expiresAt")));
        const auto interval =
            std::chrono::milliseconds(signInInterval(authorization->value(QStringLiteral("intervalMs"))));
        const QJsonValue deviceCode = authorization->value(QStringLiteral("deviceCode"));

        // With no readable deadline the loop never runs and the sign-in ends as expired at once.
        // The cancel flag is read only here, so a cancel made during a sleep takes effect after
        // that sleep and its poll.
        while (deadline && m_clock.nowMs() < *deadline) {
            if (m_cancelRequested) {
                PairingResult cancelled;
                cancelled.cancelled = true;
                co_return cancelled;
            }
            co_await m_clock.sleep(interval, this);
            if (!alive)
                co_return failed(QString());
            const CloudReply poll =
                co_await m_api.post(QStringLiteral("/api/link/device/poll"), deviceCodeBody(deviceCode));
            if (!alive)
                co_return failed(QString());
            // A poll answer that is not JSON reads as an empty object: if the status was ok, the
            // missing status falls through to readGrant, which fails it as incomplete.
            const QJsonObject body = poll.jsonOrEmpty();
            // A refusal uses the service's own error text when it gives one.
            if (!poll.ok()) {
                const QString error = textField(body, QStringLiteral("error"));
                co_return failed(error.isEmpty() ? QCoreApplication::translate("Pairing", "Sign-in failed.") : error);
            }
            const QJsonValue status = body.value(QStringLiteral("status"));
            if (status == QJsonValue(QStringLiteral("pending")))
                continue;
            if (status == QJsonValue(QStringLiteral("expired")))
                co_return failed(QCoreApplication::translate("Pairing", kExpired));
            // Any status other than pending or expired, an absent one included, is read as the
            // grant.
            co_return readGrant(body);
        }
        co_return failed(QCoreApplication::translate("Pairing", kExpired));
    } catch (const Failure &e) {
        co_return failed(e.text());
    }
}

QCoro::Task<PairingResult> Pairing::redeemSetupCode(QString code)
{
    try {
        const CloudReply reply = co_await m_api.get(m_api.endpoint(QStringLiteral("/api/link/init?code=")) + code);
        if (!reply.ok()) {
            // A refusal without an error text falls back to the invalid-or-expired message.
            const QString error = textField(reply.jsonOrEmpty(), QStringLiteral("error"));
            co_return failed(
                error.isEmpty() ? QCoreApplication::translate("Pairing", "Invalid or expired pairing code") : error);
        }
        const auto answer = reply.json();
        // An ok answer that is not a JSON object is a failure with an empty message.
        if (!answer)
            co_return failed(QString());
        co_return readGrant(*answer);
    } catch (const Failure &e) {
        co_return failed(e.text());
    }
}

QString Pairing::setupCodeFromInput(const QString &input)
{
    QString code;
    code.reserve(input.size());
    for (const QChar c : input) {
        if (!c.isSpace())
            code += c;
    }
    const qsizetype dash = code.indexOf(QLatin1Char('-'));
    // Example: "123 - 456" becomes "123-456"; the dash is at 3 and 7-1-3 is 3, so the result is
    // "123456". "12-3456" keeps its dash because 2 and 4 differ, and is cut to "12-345". A leading
    // dash, at 0, always stays.
    if (dash > 0 && code.count(QLatin1Char('-')) == 1 && dash == code.size() - 1 - dash)
        code.remove(dash, 1);
    return code.left(SetupCodeLength);
}

bool Pairing::asksForChatSettings(const QString &failure)
{
    // A case-sensitive substring test on the service's English text.
    return failure.contains(QLatin1String("Save your chat settings first"));
}
