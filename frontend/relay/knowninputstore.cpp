#include "relay/knowninputstore.h"

#include "relay/relaysource.h"

#include <QSettings>

std::optional<QString> SettingsKnownInputStore::read(const QString &serverId)
{
    QSettings settings;
    if (settings.status() != QSettings::NoError)
        return std::nullopt;
    const QString id = settings.value(key(serverId)).toString();
    if (id.isEmpty())
        return std::nullopt;
    return id;
}

void SettingsKnownInputStore::write(const QString &serverId, const QString &inputId)
{
    QSettings settings;
    if (settings.status() != QSettings::NoError)
        return;
    settings.setValue(key(serverId), inputId);
    settings.sync();
    if (settings.status() != QSettings::NoError)
        qCDebug(lcRelay) << "known relay source not stored:" << settings.status();
}
