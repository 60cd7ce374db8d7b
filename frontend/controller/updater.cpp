#include "controller/updater.h"

#include "clock/clock.h"
#include "controller/activitylog.h"

#include <QLoggingCategory>

#include <cmath>

Q_LOGGING_CATEGORY(lcUpdater, "kestrap.updater")

namespace {
const QString kUnavailable = QStringLiteral("the update service is not available");
}

Updater::Updater(UpdateService *service, ActivityLog *log, Clock &clock, QObject *parent)
    : QObject(parent)
    , m_service(service)
    , m_log(log)
    , m_clock(clock)
{
}

Updater::~Updater() = default;

void Updater::checkForUpdate(bool report)
{
    // The button is disabled meanwhile; a second check would only race the first.
    if (m_checking || m_installing)
        return;
    checkForUpdateTask(report);
}

void Updater::installUpdate()
{
    if (m_installing)
        return;
    installUpdateTask();
}

QCoro::Task<> Updater::checkForUpdateTask(bool report)
{
    QPointer<Updater> self(this);
    setChecking(true);
    try {
        if (!m_service)
            throw UpdateError(kUnavailable);
        const std::optional<UpdateRelease> release = co_await m_service->check();
        if (!self)
            co_return;
        if (release) {
            found(*release);
            if (report)
                log(QStringLiteral("Update available: v") + release->version, Activity::Kind::Success);
        } else if (report) {
            log(QStringLiteral("Kestrap Link is up to date."), Activity::Kind::Success);
        }
    } catch (const std::exception &e) {
        if (!self)
            co_return;
        // The service's text stays on the console: the user only learns that it did not work.
        qCWarning(lcUpdater) << "update check failed:" << e.what();
        if (report)
            log(QStringLiteral("Could not check for updates right now."), Activity::Kind::Error);
    }
    setChecking(false);
}

QCoro::Task<> Updater::installUpdateTask()
{
    QPointer<Updater> self(this);
    setErrorText({});
    setInstalling(true);
    setProgress(0);
    try {
        if (!m_service)
            throw UpdateError(kUnavailable);
        // A fresh check, not the result of the earlier one.
        const std::optional<UpdateRelease> release = co_await m_service->check();
        if (!self)
            co_return;
        if (!release) {
            setInstalling(false);
            setProgress(-1);
            log(QStringLiteral("No update to install right now."), Activity::Kind::Info);
            co_return;
        }

        qint64 total = 0;
        qint64 received = 0;
        auto onEvent = [self, &total, &received](const DownloadEvent &event) {
            if (!self)
                return;
            switch (event.kind) {
            case DownloadEvent::Kind::Started:
                total = event.contentLength.value_or(0);
                break;
            case DownloadEvent::Kind::Progress:
                received += event.chunkLength;
                if (total > 0)
                    self->setProgress(int(std::min<qint64>(100, std::llround(double(received) / double(total) * 100))));
                break;
            case DownloadEvent::Kind::Finished:
                self->setProgress(100);
                break;
            }
        };
        co_await m_service->downloadAndInstall(*release, onEvent);
        if (!self)
            co_return;
        log(QStringLiteral("Update installed — restarting Kestrap Link..."), Activity::Kind::Success);
        co_await m_clock.sleep(RestartPause);
        if (!self)
            co_return;
        if (!m_service)
            throw UpdateError(kUnavailable);
        m_service->restart();
    } catch (const std::exception &e) {
        if (!self)
            co_return;
        const auto *update = dynamic_cast<const UpdateError *>(&e);
        const QString text = update ? update->text() : QString::fromUtf8(e.what());
        log(QStringLiteral("Update could not restart automatically: ") + text
                + QStringLiteral(". Please quit and reopen Kestrap Link."),
            Activity::Kind::Error);
        setErrorText(text);
        setInstalling(false);
        setProgress(-1);
    }
}

void Updater::found(const UpdateRelease &release)
{
    if (m_version != release.version) {
        m_version = release.version;
        emit versionChanged();
    }
    if (!m_available) {
        m_available = true;
        emit availableChanged();
    }
}

void Updater::log(const QString &text, Activity::Kind type)
{
    if (m_log)
        m_log->addEntry(text, type);
}

void Updater::setChecking(bool checking)
{
    if (m_checking == checking)
        return;
    m_checking = checking;
    emit checkingChanged();
}

void Updater::setInstalling(bool installing)
{
    if (m_installing == installing)
        return;
    m_installing = installing;
    emit installingChanged();
}

void Updater::setProgress(int progress)
{
    if (m_progress == progress)
        return;
    m_progress = progress;
    emit progressChanged();
}

void Updater::setErrorText(const QString &text)
{
    if (m_errorText == text)
        return;
    m_errorText = text;
    emit errorTextChanged();
}
