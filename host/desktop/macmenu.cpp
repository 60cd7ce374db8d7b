#include "host/desktop/macmenu.h"

#include "host/desktop/autostart.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMetaObject>
#include <QWindow>

namespace {

// Text fields (Qt Quick's TextInput and TextEdit, and widget line edits alike) offer these as
// invokable methods; anything else with the focus is left alone.
void applyToFocusedText(const char *method)
{
    QObject *target = QGuiApplication::focusObject();
    if (target == nullptr)
        return;
    const QByteArray signature = QByteArray(method) + "()";
    if (target->metaObject()->indexOfMethod(signature.constData()) < 0)
        return;
    QMetaObject::invokeMethod(target, method);
}

void withFocusWindow(const std::function<void(QWindow *)> &action)
{
    if (QWindow *window = QGuiApplication::focusWindow())
        action(window);
}

} // namespace

MacMenuBar::MacMenuBar(QString displayName, QString version, Autostart *autostart, QObject *parent)
    : QObject(parent)
    , m_menuBar(std::make_unique<QMenuBar>())
    , m_displayName(std::move(displayName))
    , m_version(std::move(version))
    , m_autostart(autostart)
{
    // Ctrl in these shortcuts is the Command key on macOS.
    QMenu *application = m_menuBar->addMenu(m_displayName);
    addItem(application, tr("About %1").arg(m_displayName), {}, [this] {
        if (m_about)
            m_about();
        else
            showAbout();
    })->setMenuRole(QAction::AboutRole);
    if (m_autostart) {
        m_autostartItem = addItem(
            application, tr("Start at login"), {}, [this] { m_autostartItem->setChecked(m_autostart->toggle()); });
        m_autostartItem->setCheckable(true);
        // Into the application menu, below About.
        m_autostartItem->setMenuRole(QAction::ApplicationSpecificRole);
        // The login item may be switched in System Settings meanwhile; the application menu is
        // the system's, so coming back to the program is the moment to look again.
        connect(application, &QMenu::aboutToShow, this, &MacMenuBar::showAutostartState);
        connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                showAutostartState();
        });
        showAutostartState();
    }
    // The standard Quit: the application asks every window to close and then ends; the host lets
    // the window close for a Quit.
    addItem(application, tr("Quit %1").arg(m_displayName), QStringLiteral("Ctrl+Q"), [] {
        QCoreApplication::quit();
    })->setMenuRole(QAction::QuitRole);

    QMenu *file = m_menuBar->addMenu(tr("File"));
    addItem(
        file, tr("Close Window"), QStringLiteral("Ctrl+W"), [] { withFocusWindow([](QWindow *w) { w->close(); }); });

    QMenu *edit = m_menuBar->addMenu(tr("Edit"));
    addItem(edit, tr("Undo"), QStringLiteral("Ctrl+Z"), [] { applyToFocusedText("undo"); });
    addItem(edit, tr("Redo"), QStringLiteral("Ctrl+Shift+Z"), [] { applyToFocusedText("redo"); });
    edit->addSeparator();
    addItem(edit, tr("Cut"), QStringLiteral("Ctrl+X"), [] { applyToFocusedText("cut"); });
    addItem(edit, tr("Copy"), QStringLiteral("Ctrl+C"), [] { applyToFocusedText("copy"); });
    addItem(edit, tr("Paste"), QStringLiteral("Ctrl+V"), [] { applyToFocusedText("paste"); });
    addItem(edit, tr("Select All"), QStringLiteral("Ctrl+A"), [] { applyToFocusedText("selectAll"); });

    QMenu *window = m_menuBar->addMenu(tr("Window"));
    addItem(window, tr("Minimize"), QStringLiteral("Ctrl+M"),
        [] { withFocusWindow([](QWindow *w) { w->showMinimized(); }); });
    addItem(window, tr("Zoom"), {}, [] {
        withFocusWindow([](QWindow *w) {
            if ((w->windowStates() & Qt::WindowMaximized) != 0)
                w->showNormal();
            else
                w->showMaximized();
        });
    });
    window->addSeparator();
    // Only what is on screen comes forward: a hidden window stays hidden (the tray shows it).
    addItem(window, tr("Bring All to Front"), {}, [] {
        const auto windows = QGuiApplication::topLevelWindows();
        for (QWindow *w : windows) {
            if (w->isVisible())
                w->raise();
        }
    });
}

MacMenuBar::~MacMenuBar() = default;

QMenuBar *MacMenuBar::menuBar() const
{
    return m_menuBar.get();
}

QAction *MacMenuBar::addItem(QMenu *menu, const QString &text, const QString &shortcut, std::function<void()> action)
{
    QAction *item = menu->addAction(text);
    // Without an explicit role Qt guesses one from the text and may move the item elsewhere.
    item->setMenuRole(QAction::NoRole);
    if (!shortcut.isEmpty())
        item->setShortcut(QKeySequence(shortcut, QKeySequence::PortableText));
    connect(item, &QAction::triggered, this, [action = std::move(action)] { action(); });
    return item;
}

void MacMenuBar::showAutostartState()
{
    m_autostartItem->setChecked(m_autostart->isEnabled());
}

void MacMenuBar::showAbout() const
{
    QMessageBox::about(nullptr, tr("About %1").arg(m_displayName), tr("%1\nVersion %2").arg(m_displayName, m_version));
}

std::unique_ptr<MacMenuBar> MacMenuBar::createForPlatform(const AppConfig &config, Autostart *autostart)
{
#ifdef Q_OS_MACOS
    return std::make_unique<MacMenuBar>(config.displayName, config.version, autostart);
#else
    Q_UNUSED(config);
    Q_UNUSED(autostart);
    return nullptr;
#endif
}
