#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// How OBS Studio on this computer has its WebSocket server set up, as OBS itself stores it.
struct ObsWebSocketSettings
{
    bool serverEnabled = false;
    int port = 4455;
    bool authRequired = true;
    QString password; // empty when authentication is off

    bool operator==(const ObsWebSocketSettings &) const = default;
};

// Where the front end learns OBS's own WebSocket settings, so that a streamer need not copy the
// password over by hand. Tests hand in their own answer.
class ObsSettingsSource
{
public:
    virtual ~ObsSettingsSource() = default;
    // The settings of the OBS used last, or std::nullopt when none can be found.
    virtual std::optional<ObsWebSocketSettings> read() const = 0;
};

// OBS's settings files, read and never written (OBS owns them and may be running):
// - OBS 30 and later: plugin_config/obs-websocket/config.json;
// - OBS 28 and 29: the [OBSWebSocket] section of global.ini.
// In one configuration folder config.json wins whenever it is there, damaged or not, since OBS 30
// migrates from global.ini and leaves the old section behind. Across folders (a distribution's OBS beside the Flatpak) the settings
// file modified last wins: it belongs to the OBS the streamer used last. A file that is missing,
// too large, unreadable or not what OBS writes is passed over with a debug line.
class ObsSettingsFiles : public ObsSettingsSource
{
public:
    explicit ObsSettingsFiles(QStringList folders = defaultFolders());

    std::optional<ObsWebSocketSettings> read() const override;

    // OBS's configuration folders on this platform, in order: on Linux $XDG_CONFIG_HOME/obs-studio
    // (~/.config by default), then the Flatpak's; on macOS ~/Library/Application Support/obs-studio.
    static QStringList defaultFolders();

    // No settings file of OBS comes near this; a larger one is not read.
    static constexpr qint64 kMaxFileSize = qint64{1024} * 1024;

    // The settings OBS keeps in the text of its files, for a caller that already holds it.
    // std::nullopt when the text is not what OBS writes, or holds no WebSocket settings.
    static std::optional<ObsWebSocketSettings> fromConfigJson(const QByteArray &text, QString *problem = nullptr);
    static std::optional<ObsWebSocketSettings> fromGlobalIni(const QByteArray &text, QString *problem = nullptr);

private:
    QStringList m_folders;
};
