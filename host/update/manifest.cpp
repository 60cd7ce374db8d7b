/*
 * Turns an update manifest's JSON into an UpdateRelease and picks the download for the running
 * build. buildPlatformKeys gives the platform keys in order of preference. parseUpdateManifest
 * checks the version through SemVer::parse, the optional notes and pub_date (the date through
 * rfc3339Error), and then takes url and signature from the first matching platforms entry, or from
 * the top level when there is no platforms table. Every problem throws UpdateError with a message
 * naming the field.
 */
#include "host/update/manifest.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QtGlobal>

// E.g. an x86-64 Linux build gives {"linux-x86_64-portable", "linux-x86_64"}; the more specific
// key comes first because parseUpdateManifest takes the first key the table holds.
QStringList buildPlatformKeys()
{
#if defined(Q_OS_MACOS)
    const QString os = QStringLiteral("darwin");
    const QString kind = QStringLiteral("app");
#elif defined(Q_OS_WIN)
    const QString os = QStringLiteral("windows");
    const QString kind = QStringLiteral("nsis");
#else
    const QString os = QStringLiteral("linux");
    const QString kind = QStringLiteral("portable");
#endif
#if defined(Q_PROCESSOR_ARM_64)
    const QString arch = QStringLiteral("aarch64");
#elif defined(Q_PROCESSOR_X86_64)
    const QString arch = QStringLiteral("x86_64");
#elif defined(Q_PROCESSOR_X86_32)
    const QString arch = QStringLiteral("i686");
#else
    const QString arch = QStringLiteral("unknown");
#endif
    return {os + QLatin1Char('-') + arch + QLatin1Char('-') + kind, os + QLatin1Char('-') + arch};
}

namespace {

// Gregorian rule: 2024 and 2000 are leap years, 1900 is not.
bool isLeapYear(int y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// A missing key and a wrong type give different messages; `where` is appended as it is, e.g. " in
// `platforms.linux-x86_64`".
QString requiredText(const QJsonObject &object, const QString &key, const QString &where)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined())
        throw UpdateError(QStringLiteral("missing field `%1`%2").arg(key, where));
    if (!value.isString())
        throw UpdateError(QStringLiteral("invalid type for `%1`%2: expected a string").arg(key, where));
    return value.toString();
}

QUrl requiredUrl(const QJsonObject &object, const QString &where)
{
    const QString text = requiredText(object, QStringLiteral("url"), where);
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        throw UpdateError(QStringLiteral("invalid value for `url`%1: \"%2\" is not an absolute URL").arg(where, text));
    return url;
}

// {"a", "b"} gives ["a", "b"] with each key in double quotes.
QString quotedList(const QStringList &keys)
{
    QStringList quoted;
    for (const QString &k : keys)
        quoted << QLatin1Char('"') + k + QLatin1Char('"');
    return QLatin1Char('[') + quoted.join(QStringLiteral(", ")) + QLatin1Char(']');
}

} // namespace

// Returns nothing for a valid date-time, otherwise the reason. The pattern checks only the shape;
// ranges are checked afterwards. Group 9 is the offset sign and stays empty for "Z".
std::optional<QString> rfc3339Error(const QString &text)
{
    // date-time = full-date "T" full-time; "T" and "Z" may be lower case.
    static const QRegularExpression form(QStringLiteral(
        "^(\\d{4})-(\\d{2})-(\\d{2})[Tt](\\d{2}):(\\d{2}):(\\d{2})(\\.\\d+)?([Zz]|([+-])(\\d{2}):(\\d{2}))$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return QStringLiteral("\"%1\" is not an RFC 3339 date-time such as 2026-01-31T12:00:00Z").arg(text);
    const int year = m.captured(1).toInt(), month = m.captured(2).toInt(), day = m.captured(3).toInt();
    const int hour = m.captured(4).toInt(), minute = m.captured(5).toInt(), second = m.captured(6).toInt();
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return QStringLiteral("month %1 is out of range").arg(month);
    // The month is range-checked first because it indexes days[]. E.g. 2023-02-29 fails because
    // 2023 is not a leap year, so February has 28 days.
    const int monthDays = days[month - 1] + (month == 2 && isLeapYear(year) ? 1 : 0);
    if (day < 1 || day > monthDays)
        return QStringLiteral("day %1 is out of range for the month").arg(day);
    // Seconds may reach 60 to allow a leap second.
    if (hour > 23 || minute > 59 || second > 60)
        return QStringLiteral("time %1:%2:%3 is out of range").arg(m.captured(4), m.captured(5), m.captured(6));
    if (!m.captured(9).isEmpty() && (m.captured(10).toInt() > 23 || m.captured(11).toInt() > 59))
        return QStringLiteral("offset %1%2:%3 is out of range").arg(m.captured(9), m.captured(10), m.captured(11));
    return std::nullopt;
}

UpdateRelease parseUpdateManifest(const QByteArray &body, const QStringList &platformKeys)
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        throw UpdateError(parseError.errorString());
    if (!doc.isObject())
        throw UpdateError(QStringLiteral("invalid type: expected the manifest to be a JSON object"));
    const QJsonObject manifest = doc.object();

    UpdateRelease release;
    // "version" is used when present, otherwise "name"; when neither exists, the error names
    // `version`.
    const QString versionKey =
        manifest.contains(QStringLiteral("version")) ? QStringLiteral("version") : QStringLiteral("name");
    if (!manifest.contains(versionKey))
        throw UpdateError(QStringLiteral("missing field `version`"));
    QString version = requiredText(manifest, versionKey, {});
    // Every leading "v" is stripped, so "v1.2.0" is stored as "1.2.0", the same text that was
    // parsed.
    while (version.startsWith(QLatin1Char('v')))
        version.remove(0, 1);
    QString why;
    const std::optional<SemVer> semver = SemVer::parse(version, &why);
    if (!semver)
        throw UpdateError(QStringLiteral("invalid value for `%1`: %2").arg(versionKey, why));
    release.version = version;
    release.semver = *semver;

    // notes is optional; null counts as absent, and any other type throws.
    if (const QJsonValue notes = manifest.value(QStringLiteral("notes")); notes.isString())
        release.notes = notes.toString();
    else if (!notes.isUndefined() && !notes.isNull())
        throw UpdateError(QStringLiteral("invalid type for `notes`: expected a string"));

    if (const QJsonValue date = manifest.value(QStringLiteral("pub_date")); !date.isUndefined() && !date.isNull()) {
        if (!date.isString())
            throw UpdateError(QStringLiteral("invalid value for `pub_date`: expected a string"));
        if (const auto reason = rfc3339Error(date.toString()))
            throw UpdateError(QStringLiteral("invalid value for `pub_date`: ") + *reason);
        release.pubDate = date.toString();
    }

    const QJsonValue platforms = manifest.value(QStringLiteral("platforms"));
    if (!platforms.isUndefined() && !platforms.isNull()) {
        if (!platforms.isObject())
            throw UpdateError(QStringLiteral("invalid type for `platforms`: expected an object"));
        const QJsonObject table = platforms.toObject();
        // Every entry must be well formed, whichever one this platform uses.
        for (auto it = table.begin(); it != table.end(); ++it) {
            const QString where = QStringLiteral(" in `platforms.%1`").arg(it.key());
            if (!it.value().isObject())
                throw UpdateError(QStringLiteral("invalid type%1: expected an object").arg(where));
            requiredUrl(it.value().toObject(), where);
            requiredText(it.value().toObject(), QStringLiteral("signature"), where);
        }
        // The first preferred key the table holds wins; its entry was already checked by the loop
        // above.
        for (const QString &key : platformKeys) {
            if (table.contains(key)) {
                const QJsonObject entry = table.value(key).toObject();
                release.platformKey = key;
                release.url = requiredUrl(entry, {});
                release.signature = requiredText(entry, QStringLiteral("signature"), {});
                return release;
            }
        }
        throw UpdateError(
            QStringLiteral("None of the fallback platforms `%1` were found in the response `platforms` object")
                .arg(quotedList(platformKeys)));
    }

    // Without a platforms table, url and signature must be at the top level.
    if (!manifest.contains(QStringLiteral("url")))
        throw UpdateError(QStringLiteral("the `url` field was not set on the updater response"));
    if (!manifest.contains(QStringLiteral("signature")))
        throw UpdateError(QStringLiteral("the `signature` field was not set on the updater response"));
    release.url = requiredUrl(manifest, {});
    release.signature = requiredText(manifest, QStringLiteral("signature"), {});
    return release;
}
