#include "view/page.h"

#include "controller/frontend.h"
#include "host/host.h"

#include <QDirIterator>
#include <QFontDatabase>
#include <QQmlApplicationEngine>

#include <memory>

namespace {

Page *s_page = nullptr;

// Ties the front end's lifetime to the engine: it goes when the page goes, before the host's
// shell and command channel that it uses.
class FrontEndHolder : public QObject
{
public:
    FrontEndHolder(std::unique_ptr<FrontEnd> frontEnd, QObject *parent)
        : QObject(parent)
        , m_frontEnd(std::move(frontEnd))
    {
    }
    ~FrontEndHolder() override { Page::install(Page::instance()->shell(), nullptr); }

    FrontEnd *frontEnd() const { return m_frontEnd.get(); }

private:
    std::unique_ptr<FrontEnd> m_frontEnd;
};

} // namespace

Page::Page(QObject *parent)
    : QObject(parent)
{
}

Page *Page::instance()
{
    if (!s_page)
        s_page = new Page;
    return s_page;
}

Page *Page::create(QQmlEngine *, QJSEngine *)
{
    Page *page = instance();
    // The engine must not take ownership of the one instance.
    QJSEngine::setObjectOwnership(page, QJSEngine::CppOwnership);
    return page;
}

void Page::install(Shell *shell, LinkController *controller)
{
    Page *page = instance();
    page->m_shell = shell;
    page->m_controller = controller;
}

void Page::installUpdater(Updater *updater)
{
    instance()->m_updater = updater;
}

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

void loadFrontEnd(HostServices &services)
{
    loadViewFonts();
    auto *holder = new FrontEndHolder(
        std::make_unique<FrontEnd>(services.tables->config, services.channel, services.shell), services.engine);
    Page::install(services.shell, holder->frontEnd()->controller.get());
    Page::installUpdater(holder->frontEnd()->updater.get());
    holder->frontEnd()->start();
}
