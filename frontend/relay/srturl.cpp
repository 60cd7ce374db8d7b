#include "relay/srturl.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringList>

namespace {

// Strict percent-decoding: a "%" must start two hex digits and the bytes must be UTF-8.
std::optional<QString> percentDecode(const QString &text)
{
    const QByteArray in = text.toUtf8();
    QByteArray out;
    out.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        const char c = in.at(i);
        if (c != '%') {
            out.append(c);
            continue;
        }
        if (i + 2 >= in.size())
            return std::nullopt;
        const auto isHex = [](char h) {
            return (h >= '0' && h <= '9') || (h >= 'a' && h <= 'f') || (h >= 'A' && h <= 'F');
        };
        if (!isHex(in.at(i + 1)) || !isHex(in.at(i + 2)))
            return std::nullopt;
        out.append(char(QByteArray(in.constData() + i + 1, 2).toInt(nullptr, 16)));
        i += 2;
    }
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = decoder.decode(out);
    if (decoder.hasError())
        return std::nullopt;
    return decoded;
}

QString decodeStreamId(const QString &raw)
{
    QString withBlanks = raw;
    withBlanks.replace(QLatin1Char('+'), QStringLiteral("%20"));
    return percentDecode(withBlanks).value_or(raw);
}

// The query pieces of a URL for merging: after the first "?", up to the first "#", empty ones
// dropped.
QStringList queryPieces(const QString &url)
{
    const qsizetype q = url.indexOf(QLatin1Char('?'));
    if (q < 0)
        return {};
    QString query = url.mid(q + 1);
    const qsizetype hash = query.indexOf(QLatin1Char('#'));
    if (hash >= 0)
        query.truncate(hash);
    return query.split(QLatin1Char('&'), Qt::SkipEmptyParts);
}

QString pieceKey(const QString &piece)
{
    return piece.section(QLatin1Char('='), 0, 0).toLower();
}

} // namespace

std::optional<SrtAddress> parseSrtUrl(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    // A bracket closes an IPv6 host before any "/", "?" or "#": one that closes only inside the
    // query does not swallow it (a carried passphrase may hold "]").
    static const QRegularExpression pattern(
        QStringLiteral(R"(^[sS][rR][tT]://(\[[^\]/?#]+\]|[^/:?#]+)(?::([0-9]+))?/?(?:\?([^#]*))?)"));
    const auto match = pattern.match(value.toString().trimmed());
    if (!match.hasMatch())
        return std::nullopt;

    SrtAddress address;
    address.host = match.captured(1).toLower();
    address.port = match.captured(2);
    const QStringList pieces = match.captured(3).split(QLatin1Char('&'));
    for (const QString &piece : pieces) {
        const qsizetype eq = piece.indexOf(QLatin1Char('='));
        const QString key = eq < 0 ? piece : piece.left(eq);
        if (key.toLower() != QLatin1String("streamid"))
            continue;
        // The first streamid decides, even an empty one.
        address.streamid = eq < 0 ? QString() : decodeStreamId(piece.mid(eq + 1));
        break;
    }
    return address;
}

bool isSameRelay(const QJsonValue &a, const QJsonValue &b)
{
    const auto left = parseSrtUrl(a);
    const auto right = parseSrtUrl(b);
    return left && right && !left->streamid.isEmpty() && *left == *right;
}

bool isSameStream(const QJsonValue &a, const QJsonValue &b)
{
    const auto left = parseSrtUrl(a);
    const auto right = parseSrtUrl(b);
    return left && right && !left->streamid.isEmpty() && left->streamid == right->streamid;
}

QString mergeRelayUrl(const QString &newUrl, const QJsonValue &oldUrl)
{
    if (!parseSrtUrl(oldUrl))
        return newUrl;
    QStringList newKeys;
    for (const QString &piece : queryPieces(newUrl))
        newKeys << pieceKey(piece);
    QStringList carried;
    for (const QString &piece : queryPieces(oldUrl.toString())) {
        if (!newKeys.contains(pieceKey(piece)))
            carried << piece;
    }
    if (carried.isEmpty())
        return newUrl;
    // Carried pieces belong to the query: a fragment of the new URL stays behind them. White
    // space around the new URL is dropped, as reading does, or it would end up inside its last
    // piece (the stream id itself, often).
    const QString trimmed = newUrl.trimmed();
    const qsizetype hash = trimmed.indexOf(QLatin1Char('#'));
    const QString head = hash < 0 ? trimmed : trimmed.left(hash);
    const QString fragment = hash < 0 ? QString() : trimmed.mid(hash);
    const QChar joiner = head.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?');
    return head + joiner + carried.join(QLatin1Char('&')) + fragment;
}
