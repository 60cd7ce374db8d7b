#pragma once

#include <QByteArray>
#include <QSet>
#include <QSize>
#include <QString>
#include <QUrl>

#include <functional>

// Everything the program knows about itself and its peers. Built once at start-up; the shipped
// program reads no file, environment variable or option of its own. Tests build their own
// value pointing at local fakes.
struct AppConfig
{
    // Identity
    QString productName = QStringLiteral("kestrap-link");
    QString displayName = QStringLiteral("Kestrap Link");
    QString version = QStringLiteral("0.5.0");
    QString identifier = QStringLiteral("com.kestrap.link");

    // Peers
    QUrl obsUrl = QUrl(QStringLiteral("ws://127.0.0.1:4455"));
    QUrl cloudApiBaseUrl;
    QUrl dashboardBaseUrl;
    QUrl chatEndpoint = QUrl(QStringLiteral("wss://irc-ws.chat.twitch.tv:443"));

    // Self-update
    QUrl updateEndpoint; // cloud API base URL + "/api/link/updates/latest.json"
    QByteArray updatePublicKey; // Base64 of a minisign public-key file, 152 characters

    // Main window
    QString windowLabel = QStringLiteral("main");
    QString windowTitle = QStringLiteral("Kestrap Link");
    QSize windowSize = QSize(460, 720);
    QSize windowMinimumSize = QSize(420, 640);

    // Where session.json lives. Empty means the per-user application-data folder named after the
    // identifier; tests point it at a temporary folder.
    QString dataDirOverride;
};

// The page's permission grant: the shell operations the front end and the view may call, by
// name ("service:operation"), and the URL schemes the URL opener accepts.
struct PermissionGrant
{
    QString windowLabel;
    QSet<QString> operations;
    QStringList urlPatterns; // "mailto:*", "tel:*", "http://*", "https://*"

    bool allows(const QString &operation) const { return operations.contains(operation); }
    bool allowsUrl(const QUrl &url) const;
    bool allowsUrlText(const QString &text) const;
};

// The configuration tables built at start-up.
struct ConfigTables
{
    AppConfig config;
    PermissionGrant grant;
};

// Builds the shipped tables. Throws std::runtime_error when a table cannot be built.
ConfigTables buildConfigTables();

// The grant the shipped program gives its page.
PermissionGrant defaultPermissionGrant(const QString &windowLabel);

using ConfigBuilder = std::function<ConfigTables()>;
