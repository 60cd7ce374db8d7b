#include "host/config.h"

#include <stdexcept>

#ifndef KESTRAP_CLOUD_API_BASE_URL
#define KESTRAP_CLOUD_API_BASE_URL "https://api.kestrap.app"
#endif
#ifndef KESTRAP_DASHBOARD_BASE_URL
#define KESTRAP_DASHBOARD_BASE_URL "https://kestrap.app"
#endif

#ifndef KESTRAP_VERSION
#define KESTRAP_VERSION "0.5.0"
#endif
// The minisign public key that signs our updates (Base64 of the key file), chosen at build time.
#ifndef KESTRAP_UPDATE_PUBLIC_KEY
#define KESTRAP_UPDATE_PUBLIC_KEY                                                                                      \
    "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgRTg4MzM4MTI1Mjk0QTI0QwpSV1JNb3BSU0VqaUQ2Q0MzdzkybWNWQmhWV0pE" \
    "UmI"                                                                                                              \
    "rendaa3FVWi83dUd3cTAwTVpGSjlLbmVldgo="
#endif
static const char kUpdatePublicKey[] = KESTRAP_UPDATE_PUBLIC_KEY;

bool PermissionGrant::allowsUrl(const QUrl &url) const
{
    return url.isValid() && allowsUrlText(url.toString(QUrl::FullyEncoded));
}

bool PermissionGrant::allowsUrlText(const QString &text) const
{
    for (const QString &pattern : urlPatterns) {
        // Patterns are a literal prefix followed by "*".
        const QString prefix = pattern.endsWith(QLatin1Char('*')) ? pattern.chopped(1) : pattern;
        if (text.startsWith(prefix, Qt::CaseInsensitive) && (pattern.endsWith(QLatin1Char('*')) || text == prefix))
            return true;
    }
    return false;
}

PermissionGrant defaultPermissionGrant(const QString &windowLabel)
{
    PermissionGrant grant;
    grant.windowLabel = windowLabel;
    grant.urlPatterns = {
        QStringLiteral("mailto:*"), QStringLiteral("tel:*"), QStringLiteral("http://*"), QStringLiteral("https://*")};
    const char *operations[] = {
        // application information
        "app:name",
        "app:version",
        "app:identifier",
        "app:bundle-type",
        "app:shell-version",
        "app:listen",
        "app:unlisten",
        // events
        "event:emit",
        "event:emit-to",
        "event:listen",
        "event:unlisten",
        // window: hide, show, minimize, toggle maximized and read-only queries
        "window:hide",
        "window:show",
        "window:minimize",
        "window:toggle-maximize",
        "window:get-all-windows",
        "window:scale-factor",
        "window:inner-position",
        "window:outer-position",
        "window:inner-size",
        "window:outer-size",
        "window:is-fullscreen",
        "window:is-minimized",
        "window:is-maximized",
        "window:is-focused",
        "window:is-decorated",
        "window:is-resizable",
        "window:is-maximizable",
        "window:is-minimizable",
        "window:is-closable",
        "window:is-visible",
        "window:is-enabled",
        "window:is-always-on-top",
        "window:title",
        "window:theme",
        "window:current-monitor",
        "window:primary-monitor",
        "window:monitor-from-point",
        "window:available-monitors",
        "window:cursor-position",
        // web view
        "webview:get-all-webviews",
        "webview:webview-position",
        "webview:webview-size",
        "webview:internal-toggle-devtools",
        // menu
        "menu:new",
        "menu:append",
        "menu:prepend",
        "menu:insert",
        "menu:remove",
        "menu:remove-at",
        "menu:items",
        "menu:get",
        "menu:popup",
        "menu:create-default",
        "menu:set-as-app-menu",
        "menu:set-as-window-menu",
        "menu:set-as-windows-menu-for-nsapp",
        "menu:set-as-help-menu-for-nsapp",
        "menu:is-enabled",
        "menu:set-enabled",
        "menu:is-checked",
        "menu:set-checked",
        "menu:set-text",
        "menu:set-accelerator",
        "menu:set-icon",
        // tray
        "tray:new",
        "tray:get-by-id",
        "tray:remove-by-id",
        "tray:set-icon",
        "tray:set-menu",
        "tray:set-tooltip",
        "tray:set-title",
        "tray:set-visible",
        "tray:set-temp-dir-path",
        "tray:set-icon-as-template",
        "tray:set-show-menu-on-left-click",
        // image
        "image:new",
        "image:from-bytes",
        "image:from-path",
        "image:rgba",
        "image:size",
        // path
        "path:resolve-directory",
        "path:resolve",
        "path:normalize",
        "path:dirname",
        "path:extname",
        "path:basename",
        "path:is-absolute",
        // resources
        "resources:close",
        // URL opener
        "opener:open-url",
        "opener:reveal-item-in-dir",
        // process
        "process:exit",
        "process:restart",
        // update
        "updater:check",
        "updater:download",
        "updater:install",
        "updater:download-and-install",
    };
    for (const char *op : operations)
        grant.operations.insert(QString::fromLatin1(op));
    return grant;
}

ConfigTables buildConfigTables()
{
    ConfigTables tables;
    AppConfig &config = tables.config;
    config.version = QStringLiteral(KESTRAP_VERSION);
    config.cloudApiBaseUrl = QUrl(QStringLiteral(KESTRAP_CLOUD_API_BASE_URL));
    config.dashboardBaseUrl = QUrl(QStringLiteral(KESTRAP_DASHBOARD_BASE_URL));
    if (!config.cloudApiBaseUrl.isValid() || config.cloudApiBaseUrl.scheme() != QLatin1String("https"))
        throw std::runtime_error("the cloud API base URL must be an https URL");
    if (!config.dashboardBaseUrl.isValid())
        throw std::runtime_error("the web dashboard base URL is not a valid URL");
    config.updateEndpoint = QUrl(config.cloudApiBaseUrl.toString() + QStringLiteral("/api/link/updates/latest.json"));
    config.updatePublicKey = QByteArray(kUpdatePublicKey);
    if (config.updatePublicKey.size() != 152)
        throw std::runtime_error("the update public key must be 152 characters of Base64");
    tables.grant = defaultPermissionGrant(config.windowLabel);
    return tables;
}
