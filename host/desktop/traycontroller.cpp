#include "host/desktop/traycontroller.h"

#include "host/desktop/autostart.h"

#include <QAction>
#include <QMenu>
#include <QWindow>

namespace {

TrayWindow always(QWindow *window)
{
    auto find = [window = QPointer<QWindow>(window)]() -> QWindow * { return window; };
    return {find, find};
}

} // namespace

TrayController::TrayController(
    QWindow *window, const QIcon &icon, const QString &displayName, Autostart *autostart, QObject *parent)
    : TrayController(always(window), icon, displayName, autostart, parent)
{
}

TrayController::TrayController(
    TrayWindow window, const QIcon &icon, const QString &displayName, Autostart *autostart, QObject *parent)
    : QObject(parent)
    , m_window(std::move(window))
    , m_autostart(autostart)
{
    // Items are created "quit" first, then "show", and placed in the menu as "show", "quit".
    auto *quit = new QAction(tr("Quit %1").arg(displayName), this);
    quit->setObjectName(QStringLiteral("quit"));
    auto *show = new QAction(
        //: Tray menu item that shows this program's window.
        tr("Open Dashboard"), this);
    show->setObjectName(QStringLiteral("show"));
    for (QAction *a : {quit, show})
        connect(a, &QAction::triggered, this, [this, a] { selectMenuItem(a->objectName()); });

    m_menu = new QMenu;
    m_menu->addAction(show);
    if (m_autostart) {
        auto *autostartItem = new QAction(tr("Start at login"), this);
        autostartItem->setObjectName(QStringLiteral("autostart"));
        autostartItem->setCheckable(true);
        // Qt would otherwise guess a role from the text and may move the item on macOS.
        autostartItem->setMenuRole(QAction::NoRole);
        connect(autostartItem, &QAction::triggered, this, [this] { selectMenuItem(QStringLiteral("autostart")); });
        m_menu->addAction(autostartItem);
        // The user may have changed it in the desktop's own settings meanwhile.
        connect(m_menu, &QMenu::aboutToShow, this, &TrayController::showAutostartState);
    }
    m_menu->addAction(quit);
    showAutostartState();

    m_icon = new QSystemTrayIcon(icon, this);
#ifdef Q_OS_MACOS
    // On macOS an attached menu opens on every click; the menu must open on the secondary button
    // only, so it is popped up by hand.
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
        if (r == QSystemTrayIcon::Context)
            m_menu->popup(QCursor::pos());
    });
#else
    m_icon->setContextMenu(m_menu);
#endif
    connect(m_icon, &QSystemTrayIcon::activated, this, &TrayController::handleActivation);
    m_icon->show();
}

TrayController::~TrayController()
{
    delete m_menu;
}

QAction *TrayController::action(const QString &id) const
{
    for (QAction *a : m_menu->actions())
        if (a->objectName() == id)
            return a;
    return nullptr;
}

void TrayController::selectMenuItem(const QString &id)
{
    if (id == QLatin1String("quit")) {
        emit quitRequested(0);
    } else if (id == QLatin1String("show")) {
        showAndFocus();
    } else if (id == QLatin1String("autostart") && m_autostart) {
        const bool enabled = m_autostart->toggle();
        if (QAction *item = action(QStringLiteral("autostart")))
            item->setChecked(enabled);
    }
}

void TrayController::showAutostartState()
{
    if (QAction *item = action(QStringLiteral("autostart")))
        item->setChecked(m_autostart->isEnabled());
}

void TrayController::handleActivation(QSystemTrayIcon::ActivationReason reason)
{
    // Qt reports a completed primary click as Trigger; presses, double clicks, the middle button
    // and the context button never toggle the window.
    if (reason != QSystemTrayIcon::Trigger)
        return;
    // A minimized window counts as not visible (as on macOS): the click brings it back rather
    // than hiding a window the user cannot see. A released window is out of sight too.
    QWindow *window = m_window.current ? m_window.current() : nullptr;
    if (window && window->isVisible() && !(window->windowStates() & Qt::WindowMinimized))
        window->hide();
    else
        showAndFocus();
}

void TrayController::showAndFocus()
{
    QWindow *window = m_window.build ? m_window.build() : nullptr;
    if (!window)
        return;
    if (window->windowStates() & Qt::WindowMinimized)
        window->setWindowStates(window->windowStates() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->requestActivate();
}
