#include "host/sessionstore.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSet>
#include <QStandardPaths>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kFieldCount = 6;
constexpr int kRequiredCount = 3; // the first three fields are required texts
const char *const kFieldNames[kFieldCount] = {
    "obs_password", "pairing_code", "twitch_channel", "server_id", "link_token", "platform"};

// Values nested inside ignored keys may be arbitrarily deep; bound the recursion so a hostile
// file cannot exhaust the stack.
constexpr int kMaxDepth = 128;

QString osError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code)) + QStringLiteral(" (os error %1)").arg(code);
}

QString fieldName(int index)
{
    return QString::fromLatin1(kFieldNames[index]);
}

// Offset of the first byte that breaks UTF-8 (overlong forms, surrogates and code points above
// U+10FFFF included), or -1 when the whole text is valid.
qsizetype invalidUtf8At(const QByteArray &bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int len = 0;
        char32_t cp = 0;
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            cp = c & 0x07;
        } else {
            return i;
        }
        if (i + len > n)
            return i;
        for (int k = 1; k < len; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                return i;
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        if ((len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF)))
            || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
            return i;
        i += len;
    }
    return -1;
}

bool hasLoneSurrogate(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate()) {
            if (i + 1 >= text.size() || !text.at(i + 1).isLowSurrogate())
                return true;
            ++i;
        } else if (c.isLowSurrogate()) {
            return true;
        }
    }
    return false;
}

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

// Checks one field's value type; the three texts must be strings, the others strings or null.
QString typeProblem(int index, QJsonValue::Type type)
{
    if (type == QJsonValue::String)
        return {};
    if (index >= kRequiredCount && type == QJsonValue::Null)
        return {};
    const QString expected = index < kRequiredCount ? QStringLiteral("a text") : QStringLiteral("a text or null");
    return QStringLiteral("`%1` must be %2, found %3").arg(fieldName(index), expected, kindName(type));
}

// A strict reader for the one JSON object of session.json. QJsonDocument cannot serve: it
// silently keeps the last of two equal keys and reports offsets rather than line and column.
class SessionReader
{
public:
    explicit SessionReader(const QByteArray &text)
        : m_text(text)
    {
    }

    Session read()
    {
        skipWhitespace();
        if (atEnd())
            fail(QStringLiteral("unexpected end of input, expected a JSON object"));
        if (peek() != '{')
            fail(QStringLiteral("expected a JSON object"));
        ++m_pos;

        std::optional<QString> values[kFieldCount];
        bool present[kFieldCount] = {};
        QSet<QString> seen;

        skipWhitespace();
        if (!atEnd() && peek() == '}') {
            ++m_pos;
        } else {
            for (;;) {
                skipWhitespace();
                if (atEnd())
                    fail(QStringLiteral("unexpected end of input inside the object"));
                if (peek() != '"')
                    fail(QStringLiteral("expected a key in double quotation marks"));
                const qsizetype keyAt = m_pos;
                const QString key = readString();
                if (seen.contains(key))
                    fail(QStringLiteral("duplicate key `%1`").arg(key), keyAt);
                seen.insert(key);
                skipWhitespace();
                expect(':', QStringLiteral("expected `:` after the key"));
                skipWhitespace();

                const qsizetype valueAt = m_pos;
                const Value value = readValue(1);
                for (int i = 0; i < kFieldCount; ++i) {
                    if (key != QLatin1String(kFieldNames[i]))
                        continue;
                    const QString problem = typeProblem(i, value.type);
                    if (!problem.isEmpty())
                        fail(problem, valueAt);
                    present[i] = true;
                    if (value.type == QJsonValue::String)
                        values[i] = value.text;
                }

                skipWhitespace();
                if (atEnd())
                    fail(QStringLiteral("unexpected end of input inside the object"));
                if (peek() == ',') {
                    ++m_pos;
                    continue;
                }
                if (peek() == '}') {
                    ++m_pos;
                    break;
                }
                fail(QStringLiteral("expected `,` or `}` after a member"));
            }
        }

        const qsizetype objectEnd = m_pos - 1;
        for (int i = 0; i < kRequiredCount; ++i) {
            if (!present[i])
                fail(QStringLiteral("missing key `%1`").arg(fieldName(i)), objectEnd);
        }

        skipWhitespace();
        if (!atEnd())
            fail(QStringLiteral("unexpected text after the JSON object"));

        Session session;
        session.obs_password = *values[0];
        session.pairing_code = *values[1];
        session.twitch_channel = *values[2];
        session.server_id = values[3];
        session.link_token = values[4];
        session.platform = values[5];
        return session;
    }

    struct Failure
    {
        QString message;
    };

private:
    struct Value
    {
        QJsonValue::Type type = QJsonValue::Null;
        QString text;
    };

    bool atEnd() const { return m_pos >= m_text.size(); }
    char peek() const { return m_text.at(m_pos); }

    [[noreturn]] void fail(const QString &what) { fail(what, m_pos); }
    [[noreturn]] void fail(const QString &what, qsizetype at)
    {
        // Line and column are counted from 1; the column counts characters, not bytes.
        int line = 1;
        qsizetype lineStart = 0;
        const qsizetype end = std::min(at, m_text.size());
        for (qsizetype i = 0; i < end; ++i) {
            if (m_text.at(i) == '\n') {
                ++line;
                lineStart = i + 1;
            }
        }
        qsizetype column = 1;
        for (qsizetype i = lineStart; i < end; ++i) {
            if ((static_cast<unsigned char>(m_text.at(i)) & 0xC0) != 0x80)
                ++column;
        }
        throw Failure{QStringLiteral("%1 at line %2 column %3").arg(what).arg(line).arg(column)};
    }

    void expect(char c, const QString &what)
    {
        if (atEnd() || peek() != c)
            fail(what);
        ++m_pos;
    }

    void skipWhitespace()
    {
        while (!atEnd()) {
            const char c = peek();
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
                return;
            ++m_pos;
        }
    }

    Value readValue(int depth)
    {
        if (atEnd())
            fail(QStringLiteral("unexpected end of input, expected a value"));
        switch (peek()) {
        case '"':
            return {QJsonValue::String, readString()};
        case '{':
            skipObject(depth + 1);
            return {QJsonValue::Object, {}};
        case '[':
            skipArray(depth + 1);
            return {QJsonValue::Array, {}};
        case 't':
            readLiteral("true");
            return {QJsonValue::Bool, {}};
        case 'f':
            readLiteral("false");
            return {QJsonValue::Bool, {}};
        case 'n':
            readLiteral("null");
            return {QJsonValue::Null, {}};
        default:
            if (peek() == '-' || (peek() >= '0' && peek() <= '9')) {
                readNumber();
                return {QJsonValue::Double, {}};
            }
            fail(QStringLiteral("expected a value"));
        }
    }

    void readLiteral(const char *word)
    {
        const qsizetype start = m_pos;
        for (const char *p = word; *p; ++p) {
            if (atEnd() || peek() != *p)
                fail(QStringLiteral("expected a value"), start);
            ++m_pos;
        }
    }

    bool isDigit() const { return !atEnd() && peek() >= '0' && peek() <= '9'; }

    void readNumber()
    {
        if (peek() == '-')
            ++m_pos;
        if (!isDigit())
            fail(QStringLiteral("invalid number"));
        if (peek() == '0') {
            ++m_pos;
        } else {
            while (isDigit())
                ++m_pos;
        }
        if (!atEnd() && peek() == '.') {
            ++m_pos;
            if (!isDigit())
                fail(QStringLiteral("invalid number"));
            while (isDigit())
                ++m_pos;
        }
        if (!atEnd() && (peek() == 'e' || peek() == 'E')) {
            ++m_pos;
            if (!atEnd() && (peek() == '+' || peek() == '-'))
                ++m_pos;
            if (!isDigit())
                fail(QStringLiteral("invalid number"));
            while (isDigit())
                ++m_pos;
        }
    }

    void skipArray(int depth)
    {
        if (depth > kMaxDepth)
            fail(QStringLiteral("values nested too deeply"));
        ++m_pos; // '['
        skipWhitespace();
        if (!atEnd() && peek() == ']') {
            ++m_pos;
            return;
        }
        for (;;) {
            skipWhitespace();
            readValue(depth);
            skipWhitespace();
            if (atEnd())
                fail(QStringLiteral("unexpected end of input inside an array"));
            if (peek() == ',') {
                ++m_pos;
                continue;
            }
            if (peek() == ']') {
                ++m_pos;
                return;
            }
            fail(QStringLiteral("expected `,` or `]` in an array"));
        }
    }

    void skipObject(int depth)
    {
        if (depth > kMaxDepth)
            fail(QStringLiteral("values nested too deeply"));
        ++m_pos; // '{'
        skipWhitespace();
        if (!atEnd() && peek() == '}') {
            ++m_pos;
            return;
        }
        for (;;) {
            skipWhitespace();
            if (atEnd())
                fail(QStringLiteral("unexpected end of input inside an object"));
            if (peek() != '"')
                fail(QStringLiteral("expected a key in double quotation marks"));
            readString();
            skipWhitespace();
            expect(':', QStringLiteral("expected `:` after the key"));
            skipWhitespace();
            readValue(depth);
            skipWhitespace();
            if (atEnd())
                fail(QStringLiteral("unexpected end of input inside an object"));
            if (peek() == ',') {
                ++m_pos;
                continue;
            }
            if (peek() == '}') {
                ++m_pos;
                return;
            }
            fail(QStringLiteral("expected `,` or `}` after a member"));
        }
    }

    int readHex4()
    {
        int value = 0;
        for (int i = 0; i < 4; ++i) {
            if (atEnd())
                fail(QStringLiteral("unexpected end of input inside a text"));
            const char c = peek();
            int digit;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                digit = c - 'A' + 10;
            else
                fail(QStringLiteral("invalid \\u escape"));
            value = value * 16 + digit;
            ++m_pos;
        }
        return value;
    }

    static void appendUtf8(QByteArray &out, char32_t cp)
    {
        if (cp < 0x80) {
            out += char(cp);
        } else if (cp < 0x800) {
            out += char(0xC0 | (cp >> 6));
            out += char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += char(0xE0 | (cp >> 12));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        } else {
            out += char(0xF0 | (cp >> 18));
            out += char(0x80 | ((cp >> 12) & 0x3F));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        }
    }

    QString readString()
    {
        ++m_pos; // opening quotation mark
        QByteArray out;
        for (;;) {
            if (atEnd())
                fail(QStringLiteral("unexpected end of input inside a text"));
            const char c = peek();
            if (c == '"') {
                ++m_pos;
                return QString::fromUtf8(out);
            }
            if (static_cast<unsigned char>(c) < 0x20)
                fail(QStringLiteral("control character in a text must be escaped"));
            if (c != '\\') {
                out += c;
                ++m_pos;
                continue;
            }
            const qsizetype escapeAt = m_pos;
            ++m_pos;
            if (atEnd())
                fail(QStringLiteral("unexpected end of input inside a text"));
            const char e = peek();
            ++m_pos;
            switch (e) {
            case '"':
                out += '"';
                break;
            case '\\':
                out += '\\';
                break;
            case '/':
                out += '/';
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u': {
                char32_t cp = readHex4();
                if (cp >= 0xDC00 && cp <= 0xDFFF)
                    fail(QStringLiteral("lone surrogate in a \\u escape"), escapeAt);
                if (cp >= 0xD800 && cp <= 0xDBFF) {
                    if (m_pos + 1 >= m_text.size() || m_text.at(m_pos) != '\\' || m_text.at(m_pos + 1) != 'u')
                        fail(QStringLiteral("lone surrogate in a \\u escape"), escapeAt);
                    m_pos += 2;
                    const char32_t low = readHex4();
                    if (low < 0xDC00 || low > 0xDFFF)
                        fail(QStringLiteral("lone surrogate in a \\u escape"), escapeAt);
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                }
                appendUtf8(out, cp);
                break;
            }
            default:
                fail(QStringLiteral("invalid escape"), escapeAt);
            }
        }
    }

    const QByteArray &m_text;
    qsizetype m_pos = 0;
};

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
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += ch;
            }
        }
    }
    out += '"';
    return out;
}

// mkdir -p with the failing call's error number (0 on success). An existing folder is fine.
int createDirectories(const QByteArray &path)
{
    if (path.isEmpty() || ::mkdir(path.constData(), 0777) == 0)
        return 0;
    int error = errno;
    if (error == ENOENT) {
        const qsizetype slash = path.lastIndexOf('/');
        if (slash > 0) {
            if (const int parentError = createDirectories(path.left(slash)))
                return parentError;
            if (::mkdir(path.constData(), 0777) == 0)
                return 0;
            error = errno;
        }
    }
    struct stat st;
    if (::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode))
        return 0;
    return error;
}

int writeAll(int fd, const QByteArray &bytes)
{
    const char *p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        p += n;
        left -= n;
    }
    return 0;
}

// The file holds the OBS password and the link token, so it is readable by its owner only, and
// it is replaced through a synced temporary file so that a crash or a full disk leaves either the
// old record or the new one, never a torn or empty file.
QString replaceFile(const QByteArray &dir, const QByteArray &path, const QByteArray &bytes)
{
    QByteArray temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = dir + "/.session.json." + QByteArray::number(QRandomGenerator::global()->generate(), 16) + ".tmp";
        fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0 && errno != EEXIST)
            return osError(errno);
    }
    if (fd < 0)
        return osError(EEXIST);

    int error = 0;
    if (::fchmod(fd, 0600) != 0)
        error = errno;
    if (!error)
        error = writeAll(fd, bytes);
    if (!error && ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && !error)
        error = errno;
    if (!error && ::rename(temp.constData(), path.constData()) != 0)
        error = errno;
    if (error) {
        ::unlink(temp.constData());
        return osError(error);
    }

    // Make the rename itself durable; the new record is in place either way.
    const int dirFd = ::open(dir.constData(), O_RDONLY | O_CLOEXEC | O_DIRECTORY);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return {};
}

} // namespace

QJsonObject Session::toJson() const
{
    auto optional = [](const std::optional<QString> &value) {
        return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
    };
    QJsonObject object;
    object.insert(QStringLiteral("obs_password"), obs_password);
    object.insert(QStringLiteral("pairing_code"), pairing_code);
    object.insert(QStringLiteral("twitch_channel"), twitch_channel);
    object.insert(QStringLiteral("server_id"), optional(server_id));
    object.insert(QStringLiteral("link_token"), optional(link_token));
    object.insert(QStringLiteral("platform"), optional(platform));
    return object;
}

SessionStore::SessionStore(QString identifier, QString dataDirOverride)
    : m_identifier(std::move(identifier))
    , m_dataDirOverride(std::move(dataDirOverride))
{
}

QString SessionStore::dataDirectory() const
{
    if (!m_dataDirOverride.isEmpty())
        return QDir::cleanPath(m_dataDirOverride);
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty() || m_identifier.isEmpty())
        return {};
    return QDir::cleanPath(base + QLatin1Char('/') + m_identifier);
}

QString SessionStore::sessionPath() const
{
    const QString dir = dataDirectory();
    return dir.isEmpty() ? QString() : dir + QStringLiteral("/session.json");
}

StoreResult<std::optional<Session>> SessionStore::load() const
{
    const QString path = sessionPath();
    if (path.isEmpty())
        return {std::nullopt, QStringLiteral("the application-data folder cannot be determined")};
    const QByteArray nativePath = QFile::encodeName(path);

    struct stat st;
    if (::stat(nativePath.constData(), &st) != 0)
        return {std::optional<Session>{}, {}};

    const int fd = ::open(nativePath.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {std::nullopt, osError(errno)};
    QByteArray bytes;
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int error = errno;
            ::close(fd);
            return {std::nullopt, osError(error)};
        }
        bytes.append(buffer, n);
    }
    ::close(fd);

    QString error;
    std::optional<Session> session = parseText(bytes, &error);
    if (!session)
        return {std::nullopt, error};
    return {std::optional<Session>(std::move(session)), {}};
}

QString SessionStore::save(const Session &session) const
{
    const QString dir = dataDirectory();
    if (dir.isEmpty())
        return QStringLiteral("the application-data folder cannot be determined");

    // Stored values must come back exactly as given; text that has no UTF-8 form cannot.
    const QString *texts[kFieldCount] = {&session.obs_password, &session.pairing_code, &session.twitch_channel,
        session.server_id ? &*session.server_id : nullptr, session.link_token ? &*session.link_token : nullptr,
        session.platform ? &*session.platform : nullptr};
    for (int i = 0; i < kFieldCount; ++i) {
        if (texts[i] && hasLoneSurrogate(*texts[i]))
            return QStringLiteral("`%1` is not valid Unicode text").arg(fieldName(i));
    }

    const QByteArray nativeDir = QFile::encodeName(dir);
    if (const int error = createDirectories(nativeDir))
        return osError(error);
    return replaceFile(nativeDir, QFile::encodeName(dir + QStringLiteral("/session.json")), encode(session));
}

QString SessionStore::clear() const
{
    const QString path = sessionPath();
    if (path.isEmpty())
        return QStringLiteral("the application-data folder cannot be determined");
    if (::unlink(QFile::encodeName(path).constData()) != 0) {
        const int error = errno;
        // Nothing at that path (or no folder at all): already cleared.
        if (error == ENOENT || error == ENOTDIR)
            return {};
        return osError(error);
    }
    return {};
}

std::optional<Session> SessionStore::parseText(const QByteArray &utf8, QString *error)
{
    const qsizetype bad = invalidUtf8At(utf8);
    if (bad >= 0) {
        if (error)
            *error = QStringLiteral("the text is not valid UTF-8 (byte %1)").arg(bad);
        return std::nullopt;
    }
    try {
        return SessionReader(utf8).read();
    } catch (const SessionReader::Failure &failure) {
        if (error)
            *error = failure.message;
        return std::nullopt;
    }
}

std::optional<Session> SessionStore::fromJsonValue(const QJsonValue &value, QString *error)
{
    auto failed = [error](const QString &text) -> std::optional<Session> {
        if (error)
            *error = text;
        return std::nullopt;
    };
    if (!value.isObject())
        return failed(QStringLiteral("expected a JSON object, found %1").arg(kindName(value.type())));
    const QJsonObject object = value.toObject();

    std::optional<QString> values[kFieldCount];
    for (int i = 0; i < kFieldCount; ++i) {
        const QJsonValue field = object.value(QLatin1String(kFieldNames[i]));
        if (field.isUndefined()) {
            if (i < kRequiredCount)
                return failed(QStringLiteral("missing key `%1`").arg(fieldName(i)));
            continue;
        }
        const QString problem = typeProblem(i, field.type());
        if (!problem.isEmpty())
            return failed(problem);
        if (field.isString()) {
            if (hasLoneSurrogate(field.toString()))
                return failed(QStringLiteral("`%1` is not valid Unicode text").arg(fieldName(i)));
            values[i] = field.toString();
        }
    }
    Session session;
    session.obs_password = *values[0];
    session.pairing_code = *values[1];
    session.twitch_channel = *values[2];
    session.server_id = values[3];
    session.link_token = values[4];
    session.platform = values[5];
    return session;
}

QByteArray SessionStore::encode(const Session &session)
{
    auto optional = [](const std::optional<QString> &value) {
        return value ? quote(*value) : QByteArrayLiteral("null");
    };
    const QByteArray values[kFieldCount] = {quote(session.obs_password), quote(session.pairing_code),
        quote(session.twitch_channel), optional(session.server_id), optional(session.link_token),
        optional(session.platform)};
    QByteArray out = "{\n";
    for (int i = 0; i < kFieldCount; ++i) {
        out += "  \"";
        out += kFieldNames[i];
        out += "\": ";
        out += values[i];
        out += i + 1 < kFieldCount ? ",\n" : "\n";
    }
    out += '}';
    return out;
}
