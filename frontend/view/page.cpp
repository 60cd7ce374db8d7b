#include "view/page.h"

#include "clock/clock.h"
#include "controller/frontend.h"
#include "host/desktop/host.h"
#include "host/desktop/notifier.h"
#include "view/frontendview.h"

#include <QDirIterator>
#include <QFontDatabase>
#include <QQmlApplicationEngine>
#include <QQmlComponent>

#include <memory>

namespace {

// Ties the front end's lifetime to the engine: it goes when the page goes, before the host's
// services that it uses.
class FrontEndHolder : public QObject
{
public:
    FrontEndHolder(std::unique_ptr<FrontEnd> frontEnd, QObject *parent)
        : QObject(parent)
        , m_frontEnd(std::move(frontEnd))
    {
    }

    FrontEnd *frontEnd() const { return m_frontEnd.get(); }

private:
    std::unique_ptr<FrontEnd> m_frontEnd;
};

} // namespace

void loadViewFonts()
{
    static bool loaded = false;
    if (loaded)
        return;
    loaded = true;
    QDirIterator it(QStringLiteral(":/fonts"), {QStringLiteral("*.ttf")});
    while (it.hasNext())
        QFontDatabase::addApplicationFont(it.next());
}

QUrl pageUrl()
{
    return QUrl(QStringLiteral("qrc:/qt/qml/Kestrap/Link/Main.qml"));
}

void loadFrontEnd(HostServices &services)
{
    // The page's types (its imports, Qt Quick's plugins and their registrations) are read on the
    // engine's loader thread while this one registers the fonts and builds the front end; the
    // host's load of the same page then finds them ready or nearly so.
    auto *early = new QQmlComponent(services.engine, pageUrl(), QQmlComponent::Asynchronous, services.engine);
    QObject::connect(early, &QQmlComponent::statusChanged, early, [early](QQmlComponent::Status status) {
        if (status != QQmlComponent::Loading)
            early->deleteLater();
    });
    loadViewFonts();
    auto *holder = new FrontEndHolder(std::make_unique<FrontEnd>(*services.config, *services.sessions, *services.system,
                                          services.obsSettings, services.shell, Clock::system(), services.restart),
        services.engine);
    LinkController *controller = holder->frontEnd()->controller.get();
    FrontEndView::attach(services.engine, controller, holder->frontEnd()->updater.get());
    // What the streamer must not miss reaches the desktop while the window is out of sight.
    if (services.notifier) {
        QObject::connect(controller, &LinkController::crashAlertRaised, services.notifier, &Notifier::crashAlertSent);
        QObject::connect(controller, &LinkController::linkExpired, services.notifier, &Notifier::linkEnded);
    }
    holder->frontEnd()->start();
}
