#pragma once

#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>

#include <functional>

class Autostart;
class QMenu;
class QAction;
class QWindow;

// Where the tray finds the main window, which need not exist: it is released a while after it
// was closed into the tray, and a start for the tray builds none. `current` answers the window as
// it is now (null then); `build` makes it, when it is to be shown, and answers it.
struct TrayWindow
{
    std::function<QWindow *()> current;
    std::function<QWindow *()> build;
};

// The tray icon: a primary click toggles the main window, the secondary button opens the menu,
// "show" brings the window forward, "autostart" (a check mark, where the platform can start the
// program at login) switches starting at login, and "quit" ends the program with status 0.
class TrayController : public QObject
{
    Q_OBJECT
public:
    // autostart: may be null (no such item then); it must outlive the tray.
    TrayController(TrayWindow window, const QIcon &icon, const QString &displayName, Autostart *autostart = nullptr,
        QObject *parent = nullptr);
    // A window that always exists.
    TrayController(QWindow *window, const QIcon &icon, const QString &displayName, Autostart *autostart = nullptr,
        QObject *parent = nullptr);
    ~TrayController() override;

    QSystemTrayIcon *icon() const { return m_icon; }
    QMenu *menu() const { return m_menu; }

    // A menu item chosen, by id ("show", "autostart", "quit"; anything else does nothing).
    void selectMenuItem(const QString &id);
    // A click on the icon: the primary button toggles the window.
    void handleActivation(QSystemTrayIcon::ActivationReason reason);

    QAction *action(const QString &id) const;

signals:
    void quitRequested(int exitCode);

private:
    void showAndFocus();
    // The check mark shows what is on disk now, not what was last chosen here.
    void showAutostartState();

    TrayWindow m_window;
    Autostart *m_autostart = nullptr;
    QMenu *m_menu = nullptr;
    QSystemTrayIcon *m_icon = nullptr;
};
