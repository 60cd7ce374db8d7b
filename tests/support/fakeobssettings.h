#pragma once

// OBS's own WebSocket settings as a test wants them found: none until set.

#include "host/obssettings.h"

struct FakeObsSettings : ObsSettingsSource
{
    std::optional<ObsWebSocketSettings> settings;

    std::optional<ObsWebSocketSettings> read() const override { return settings; }

    static ObsWebSocketSettings with(const QString &password, int port = 4455, bool enabled = true)
    {
        ObsWebSocketSettings found;
        found.serverEnabled = enabled;
        found.port = port;
        found.authRequired = !password.isEmpty();
        found.password = password;
        return found;
    }
};
