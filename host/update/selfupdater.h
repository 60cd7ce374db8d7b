#pragma once

#include "host/config.h"
#include "host/restart.h"
#include "host/result.h"
#include "host/update/installer.h"
#include "host/update/updateservice.h"

#include <QNetworkAccessManager>
#include <QPointer>
#include <QSet>
#include <QSslConfiguration>

#include <functional>
#include <optional>

class QNetworkReply;

// The update service: checks the configured endpoint, downloads the archive with progress,
// checks its minisign signature, installs it over the running bundle and restarts into it
// through the restart entry the host gave it.
class SelfUpdater : public UpdateService
{
    Q_OBJECT
public:
    struct Options
    {
        QString runningVersion; // empty: the configuration's version
        QStringList platformKeys = buildPlatformKeys();
        QString executablePath; // empty: this process's executable
        QStringList arguments; // the arguments a restart passes on; unset: this process's
        bool argumentsSet = false;
        std::optional<QSslConfiguration> ssl; // tests trust their own CA here
        qint64 maxDownloadBytes = qint64(1) * 1024 * 1024 * 1024;
        InstallOptions install;
        // The host's restart (host/restart.h). Unset: this program cannot restart itself, and
        // restart() says so.
        RestartEntry restart;
        // The timers of the stall deadlines. Unset: QTimer.
        UpdateTimerStart startTimer;
    };

    // A check that hears nothing for this long fails, and so does a download that stalls for
    // this long; any byte that arrives starts the wait again, so a slow trickle keeps them going.
    static constexpr std::chrono::milliseconds CheckStallDeadline{20000};
    static constexpr std::chrono::milliseconds DownloadStallDeadline{30000};
    // However the bytes arrive, a check ends within this, and a download within the time its
    // announced size takes at DownloadSlowestRate, and never sooner than DownloadDeadline: a peer
    // sending a byte now and then cannot hold either open for ever.
    static constexpr std::chrono::milliseconds CheckDeadline{60000};
    static constexpr std::chrono::milliseconds DownloadDeadline{10 * 60 * 1000};
    static constexpr qint64 DownloadSlowestRate = 16 * 1024; // bytes a second
    // No manifest comes near this; a larger body fails the check.
    static constexpr qint64 MaxManifestBytes = 64 * 1024;
    // The overall deadline of a download of `contentLength` bytes (none when unknown).
    static std::chrono::milliseconds downloadDeadlineFor(std::optional<qint64> contentLength);

    SelfUpdater(AppConfig config, Options options, QObject *parent = nullptr);
    ~SelfUpdater() override;

    QCoro::Task<std::optional<UpdateRelease>> check() override;
    QCoro::Task<> downloadAndInstall(UpdateRelease release, DownloadEvents onEvent) override;
    // Hands over to the installed bundle's executable, with the arguments this program had.
    void restart() override;
    // Whether the executable runs from a bundle an install may replace, as found at construction.
    bool canInstall() const override { return m_canInstall; }

    // The User-Agent of every request.
    QByteArray userAgent() const;

private:
    QNetworkReply *get(const QUrl &url, const QByteArray &accept);
    void forget(QNetworkReply *reply);
    InstalledBundle bundle() const;

    AppConfig m_config;
    Options m_options;
    QNetworkAccessManager *m_nam;
    QSet<QNetworkReply *> m_live;
    bool m_canInstall = false;
};
