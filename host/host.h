#pragma once

#include "host/config.h"

#include <QUrl>

#include <functional>
#include <memory>

class CommandChannel;
class OsActions;
class QApplication;
class QMenu;
class QQmlApplicationEngine;
class QQuickWindow;
class QSystemTrayIcon;
class SessionStore;
class Shell;
class TrayController;

// What the host hands the page when it loads: the tables, the command channel and the shell
// facade, and the engine that will load the page.
struct HostServices
{
    const ConfigTables *tables = nullptr;
    CommandChannel *channel = nullptr;
    Shell *shell = nullptr;
    QQmlApplicationEngine *engine = nullptr;
};

// Creates the front end's objects and makes them reachable from the view. Runs just before the
// page is loaded into the main window.
using PageFactory = std::function<void(HostServices &)>;

// The running host: the application object's companions, the main window and the tray.
class Host
{
public:
    Host(ConfigTables tables, PageFactory page, QUrl pageUrl);
    ~Host();

    // Start-up steps 2 to 5. Needs a QApplication. Throws std::runtime_error on a fatal failure.
    void start();

    QQuickWindow *mainWindow() const;
    QSystemTrayIcon *trayIcon() const;
    QMenu *trayMenu() const;
    TrayController *tray() const;
    CommandChannel *channel() const;
    Shell *shell() const;
    const ConfigTables &tables() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// Builds the configuration tables on a thread with an 8 MiB stack and joins it. On failure writes
// one line to standard error and exits with status 101.
ConfigTables buildTablesOnLargeStack(const ConfigBuilder &builder);

// The whole program: start-up sequence and event loop. Returns the exit status.
int runHost(int argc, char **argv, const ConfigBuilder &builder, const PageFactory &page, const QUrl &pageUrl);
