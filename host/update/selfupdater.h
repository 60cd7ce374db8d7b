#pragma once

#include "host/config.h"
#include "host/update/installer.h"
#include "host/update/updateservice.h"

#include <QNetworkAccessManager>
#include <QPointer>
#include <QSet>
#include <QSslConfiguration>

#include <functional>
#include <optional>

class QNetworkReply;
class Shell;

// The update service: checks the configured endpoint, downloads the archive with progress,
// checks its minisign signature, installs it over the running bundle and restarts into it. The
// page's grant is asked through the shell before every operation; the shell's restart starts
// the installed bundle's executable.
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
        // Starts a program without waiting for it; false when it could not be started.
        std::function<bool(const QString &program, const QStringList &arguments)> launch;
    };

    SelfUpdater(const AppConfig &config, Shell *shell, Options options, QObject *parent = nullptr);
    SelfUpdater(const AppConfig &config, Shell *shell, QObject *parent = nullptr);
    ~SelfUpdater() override;

    QCoro::Task<std::optional<UpdateRelease>> check() override;
    QCoro::Task<> downloadAndInstall(UpdateRelease release, DownloadEvents onEvent) override;
    void restart() override;

    // The User-Agent of every request.
    QByteArray userAgent() const;

private:
    void ask(const QString &operation);
    QNetworkReply *get(const QUrl &url, const QByteArray &accept);
    void forget(QNetworkReply *reply);
    void registerHandlers();
    InstalledBundle bundle() const;

    AppConfig m_config;
    QPointer<Shell> m_shell;
    Options m_options;
    QNetworkAccessManager *m_nam;
    QSet<QNetworkReply *> m_live;
};
