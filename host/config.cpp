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
// The minisign public key that signs our updates (Base64 of the key file), chosen at build time:
// the top CMakeLists.txt holds the release key and checks what replaces it.
#ifndef KESTRAP_UPDATE_PUBLIC_KEY
#error "KESTRAP_UPDATE_PUBLIC_KEY comes from the build (see the top CMakeLists.txt)"
#endif
static const char kUpdatePublicKey[] = KESTRAP_UPDATE_PUBLIC_KEY;

AppConfig buildAppConfig()
{
    AppConfig config;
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
    return config;
}
