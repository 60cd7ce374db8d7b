#pragma once

#include "host/config.h"
#include "host/result.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

// The few services of the desktop the front end uses: who this program is, opening a link in the
// default browser and hiding the main window. The view is compiled in and loads nothing from
// outside; what a URL may lead to is the one thing guarded here. The desktop (host/desktop) hands
// in the browser and the window; without them a URL opens nowhere and hiding does nothing.
class Shell : public QObject
{
    Q_OBJECT
public:
    explicit Shell(const AppConfig &config, QObject *parent = nullptr);

    QString applicationVersion() const { return m_version; }
    QString displayName() const { return m_displayName; }

    // Opens a mailto, tel, http or https URL (the last two with a host) in the default handler.
    // Anything else is refused, logged and never reaches the opener.
    Result<void> openUrl(const QString &url) const;

    // Hides the window the view lives in; does nothing before the desktop has one.
    void hideWindow();

    // Who opens URLs (the desktop's default handler) and who hides the main window (the
    // desktop, once the window is there); tests record instead.
    using UrlOpener = std::function<bool(const QUrl &)>;
    void setUrlOpener(UrlOpener opener) { m_opener = std::move(opener); }
    using WindowHider = std::function<void()>;
    void setWindowHider(WindowHider hider) { m_hideWindow = std::move(hider); }

private:
    QString m_version;
    QString m_displayName;
    UrlOpener m_opener;
    WindowHider m_hideWindow;
};
