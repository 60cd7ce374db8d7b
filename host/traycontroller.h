#pragma once

#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>

class QMenu;
class QAction;
class QWindow;

// The tray icon: a primary click toggles the main window, the secondary button opens the
// two-item menu, "show" brings the window forward and "quit" ends the program with status 0.
class TrayController : public QObject
{
    Q_OBJECT
public:
    TrayController(QWindow *window, const QIcon &icon, const QString &displayName, QObject *parent = nullptr);
    ~TrayController() override;

    QSystemTrayIcon *icon() const { return m_icon; }
    QMenu *menu() const { return m_menu; }

    // A menu item chosen, by id ("show", "quit"; anything else does nothing).
    void selectMenuItem(const QString &id);
    // A click on the icon: the primary button toggles the window.
    void handleActivation(QSystemTrayIcon::ActivationReason reason);

    QAction *action(const QString &id) const;

signals:
    void quitRequested(int exitCode);

private:
    void showAndFocus();

    QPointer<QWindow> m_window;
    QMenu *m_menu = nullptr;
    QSystemTrayIcon *m_icon = nullptr;
};
