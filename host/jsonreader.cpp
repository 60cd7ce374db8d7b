/*
 * Parses a UTF-8 text that must hold exactly one JSON object, keeping each top-level member's key,
 * value and line and column in source order. readObject first checks that every byte forms valid
 * UTF-8, then a recursive-descent Reader walks the bytes with a single cursor, m_pos. Any error
 * throws a Failure whose message already carries its position, and readObject turns it into a
 * failed Result. Nested objects and arrays become plain QJsonValues. Nesting is bounded by
 * JsonReader::kMaxDepth, and duplicate keys are refused in every object.
 */
#include "host/jsonreader.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>

namespace {

// Offset of the first byte that breaks UTF-8 (overlong forms, surrogates and code points above
// U+10FFFF included), or -1 when the whole text is valid.
qsizetype invalidUtf8At(const QByteArray &bytes)
{
    // Read as unsigned so that lead bytes of 0x80 and above compare correctly against the ranges
    // below.
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        // The lead byte gives the length and the payload bits. 0xC0 and 0xC1 are refused here
        // because they could only start overlong two-byte forms; lone continuation bytes (0x80 to
        // 0xBF) and 0xF5 and above reach the else branch.
        int len = 0;
        char32_t cp = 0;
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
            cp = c & 0x1FU;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            cp = c & 0x0FU;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            cp = c & 0x07U;
        } else {
            return i;
        }
        // A sequence cut off by the end of the text is reported at its lead byte.
        if (i + len > n)
            return i;
        for (int k = 1; k < len; ++k) {
            if ((p[i + k] & 0xC0U) != 0x80U)
                return i;
            cp = (cp << 6U) | (p[i + k] & 0x3FU);
        }
        // These checks are made on the decoded value. E0 80 80 gives 0, below 0x800, so it is
        // overlong; ED A0 80 gives 0xD800, a surrogate; F4 90 80 80 gives 0x110000, beyond
        // 0x10FFFF.
        if ((len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF)))
            || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
            return i;
        i += len;
    }
    return -1;
}

// Only fed by readUnicodeEscape, whose results are never surrogates and at most 0x10FFFF. For
// example, U+00E9 becomes C3 A9.
void appendUtf8(QByteArray &out, char32_t cp)
{
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0U | (cp >> 6U));
        out += char(0x80U | (cp & 0x3FU));
    } else if (cp < 0x10000) {
        out += char(0xE0U | (cp >> 12U));
        out += char(0x80U | ((cp >> 6U) & 0x3FU));
        out += char(0x80U | (cp & 0x3FU));
    } else {
        out += char(0xF0U | (cp >> 18U));
        out += char(0x80U | ((cp >> 12U) & 0x3FU));
        out += char(0x80U | ((cp >> 6U) & 0x3FU));
        out += char(0x80U | (cp & 0x3FU));
    }
}

// Failures leave the recursive descent at once; the reader turns them into a failed Result.
struct Failure
{
    QString message;
};

// Holds a reference to the text, so a Reader must not outlive the array it was built on.
class Reader
{
public:
    explicit Reader(const QByteArray &text)
        : m_text(text)
    {
    }

    // The top level must be an object. Its members go straight into the document with the position
    // of each value; nested members lose theirs.
    JsonObjectText readDocument()
    {
        JsonObjectText document;
        skipWhitespace();
        if (atEnd())
            fail(QStringLiteral("unexpected end of input, expected a JSON object"));
        if (peek() != '{')
            fail(QStringLiteral("expected a JSON object"));
        readMembers(0, [&document](QString key, QJsonValue value, JsonPosition position) {
            document.members.append({std::move(key), std::move(value), position});
        });
        // m_pos - 1 is the closing brace that readMembers just consumed.
        document.end = positionOf(m_pos - 1);
        skipWhitespace();
        if (!atEnd())
            fail(QStringLiteral("unexpected text after the JSON object"));
        return document;
    }

private:
    bool atEnd() const { return m_pos >= m_text.size(); }
    char peek() const { return m_text.at(m_pos); }

    // The line is the count of newlines before the offset. The column counts only bytes on that
    // line that are not UTF-8 continuation bytes, so it is in characters: a preceding "é" adds
    // one, not two. Offsets past the end are clamped. Each call rescans from the start of the
    // text.
    JsonPosition positionOf(qsizetype at) const
    {
        JsonPosition position;
        qsizetype lineStart = 0;
        const qsizetype end = std::min(at, m_text.size());
        for (qsizetype i = 0; i < end; ++i) {
            if (m_text.at(i) == '\n') {
                ++position.line;
                lineStart = i + 1;
            }
        }
        for (qsizetype i = lineStart; i < end; ++i) {
            if ((static_cast<unsigned char>(m_text.at(i)) & 0xC0U) != 0x80U)
                ++position.column;
        }
        return position;
    }

    [[noreturn]] void fail(const QString &what) const { fail(what, m_pos); }
    [[noreturn]] void fail(const QString &what, qsizetype at) const { throw Failure{positionOf(at).describe(what)}; }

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

    // The members of the object that starts at the current '{', handed on one by one.
    template<typename Sink>
    void readMembers(int depth, Sink &&sink)
    {
        // The depth grows by one for a member's value and by one more for a container opened
        // there, so an object in an object's member sits two deeper. Inside an array the elements
        // keep the array's depth, so a container nested in an array is one deeper.
        if (depth > JsonReader::kMaxDepth)
            fail(QStringLiteral("values nested too deeply"));
        ++m_pos; // '{'
        // Scoped to this object: the same key in two sibling or nested objects is allowed.
        QSet<QString> seen;
        skipWhitespace();
        // Only an empty object may close here. After a comma the loop demands a key, so {"a":1,}
        // fails with "expected a key".
        if (!atEnd() && peek() == '}') {
            ++m_pos;
            return;
        }
        for (;;) {
            skipWhitespace();
            if (atEnd())
                fail(QStringLiteral("unexpected end of input inside the object"));
            if (peek() != '"')
                fail(QStringLiteral("expected a key in double quotation marks"));
            // Remembered so that a duplicate is reported at the key's opening quotation mark, not
            // after the key.
            const qsizetype keyAt = m_pos;
            QString key = readString();
            if (seen.contains(key))
                fail(QStringLiteral("duplicate key `%1`").arg(key), keyAt);
            seen.insert(key);
            skipWhitespace();
            expect(':', QStringLiteral("expected `:` after the key"));
            skipWhitespace();
            const qsizetype valueAt = m_pos;
            QJsonValue value = readValue(depth + 1);
            // The position handed on is that of the value's first byte.
            sink(std::move(key), std::move(value), positionOf(valueAt));
            skipWhitespace();
            if (atEnd())
                fail(QStringLiteral("unexpected end of input inside the object"));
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

    QJsonValue readValue(int depth)
    {
        if (atEnd())
            fail(QStringLiteral("unexpected end of input, expected a value"));
        switch (peek()) {
        case '"':
            return readString();
        case '{': {
            QJsonObject object;
            readMembers(
                depth + 1, [&object](QString key, QJsonValue value, JsonPosition) { object.insert(key, value); });
            return object;
        }
        case '[':
            return readArray(depth + 1);
        case 't':
            readLiteral("true");
            return true;
        case 'f':
            readLiteral("false");
            return false;
        case 'n':
            readLiteral("null");
            return QJsonValue::Null;
        default:
            // A leading '+' or '.' is not a number start and ends in "expected a value".
            if (peek() == '-' || (peek() >= '0' && peek() <= '9'))
                return readNumber();
            fail(QStringLiteral("expected a value"));
        }
    }

    // The bytes must match one by one, and a mismatch is reported at the literal's start. Only the
    // word itself is consumed, so in "truex" the caller fails on the 'x'.
    void readLiteral(const char *word)
    {
        const qsizetype start = m_pos;
        for (const char *p = word; *p != '\0'; ++p) {
            if (atEnd() || peek() != *p)
                fail(QStringLiteral("expected a value"), start);
            ++m_pos;
        }
    }

    bool atDigit() const { return !atEnd() && peek() >= '0' && peek() <= '9'; }

    void skipDigits()
    {
        while (atDigit())
            ++m_pos;
    }

    // Follows the JSON number grammar: an optional minus sign, at least one digit, and digits
    // required after '.' and after an exponent sign.
    double readNumber()
    {
        const qsizetype start = m_pos;
        if (peek() == '-')
            ++m_pos;
        if (!atDigit())
            fail(QStringLiteral("invalid number"));
        // A leading zero stands alone. In "01" only the '0' is read, and the caller then fails on
        // the '1'.
        if (peek() == '0')
            ++m_pos;
        else
            skipDigits();
        if (!atEnd() && peek() == '.') {
            ++m_pos;
            if (!atDigit())
                fail(QStringLiteral("invalid number"));
            skipDigits();
        }
        if (!atEnd() && (peek() == 'e' || peek() == 'E')) {
            ++m_pos;
            if (!atEnd() && (peek() == '+' || peek() == '-'))
                ++m_pos;
            if (!atDigit())
                fail(QStringLiteral("invalid number"));
            skipDigits();
        }
        // Out of range magnitudes become infinities or zero, never undefined behaviour.
        return m_text.mid(start, m_pos - start).toDouble();
    }

    QJsonArray readArray(int depth)
    {
        if (depth > JsonReader::kMaxDepth)
            fail(QStringLiteral("values nested too deeply"));
        ++m_pos; // '['
        QJsonArray array;
        skipWhitespace();
        if (!atEnd() && peek() == ']') {
            ++m_pos;
            return array;
        }
        for (;;) {
            skipWhitespace();
            // A value is required after every comma, so [1,] fails in readValue with "expected a
            // value".
            array.append(readValue(depth));
            skipWhitespace();
            if (atEnd())
                fail(QStringLiteral("unexpected end of input inside an array"));
            if (peek() == ',') {
                ++m_pos;
                continue;
            }
            if (peek() == ']') {
                ++m_pos;
                return array;
            }
            fail(QStringLiteral("expected `,` or `]` in an array"));
        }
    }

    // Upper- and lower-case hexadecimal digits are both accepted. For example, "00e9" gives 0xE9.
    char32_t readHex4()
    {
        char32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            if (atEnd())
                fail(QStringLiteral("unexpected end of input inside a text"));
            const char c = peek();
            char32_t digit = 0;
            if (c >= '0' && c <= '9')
                digit = char32_t(c - '0');
            else if (c >= 'a' && c <= 'f')
                digit = char32_t(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                digit = char32_t(c - 'A' + 10);
            else
                fail(QStringLiteral("invalid \\u escape"));
            value = value * 16 + digit;
            ++m_pos;
        }
        return value;
    }

    char32_t readUnicodeEscape(qsizetype escapeAt)
    {
        char32_t cp = readHex4();
        if (cp >= 0xDC00 && cp <= 0xDFFF)
            fail(QStringLiteral("lone surrogate in a \\u escape"), escapeAt);
        if (cp < 0xD800 || cp > 0xDBFF)
            return cp;
        // Both bytes are bounds-checked before being read.
        if (m_pos + 1 >= m_text.size() || m_text.at(m_pos) != '\\' || m_text.at(m_pos + 1) != 'u')
            fail(QStringLiteral("lone surrogate in a \\u escape"), escapeAt);
        m_pos += 2;
        const char32_t low = readHex4();
        if (low < 0xDC00 || low > 0xDFFF)
            fail(QStringLiteral("lone surrogate in a \\u escape"), escapeAt);
        return 0x10000 + ((cp - 0xD800) << 10U) + (low - 0xDC00);
    }

    QString readString()
    {
        // Raw bytes and decoded escapes are collected as UTF-8 and turned into a QString once, at
        // the closing quotation mark. The raw bytes are already known to be valid from
        // invalidUtf8At.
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
            // The unsigned cast keeps the bytes of multi-byte characters, which are negative as
            // char, from counting as control characters.
            if (static_cast<unsigned char>(c) < 0x20)
                fail(QStringLiteral("control character in a text must be escaped"));
            if (c != '\\') {
                out += c;
                ++m_pos;
                continue;
            }
            // Errors in an escape point at its backslash, not at the letter after it.
            const qsizetype escapeAt = m_pos;
            ++m_pos;
            if (atEnd())
                fail(QStringLiteral("unexpected end of input inside a text"));
            const char e = peek();
            ++m_pos;
            switch (e) {
            case '"':
            case '\\':
            case '/':
                out += e;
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
            case 'u':
                appendUtf8(out, readUnicodeEscape(escapeAt));
                break;
            default:
                fail(QStringLiteral("invalid escape"), escapeAt);
            }
        }
    }

    const QByteArray &m_text;
    qsizetype m_pos = 0;
};

} // namespace

QString JsonPosition::describe(const QString &problem) const
{
    return QStringLiteral("%1 at line %2 column %3").arg(problem).arg(line).arg(column);
}

Result<JsonObjectText> JsonReader::readObject(const QByteArray &utf8)
{
    // Checked before parsing, so the Reader may copy raw bytes and count columns as characters
    // without decoding.
    const qsizetype bad = invalidUtf8At(utf8);
    if (bad >= 0)
        return Result<JsonObjectText>::failure(QStringLiteral("the text is not valid UTF-8 (byte %1)").arg(bad));
    try {
        // The Reader is a temporary, so the reference it keeps to utf8 stays valid while it runs.
        return Result<JsonObjectText>::success(Reader(utf8).readDocument());
    } catch (const Failure &failure) {
        return Result<JsonObjectText>::failure(failure.message);
    }
}
