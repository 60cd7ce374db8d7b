#pragma once

#include "host/result.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

// Whether the program starts when the user logs in. The answer is always read from where the
// desktop itself looks, never remembered, so a menu shows the truth even after the user changed
// it in the system's own settings.
class Autostart
{
public:
    virtual ~Autostart() = default;

    virtual bool isEnabled() const = 0;
    virtual Result<void> setEnabled(bool enabled) = 0;

    // At start-up: an entry whose program no longer exists (a portable bundle that was moved) is
    // pointed at the running one, unless the running one's path cannot be read or lies where
    // other users can write (then it fails with the reason and the entry stays). An entry whose
    // program is still there stays as it is. Answers whether it was rewritten.
    virtual Result<bool> followExecutable() = 0;

    // Switches to the other state. A failure is logged as a warning and changes nothing. Answers
    // the state afterwards, as read back.
    bool toggle();

    // Starting at login on this platform for the running program: the XDG autostart entry, or
    // the login item of the app bundle on macOS 13 and later. nullptr where there is none.
    static std::unique_ptr<Autostart> createForPlatform(const QString &identifier, const QString &displayName);
};

// The XDG autostart entry, $XDG_CONFIG_HOME/autostart/<identifier>.desktop (~/.config by
// default), which starts the program in the tray (--hidden). It is never written for a path that
// cannot be read or that other users could change. An entry the user switched off in
// the desktop's settings (Hidden=true, X-GNOME-Autostart-enabled=false) counts as off.
class DesktopAutostart final : public Autostart
{
public:
    // iconName: the icon theme name the desktop shows beside the entry in its settings.
    DesktopAutostart(QString entryPath, QString executable, QString displayName, QString iconName);

    static QString defaultEntryPath(const QString &identifier);

    bool isEnabled() const override;
    Result<void> setEnabled(bool enabled) override;
    Result<bool> followExecutable() override;

    // The entry's text for this executable.
    QByteArray entryText() const;

    // The Exec value starting a program at this path in the tray: the path quoted by the rules of
    // desktop entries, which apply its string escapes on top.
    static QString execValue(const QString &executable);
    // The program an Exec value starts (its first argument with the quoting undone); empty when
    // the value cannot be read.
    static QString programOf(const QString &execValue);
    // Why a login entry must not start `executable` (a folder on its way that other users can
    // change, or a path that cannot be read), or nothing when it may.
    static std::optional<QString> unsafeToStart(const QString &executable);

private:
    QString m_entryPath;
    QString m_executable;
    QString m_displayName;
    QString m_iconName;
};

#ifdef Q_OS_MACOS
// In autostart_mac.mm: the app bundle's login item (SMAppService), nullptr before macOS 13.
std::unique_ptr<Autostart> createLoginItemAutostart();
#endif
