/*
 * Parses, prints and orders semantic versions. parse() peels off the build metadata after the
 * first '+', then the pre-release after the first '-' in what is left, and requires exactly three
 * numeric core parts. compare() orders by major, minor and patch, then by pre-release and then by
 * build metadata. Both identifier lists go through compareIdentifiers.
 */
#include "host/update/semver.h"

namespace {

bool isDigits(const QString &s)
{
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

bool isIdentifierText(const QString &s)
{
    if (s.isEmpty())
        return false;
    for (QChar c : s) {
        const char16_t u = c.unicode();
        const bool ok = (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '-';
        if (!ok)
            return false;
    }
    return true;
}

bool parseNumber(const QString &s, quint64 *out)
{
    // Leading zeros are refused here, and toULongLong reports failure on values past the quint64
    // range, so "18446744073709551616" is rejected rather than wrapped.
    if (!isDigits(s) || (s.size() > 1 && s.startsWith(QLatin1Char('0'))))
        return false;
    bool ok = false;
    *out = s.toULongLong(&ok);
    return ok;
}

// Compares two all-digit texts by value without overflow; leading zeros (allowed in build
// metadata) then order the longer text last.
int compareNumeric(const QString &a, const QString &b)
{
    auto stripped = [](const QString &s) {
        qsizetype i = 0;
        // Always keeps at least one character, so "000" strips to "0" rather than to an empty
        // text.
        while (i + 1 < s.size() && s.at(i) == QLatin1Char('0'))
            ++i;
        return s.mid(i);
    };
    const QString x = stripped(a), y = stripped(b);
    // After stripping, a longer digit text is the larger number; at equal length the character
    // comparison below matches numeric order. Example: "007" against "7" ties here, and the length
    // check after it then ranks "007" above "7".
    if (x.size() != y.size())
        return x.size() < y.size() ? -1 : 1;
    if (const int c = x.compare(y); c != 0)
        return c < 0 ? -1 : 1;
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return 0;
}

// Identifier lists: numeric identifiers rank below alphanumeric ones, numbers by value, text
// in ASCII order, and a list that is a prefix of the other ranks lower.
int compareIdentifiers(const QStringList &a, const QStringList &b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        // Build identifiers may carry leading zeros, which is why the number comparison goes
        // through compareNumeric rather than a conversion.
        const bool an = isDigits(a.at(i)), bn = isDigits(b.at(i));
        int c = 0;
        if (an && bn)
            c = compareNumeric(a.at(i), b.at(i));
        else if (an != bn)
            c = an ? -1 : 1;
        else
            c = QString::compare(a.at(i), b.at(i), Qt::CaseSensitive);
        if (c != 0)
            return c < 0 ? -1 : 1;
    }
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return 0;
}

} // namespace

std::optional<SemVer> SemVer::parse(const QString &text, QString *error)
{
    auto fail = [&](const QString &why) -> std::optional<SemVer> {
        if (error)
            *error = QStringLiteral("\"%1\" is not a semantic version: %2").arg(text, why);
        return std::nullopt;
    };

    QString rest = text;
    SemVer v;
    // '+' is split off first so that a '-' inside build metadata is not taken as the start of a
    // pre-release: "1.2.3-rc.1+b-7" gives build ["b-7"] and pre-release ["rc", "1"].
    if (const qsizetype plus = rest.indexOf(QLatin1Char('+')); plus >= 0) {
        // An empty segment, as in "1.0.0+" or "1.0.0+a..b", yields an empty identifier, which
        // isIdentifierText rejects.
        v.build = rest.mid(plus + 1).split(QLatin1Char('.'));
        rest.truncate(plus);
        for (const QString &id : std::as_const(v.build))
            if (!isIdentifierText(id))
                return fail(QStringLiteral("invalid build metadata"));
    }
    if (const qsizetype dash = rest.indexOf(QLatin1Char('-')); dash >= 0) {
        v.preRelease = rest.mid(dash + 1).split(QLatin1Char('.'));
        rest.truncate(dash);
        for (const QString &id : std::as_const(v.preRelease)) {
            if (!isIdentifierText(id))
                return fail(QStringLiteral("invalid pre-release identifier"));
            // The leading-zero rule applies only to pre-release identifiers; build metadata keeps
            // them.
            if (isDigits(id) && id.size() > 1 && id.startsWith(QLatin1Char('0')))
                return fail(QStringLiteral("a numeric pre-release identifier has a leading zero"));
        }
    }
    const QStringList parts = rest.split(QLatin1Char('.'));
    if (parts.size() != 3)
        return fail(QStringLiteral("expected major.minor.patch"));
    if (!parseNumber(parts.at(0), &v.major) || !parseNumber(parts.at(1), &v.minor)
        || !parseNumber(parts.at(2), &v.patch))
        return fail(QStringLiteral("major, minor and patch must be numbers without leading zeros"));
    return v;
}

QString SemVer::toString() const
{
    QString s = QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(patch);
    if (!preRelease.isEmpty())
        s += QLatin1Char('-') + preRelease.join(QLatin1Char('.'));
    if (!build.isEmpty())
        s += QLatin1Char('+') + build.join(QLatin1Char('.'));
    return s;
}

int compare(const SemVer &a, const SemVer &b)
{
    if (a.major != b.major)
        return a.major < b.major ? -1 : 1;
    if (a.minor != b.minor)
        return a.minor < b.minor ? -1 : 1;
    if (a.patch != b.patch)
        return a.patch < b.patch ? -1 : 1;
    // A version without a pre-release ranks above one with it: 1.0.0-rc.1 < 1.0.0.
    if (a.preRelease.isEmpty() != b.preRelease.isEmpty())
        return a.preRelease.isEmpty() ? 1 : -1;
    if (const int c = compareIdentifiers(a.preRelease, b.preRelease); c != 0)
        return c;
    // Build metadata is the reverse of pre-release ordering: a version without it ranks lower, so
    // 1.0.0 < 1.0.0+b.
    if (a.build.isEmpty() != b.build.isEmpty())
        return a.build.isEmpty() ? -1 : 1;
    return compareIdentifiers(a.build, b.build);
}
