/*
 * Keeps one relay source id per server id in a user-scope INI file through QSettings, under the
 * key that KnownInputStore::key builds. Each call opens its own QSettings with the same
 * organization and application names, so fileName names the file that read and write use. An
 * unreadable store or an empty value reads as nothing.
 */
#include "relay/knowninputstore.h"

#include "relay/logging.h"

#include "relay/relaysource.h"

#include <QSettings>

namespace {
const QString kOrganization = QStringLiteral("com.kestrap.link");
const QString kApplication = QStringLiteral("relay-sources");
} // namespace

QString SettingsKnownInputStore::fileName()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, kOrganization, kApplication).fileName();
}

std::optional<QString> SettingsKnownInputStore::read(const QString &serverId)
{
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, kOrganization, kApplication);
    if (settings.status() != QSettings::NoError)
        return std::nullopt;
    const QString id = settings.value(key(serverId)).toString();
    if (id.isEmpty())
        return std::nullopt;
    return id;
}

void SettingsKnownInputStore::write(const QString &serverId, const QString &inputId)
{
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, kOrganization, kApplication);
    if (settings.status() != QSettings::NoError)
        return;
    settings.setValue(key(serverId), inputId);
    // sync writes at once and updates the status that the check below reads.
    settings.sync();
    if (settings.status() != QSettings::NoError)
        qCDebug(lcRelay) << "known relay source not stored:" << settings.status();
}
