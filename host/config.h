#pragma once

#include <QByteArray>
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

// Builds the shipped configuration. Throws std::runtime_error when it cannot be built.
AppConfig buildAppConfig();

using ConfigBuilder = std::function<AppConfig()>;
