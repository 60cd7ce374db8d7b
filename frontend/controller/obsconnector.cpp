/*
 * Turns OBS's WebSocket into attempts the connect flow can judge: each open goes to the port last
 * read from OBS's settings, its failure is sorted into refused or unreachable, and a refused saved
 * password is retried with the one in OBS's settings. followObs turns the client's open, hello,
 * identify, close and error signals into connectedChanged and keeps the port watch's answering
 * state in step. readSettings is the only place the port moves, and open, unreachableText and the
 * port watch's target all read that port. m_answered and m_closing carry socket facts from one
 * signal handler to the next attempt or close.
 */
#include "controller/obsconnector.h"

#include "controller/logging.h"
#include "obs/obsclient.h"

#include <QCoreApplication>
#include <QJsonObject>

#include <utility>

namespace {
// obs-websocket's close code for a password it does not accept.
constexpr int kAuthenticationFailed = 4009;

// The identify payload sent with every open; it carries only rpcVersion 1.
QJsonObject identification()
{
    QJsonObject object;
    object.insert(QStringLiteral("rpcVersion"), 1);
    return object;
}
} // namespace

// The port comes from the URL, or 4455 when the URL names none. The watch's target is a lambda, so
// a port later moved by readSettings is watched without rebuilding the watch.
ObsConnector::ObsConnector(ObsClient &obs, const ObsSettingsSource *settings, QUrl url, Clock &clock, QObject *parent)
    : QObject(parent)
    , m_obs(obs)
    , m_settings(settings)
    , m_url(std::move(url))
    , m_port(m_url.port(4455))
    , m_countdown(clock)
    , m_portWatch(clock, [this] {
        return ObsPortWatch::Target{m_url.host(), quint16(m_port)};
    })
{
    connect(&m_countdown, &ReconnectCountdown::valueChanged, this, &ObsConnector::countdownChanged);
    connect(&m_countdown, &ReconnectCountdown::attemptDue, this, &ObsConnector::attemptDue);
    connect(&m_portWatch, &ObsPortWatch::portOpened, this, &ObsConnector::portOpened);
}

void ObsConnector::followObs()
{
    // For the life of the front end; the restore's first connect comes later.
    connect(&m_obs, &ObsClient::opened, this, [this] {
        m_answered = true;
        m_portWatch.setAnswering(true);
    });
    connect(&m_obs, &ObsClient::hello, this, [this](const QJsonObject &hello) {
        m_webSocketVersion = hello.value(QLatin1String("obsWebSocketVersion")).toString();
    });
    connect(&m_obs, &ObsClient::identified, this, [this] {
        qCInfo(lcController).noquote() << QStringLiteral("OBS connected on port %1 (obs-websocket %2)")
                                              .arg(m_port)
                                              .arg(m_webSocketVersion.isEmpty() ? QStringLiteral("version unknown")
                                                                                : m_webSocketVersion);
        emit connectedChanged(true);
    });
    connect(&m_obs, &ObsClient::closed, this, [this](const Failure &error) {
        // The flag is read and reset together, so one closeOnPurpose covers only the next close.
        const bool ours = std::exchange(m_closing, false);
        // isIdentified() still says whether this socket had been in use. OBS went away: its port
        // answering at the next look is OBS back (or still there), worth an attempt at once. A
        // socket that never identified says nothing of the kind.
        if (m_obs.isIdentified()) {
            m_portWatch.setAnswering(false);
            if (!ours) {
                qCInfo(lcController).noquote()
                    << QStringLiteral("OBS lost (close code %1%2)")
                           .arg(error.code().value_or(-1))
                           .arg(error.text().isEmpty() ? QString() : QStringLiteral(": ") + error.text());
            }
        }
        // Emitted for every close, whether or not the socket had identified.
        emit connectedChanged(false);
    });
    connect(&m_obs, &ObsClient::errorOccurred, this, [this] { emit connectedChanged(false); });
}

ObsConnector::~ObsConnector()
{
    m_lifetime.end();
}

bool ObsConnector::identified() const
{
    return m_obs.isIdentified();
}

std::optional<ObsWebSocketSettings> ObsConnector::readSettings()
{
    // With no settings source the port stays as the URL gave it.
    if (!m_settings)
        return std::nullopt;
    std::optional<ObsWebSocketSettings> found = m_settings->read();
    // portChanged fires only on a real change, e.g. settings naming 4460 while 4455 is in use.
    if (found && found->port != m_port) {
        m_port = found->port;
        emit portChanged();
    }
    return found;
}

std::optional<QString> ObsConnector::passwordToOffer(
    const std::optional<ObsWebSocketSettings> &settings, const QString &field, bool fieldFound) const
{
    if (!settings)
        return std::nullopt;
    // Example: the user typed "abc" (found false), so nothing is offered. With an empty field,
    // OBS's password "x" is offered unless OBS already refused "x".
    const bool untouched = field.isEmpty() || fieldFound;
    if (untouched && settings->authRequired && !settings->password.isEmpty()
        && settings->password != m_refusedFoundPassword)
        return settings->password;
    return std::nullopt;
}

QString ObsConnector::serverOffAdvice()
{
    // The controller's context, where these texts have always been translated.
    return QCoreApplication::translate("LinkController",
        "OBS's WebSocket server is turned off. In OBS, open Tools > WebSocket Server Settings and tick Enable "
        "WebSocket server.");
}

QString ObsConnector::unreachableText() const
{
    return QCoreApplication::translate("LinkController", "OBS Error: Could not connect on port %1").arg(m_port);
}

bool ObsConnector::saysPortClosed(const QString &errorText) const
{
    // Both texts depend on the current language and port, so an unreachable text written before
    // the port moved no longer matches.
    return errorText == serverOffAdvice() || errorText == unreachableText();
}

std::optional<QString> ObsConnector::adviceOnServer(
    const std::optional<ObsWebSocketSettings> &settings, const QString &errorText) const
{
    // Missing settings count as server on. Off plus an empty or port-closed text yields the
    // advice; on plus the advice yields an empty string that clears it; any other text is left
    // alone.
    const bool off = settings && !settings->serverEnabled;
    if (off && (errorText.isEmpty() || saysPortClosed(errorText)))
        return serverOffAdvice();
    if (!off && errorText == serverOffAdvice())
        return QString();
    return std::nullopt;
}

QCoro::Task<> ObsConnector::open(QString password)
{
    QUrl url = m_url;
    url.setPort(m_port);
    // Reset before each open, so answered() reflects only this attempt.
    m_answered = false;
    co_await m_obs.open(url, password, identification());
}

QCoro::Task<ObsConnector::Attempt> ObsConnector::attempt(QString password)
{
    Attempt attempt = Attempt::Identified;
    try {
        co_await open(password);
    } catch (const Failure &e) {
        // Example: a Failure with code 4009 gives Refused; any other Failure or exception gives
        // Unreachable.
        attempt = e.code() == kAuthenticationFailed ? Attempt::Refused : Attempt::Unreachable;
    } catch (const std::exception &) {
        attempt = Attempt::Unreachable;
    }
    co_return attempt;
}

QCoro::Task<ObsConnector::Outcome> ObsConnector::attemptWithSaved(QString password)
{
    const auto alive = m_lifetime.watch();
    const Attempt first = co_await attempt(password);
    if (!alive || first != Attempt::Refused)
        co_return Outcome{first, std::nullopt};
    qCInfo(lcController) << "OBS refused the saved password";
    // Recorded even when the caller's password came from the field, so passwordToOffer will not
    // put it back.
    m_refusedFoundPassword = password; // not offered again in the form
    const std::optional<ObsWebSocketSettings> found = readSettings();
    // The second try happens only when the settings hold a different, non-empty password.
    if (!found || found->password.isEmpty() || found->password == password)
        co_return Outcome{first, std::nullopt};
    qCInfo(lcController) << "trying the password in OBS's own settings";
    const QString foundPassword = found->password;
    const Attempt second = co_await attempt(foundPassword);
    if (!alive)
        co_return Outcome{second, std::nullopt};
    if (second == Attempt::Identified) {
        qCInfo(lcController) << "OBS accepted the password in its own settings; it had been changed in OBS";
        co_return Outcome{second, foundPassword};
    }
    // A second refusal replaces the remembered password with the settings' one.
    if (second == Attempt::Refused)
        m_refusedFoundPassword = foundPassword;
    co_return Outcome{second, std::nullopt};
}

void ObsConnector::attemptUnreachable(bool askedByWatch)
{
    // Marking the port not answering lets the watch report its next opening as a reason to try
    // again.
    if (!m_answered && !askedByWatch)
        m_portWatch.setAnswering(false);
}

void ObsConnector::closeOnPurpose()
{
    // Set only for an identified socket, because the close handler considers the flag only in that
    // case.
    m_closing = m_obs.isIdentified();
    m_obs.close();
}

void ObsConnector::setWaiting(bool countdown, bool watch)
{
    m_countdown.setWaiting(countdown);
    m_portWatch.setRunning(watch);
}
