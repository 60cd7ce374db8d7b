#pragma once

#include "host/config.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class Autostart;
class QAction;
class QMenu;
class QMenuBar;

// The standard macOS application menu bar: the application menu, File with Close Window, Edit
// with the text commands the fields need, and Window. The program adds only "Start at login" to
// the application menu, the same switch as the tray's.
//
// Qt moves the About and Quit items (by their roles) into the application menu, where the
// platform adds Services, Hide, Hide Others and Show All itself. Close Window sends the focused
// window a close request, which the host turns into hiding it. The Edit items act on whatever
// text field has the keyboard focus. Built and tested everywhere, shown only on macOS: other
// desktops have no global menu bar and the window draws none.
class MacMenuBar : public QObject
{
    Q_OBJECT
public:
    // autostart: may be null (no such item then); it must outlive the menu bar.
    MacMenuBar(QString displayName, QString version, Autostart *autostart = nullptr, QObject *parent = nullptr);
    ~MacMenuBar() override;

    QMenuBar *menuBar() const;

    // About shows the name and version in a small panel unless told otherwise.
    void setAboutHandler(std::function<void()> handler) { m_about = std::move(handler); }

    // The menu bar of this platform: on macOS the standard one, elsewhere none.
    static std::unique_ptr<MacMenuBar> createForPlatform(const AppConfig &config, Autostart *autostart = nullptr);

private:
    QAction *addItem(QMenu *menu, const QString &text, const QString &shortcut, std::function<void()> action);
    void showAbout() const;
    void showAutostartState();

    std::unique_ptr<QMenuBar> m_menuBar;
    QString m_displayName;
    QString m_version;
    std::function<void()> m_about;
    Autostart *m_autostart = nullptr;
    QAction *m_autostartItem = nullptr;
};
