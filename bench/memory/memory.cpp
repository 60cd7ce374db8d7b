// The processes the memory benchmark measures (run.sh reads their /proc figures from outside):
//
//   kestrap-bench-memory app [hide-after <s>]   the real host and page, as kestrap-link; with
//                                               KESTRAP_BENCH_PEERS="<obs> <cloud> <chat>" it
//                                               points at those peers and starts linked
//   kestrap-bench-memory bare                   a bare Qt Quick window of the same size
//   kestrap-bench-memory peers                  fake OBS, cloud and chat; prints their URLs
//
// Every process prints "ready" once its window has drawn its first frame; the program also prints
// "hidden" when it hid its window and "connected" once linked with OBS identified.

#include "fakechatserver.h"
#include "fakecloudserver.h"
#include "fakepeers.h"
#include "fakeobsserver.h"
#include "host/config.h"
#include "host/desktop/host.h"
#include "host/sessionstore.h"
#include "host/shell.h"
#include "controller/linkcontroller.h"
#include "view/frontendview.h"
#include "view/page.h"

#include <QCoreApplication>
#include <QQmlApplicationEngine>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQuickView>
#include <QQuickWindow>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>
#include <cstring>
#include <vector>

Q_IMPORT_QML_PLUGIN(Kestrap_LinkPlugin)

namespace {

void say(const char *line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

void sayReadyOnFirstFrame(QQuickWindow *window)
{
    auto *once = new QObject(window);
    QObject::connect(window, &QQuickWindow::frameSwapped, once, [once] {
        say("ready");
        once->deleteLater();
    });
}

int runPeers(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return serveFakePeers();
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
    if (mode == "peers")
        return runPeers(argc, argv);
    if (mode == "bare")
        return runBare(argc, argv);
    if (mode != "app") {
        std::fprintf(stderr, "usage: kestrap-bench-memory app [hide-after <s>] | bare | peers\n");
        return 2;
    }
    int hideAfter = -1;
    if (argc > 3 && std::strcmp(argv[2], "hide-after") == 0)
        hideAfter = std::atoi(argv[3]);
    std::vector<char *> args{argv[0], nullptr};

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
    PageFactory page = [hideAfter](HostServices &services) {
        loadFrontEnd(services);
        Shell *shell = services.shell;
        QQmlApplicationEngine *engine = services.engine;
        QTimer::singleShot(0, shell, [shell, engine, hideAfter] {
            const QList<QObject *> roots = engine->rootObjects();
            if (auto *window = roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(roots.first()))
                sayReadyOnFirstFrame(window);
            // Says "connected" once the link is up and OBS identified (the connected case).
            auto *poll = new QTimer(shell);
            poll->setInterval(200);
            QObject::connect(poll, &QTimer::timeout, poll, [poll, engine] {
                LinkController *c = FrontEndView::attachedController(engine);
                if (c && c->screen() == LinkController::Screen::Connected && c->obsConnected()) {
                    say("connected");
                    poll->deleteLater();
                }
            });
            poll->start();
            if (hideAfter >= 0)
                QTimer::singleShot(hideAfter * 1000, shell, [shell] {
                    shell->hideWindow();
                    say("hidden");
                });
        });
    };
    HostOptions options;
    // Xvfb has no tray; the window hides as on a desktop that has one.
    options.trayAvailable = [] { return true; };
    return runHost(1, args.data(), builder, page, QUrl(QStringLiteral("qrc:/qt/qml/Kestrap/Link/Main.qml")), options);
}
