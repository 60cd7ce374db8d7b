#pragma once

// A scripted update service for the page logic: each check answers with the next scripted
// outcome (an update, nothing, or a failure text), optionally held until the test releases it;
// a download plays its scripted progress messages and then fails or completes. `installable`
// says whether this copy can replace itself; set it before the Updater is made.

#include "host/update/updateservice.h"

#include <QCoroSignal>
#include <QList>
#include <QStringList>

#include <variant>

class FakeUpdateService : public UpdateService
{
    Q_OBJECT
public:
    struct Nothing
    {
    };
    struct Failure
    {
        QString text;
    };
    using CheckOutcome = std::variant<UpdateRelease, Nothing, Failure>;

    static UpdateRelease release(const QString &version, const QString &notes = {})
    {
        UpdateRelease r;
        r.version = version;
        r.notes = notes;
        r.url = QUrl(QStringLiteral("https://127.0.0.1/kestrap-link.tar.gz"));
        r.signature = QStringLiteral("sig");
        return r;
    }

    QList<CheckOutcome> checks; // consumed in order; the last one repeats
    bool holdChecks = false;
    bool holdEvents = false; // each progress message waits for release()
    QList<DownloadEvent> events; // played by a download
    QString downloadFailure; // empty: the install completes
    bool downloadRefused = false; // the failure is a refusal that changed nothing
    QString restartFailure;
    bool installable = true;

    int checkCount = 0;
    QStringList downloads; // versions asked for
    int restarts = 0;
    int eventsPlayed = 0;

    // Lets a held check or progress message go on. One at a time: wait for its effect before
    // the next release.
    void release() { emit released(); }

    QCoro::Task<std::optional<UpdateRelease>> check() override
    {
        ++checkCount;
        const CheckOutcome outcome = checks.isEmpty() ? CheckOutcome(Nothing{})
            : checks.size() > 1                       ? checks.takeFirst()
                                                      : checks.first();
        if (holdChecks)
            co_await qCoro(this, &FakeUpdateService::released);
        if (const auto *failure = std::get_if<Failure>(&outcome))
            throw UpdateError(failure->text);
        if (const auto *found = std::get_if<UpdateRelease>(&outcome))
            co_return *found;
        co_return std::nullopt;
    }

    QCoro::Task<> downloadAndInstall(UpdateRelease release, DownloadEvents onEvent) override
    {
        downloads << release.version;
        for (const DownloadEvent &event : std::as_const(events)) {
            if (holdEvents)
                co_await qCoro(this, &FakeUpdateService::released);
            onEvent(event);
            ++eventsPlayed;
        }
        if (!downloadFailure.isEmpty())
            throw UpdateError(
                downloadFailure, downloadRefused ? UpdateError::Reason::Refused : UpdateError::Reason::Failed);
        co_return;
    }

    void restart() override
    {
        ++restarts;
        if (!restartFailure.isEmpty())
            throw UpdateError(restartFailure);
    }

    bool canInstall() const override { return installable; }

    static DownloadEvent started(std::optional<qint64> length) { return {DownloadEvent::Kind::Started, length, 0}; }
    static DownloadEvent progress(qint64 n) { return {DownloadEvent::Kind::Progress, std::nullopt, n}; }
    static DownloadEvent finished() { return {DownloadEvent::Kind::Finished, std::nullopt, 0}; }

signals:
    void released();
};
