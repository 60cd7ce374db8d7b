// The processes the memory benchmark measures (run.sh reads their /proc figures from outside):
//
//   kestrap-bench-memory app [hide-after <s>] [--hidden]
//                                  the real host and page, as kestrap-link (--hidden as at login);
//                                  with KESTRAP_BENCH_PEERS="<obs> <cloud> <chat>" it points at
//                                  those peers and starts linked. SIGUSR1 chooses the tray menu's
//                                  item that opens the window, as a click on it does; SIGUSR2 closes
//                                  the window into the tray again (and it says "hidden" again)
//   kestrap-bench-memory bare      a bare Qt Quick window of the same size, for comparison
//
// The fake peers run in a program of their own (kestrap-bench-peers), so this one carries nothing
// that kestrap-link does not, and a copy of it can be measured inside the portable bundle.
//
// Every process prints "ready" once its window has drawn its first frame (started --hidden: once
// it runs); the program also prints "hidden" when it hid its window, "connected" once linked
// with OBS identified, and "shown-again <ms since the epoch>" at the first frame of each window
// built after the first (a later start brings it back).

#include "controller/linkcontroller.h"
#include "host/config.h"
#include "host/desktop/host.h"
#include "host/sessionstore.h"
#include "host/shell.h"
#include "view/page.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QPointer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQuickView>
#include <QQuickWindow>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <QtQml/qqmlextensionplugin.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

Q_IMPORT_QML_PLUGIN(Kestrap_LinkPlugin)

namespace {

void say(const char *line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

// Says the line at the window's first frame, once (two frames may come before an object deleted
// later has gone).
void sayOnFirstFrame(QQuickWindow *window, std::function<QString()> line)
{
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(window, &QQuickWindow::frameSwapped, window, [connection, line] {
        QObject::disconnect(*connection);
        say(qPrintable(line()));
    });
}

void sayReadyOnFirstFrame(QQuickWindow *window)
{
    sayOnFirstFrame(window, [] { return QStringLiteral("ready"); });
}

// A main window built again (shown from the tray or by a later start after it was released)
// says "shown-again <ms since the epoch>" when it has drawn its first frame.
class ShownAgain : public QObject
{
public:
    // The window of the start, which is not built again.
    QPointer<QQuickWindow> m_last;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *window = event->type() == QEvent::Show ? qobject_cast<QQuickWindow *>(watched) : nullptr;
        if (!window || window->objectName() != QLatin1String("main") || window == m_last)
            return false;
        m_last = window;
        sayOnFirstFrame(
            window, [] { return QStringLiteral("shown-again %1").arg(QDateTime::currentMSecsSinceEpoch()); });
        return false;
    }
};

// Signals from the benchmark's script, handed to the event loop through a pipe.
int signalPipe[2] = {-1, -1};

void onSignal(int number)
{
    const char c = number == SIGUSR1 ? 's' : 'h';
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &c, 1);
}

// The tray menu's item that opens the window.
QAction *trayShowItem()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        for (QAction *action : widget->actions())
            if (action->objectName() == QLatin1String("show"))
                return action;
    return nullptr;
}

void listenForSignals(Shell *shell)
{
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        qFatal("no pipe for the benchmark's signals");
    auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, shell);
    QObject::connect(notifier, &QSocketNotifier::activated, shell, [shell] {
        char c = 0;
        while (::read(signalPipe[0], &c, 1) == 1) {
            if (c == 's') {
                QAction *show = trayShowItem();
                if (!show)
                    qFatal("the tray menu has no item that opens the window");
                show->trigger();
            } else {
                shell->hideWindow();
                say("hidden");
            }
        }
    });
    struct sigaction action = {};
    action.sa_handler = &onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGUSR1, &action, nullptr);
    sigaction(SIGUSR2, &action, nullptr);
}

QQuickWindow *mainWindow()
{
    for (QWindow *window : QGuiApplication::topLevelWindows())
        if (window->objectName() == QLatin1String("main"))
            return qobject_cast<QQuickWindow *>(window);
    return nullptr;
}

int runBare(int argc, char **argv)
{
    chooseSceneGraphBackend();
    QGuiApplication app(argc, argv);
    QQuickView view;
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    QQmlComponent component(view.engine());
    component.setData(
        QByteArrayLiteral("import QtQuick\n"
                          "Rectangle { color: \"#0b0d12\"\n"
                          "  Text { anchors.centerIn: parent; color: \"white\"; text: \"Kestrap Link\" } }"),
        QUrl());
    view.setContent(QUrl(), &component, component.create());
    view.resize(460, 720);
    sayReadyOnFirstFrame(&view);
    view.show();
    return QGuiApplication::exec();
}

} // namespace

int main(int argc, char **argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "bare")
        return runBare(argc, argv);
    if (mode != "app") {
        std::fprintf(stderr, "usage: kestrap-bench-memory app [hide-after <s>] [--hidden] | bare\n");
        return 2;
    }
    int hideAfter = -1;
    bool hidden = false;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "hide-after") == 0 && i + 1 < argc)
            hideAfter = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--hidden") == 0)
            hidden = true;
    }
    // The program's own command line: what a login start passes.
    std::vector<char *> args{argv[0]};
    char hiddenOption[] = "--hidden";
    if (hidden)
        args.push_back(hiddenOption);
    const int count = int(args.size());
    args.push_back(nullptr);

    const QStringList peers = qEnvironmentVariable("KESTRAP_BENCH_PEERS").split(QLatin1Char(' '), Qt::SkipEmptyParts);
    ConfigBuilder builder = [peers] {
        AppConfig config = buildAppConfig();
        // A test program asks no update service: nothing it does may leave this machine.
        config.updateEndpoint = QUrl();
        config.dataDirOverride = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/com.kestrap.link");
        if (peers.size() == 3) {
            config.obsUrl = QUrl(peers.at(0));
            config.cloudApiBaseUrl = QUrl(peers.at(1));
            config.chatEndpoint = QUrl(peers.at(2));
            // Without the stored link the program would start unlinked and measure something else.
            const Result<void> saved =
                SessionStore(config.identifier, config.dataDirOverride)
                    .save(Session{QStringLiteral("bench"), QStringLiteral("123456"), QStringLiteral("benchchannel"),
                        QStringLiteral("srv-bench"), QStringLiteral("tok-bench"), QStringLiteral("twitch")});
            if (!saved.ok)
                qFatal("the bench session was not saved: %s", qPrintable(saved.error));
        }
        return config;
    };
    PageFactory page = [hideAfter, hidden](HostServices &services) {
        loadFrontEnd(services);
        Shell *shell = services.shell;
        QTimer::singleShot(0, shell, [shell, hideAfter, hidden] {
            QQuickWindow *window = mainWindow();
            auto *shownAgain = new ShownAgain;
            shownAgain->setParent(shell);
            shownAgain->m_last = window;
            qApp->installEventFilter(shownAgain);
            listenForSignals(shell);
            if (hidden)
                say("ready");
            else if (window)
                sayReadyOnFirstFrame(window);
            // Says "connected" once the link is up and OBS identified (the connected case, which
            // keeps its window shown).
            if (window && !hidden) {
                auto *poll = new QTimer(window);
                poll->setInterval(200);
                QObject::connect(poll, &QTimer::timeout, poll, [poll, window] {
                    auto *c = window->property("controller").value<LinkController *>();
                    if (c && c->screen() == LinkController::Screen::Connected && c->obsConnected()) {
                        say("connected");
                        poll->deleteLater();
                    }
                });
                poll->start();
            }
            if (hideAfter >= 0)
                QTimer::singleShot(hideAfter * 1000, shell, [shell] {
                    // As Control-W or the close button: into the tray.
                    shell->hideWindow();
                    say("hidden");
                });
        });
    };
    return runHost(count, args.data(), builder, page, QUrl(QStringLiteral("qrc:/qt/qml/Kestrap/Link/Main.qml")));
}
