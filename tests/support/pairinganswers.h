#pragma once

// The cloud service's answers on the pairing roads, as tests of both the pairing code and the
// controller's pairing screens need them.

#include "fakecloudserver.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

namespace pairing_answers {

inline const QString kExpired = QStringLiteral("That sign-in expired. Click Sign in to try again.");

// An approved poll or an accepted setup code.
inline QJsonObject grant(const QString &channel = QStringLiteral("mychannel"))
{
    return {{"serverId", "srv-7"}, {"linkToken", "tok-7"}, {"channel", channel}, {"platform", "twitch"}};
}

// The device authorization that starts a browser sign-in.
inline CloudAnswer startAnswer(const QJsonValue &intervalMs, const QJsonValue &expiresAt)
{
    return CloudAnswer::json({{"deviceCode", "dev-42"}, {"userCode", "ABCD-EFGH"},
        {"verificationUrlComplete", "https://kestrap.invalid/link?code=ABCD-EFGH"}, {"intervalMs", intervalMs},
        {"expiresAt", expiresAt}});
}

inline QString isoAt(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs);
}

} // namespace pairing_answers
