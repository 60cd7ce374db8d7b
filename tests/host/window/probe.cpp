// A test-only stand-in for kestrap-link: the same host, configuration and page, with a few ways
// to steer it from the outside so a test can observe the real process and its exit status.
//
//   kestrap-host-probe                         behaves like kestrap-link
//   kestrap-host-probe quit-from-tray         closes the window, checks the program lives on,
//                                             then chooses "Quit Kestrap Link" in the tray menu
//   kestrap-host-probe fail-config <text>     the configuration builder fails with <text>
//   kestrap-host-probe watch [options]        says "probe: running" once started, "probe:
//                                             window shown" each time a main window comes into view
//                                             and "probe: tray menu shown"/"hidden" for the tray menu
//   kestrap-host-probe no-tray                as on a desktop without a tray: closes the window,
//                                             reports its state, then quits from the tray menu
//   kestrap-host-probe restart-once           asks for the restart into an update; the restarted
//                                             process (which finds restart.marker) writes
//                                             restarted.txt (its process id and arguments) in
//                                             the data folder and quits
// Every mode but the first is taken off the command line; the rest goes to the host.
//
// With KESTRAP_PROBE_PEERS="<obs> <cloud> <chat>" the probe talks to those peers.
// The configuration's data folder is taken from XDG_DATA_HOME, which every test sets, so the
// probe never touches a real session file.

#include "host/config.h"
#include "host/desktop/host.h"
#include "view/page.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <QWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>
#include <algorithm>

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

// Each main window the program builds (it builds one again after releasing it in the tray, and
// none at a start for the tray until it is shown) says when it comes into view.
class WindowWatch : public QObject
{
protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Show && event->type() != QEvent::WindowStateChange)
            return false;
        auto *window = qobject_cast<QWindow *>(watched);
        if (!window || window->objectName() != QLatin1String("main"))
            return false;
        // Looked at once the change is complete.
        QTimer::singleShot(0, window, [window] {
            if (window->isVisible() && !(window->windowStates() & Qt::WindowMinimized))
                say("probe: window shown");
        });
        return false;
    }
};

void watchWindow()
{
    QTimer::singleShot(0, [] {
        auto *watch = new WindowWatch;
        watch->setParent(qApp); // ends with the application
        qApp->installEventFilter(watch);
        // The tray menu as the desktop shows it: each time it comes up and goes away.
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *menu = qobject_cast<QMenu *>(widget)) {
                QObject::connect(menu, &QMenu::aboutToShow, menu, [menu] {
                    // Shown for real once the event loop has had its turn.
                    QTimer::singleShot(0, menu, [menu] {
                        if (menu->isVisible())
                            say("probe: tray menu shown");
                    });
                });
                QObject::connect(menu, &QMenu::aboutToHide, menu, [] { say("probe: tray menu hidden"); });
            }
        }
        say("probe: running");
    });
}

void closeWithoutTray()
{
    QTimer::singleShot(0, [] {
        QWindow *window = findMainWindow();
        window->close();
        QTimer::singleShot(200, [window] {
            window->close();
            QTimer::singleShot(200, [window] {
                const bool minimised = window->isVisible() && (window->windowStates() & Qt::WindowMinimized);
                say(minimised ? "probe: window minimised" : "probe: window not minimised");
                if (QAction *quit = findTrayAction(QStringLiteral("quit")))
                    quit->trigger();
            });
        });
    });
}

QString dataFolder()
{
    return qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/com.kestrap.link");
}

void restartOnce(RestartEntry restart)
{
    QTimer::singleShot(0, [restart] {
        QDir().mkpath(dataFolder());
        QFile marker(dataFolder() + QStringLiteral("/restart.marker"));
        if (!marker.exists()) {
            marker.open(QIODevice::WriteOnly);
            marker.close();
            say("probe: restarting");
            const Result<void> restarted =
                restart(QCoreApplication::applicationFilePath(), QCoreApplication::arguments().mid(1));
            // The test waits for the successor; without one it hears why at once.
            if (!restarted.ok) {
                say(qPrintable(QStringLiteral("probe: restart failed: ") + restarted.error));
                QCoreApplication::exit(1);
            }
            return;
        }
        QFile done(dataFolder() + QStringLiteral("/restarted.txt"));
        done.open(QIODevice::WriteOnly);
        done.write(QByteArray::number(QCoreApplication::applicationPid()) + " "
            + QCoreApplication::arguments().mid(1).join(QLatin1Char(' ')).toUtf8());
        done.close();
        if (QAction *quit = findTrayAction(QStringLiteral("quit")))
            quit->trigger();
    });
}

} // namespace

int main(int argc, char **argv)
{
    std::string mode = argc > 1 ? argv[1] : "";
    // The restarted process learns its part from its environment, which it inherits.
    if (qEnvironmentVariable("KESTRAP_PROBE_MODE") == QLatin1String("restart-once"))
        mode = "restart-once";
    const std::string failure = argc > 2 ? argv[2] : "";
    // The probe's own words are taken off the command line; the rest is the program's.
    std::vector<char *> args(argv, argv + argc);
    if (mode == "quit-from-tray" || mode == "watch" || mode == "no-tray")
        args.erase(args.begin() + 1);
    else if (mode == "fail-config")
        args.erase(args.begin() + 1, args.begin() + std::min(argc, 3));
    else if (mode == "restart-once" && argc > 1 && std::string(argv[1]) == mode)
        args.erase(args.begin() + 1);
    if (mode == "restart-once")
        qputenv("KESTRAP_PROBE_MODE", "restart-once");
    int count = int(args.size());
    args.push_back(nullptr);

    ConfigBuilder builder = [] {
        AppConfig config = buildAppConfig();
        // A test program asks no update service: nothing it does may leave this machine.
        config.updateEndpoint = QUrl();
        const QString xdgData = qEnvironmentVariable("XDG_DATA_HOME");
        if (!xdgData.isEmpty())
            config.dataDirOverride = xdgData + QStringLiteral("/com.kestrap.link");
        // Peers a test runs: "<obs url> <cloud base url> <chat url>".
        const QStringList peers =
            qEnvironmentVariable("KESTRAP_PROBE_PEERS").split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (peers.size() == 3) {
            config.obsUrl = QUrl(peers.at(0));
            config.cloudApiBaseUrl = QUrl(peers.at(1));
            config.chatEndpoint = QUrl(peers.at(2));
        }
        return config;
    };
    if (mode == "fail-config")
        builder = [failure]() -> AppConfig { throw std::runtime_error(failure); };

    PageFactory page = [mode](HostServices &services) {
        loadFrontEnd(services);
        if (mode == "quit-from-tray")
            scheduleQuitFromTray();
        else if (mode == "watch")
            watchWindow();
        else if (mode == "no-tray")
            closeWithoutTray();
        else if (mode == "restart-once")
            restartOnce(services.restart);
    };
    HostOptions options;
    // The offscreen platform has no tray; these modes play on a desktop that has one.
    const bool tray = mode != "no-tray";
    options.trayAvailable = [tray] { return tray; };
    return runHost(
        count, args.data(), builder, page, QUrl(QStringLiteral("qrc:/qt/qml/Kestrap/Link/Main.qml")), options);
}
