/*
 * Runs update checks and installs as detached coroutines and publishes their state (checking,
 * installing, progress, error text, the version and notes found, the answer to a reported check)
 * as properties whose setters emit only on a change. fromService turns the service's UpdateError
 * into a Failure, so the install path can tell a refusal from other failures. Each task watches
 * m_lifetime and returns after each await once the updater is gone. An install checks again,
 * downloads with progress, waits RestartPause, then asks the service to restart.
 */
#include "controller/updater.h"

#include "clock/clock.h"
#include "clock/failure.h"
#include "controller/logging.h"

#include <QLoggingCategory>

#include <cmath>

namespace {

// The update service fails with the host's own UpdateError; past this point the front end sees
// its Failure of kind Update, a refusal told apart by its code.
Failure updateFailure(const UpdateError &e)
{
    // A refused update carries the code UpdateRefused; any other error carries no code.
    return Failure(Failure::Kind::Update, e.text(),
        e.refused() ? std::optional<int>(Failure::UpdateRefused) : std::optional<int>());
}

// Rethrows the service's UpdateError as a Failure; other exceptions pass through unchanged.
template<typename T>
QCoro::Task<T> fromService(QCoro::Task<T> task)
{
    try {
        co_return co_await std::move(task);
    } catch (const UpdateError &e) {
        throw updateFailure(e);
    }
}

} // namespace

Updater::Updater(UpdateService &service, Clock &clock, QObject *parent)
    : QObject(parent)
    , m_service(service)
    , m_clock(clock)
{
}

Updater::~Updater()
{
    m_lifetime.end();
}

UpdateTimerStart Updater::timersOn(Clock &clock)
{
    return [&clock](std::chrono::milliseconds interval, std::function<void()> expired) -> std::unique_ptr<QObject> {
        std::unique_ptr<ClockTimer> timer = clock.createTimer();
        timer->setSingleShot(true);
        // The timer is the context, so the callback's connection goes when the timer is deleted.
        connect(timer.get(), &ClockTimer::timeout, timer.get(), std::move(expired));
        timer->start(interval);
        return timer;
    };
}

void Updater::checkForUpdate(bool report)
{
    // The button is disabled meanwhile; a second check would only race the first.
    if (m_checking || m_installing)
        return;
    detach(checkForUpdateTask(report));
}

void Updater::installUpdate()
{
    // A check under way does not block an install, which runs its own check.
    if (m_installing)
        return;
    detach(installUpdateTask());
}

QCoro::Task<> Updater::checkForUpdateTask(bool report)
{
    const auto alive = m_lifetime.watch();
    setChecking(true);
    // Only a reported check resets and sets the answer and logs its outcome; a silent one only
    // updates what was found.
    if (report)
        setAnswer(CheckAnswer::NoAnswer);
    try {
        const std::optional<UpdateRelease> release = co_await fromService(m_service.check());
        if (!alive)
            co_return;
        if (release) {
            found(*release);
            if (report) {
                emit logged(tr("Update available: v%1").arg(release->version), Activity::Kind::Success);
                setAnswer(CheckAnswer::UpdateFound);
            }
        } else if (report) {
            emit logged(tr("Kestrap Link is up to date."), Activity::Kind::Success);
            setAnswer(CheckAnswer::UpToDate);
        }
    } catch (const std::exception &e) {
        if (!alive)
            co_return;
        // The service's text stays on the console: the user only learns that it did not work.
        qCWarning(lcController) << "update check failed:" << e.what();
        if (report) {
            emit logged(tr("Could not check for updates right now."), Activity::Kind::Error);
            setAnswer(CheckAnswer::CheckFailed);
        }
    }
    // Reached after success and after a failure, but not when the updater died meanwhile.
    setChecking(false);
}

QCoro::Task<> Updater::installUpdateTask()
{
    const auto alive = m_lifetime.watch();
    setErrorText({});
    setInstalling(true);
    // 0 shows the bar at once; -1 marks that no install runs.
    setProgress(0);
    try {
        // A fresh check, not the result of the earlier one.
        const std::optional<UpdateRelease> release = co_await fromService(m_service.check());
        if (!alive)
            co_return;
        if (!release) {
            setInstalling(false);
            setProgress(-1);
            emit logged(tr("No update to install right now."), Activity::Kind::Info);
            co_return;
        }

        qint64 total = 0;
        qint64 received = 0;
        // total and received live in the coroutine frame. Example: a length of 2000 with chunks of
        // 500 and 499 gives 25, then llround(49.95) = 50; with no length, total stays 0 and
        // progress holds at 0 until Finished sets 100.
        auto onEvent = [this, alive, &total, &received](const DownloadEvent &event) {
            if (!alive)
                return;
            switch (event.kind) {
            case DownloadEvent::Kind::Started:
                total = event.contentLength.value_or(0);
                break;
            case DownloadEvent::Kind::Progress:
                received += event.chunkLength;
                if (total > 0)
                    setProgress(int(std::min<qint64>(100, std::llround(double(received) / double(total) * 100))));
                break;
            case DownloadEvent::Kind::Finished:
                setProgress(100);
                break;
            }
        };
        co_await fromService(m_service.downloadAndInstall(*release, onEvent));
        if (!alive)
            co_return;
        emit logged(tr("Update installed — restarting Kestrap Link..."), Activity::Kind::Success);
        // Lets the success line be seen before the restart.
        co_await m_clock.sleep(RestartPause, this);
        if (!alive)
            co_return;
        try {
            // restart is not a task, so its UpdateError is converted here instead of by
            // fromService.
            m_service.restart();
        } catch (const UpdateError &e) {
            throw updateFailure(e);
        }
    } catch (const Failure &failure) {
        if (!alive)
            co_return;
        if (failure.code() == Failure::UpdateRefused) {
            // Nothing changed and restarting would not help: the service's text says what to do.
            emit logged(failure.text(), Activity::Kind::Error);
            setErrorText(failure.text());
            setInstalling(false);
            setProgress(-1);
            co_return;
        }
        // Any other Failure, from the check, the download or the restart, ends through
        // installFailed.
        installFailed(failure.text());
    } catch (const std::exception &e) {
        if (!alive)
            co_return;
        // Exceptions that are not Failures reach the same ending with their what() text.
        installFailed(QString::fromUtf8(e.what()));
    }
}

// Example: "disk full" logs "Update could not restart automatically: disk full. Please quit and
// reopen...", while the error box keeps "disk full" without the added stop.
void Updater::installFailed(const QString &text)
{
    // Some of the service's texts end their last sentence themselves.
    // A Japanese text ends with its own full stop.
    const bool ended = text.endsWith(QLatin1Char('.')) || text.endsWith(QChar(0x3002));
    const QString sentence = ended ? text : text + QLatin1Char('.');
    emit logged(tr("Update could not restart automatically: %1 Please quit and reopen Kestrap Link.").arg(sentence),
        Activity::Kind::Error);
    setErrorText(text);
    setInstalling(false);
    setProgress(-1);
}

void Updater::found(const UpdateRelease &release)
{
    // Each field emits only when it changed, so a repeated check of the same release emits
    // nothing; available is never set back to false here.
    if (m_version != release.version) {
        qCInfo(lcController).noquote() << "update offered: version" << release.version;
        m_version = release.version;
        emit versionChanged();
    }
    if (m_notes != release.notes) {
        m_notes = release.notes;
        emit notesChanged();
    }
    if (!m_available) {
        m_available = true;
        emit availableChanged();
    }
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

void Updater::setAnswer(CheckAnswer answer)
{
    if (m_answer == answer)
        return;
    m_answer = answer;
    emit answerChanged();
}
