#pragma once

// Where the relay card keeps one relay source id per account, across restarts. A store that
// cannot be read answers nothing; a write that fails is dropped. Neither is reported.

#include <QString>

#include <optional>

class KnownInputStore
{
public:
    virtual ~KnownInputStore() = default;
    // Nothing when there is no entry, the entry is empty or the store cannot be read.
    virtual std::optional<QString> read(const QString &serverId) = 0;
    virtual void write(const QString &serverId, const QString &inputId) = 0;

    static QString key(const QString &serverId) { return QStringLiteral("kestrap.relaySource.") + serverId; }
};

// An INI file of QSettings in the per-user configuration folder named after the application
// identifier: $XDG_CONFIG_HOME/com.kestrap.link/relay-sources.ini on Linux,
// ~/Library/Preferences/com.kestrap.link/relay-sources.ini on macOS.
class SettingsKnownInputStore : public KnownInputStore
{
public:
    std::optional<QString> read(const QString &serverId) override;
    void write(const QString &serverId, const QString &inputId) override;

    static QString fileName();
};
