/*
 * Checks a minisign signature over downloaded data with libsodium. The public key and the
 * signature each arrive as Base64 of a whole text file: decodeOuter unwraps that outer layer,
 * textLines splits it into lines, and readPublicKey and readSignature decode the inner Base64
 * lines into fixed-size fields through decodeLine. verifyMinisign then requires matching key ids,
 * checks the data signature (over a BLAKE2b hash when prehashed), then the global signature over
 * the signature plus the trusted comment, and returns that comment. decodeBase64Strict serves both
 * layers and rejects non-canonical input.
 */
#include "host/update/minisign.h"

#include "host/update/manifest.h"

#include <QCoreApplication>
#include <QList>

#include <sodium.h>

#include <array>

namespace {

// Marked with QT_TRANSLATE_NOOP so lupdate collects them; each is translated only where it is
// thrown, in the "Updater" context.
const char *const kInvalidEncoding = QT_TRANSLATE_NOOP("Updater", "Invalid encoding in minisign data");
const char *const kUnsupported =
    QT_TRANSLATE_NOOP("Updater", "This signature algorithm is not supported by this implementation");
const char *const kOtherKey =
    QT_TRANSLATE_NOOP("Updater", "The signature was created with a different key than the one provided");
const char *const kFailed = QT_TRANSLATE_NOOP("Updater", "The signature verification failed");

// Standard alphabet only: '-', '_' and '=' all give -1, so the caller must handle '=' before this
// lookup.
int base64Value(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

// The inner Base64 of a minisign line: any failure is an encoding failure of the minisign data.
QByteArray decodeLine(const QByteArray &line, qsizetype expectedSize)
{
    QByteArray out;
    try {
        // The decoder's own text, with its symbol and offset, is replaced so that every malformed
        // line gives the user the same message.
        out = decodeBase64Strict(line);
    } catch (const UpdateError &) {
        throw UpdateError(QCoreApplication::translate("Updater", kInvalidEncoding));
    }
    if (out.size() != expectedSize)
        throw UpdateError(QCoreApplication::translate("Updater", kInvalidEncoding));
    return out;
}

QList<QByteArray> textLines(const QByteArray &text)
{
    // Dropping a trailing '\r' lets CRLF files parse like LF ones; a final newline leaves an empty
    // last element.
    QList<QByteArray> lines = text.split('\n');
    for (QByteArray &line : lines)
        if (line.endsWith('\r'))
            line.chop(1);
    return lines;
}

QByteArray decodeOuter(const QString &base64)
{
    // Round-tripping through QString replaces invalid UTF-8 sequences, so any difference from the
    // original bytes means the text was not valid UTF-8.
    const QByteArray text = decodeBase64Strict(base64.trimmed().toLatin1());
    if (QString::fromUtf8(text).toUtf8() != text || text.contains('\0'))
        throw UpdateError(QCoreApplication::translate("Updater", kInvalidEncoding));
    return text;
}

struct PublicKey
{
    QByteArray keyId; // 8 bytes
    QByteArray key; // 32 bytes
};

PublicKey readPublicKey(const QString &base64)
{
    const QList<QByteArray> lines = textLines(decodeOuter(base64));
    if (lines.size() < 2 || lines.at(1).isEmpty())
        throw UpdateError(QCoreApplication::translate("Updater", kInvalidEncoding));
    // A 2-byte algorithm tag, an 8-byte key id and a 32-byte Ed25519 key make 42 bytes, which is
    // 56 Base64 symbols with no padding.
    const QByteArray raw = decodeLine(lines.at(1).trimmed(), 2 + 8 + 32);
    if (raw.left(2) != "Ed")
        throw UpdateError(QCoreApplication::translate("Updater", kUnsupported));
    return {raw.mid(2, 8), raw.mid(10, 32)};
}

struct Signature
{
    bool prehashed = false;
    QByteArray keyId; // 8 bytes
    QByteArray signature; // 64 bytes
    QByteArray trustedComment;
    QByteArray globalSignature; // 64 bytes
};

Signature readSignature(const QString &base64)
{
    static const QByteArray trustedPrefix = QByteArrayLiteral("trusted comment: ");
    const QList<QByteArray> lines = textLines(decodeOuter(base64));
    // The four lines are the comment, the signature, the trusted comment and the global signature;
    // an empty line left by a final newline is harmless.
    if (lines.size() < 4)
        throw UpdateError(QCoreApplication::translate("Updater", kInvalidEncoding));
    Signature sig;
    // The 74 bytes are 2 + 8 + 64; "ED" means the signature covers a hash, "Ed" means it covers
    // the raw data.
    const QByteArray raw = decodeLine(lines.at(1).trimmed(), 2 + 8 + 64);
    if (raw.left(2) == "ED")
        sig.prehashed = true;
    else if (raw.left(2) != "Ed")
        throw UpdateError(QCoreApplication::translate("Updater", kUnsupported));
    sig.keyId = raw.mid(2, 8);
    sig.signature = raw.mid(10, 64);
    if (!lines.at(2).startsWith(trustedPrefix))
        throw UpdateError(QCoreApplication::translate("Updater", kInvalidEncoding));
    // The comment keeps its exact bytes, untrimmed, because the global signature covers them.
    sig.trustedComment = lines.at(2).mid(trustedPrefix.size());
    sig.globalSignature = decodeLine(lines.at(3).trimmed(), 64);
    return sig;
}

bool ed25519Verify(const QByteArray &signature, const unsigned char *message, size_t length, const QByteArray &key)
{
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char *>(signature.constData()), message, length,
               reinterpret_cast<const unsigned char *>(key.constData()))
        == 0;
}

} // namespace

QByteArray decodeBase64Strict(const QByteArray &text)
{
    // Texts in the manner of the usual Base64 decoders, so a failure names what and where.
    if (text.size() % 4 == 1)
        throw UpdateError(QStringLiteral("Encoded text cannot have a 6-bit remainder."));
    QByteArray out;
    out.reserve(text.size() / 4 * 3 + 3);
    quint32 acc = 0;
    int bits = 0;
    qsizetype padding = 0;
    qsizetype firstPad = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text.at(i);
        if (c == '=') {
            if (firstPad < 0)
                firstPad = i;
            ++padding;
            continue;
        }
        const int v = base64Value(c);
        // Any symbol after an '=' is rejected, so padding can only end the text.
        if (v < 0 || firstPad >= 0)
            throw UpdateError(
                QStringLiteral("Invalid symbol %1, offset %2.").arg(int(static_cast<unsigned char>(c))).arg(i));
        // Each symbol adds 6 bits, and once 8 bits have gathered the top byte is emitted. Example
        // "TWE=": T and W give 12 bits, which emits 'M' and leaves 4; E makes 10 bits, which emits
        // 'a' and leaves 2 zero bits. Old high bits shift out of the 32-bit accumulator
        // harmlessly.
        acc = (acc << 6) | quint32(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.append(char((acc >> bits) & 0xff));
        }
    }
    const qsizetype symbols = text.size() - padding;
    // Canonical padding only: the text is a whole number of quads.
    if (text.size() % 4 != 0 || padding > 2 || (padding > 0 && symbols % 4 + padding != 4))
        throw UpdateError(QStringLiteral("Invalid padding"));
    // Leftover bits must be zero. In "TWF=", F leaves the bits 01, so the text is rejected at
    // offset 2.
    if (bits > 0 && (acc & ((1u << bits) - 1)) != 0) {
        const qsizetype last = symbols - 1;
        throw UpdateError(QStringLiteral("Invalid last symbol %1, offset %2.")
                              .arg(int(static_cast<unsigned char>(text.at(last))))
                              .arg(last));
    }
    return out;
}

QString signedReleaseVersion(const QByteArray &trustedComment)
{
    const QStringList words = QString::fromUtf8(trustedComment).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.size() < 2 || words.at(0) != QLatin1String("kestrap-link"))
        return {};
    QString version = words.at(1);
    // Strips every leading 'v', so "vv1.2.0" becomes "1.2.0".
    while (version.startsWith(QLatin1Char('v')))
        version.remove(0, 1);
    return version;
}

QByteArray verifyMinisign(const QByteArray &data, const QString &publicKeyBase64, const QString &signatureBase64)
{
    // sodium_init returns 1 when libsodium is already initialised, so only a negative result is a
    // failure.
    if (sodium_init() < 0)
        throw UpdateError(QStringLiteral("the signature library could not start"));
    const PublicKey key = readPublicKey(publicKeyBase64);
    const Signature sig = readSignature(signatureBase64);
    // Comparing key ids before any cryptography gives a wrong key its own message.
    if (sig.keyId != key.keyId)
        throw UpdateError(QCoreApplication::translate("Updater", kOtherKey));

    const auto *bytes = reinterpret_cast<const unsigned char *>(data.constData());
    bool valid = false;
    if (sig.prehashed) {
        // BYTES_MAX is 64, which makes this an unkeyed BLAKE2b-512 digest, the input that
        // prehashed signatures cover.
        std::array<unsigned char, crypto_generichash_BYTES_MAX> hash{};
        crypto_generichash(hash.data(), hash.size(), bytes, size_t(data.size()), nullptr, 0);
        valid = ed25519Verify(sig.signature, hash.data(), hash.size(), key.key);
    } else {
        valid = ed25519Verify(sig.signature, bytes, size_t(data.size()), key.key);
    }
    if (!valid)
        throw UpdateError(QCoreApplication::translate("Updater", kFailed));

    // The global signature covers the 64-byte data signature followed by the trusted comment,
    // which binds the comment to this particular signature.
    const QByteArray global = sig.signature + sig.trustedComment;
    if (!ed25519Verify(sig.globalSignature, reinterpret_cast<const unsigned char *>(global.constData()),
            size_t(global.size()), key.key))
        throw UpdateError(QCoreApplication::translate("Updater", kFailed));
    return sig.trustedComment;
}
