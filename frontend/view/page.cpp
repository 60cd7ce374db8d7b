#include "page.h"

#include "host.h"

#include <QFontDatabase>
#include <QDirIterator>

namespace {
Page *s_page = nullptr;
}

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

void Page::install(Shell *shell, QObject *controller)
{
    Page *page = instance();
    page->m_shell = shell;
    page->m_controller = controller;
}

static void loadEmbeddedFonts()
{
    QDirIterator it(QStringLiteral(":/fonts"), {QStringLiteral("*.ttf")});
    while (it.hasNext())
        QFontDatabase::addApplicationFont(it.next());
}

void loadFrontEnd(HostServices &services)
{
    loadEmbeddedFonts();
    Page::install(services.shell, nullptr);
}
