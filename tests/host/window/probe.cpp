// A test-only stand-in for kestrap-link: the same host, configuration and page, with a few ways
// to steer it from the outside so a test can observe the real process and its exit status.
//
//   kestrap-host-probe                         behaves like kestrap-link
//   kestrap-host-probe quit-from-tray         closes the window, checks the program lives on,
//                                             then chooses "Quit Kestrap Link" in the tray menu
//   kestrap-host-probe fail-config <text>     the configuration builder fails with <text>
//
// The configuration's data folder is taken from XDG_DATA_HOME, which every test sets, so the
// probe never touches a real session file.

#include "host/config.h"
#include "host/host.h"
#include "view/page.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <QWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>
#include <stdexcept>
#include <string>

Q_IMPORT_QML_PLUGIN(Kestrap_LinkPlugin)

namespace {

QWindow *findMainWindow()
{
    for (QWindow *window : QGuiApplication::topLevelWindows())
        if (window->objectName() == QLatin1String("main"))
            return window;
    return nullptr;
}

QAction *findTrayAction(const QString &id)
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *menu = qobject_cast<QMenu *>(widget))
            for (QAction *action : menu->actions())
                if (action->objectName() == id)
                    return action;
    return nullptr;
}

void say(const char *line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

// Runs once the event loop is up: hide the window the way the user does, let the loop turn for
// a while, then quit from the tray as the user would.
void scheduleQuitFromTray()
{
    QTimer::singleShot(0, [] {
        QWindow *window = findMainWindow();
        if (!window || !window->isVisible()) {
            say("probe: the main window is not shown at start");
            QCoreApplication::exit(3);
            return;
        }
        window->close();
        QTimer::singleShot(200, [] {
            QWindow *window = findMainWindow();
            if (!window || window->isVisible()) {
                say("probe: closing did not hide the window");
                QCoreApplication::exit(3);
                return;
            }
            say("probe: window hidden, still running");
            QAction *quit = findTrayAction(QStringLiteral("quit"));
            if (!quit) {
                say("probe: no quit item in the tray menu");
                QCoreApplication::exit(3);
                return;
            }
            quit->trigger();
        });
    });
}

} // namespace

int main(int argc, char **argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    const std::string failure = argc > 2 ? argv[2] : "";

    ConfigBuilder builder = [] {
        ConfigTables tables = buildConfigTables();
        const QString xdgData = qEnvironmentVariable("XDG_DATA_HOME");
        if (!xdgData.isEmpty())
            tables.config.dataDirOverride = xdgData + QStringLiteral("/com.kestrap.link");
        return tables;
    };
    if (mode == "fail-config")
        builder = [failure]() -> ConfigTables { throw std::runtime_error(failure); };

    PageFactory page = [mode](HostServices &services) {
        loadFrontEnd(services);
        if (mode == "quit-from-tray")
            scheduleQuitFromTray();
    };
    return runHost(argc, argv, builder, page, QUrl(QStringLiteral("qrc:/qt/qml/Kestrap/Link/Main.qml")));
}
