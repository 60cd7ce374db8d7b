#pragma once

#include "host/config.h"
#include "host/result.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWindow>

#include <functional>

// The few services of the desktop the front end uses: who this program is, opening a link in the
// default browser, hiding the main window, and the restart into an update. The view is compiled
// in and loads nothing from outside; what a URL may lead to is the one thing guarded here.
class Shell : public QObject
{
    Q_OBJECT
public:
    explicit Shell(const AppConfig &config, QObject *parent = nullptr);

    QString applicationVersion() const { return m_version; }
    QString displayName() const { return m_displayName; }

    // Opens a mailto, tel, http or https URL (the last two with a host) in the default handler.
    // Anything else is refused, logged and never reaches the opener.
    Result<void> openUrl(const QString &url) const;

    // The window the view lives in; hideWindow does nothing before there is one.
    void setMainWindow(QWindow *window);
    QWindow *mainWindow() const { return m_window; }
    void hideWindow();

    // Lets go of what the successor must find free (setBeforeRestart), starts `program` with
    // `arguments` and ends this program with status 0. When the successor cannot be started the
    // failure says so and this program runs on.
    Result<void> restart(const QString &program, const QStringList &arguments);
    // Run first by restart(): the host lets go of the lock that keeps the program to one running
    // copy, which the successor would otherwise find taken.
    void setBeforeRestart(std::function<void()> hook) { m_beforeRestart = std::move(hook); }

    // Who opens URLs (the desktop's default handler) and who starts the successor (a detached
    // process); tests record instead.
    using UrlOpener = std::function<bool(const QUrl &)>;
    void setUrlOpener(UrlOpener opener) { m_opener = std::move(opener); }
    using Launcher = std::function<bool(const QString &program, const QStringList &arguments)>;
    void setLauncher(Launcher launcher) { m_launch = std::move(launcher); }

private:
    QString m_version;
    QString m_displayName;
    QPointer<QWindow> m_window;
    UrlOpener m_opener;
    Launcher m_launch;
    std::function<void()> m_beforeRestart;
};
