#pragma once

#include "host/config.h"
#include "host/restart.h"

#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>

class Notifier;
class ObsSettingsSource;
class QApplication;
class QMenu;
class QObject;
class QQmlApplicationEngine;
class QQmlEngine;
class QQuickWindow;
class QSystemTrayIcon;
class SessionStorage;
class Shell;
class SystemActions;
class TrayController;

// What the host hands the page when it loads: the configuration, the typed services the front
// end reaches the session file, the operating system and the desktop through, and the engine
// that will load the page first. Each outlives the front end.
struct HostServices
{
    const AppConfig *config = nullptr;
    SessionStorage *sessions = nullptr;
    SystemActions *system = nullptr;
    // OBS's own WebSocket settings on this computer, read and never written.
    const ObsSettingsSource *obsSettings = nullptr;
    Shell *shell = nullptr;
    // The restart into an update, handed to the update service as it is.
    RestartEntry restart;
    // The engine that loads the page first; null when the program starts for the tray, where no
    // window is built until the user opens it. The window and its engine are released a few
    // seconds after the window was closed into the tray and built again when it is shown, so the
    // front end must not live in this engine: it belongs to `owner`.
    QQmlApplicationEngine *engine = nullptr;
    // Desktop notifications shown while the window is out of sight; the front end's events are
    // connected to its slots.
    Notifier *notifier = nullptr;
    // Parent for the front end's objects: lives from before the first window until after the
    // last, and goes before the services above.
    QObject *owner = nullptr;
    // Set by the page factory: hands the front end to each engine the host builds, just before
    // that engine loads the page (the first one, and each one built when the window is shown
    // again after it was released).
    std::function<void(QQmlApplicationEngine &)> attachView;
    // Set by the page factory: lets go of what only a window needed, once the released window and
    // its engine are gone (before the memory is handed back). The next attachView() takes it up
    // again.
    std::function<void()> detachView;
};

// Starts a single-shot timer that calls `expired` once `interval` has passed; destroying what it
// returns stops it. Whoever owns the time (a QTimer in the shipped program, a test's fake clock)
// decides when it expires.
using HostTimerStart =
    std::function<std::unique_ptr<QObject>(std::chrono::milliseconds interval, std::function<void()> expired)>;

// How the host fits into the desktop it finds. The defaults are the shipped program's.
struct HostOptions
{
    // Whether the desktop shows tray icons. Without one, closing the window minimises it so it
    // can always be found again.
    std::function<bool()> trayAvailable;
    // Start without showing the window (--hidden). With a tray, no window is built until it is
    // shown.
    bool startHidden = false;
    // How long the window stays built after it was closed into the tray: then it and its QML
    // engine are released (the program keeps running without them) and built again when the
    // window is shown. Without a tray the window is only ever minimised, and stays.
    std::chrono::milliseconds releaseViewAfter{5000};
    // The timer for that delay; a QTimer when unset.
    HostTimerStart startTimer;
    // Runs just before the program starts its successor (the restart into an update).
    std::function<void()> beforeRestart;
    // runHost only: where the single-instance lock and socket live (empty: the user's runtime
    // folder), and the log file's cap.
    QString instanceFolder;
    qint64 logMaxBytes = qint64{512} * 1024;
};

// Creates the front end's objects and makes them reachable from the view. Runs just before the
// page is loaded into the main window.
using PageFactory = std::function<void(HostServices &)>;

// The running host: the application object's companions, the main window and the tray.
class Host
{
public:
    Host(AppConfig config, PageFactory page, QUrl pageUrl, HostOptions options = {});
    ~Host();

    // Builds the window with the page, the services the page calls and the tray icon, in the
    // order the page needs them. Needs a QApplication. Throws std::runtime_error on a fatal
    // failure, since a program without its window or tray cannot be used.
    void start();

    // A later start of the program was handed over (its arguments, without the program name):
    // bring the window forward, unless it asked to stay in the tray.
    void activate(const QStringList &arguments);

    // Shows the main window, building it first when it was released (or never built), on the
    // screen and with the geometry and state it last had; brings it forward and focuses it.
    QQuickWindow *showWindow();

    bool trayAvailable() const;
    Notifier *notifier() const;
    // The main window and the engine that loaded it; both null while the window is released.
    QQuickWindow *mainWindow() const;
    QQmlEngine *viewEngine() const;
    QSystemTrayIcon *trayIcon() const;
    QMenu *trayMenu() const;
    TrayController *tray() const;
    Shell *shell() const;
    const AppConfig &config() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// Builds the configuration on a thread with an 8 MiB stack and joins it. On failure writes one
// line to standard error and exits with status 101.
AppConfig buildConfigOnLargeStack(const ConfigBuilder &builder);

// The whole program: command line, single instance, log file, start-up sequence and event loop.
// Returns the exit status: 0 also for --help, --version and a start handed to the running copy;
// 1 when no display can be opened or the running copy does not answer; 2 for a command line that
// cannot be understood; 101 for a configuration that cannot be built.
int runHost(int argc, char **argv, const ConfigBuilder &builder, const PageFactory &page, const QUrl &pageUrl,
    HostOptions options = {});

// The renderer the window draws with, chosen before the application starts: Qt Quick's software
// renderer (the same pictures for this interface at a fraction of the memory), unless the user
// picked one through Qt's own switches (QT_QUICK_BACKEND, QSG_RHI_BACKEND).
void chooseSceneGraphBackend();
