// Writes one PNG of the main window per state into a folder (default ./screenshots), so the look
// can be checked by eye. Not a test: the states come from a stand-in controller with the real
// controller's names, which reaches a countdown second or a half-done sign-in at once.

#include "view/page.h"
#include "viewstub.h"

#include <QCommandLineParser>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQmlPropertyMap>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>
#include <functional>

Q_IMPORT_QML_PLUGIN(Kestrap_LinkPlugin)

namespace {

struct Shot
{
    const char *name;
    QSize size;
    std::function<void(ViewStub &, QQuickWindow &)> setUp;
};

void fillLog(ViewStub &stub)
{
    ActivityLog *log = stub.activityLog();
    log->addLogEntry(QStringLiteral("Restoring previous session..."), QStringLiteral("info"));
    log->addLogEntry(QStringLiteral("Connected to OBS Studio"), QStringLiteral("success"));
    log->addLogEntry(QStringLiteral("Listening to #kestrapdemo chat"), QStringLiteral("info"));
    log->addLogEntry(QStringLiteral("Restored link to #kestrapdemo"), QStringLiteral("success"));
    log->addLogEntry(QStringLiteral("!scene <Gameplay> from mod_anna"), QStringLiteral("incoming"));
    log->addLogEntry(QStringLiteral("Switched to scene Gameplay"), QStringLiteral("success"));
    log->addLogEntry(QStringLiteral("Scene \"BRB\" not found in OBS"), QStringLiteral("error"));
}

QObject *updater(QObject *parent, bool installing, int progress)
{
    auto *map = new QQmlPropertyMap(parent);
    map->insert(QStringLiteral("available"), true);
    map->insert(QStringLiteral("version"), QStringLiteral("0.6.0"));
    map->insert(QStringLiteral("installing"), installing);
    map->insert(QStringLiteral("progress"), progress);
    map->insert(QStringLiteral("checking"), false);
    return map;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QUICK_BACKEND", "software");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    Q_INIT_RESOURCE(icons);
    loadViewFonts();

    QCommandLineParser parser;
    parser.addPositionalArgument(QStringLiteral("folder"), QStringLiteral("where the PNGs go"));
    parser.process(app);
    const QString folder = parser.positionalArguments().value(0, QStringLiteral("screenshots"));
    QDir().mkpath(folder);

    const QList<Shot> shots = {
        {"01-loading", {560, 560}, [](ViewStub &s, QQuickWindow &) { s.setProperty("screen", "loading"); }},
        {"02-obs-steps-open", {560, 900},
            [](ViewStub &s, QQuickWindow &w) {
                s.setProperty("screen", "obs");
                w.setProperty("setupStepsShown", true);
            }},
        {"03-obs-error", {560, 720},
            [](ViewStub &s, QQuickWindow &) {
                s.setProperty("screen", "obs");
                s.setProperty("errorText", "OBS Error: Authentication failed.");
            }},
        {"04-pairing", {560, 820},
            [](ViewStub &s, QQuickWindow &w) {
                s.setProperty("screen", "pairing");
                s.setProperty("noticeText",
                    "OBS is still connected. Enter the setup code from the dashboard profile you want this app to "
                    "control.");
                s.setProperty("setupCode", "1928");
                w.setProperty("setupCodeFormShown", true);
            }},
        {"05-pairing-chat-settings-error", {560, 820},
            [](ViewStub &s, QQuickWindow &) {
                s.setProperty("screen", "pairing");
                s.setProperty("errorText", "Save your chat settings first, then try again.");
            }},
        {"06-signin-waiting", {560, 720},
            [](ViewStub &s, QQuickWindow &) {
                s.setProperty("screen", "pairing");
                s.setProperty("signInActive", true);
                s.setProperty("shownUserCode", "KX7-42P");
            }},
        {"07-connected-ready", {560, 1040},
            [](ViewStub &s, QQuickWindow &) {
                s.setProperty("screen", "connected");
                s.setProperty("channel", "kestrapdemo");
                s.setProperty("obsConnected", true);
                fillLog(s);
            }},
        {"08-connected-waiting", {560, 1080},
            [](ViewStub &s, QQuickWindow &) {
                s.setProperty("screen", "connected");
                s.setProperty("channel", "kestrapdemo");
                s.setProperty("reconnectCountdown", 24);
                s.activityLog()->addLogEntry(
                    QStringLiteral("Waiting for OBS — open it and I'll connect automatically."));
            }},
        {"09-narrow-connected-waiting", {420, 1120},
            [](ViewStub &s, QQuickWindow &) {
                s.setProperty("screen", "connected");
                s.setProperty("platform", "kick");
                s.setProperty("reconnecting", true);
            }},
        // The banner's place, filled by a stand-in update service (the real one comes later).
        {"11-update-banner", {560, 1200},
            [](ViewStub &s, QQuickWindow &w) {
                s.setProperty("screen", "connected");
                s.setProperty("channel", "kestrapdemo");
                s.setProperty("obsConnected", true);
                w.setProperty("updater", QVariant::fromValue<QObject *>(updater(&w, false, -1)));
            }},
        {"12-update-installing", {560, 720},
            [](ViewStub &s, QQuickWindow &w) {
                s.setProperty("screen", "obs");
                w.setProperty("updater", QVariant::fromValue<QObject *>(updater(&w, true, 40)));
            }},
        {"10-narrow-obs", {420, 720}, [](ViewStub &s, QQuickWindow &) { s.setProperty("screen", "obs"); }},
    };

    int failures = 0;
    for (const Shot &shot : shots) {
        ViewStub stub;
        stub.setProperty("appVersion", "0.5.0");
        QQmlApplicationEngine engine;
        engine.setInitialProperties({{QStringLiteral("controller"), QVariant::fromValue<QObject *>(&stub)}});
        engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Kestrap/Link/Main.qml")));
        auto *window =
            engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(engine.rootObjects().first());
        if (!window) {
            std::fprintf(stderr, "screenshots: the page did not load\n");
            return 1;
        }
        window->resize(shot.size);
        shot.setUp(stub, *window);
        window->show();
        QTest::qWait(600); // the panel's fade-in, then one more frame
        const QImage image = window->grabWindow();
        const QString path = QDir(folder).filePath(QString::fromLatin1(shot.name) + QStringLiteral(".png"));
        if (image.isNull() || !image.save(path)) {
            std::fprintf(stderr, "screenshots: could not write %s\n", qPrintable(path));
            ++failures;
        } else {
            std::printf("%s\n", qPrintable(path));
        }
    }
    return failures == 0 ? 0 : 1;
}
