/*
 * Converts Session records to and from a JSON value and the session file's exact text through one
 * six-key table, whose first three keys are required texts and last three optional. Both readers
 * check each field's kind with typeProblem, build the record with fromValues and end with
 * checkStorable, so any record they return is one save would accept. toFileText writes the text
 * itself through quote, so the layout and key order of the file never change.
 */
#include "host/session.h"

#include "host/jsonreader.h"

#include <array>
#include <cstdio>

namespace {

// Indices below this in kKeys are the plain QString members; typeProblem and the readers rely on
// that split.
constexpr int kRequiredCount = 3; // the first three fields are required texts
// The order must match values() and fromValues(): index i names the i-th member of Session.
constexpr std::array<const char *, 6> kKeys = {
    "obs_password", "pairing_code", "twitch_channel", "server_id", "link_token", "platform"};

QString keyName(size_t index)
{
    return QString::fromLatin1(kKeys.at(index));
}

// The six values in key order, so that reading, writing and checking walk one table.
std::array<std::optional<QString>, 6> values(const Session &s)
{
    return {s.obs_password, s.pairing_code, s.twitch_channel, s.server_id, s.link_token, s.platform};
}

// A required value left unset becomes an empty text; optional values keep their nullopt.
Session fromValues(std::array<std::optional<QString>, 6> v)
{
    return {v[0].value_or(QString()), v[1].value_or(QString()), v[2].value_or(QString()), std::move(v[3]),
        std::move(v[4]), std::move(v[5])};
}

// Words for a JSON kind in failure texts; Undefined, which is what a missing value reads as, is
// called "nothing".
QString kindName(QJsonValue::Type type)
{
    switch (type) {
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return QStringLiteral("a boolean");
    case QJsonValue::Double:
        return QStringLiteral("a number");
    case QJsonValue::String:
        return QStringLiteral("a text");
    case QJsonValue::Array:
        return QStringLiteral("an array");
    case QJsonValue::Object:
        return QStringLiteral("an object");
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("nothing");
}

// Empty when the value fits the field: the three texts must be strings, the others strings or
// null.
QString typeProblem(size_t index, QJsonValue::Type type)
{
    if (type == QJsonValue::String)
        return {};
    // Null is allowed only for optional fields. Example: index 3 (server_id) with Null gives an
    // empty answer, while index 0 with Null gives "`obs_password` must be a text, found null".
    if (index >= kRequiredCount && type == QJsonValue::Null)
        return {};
    const QString expected = index < kRequiredCount ? QStringLiteral("a text") : QStringLiteral("a text or null");
    return QStringLiteral("`%1` must be %2, found %3").arg(keyName(index), expected, kindName(type));
}

// True when a UTF-16 surrogate lacks its partner: a high one not followed by a low one, or a low
// one with no high one before it; such text cannot be written as valid UTF-8 and read back the
// same.
bool hasLoneSurrogate(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate()) {
            if (i + 1 >= text.size() || !text.at(i + 1).isLowSurrogate())
                return true;
            // Steps over the low half of a valid pair so it is not taken as a lone one.
            ++i;
        } else if (c.isLowSurrogate()) {
            return true;
        }
    }
    return false;
}

// A JSON string literal of the text's UTF-8 bytes: quote, backslash and control bytes are escaped,
// and every other byte, multibyte sequences included, is copied as it is.
QByteArray quote(const QString &text)
{
    QByteArray out;
    out += '"';
    const QByteArray utf8 = text.toUtf8();
    for (const char ch : utf8) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20) {
                std::array<char, 8> buf{};
                std::snprintf(buf.data(), buf.size(), "\\u%04x", c);
                out += buf.data();
            } else {
                out += ch;
            }
        }
    }
    out += '"';
    return out;
}

} // namespace

Session Session::unlinked(QString obsPassword)
{
    return {std::move(obsPassword), QString(), QString(), std::nullopt, std::nullopt, std::nullopt};
}

// A server id or token that is present but empty counts as no link.
bool Session::holdsLink() const
{
    return !twitch_channel.isEmpty() && server_id.has_value() && !server_id->isEmpty() && link_token.has_value()
        && !link_token->isEmpty();
}

QJsonObject Session::toJson() const
{
    QJsonObject object;
    const auto v = values(*this);
    for (size_t i = 0; i < kKeys.size(); ++i)
        object.insert(keyName(i), v.at(i) ? QJsonValue(*v.at(i)) : QJsonValue(QJsonValue::Null));
    return object;
}

Result<Session> Session::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return Result<Session>::failure(QStringLiteral("expected a JSON object, found %1").arg(kindName(value.type())));
    const QJsonObject object = value.toObject();
    std::array<std::optional<QString>, 6> v;
    for (size_t i = 0; i < kKeys.size(); ++i) {
        const QJsonValue field = object.value(QLatin1String(kKeys.at(i)));
        // A missing optional key leaves its value nullopt; a missing required key fails and names
        // the key.
        if (field.isUndefined()) {
            if (i < kRequiredCount)
                return Result<Session>::failure(QStringLiteral("missing key `%1`").arg(keyName(i)));
            continue;
        }
        if (const QString problem = typeProblem(i, field.type()); !problem.isEmpty())
            return Result<Session>::failure(problem);
        // Null passes typeProblem only for optional fields and leaves the value nullopt, the same
        // as a missing key.
        if (field.isString())
            v.at(i) = field.toString();
    }
    Session session = fromValues(std::move(v));
    // A record save would refuse, such as a 9000-character token, is refused here too.
    if (const Result<void> storable = session.checkStorable(); !storable.ok)
        return storable.failedAs<Session>();
    return Result<Session>::success(std::move(session));
}

QByteArray Session::toFileText() const
{
    const auto v = values(*this);
    QByteArray out = "{\n";
    for (size_t i = 0; i < kKeys.size(); ++i) {
        out += "  \"";
        out += kKeys.at(i);
        out += "\": ";
        out += v.at(i) ? quote(*v.at(i)) : QByteArrayLiteral("null");
        out += i + 1 < kKeys.size() ? ",\n" : "\n";
    }
    out += '}';
    return out;
}

Result<Session> Session::fromFileText(const QByteArray &utf8)
{
    const Result<JsonObjectText> read = JsonReader::readObject(utf8);
    if (!read.ok)
        return read.failedAs<Session>();

    std::array<std::optional<QString>, 6> v;
    std::array<bool, 6> present{};
    // Each member is matched against the six keys; a key outside the table matches none and is
    // ignored.
    for (const JsonMember &member : read.value.members) {
        for (size_t i = 0; i < kKeys.size(); ++i) {
            if (member.key != QLatin1String(kKeys.at(i)))
                continue;
            // The failure is described through the member's position, so its text points at where
            // the wrong kind sits.
            if (const QString problem = typeProblem(i, member.value.type()); !problem.isEmpty())
                return Result<Session>::failure(member.position.describe(problem));
            present.at(i) = true;
            if (member.value.isString())
                v.at(i) = member.value.toString();
        }
    }
    // Presence is checked only after all members are seen, and a missing key is reported at the
    // object's end position.
    for (size_t i = 0; i < kRequiredCount; ++i) {
        if (!present.at(i))
            return Result<Session>::failure(
                read.value.end.describe(QStringLiteral("missing key `%1`").arg(keyName(i))));
    }
    Session session = fromValues(std::move(v));
    if (const Result<void> storable = session.checkStorable(); !storable.ok)
        return storable.failedAs<Session>();
    return Result<Session>::success(std::move(session));
}

// Length counts UTF-16 code units as QString::size does, so a character outside the Basic
// Multilingual Plane counts twice toward kMaxTextLength.
Result<void> Session::checkStorable() const
{
    const auto v = values(*this);
    for (size_t i = 0; i < kKeys.size(); ++i) {
        if (!v.at(i))
            continue;
        if (hasLoneSurrogate(*v.at(i)))
            return Result<void>::failure(QStringLiteral("`%1` is not valid Unicode text").arg(keyName(i)));
        if (v.at(i)->size() > kMaxTextLength)
            return Result<void>::failure(
                QStringLiteral("`%1` is longer than %2 characters").arg(keyName(i)).arg(kMaxTextLength));
    }
    return Result<void>::success();
}
