#include "host/update/selfupdater.h"

#include "host/update/logging.h"
#include "host/update/minisign.h"

#include <QCoreApplication>
#include <QCoroNetworkReply>
#include <QLoggingCategory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QTimer>

namespace {

bool isSuccess(int status)
{
    return status >= 200 && status <= 299;
}

std::unique_ptr<QObject> startQTimer(std::chrono::milliseconds interval, std::function<void()> expired)
{
    auto timer = std::make_unique<QTimer>();
    timer->setSingleShot(true);
    QObject::connect(timer.get(), &QTimer::timeout, timer.get(), std::move(expired));
    timer->start(interval);
    return timer;
}

QString stalledText(const QString &what, std::chrono::milliseconds deadline)
{
    return QStringLiteral("%1 stalled: nothing arrived for %2 seconds")
        .arg(what)
        .arg(std::chrono::duration_cast<std::chrono::seconds>(deadline).count());
}

// The stall deadline of one request: it runs from the start and again from every byte that
// arrives; only silence lets it expire, which aborts the request and marks it stalled. The abort
// is queued, so that the request's waiter, which ends this watch and its timer, never runs inside
// the timer's own expiry.
class StallWatch
{
public:
    StallWatch(const UpdateTimerStart &start, std::chrono::milliseconds deadline, QNetworkReply *reply)
        : m_start(start)
        , m_deadline(deadline)
        , m_reply(reply)
    {
        // readyRead for the body: downloadProgress is held back to a few a second.
        QObject::connect(reply, &QNetworkReply::metaDataChanged, &m_context, [this] { rearm(); });
        QObject::connect(reply, &QNetworkReply::readyRead, &m_context, [this] { rearm(); });
        rearm();
    }
    StallWatch(const StallWatch &) = delete;
    StallWatch &operator=(const StallWatch &) = delete;

    bool stalled() const { return m_stalled; }

private:
    void rearm()
    {
        m_timer.reset();
        m_timer = m_start(m_deadline, [this] {
            QMetaObject::invokeMethod(
                &m_context,
                [this] {
                    if (!m_reply || m_reply->isFinished())
                        return;
                    m_stalled = true;
                    m_reply->abort();
                },
                Qt::QueuedConnection);
        });
    }

    UpdateTimerStart m_start;
    std::chrono::milliseconds m_deadline;
    QPointer<QNetworkReply> m_reply;
    QObject m_context; // ends the connections and a queued abort with the watch
    std::unique_ptr<QObject> m_timer;
    bool m_stalled = false;
};

// The overall deadline of one request: it runs from the start whatever arrives, and once it
// expires the request is aborted and marked late. The abort is queued, as in StallWatch.
class DeadlineWatch
{
public:
    DeadlineWatch(const UpdateTimerStart &start, std::chrono::milliseconds deadline, QNetworkReply *reply)
        : m_start(start)
        , m_reply(reply)
    {
        restart(deadline);
    }
    DeadlineWatch(const DeadlineWatch &) = delete;
    DeadlineWatch &operator=(const DeadlineWatch &) = delete;

    bool expired() const { return m_expired; }

    // A new deadline, counted from now.
    void restart(std::chrono::milliseconds deadline)
    {
        m_timer.reset();
        m_timer = m_start(deadline, [this] {
            QMetaObject::invokeMethod(
                &m_context,
                [this] {
                    if (!m_reply || m_reply->isFinished())
                        return;
                    m_expired = true;
                    m_reply->abort();
                },
                Qt::QueuedConnection);
        });
    }

private:
    UpdateTimerStart m_start;
    QPointer<QNetworkReply> m_reply;
    QObject m_context;
    std::unique_ptr<QObject> m_timer;
    bool m_expired = false;
};

QString lateText(const QString &what, std::chrono::milliseconds deadline)
{
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(deadline).count();
    if (seconds % 60 == 0 && seconds >= 120)
        return QStringLiteral("%1 took longer than %2 minutes").arg(what).arg(seconds / 60);
    return QStringLiteral("%1 took longer than %2 seconds").arg(what).arg(seconds);
}

// The download's own texts are shown in the window (the check's stay on the console), so they
// are whole sentences with the number as a plural.
QString downloadStalledText(std::chrono::milliseconds deadline)
{
    // Counted outside the call: lupdate's parser cannot follow a template argument inside it.
    const auto seconds = int(std::chrono::duration_cast<std::chrono::seconds>(deadline).count());
    return QCoreApplication::translate(
        "Updater", "The download stalled: nothing arrived for %n seconds", nullptr, seconds);
}

QString downloadLateText(std::chrono::milliseconds deadline)
{
    const auto seconds = int(std::chrono::duration_cast<std::chrono::seconds>(deadline).count());
    const int minutes = seconds / 60;
    if (seconds % 60 == 0 && seconds >= 120)
        return QCoreApplication::translate("Updater", "The download took longer than %n minutes", nullptr, minutes);
    return QCoreApplication::translate("Updater", "The download took longer than %n seconds", nullptr, seconds);
}

} // namespace

std::chrono::milliseconds SelfUpdater::downloadDeadlineFor(std::optional<qint64> contentLength)
{
    if (!contentLength || *contentLength <= 0)
        return DownloadDeadline;
    // Whole minutes, so the text that reaches the user stays round.
    const qint64 seconds = (*contentLength + DownloadSlowestRate - 1) / DownloadSlowestRate;
    const std::chrono::minutes scaled{(seconds + 59) / 60};
    return std::max<std::chrono::milliseconds>(DownloadDeadline, scaled);
}

SelfUpdater::SelfUpdater(AppConfig config, Options options, QObject *parent)
    : UpdateService(parent)
    , m_config(std::move(config))
    , m_options(std::move(options))
    , m_nam(new QNetworkAccessManager(this))
{
    // Taken now: once an install has swapped the bundle, this process's own path no longer
    // names the running file.
    if (m_options.executablePath.isEmpty())
        m_options.executablePath = QCoreApplication::applicationFilePath();
    if (!m_options.argumentsSet)
        m_options.arguments = QCoreApplication::arguments().mid(1);
    if (m_options.runningVersion.isEmpty())
        m_options.runningVersion = m_config.version;
    if (!m_options.startTimer)
        m_options.startTimer = startQTimer;
#if defined(Q_OS_MACOS)
    if (!m_options.install.runAdminScript)
        m_options.install.runAdminScript = [](const QString &script) {
            return QProcess::execute(QStringLiteral("osascript"), {QStringLiteral("-e"), script}) == 0;
        };
#endif
    // What an install cut short left beside the bundle goes now, not only at the next install.
    try {
        removeInstallLeftovers(locateInstalledBundle(m_options.executablePath).path);
        m_canInstall = true;
    } catch (const UpdateError &) {
        // Not a bundle this program may change.
    }
}

SelfUpdater::~SelfUpdater()
{
    // Waiters on these replies are coroutines of an owner that goes with us; none may resume
    // into a half-destroyed object.
    const auto live = m_live;
    for (QNetworkReply *reply : live) {
        reply->disconnect();
        reply->abort();
        delete reply;
    }
}

QByteArray SelfUpdater::userAgent() const
{
    return QByteArrayLiteral("kestrap-link-updater/") + m_config.version.toUtf8();
}

QNetworkReply *SelfUpdater::get(const QUrl &url, const QByteArray &accept)
{
    QNetworkRequest request(url);
    request.setRawHeader(QByteArrayLiteral("Accept"), accept);
    request.setHeader(QNetworkRequest::UserAgentHeader, userAgent());
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    if (m_options.ssl)
        request.setSslConfiguration(*m_options.ssl);
    QNetworkReply *reply = m_nam->get(request);
    m_live.insert(reply);
    return reply;
}

void SelfUpdater::forget(QNetworkReply *reply)
{
    m_live.remove(reply);
    reply->deleteLater();
}

InstalledBundle SelfUpdater::bundle() const
{
    return locateInstalledBundle(m_options.executablePath);
}

QCoro::Task<std::optional<UpdateRelease>> SelfUpdater::check()
{
    const QUrl endpoint = m_config.updateEndpoint;
    if (!endpoint.isValid() || endpoint.scheme() != QLatin1String("https"))
        throw UpdateError(QStringLiteral("The update endpoint must be an https URL: \"%1\"").arg(endpoint.toString()));
    const std::optional<SemVer> running = SemVer::parse(m_options.runningVersion);
    if (!running)
        throw UpdateError(
            QStringLiteral("The running version \"%1\" is not a semantic version").arg(m_options.runningVersion));
    const QStringList keys = m_options.platformKeys;

    QNetworkReply *reply = get(endpoint, QByteArrayLiteral("application/json"));
    const StallWatch stall(m_options.startTimer, CheckStallDeadline, reply);
    const DeadlineWatch deadline(m_options.startTimer, CheckDeadline, reply);
    // The body stays in the reply's buffer until the end; past the cap it is not worth keeping.
    bool tooLarge = false;
    auto capBody = [reply, &tooLarge] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (!tooLarge
            && (reply->bytesAvailable() > MaxManifestBytes
                || (length.isValid() && length.toLongLong() > MaxManifestBytes))) {
            tooLarge = true;
            reply->abort();
        }
    };
    connect(reply, &QNetworkReply::metaDataChanged, this, capBody);
    connect(reply, &QNetworkReply::readyRead, this, capBody);
    QPointer<SelfUpdater> self(this);
    QPointer<QNetworkReply> guard(reply);
    co_await reply;
    if (!self || !guard)
        throw UpdateError(QStringLiteral("The update check was cancelled"));
    reply->disconnect(this);
    forget(reply);
    if (stall.stalled())
        throw UpdateError(stalledText(QStringLiteral("The update check"), CheckStallDeadline));
    if (deadline.expired())
        throw UpdateError(lateText(QStringLiteral("The update check"), CheckDeadline));
    if (tooLarge)
        throw UpdateError(QStringLiteral("The update manifest is larger than %1 bytes").arg(MaxManifestBytes));

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        throw UpdateError(reply->errorString());
    if (status.toInt() == 204)
        co_return std::nullopt;
    if (!isSuccess(status.toInt()))
        throw UpdateError(QStringLiteral("Could not fetch a valid release JSON from the remote"));
    UpdateRelease release = parseUpdateManifest(reply->readAll(), keys);
    if (release.semver > *running)
        co_return release;
    co_return std::nullopt;
}

QCoro::Task<> SelfUpdater::downloadAndInstall(UpdateRelease release, DownloadEvents onEvent)
{
    // Where it goes is known before a byte is fetched: a copy that cannot replace itself says so
    // at once.
    const InstalledBundle target = bundle();
    // The archive comes over https only, as the manifest does: the signature keeps a changed
    // archive out, but not a watcher from learning what is being installed, nor a stale one.
    if (release.url.scheme() != QLatin1String("https"))
        throw UpdateError(QStringLiteral("The update URL must be an https URL: \"%1\"").arg(release.url.toString()));
    const std::optional<SemVer> running = SemVer::parse(m_options.runningVersion);
    if (!running)
        throw UpdateError(
            QStringLiteral("The running version \"%1\" is not a semantic version").arg(m_options.runningVersion));
    const std::optional<SemVer> offered = SemVer::parse(release.version);
    if (!offered || !(*offered > *running))
        throw UpdateError(QCoreApplication::translate("Updater", "Version %1 is not newer than the running version %2")
                              .arg(release.version, m_options.runningVersion));
    const qint64 maxBytes = m_options.maxDownloadBytes;

    QNetworkReply *reply = get(release.url, QByteArrayLiteral("application/octet-stream"));
    QByteArray body;
    bool started = false;
    bool tooLarge = false;
    auto receive = [&] {
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid() || !isSuccess(status.toInt()) || tooLarge) {
            reply->readAll();
            return;
        }
        const QByteArray chunk = reply->readAll();
        if (chunk.isEmpty())
            return;
        if (!started) {
            started = true;
            std::optional<qint64> length;
            const QVariant header = reply->header(QNetworkRequest::ContentLengthHeader);
            if (header.isValid())
                length = header.toLongLong();
            if (length && *length > 0 && *length <= maxBytes)
                body.reserve(*length);
            if (onEvent)
                onEvent(DownloadEvent{DownloadEvent::Kind::Started, length, 0});
        }
        if (body.size() + chunk.size() > maxBytes) {
            tooLarge = true;
            reply->abort();
            return;
        }
        body += chunk;
        if (onEvent)
            onEvent(DownloadEvent{DownloadEvent::Kind::Progress, std::nullopt, chunk.size()});
    };
    connect(reply, &QNetworkReply::readyRead, this, receive);
    const StallWatch stall(m_options.startTimer, DownloadStallDeadline, reply);
    // Until the size is announced the shortest deadline holds; a larger announced size earns a
    // longer one (counted from the headers, which the stall deadline keeps close to the start).
    DeadlineWatch deadline(m_options.startTimer, DownloadDeadline, reply);
    std::chrono::milliseconds allowed = DownloadDeadline;
    connect(reply, &QNetworkReply::metaDataChanged, this, [&] {
        const QVariant header = reply->header(QNetworkRequest::ContentLengthHeader);
        if (!header.isValid())
            return;
        const std::chrono::milliseconds scaled = downloadDeadlineFor(header.toLongLong());
        if (scaled > allowed) {
            allowed = scaled;
            deadline.restart(scaled);
        }
    });

    QPointer<SelfUpdater> self(this);
    QPointer<QNetworkReply> guard(reply);
    co_await reply;
    if (!self || !guard)
        throw UpdateError(QCoreApplication::translate("Updater", "The download was cancelled"));
    if (reply->bytesAvailable() > 0)
        receive();
    reply->disconnect(this);
    forget(reply);

    if (stall.stalled())
        throw UpdateError(downloadStalledText(DownloadStallDeadline));
    if (deadline.expired())
        throw UpdateError(downloadLateText(allowed));
    if (tooLarge)
        throw UpdateError(
            QCoreApplication::translate("Updater", "The update archive is larger than %1 bytes").arg(maxBytes));
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        throw UpdateError(reply->errorString());
    if (!isSuccess(status.toInt())) {
        const QString reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        const QString text = QCoreApplication::translate("Updater", "Download request failed with status: %1 %2")
                                 .arg(status.toInt())
                                 .arg(reason)
                                 .trimmed();
        throw UpdateError(QLatin1Char('`') + text + QLatin1Char('`'));
    }
    if (reply->error() != QNetworkReply::NoError)
        throw UpdateError(reply->errorString());
    if (onEvent)
        onEvent(DownloadEvent{DownloadEvent::Kind::Finished, std::nullopt, 0});

    // The signed comment names the release, so a server cannot offer an old signed archive under
    // a new version: the version signed must be the one offered (and so newer than this one).
    const QByteArray trusted = verifyMinisign(body, QString::fromLatin1(m_config.updatePublicKey), release.signature);
    const QString signedVersion = signedReleaseVersion(trusted);
    const std::optional<SemVer> signedSemver = SemVer::parse(signedVersion);
    if (!signedSemver)
        throw UpdateError(QCoreApplication::translate("Updater", "The signature does not name the version it signs"));
    if (!(*signedSemver == *offered))
        throw UpdateError(
            QCoreApplication::translate("Updater", "The archive is signed as version %1, not the offered version %2")
                .arg(signedVersion, release.version));
    qCInfo(lcUpdate) << "installing" << release.version << "into" << target.path;
    installBundle(body, target, m_options.install);
}

void SelfUpdater::restart()
{
    if (!m_options.restart)
        throw UpdateError(QCoreApplication::translate("Updater", "This program cannot restart itself"));
    // A restart starts the installed bundle's executable, which after an update may not be the
    // file this process was started from.
    QString program = m_options.executablePath;
    try {
        program = bundle().executable;
    } catch (const UpdateError &) {
        // Not a bundle (a build tree): the program restarts itself in place.
    }
    const Result<void> restarted = m_options.restart(program, m_options.arguments);
    if (!restarted.ok)
        throw UpdateError(restarted.error);
}
