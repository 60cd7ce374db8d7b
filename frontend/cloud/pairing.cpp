#include "cloud/pairing.h"

#include "controller/linkcontroller.h"
#include "cloud/liveness.h"
#include "obs/obsclient.h"
#include "host/shell.h"

#include <QCoroTimer>
#include <QDateTime>

#include <chrono>
#include <cmath>
#include <limits>

namespace {
const QString kExpired = QStringLiteral("That sign-in expired. Click Sign in to try again.");

QString textField(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? value.toString() : QString();
}

QString grantChannel(const QJsonObject &grant)
{
    const QString channel = textField(grant, QStringLiteral("channel"));
    return channel.isEmpty() ? textField(grant, QStringLiteral("twitchChannel")) : channel;
}

// An approved answer without a complete link would leave the program "connected" to nothing
// and save a Session that restores to nothing; refuse it instead.
void requireCompleteGrant(const QJsonObject &grant)
{
    if (textField(grant, QStringLiteral("serverId")).isEmpty()
        || textField(grant, QStringLiteral("linkToken")).isEmpty() || grantChannel(grant).isEmpty())
        throw PairingFailure(QStringLiteral("The service sent an incomplete link. Try again."));
}

// (Brace lists stay out of coroutine bodies: GCC 12 miscompiles them there.)
ShellReply openInBrowser(Shell *shell, const QString &url)
{
    QJsonObject args;
    args.insert(QStringLiteral("url"), url);
    return shell->request(QStringLiteral("opener:open-url"), args, shell->tables().config.windowLabel);
}

QByteArray deviceCodeBody(const QJsonValue &deviceCode)
{
    return orderedJsonObject({{QStringLiteral("deviceCode"), deviceCode}});
}
} // namespace

Pairing::Pairing(LinkController *controller, CloudApi *api, QObject *parent)
    : QObject(parent)
    , m_controller(controller)
    , m_api(api)
{
}

int Pairing::signInInterval(const QJsonValue &intervalMs, const LinkTimings &timings)
{
    // Read the way a script's Number() reads it: text is parsed, null and false are 0.
    double number = std::numeric_limits<double>::quiet_NaN();
    if (intervalMs.isDouble()) {
        number = intervalMs.toDouble();
    } else if (intervalMs.isString()) {
        const QString text = intervalMs.toString().trimmed();
        bool ok = false;
        const double parsed = text.toDouble(&ok);
        number = text.isEmpty() ? 0 : ok ? parsed : number;
    } else if (intervalMs.isBool()) {
        number = intervalMs.toBool() ? 1 : 0;
    } else if (intervalMs.isNull()) {
        number = 0;
    }
    if (std::isnan(number) || number == 0)
        number = timings.signInIntervalDefaultMs;
    number = std::max<double>(number, timings.signInIntervalFloorMs);
    return int(std::min<double>(number, std::numeric_limits<int>::max()));
}

std::optional<qint64> Pairing::readDeadline(const QJsonValue &expiresAt)
{
    if (expiresAt.isDouble()) {
        const double ms = expiresAt.toDouble();
        if (!std::isfinite(ms))
            return std::nullopt;
        return qint64(ms);
    }
    if (!expiresAt.isString())
        return std::nullopt;
    const QString text = expiresAt.toString().trimmed();
    QDateTime when = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!when.isValid())
        when = QDateTime::fromString(text, Qt::RFC2822Date);
    if (!when.isValid())
        return std::nullopt;
    return when.toMSecsSinceEpoch();
}

void Pairing::setSignIn(bool active, const QString &userCode)
{
    if (m_signInActive == active && m_shownUserCode == userCode)
        return;
    m_signInActive = active;
    m_shownUserCode = userCode;
    emit signInChanged();
}

bool Pairing::obsReady(const QString &errorText)
{
    if (m_controller->obsClient()->isIdentified())
        return true;
    m_controller->setErrorText(errorText);
    m_controller->addLogEntry(QStringLiteral("Can't finish setup — OBS is not connected."), QStringLiteral("error"));
    m_controller->setScreen(QStringLiteral("obs"));
    return false;
}

void Pairing::cancelSignIn()
{
    // Read at the start of each poll cycle; a cancel outside a sign-in would otherwise linger
    // and end the next sign-in before it began.
    if (m_signInActive)
        m_cancelRequested = true;
}

QCoro::Task<> Pairing::startSignIn()
{
    if (m_signInActive)
        co_return; // the view hides the button meanwhile; one sign-in at a time
    if (!obsReady(QStringLiteral("OBS is not connected. Connect OBS first, then sign in.")))
        co_return;

    QPointer<Pairing> self(this);
    LinkController *c = m_controller;
    c->setErrorText(QString());
    setSignIn(true, QString());
    c->addLogEntry(QStringLiteral("Starting sign-in..."), QStringLiteral("info"));

    std::optional<QString> failure;
    try {
        const CloudReply start = co_await m_api->post(QStringLiteral("/api/link/device/start"), std::nullopt);
        if (!self)
            co_return;
        if (!start.ok())
            throw PairingFailure(QStringLiteral("Could not start sign-in. Try again."));
        const auto authorization = start.json();
        if (!authorization)
            throw PairingFailure();
        setSignIn(true, textField(*authorization, QStringLiteral("userCode")));

        const QString approvalUrl = authorization->value(QStringLiteral("verificationUrlComplete")).toString();
        if (!c->shell())
            throw PairingFailure();
        const ShellReply opened = openInBrowser(c->shell(), approvalUrl);
        if (!self)
            co_return;
        if (!opened.ok)
            throw PairingFailure(opened.error);
        c->addLogEntry(QStringLiteral("Waiting for you to approve in the browser..."), QStringLiteral("info"));

        const auto deadline = readDeadline(authorization->value(QStringLiteral("expiresAt")));
        const int interval = signInInterval(authorization->value(QStringLiteral("intervalMs")), c->timings());
        const QJsonValue deviceCode = authorization->value(QStringLiteral("deviceCode"));

        bool ended = false;
        while (!ended && deadline && c->timings().now() < *deadline) {
            if (m_cancelRequested) {
                c->addLogEntry(QStringLiteral("Sign-in cancelled."), QStringLiteral("error"));
                ended = true;
                break;
            }
            co_await QCoro::sleepFor(std::chrono::milliseconds(interval));
            if (!self)
                co_return;
            const CloudReply poll =
                co_await m_api->post(QStringLiteral("/api/link/device/poll"), deviceCodeBody(deviceCode));
            if (!self)
                co_return;
            const QJsonObject body = poll.jsonOrEmpty();
            if (!poll.ok()) {
                const QString error = textField(body, QStringLiteral("error"));
                throw PairingFailure(error.isEmpty() ? QStringLiteral("Sign-in failed.") : error);
            }
            const QJsonValue status = body.value(QStringLiteral("status"));
            if (status == QJsonValue(QStringLiteral("pending")))
                continue;
            if (status == QJsonValue(QStringLiteral("expired")))
                throw PairingFailure(kExpired);
            requireCompleteGrant(body);
            co_await establishLink(body, QStringLiteral("Connected to #"), QString());
            if (!self)
                co_return;
            ended = true;
        }
        if (!ended)
            throw PairingFailure(kExpired);
    } catch (const CloudError &e) {
        failure = e.message();
    }
    if (!self)
        co_return;
    if (failure) {
        const QString text = failure->isEmpty() ? QStringLiteral("Sign-in failed") : *failure;
        c->setErrorText(text);
        c->addLogEntry(text, QStringLiteral("error"));
    }
    m_cancelRequested = false;
    setSignIn(false, QString());
}

QCoro::Task<> Pairing::submitSetupCode()
{
    LinkController *c = m_controller;
    const QString code = c->setupCode();
    if (code.isEmpty()) {
        c->setErrorText(QStringLiteral("Please enter a pairing code"));
        co_return;
    }
    if (!obsReady(QStringLiteral("OBS is not connected. Connect OBS first, then enter your setup code.")))
        co_return;

    QPointer<Pairing> self(this);
    c->setErrorText(QString());
    c->addLogEntry(QStringLiteral("Checking setup code ") + code + QStringLiteral("..."), QStringLiteral("info"));

    std::optional<QString> failure;
    try {
        // The code goes out as typed: no trimming and no escaping of our own.
        const CloudReply reply = co_await m_api->get(m_api->endpoint(QStringLiteral("/api/link/init?code=")) + code);
        if (!self)
            co_return;
        if (!reply.ok()) {
            const QString error = textField(reply.jsonOrEmpty(), QStringLiteral("error"));
            throw PairingFailure(error.isEmpty() ? QStringLiteral("Invalid or expired pairing code") : error);
        }
        const auto grant = reply.json();
        if (!grant)
            throw PairingFailure();
        requireCompleteGrant(*grant);
        co_await establishLink(*grant, QStringLiteral("Paired with #"), code);
    } catch (const CloudError &e) {
        failure = e.message();
    }
    if (!self || !failure)
        co_return;
    c->setErrorText(failure->isEmpty() ? QStringLiteral("Failed to validate pairing code") : *failure);
    c->addLogEntry(failure->isEmpty() ? QStringLiteral("Pairing failed") : *failure, QStringLiteral("error"));
}

QCoro::Task<> Pairing::establishLink(QJsonObject grant, QString successText, QString pairingCode)
{
    QPointer<Pairing> self(this);
    LinkController *c = m_controller;
    c->setCredentials(
        LinkCredentials{textField(grant, QStringLiteral("serverId")), textField(grant, QStringLiteral("linkToken"))});
    const QString platform = textField(grant, QStringLiteral("platform"));
    c->setPlatform(platform.isEmpty() ? QStringLiteral("twitch") : platform);
    const QString channel = grantChannel(grant);
    c->setChannel(channel);
    c->setNoticeText(QString());
    c->addLogEntry(successText + channel, QStringLiteral("success"));
    c->listenToChat(channel);

    const bool alive = co_await c->liveness()->sendHeartbeat();
    if (!self || !alive)
        co_return;

    c->setScreen(QStringLiteral("connected"));
    const QString error = c->saveLinkedSession(c->obsPassword(), pairingCode);
    if (!error.isNull())
        throw PairingFailure(error);
}
