#include "view/page.h"

#include "clock/clock.h"
#include "controller/frontend.h"
#include "host/desktop/host.h"
#include "host/desktop/notifier.h"
#include "view/frontendview.h"
#include "view/viewswitches.h"

#include <QDirIterator>
#include <QResource>
#include <QFontDatabase>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QtQml/qqml.h>

#include <memory>
#include <utility>

namespace {

// Ties the front end's lifetime to its owner, which the host keeps from before the first window
// until after the last and ends before the services the front end uses. The view's own switches
// live here too, so a window built again finds them as the user left them.
class FrontEndHolder : public QObject
{
public:
    FrontEndHolder(std::unique_ptr<FrontEnd> frontEnd, QObject *parent)
        : QObject(parent)
        , m_frontEnd(std::move(frontEnd))
        , m_switches(new ViewSwitches(this))
    {
    }

    FrontEnd *frontEnd() const { return m_frontEnd.get(); }
    ViewSwitches *switches() const { return m_switches; }

private:
    std::unique_ptr<FrontEnd> m_frontEnd;
    ViewSwitches *m_switches;
};

} // namespace

namespace {
// The faces loadViewFonts() registered, as the font database numbers them.
QList<int> s_viewFontIds;
} // namespace

void loadViewFonts()
{
    // Once per process, and again after the application fonts were all removed (as a test does)
    // or the view's were unloaded.
    QList<int> &ids = s_viewFontIds;
    if (!ids.isEmpty() && !QFontDatabase::applicationFontFamilies(ids.first()).isEmpty())
        return;
    ids.clear();
    QDirIterator it(QStringLiteral(":/fonts"), {QStringLiteral("*.ttf")});
    while (it.hasNext()) {
        // The faces are stored uncompressed in the binary: handed over as they lie there, FreeType
        // reads the program's own mapped pages instead of a heap copy of every face kept for the
        // life of the process (what addApplicationFont(path) makes of a resource).
        const QResource face(it.next());
        ids.append(face.compressionAlgorithm() == QResource::NoCompression
                ? QFontDatabase::addApplicationFontFromData(
                    QByteArray::fromRawData(reinterpret_cast<const char *>(face.data()), face.size()))
                : QFontDatabase::addApplicationFont(face.fileName()));
    }
}

void unloadViewFonts()
{
    // Each removal empties Qt's font caches, and the families it knows are read again when next
    // asked for (the tray menu's system font included).
    for (int id : std::exchange(s_viewFontIds, {}))
        QFontDatabase::removeApplicationFont(id);
}

QUrl pageUrl()
{
    return QUrl(QStringLiteral("qrc:/qt/qml/Kestrap/Link/Main.qml"));
}

void loadFrontEnd(HostServices &services)
{
    // The page's types (its imports, Qt Quick's plugins and their registrations) are read on the
    // engine's loader thread while this one builds the front end; the
    // host's load of the same page then finds them ready or nearly so. A start for the tray has no
    // engine yet, and nothing to hurry.
    if (services.engine) {
        auto *early = new QQmlComponent(services.engine, pageUrl(), QQmlComponent::Asynchronous, services.engine);
        QObject::connect(early, &QQmlComponent::statusChanged, early, [early](QQmlComponent::Status status) {
            if (status != QQmlComponent::Loading)
                early->deleteLater();
        });
    }
    auto *holder = new FrontEndHolder(std::make_unique<FrontEnd>(*services.config, *services.sessions, *services.system,
                                          services.obsSettings, services.shell, Clock::system(), services.restart),
        services.owner ? services.owner : services.engine);
    LinkController *controller = holder->frontEnd()->controller.get();
    // The faces are registered with the first window, not at the start: a start for the tray may
    // never show one, and what the font database and FreeType keep would stay for nothing.
    services.attachView = [holder = QPointer<FrontEndHolder>(holder)](QQmlApplicationEngine &engine) {
        loadViewFonts();
        if (holder)
            FrontEndView::attach(
                &engine, holder->frontEnd()->controller.get(), holder->frontEnd()->updater.get(), holder->switches());
    };
    // Once the window and its engine are gone, nothing of what only they needed is kept: the faces,
    // and Qt's process-wide registry of the QML types the page's imports declared (every type of
    // Qt Quick, its controls and layouts, with their property caches: about 0.5 MiB that would
    // otherwise stay with the type loader's thread arena). The next engine registers them again,
    // loading the plugins anew; the program has no other QML engine that could miss them.
    services.detachView = [] {
        unloadViewFonts();
        qmlClearTypeRegistrations();
        // The property caches of the C++ types the page used (Text, TextInput, Item, ...) outlive
        // the registry, with nothing left using them, until an engine trims its caches. Their
        // pieces are spread over the type loader's arena (about 0.4 MiB of pages), so a short-lived
        // engine trims them; the next window's engine builds them again.
        QQmlEngine trimmer;
        trimmer.trimComponentCache();
    };
    // What the streamer must not miss reaches the desktop while the window is out of sight.
    if (services.notifier) {
        QObject::connect(controller, &LinkController::crashAlertRaised, services.notifier, &Notifier::crashAlertSent);
        QObject::connect(controller, &LinkController::linkExpired, services.notifier, &Notifier::linkEnded);
    }
    holder->frontEnd()->start();
}
