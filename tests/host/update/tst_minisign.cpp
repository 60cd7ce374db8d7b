// Signatures made by the real minisign tool, checked by ours: both kinds are accepted, and a
// signature by another key, a flipped byte anywhere, or text that is not minisign data fails
// with the text the user would read.
#include "host/update/manifest.h"
#include "host/update/minisign.h"
#include "updatefixtures.h"

#include <QtTest>

using namespace fixtures;

namespace {
// An empty string means the signature verified, and anything else is the UpdateError text, so
// every row compares one string.
QString failure(const QByteArray &data, const QString &key, const QString &signature)
{
    try {
        verifyMinisign(data, key, signature);
    } catch (const UpdateError &e) {
        return e.text();
    }
    return {};
}

// Rewrites one line of a Base64-wrapped minisign file.
QString withLine(const QString &base64, int index, const std::function<QByteArray(QByteArray)> &change)
{
    QList<QByteArray> lines = QByteArray::fromBase64(base64.toLatin1()).split('\n');
    lines[index] = change(lines[index]);
    // The changed lines are wrapped again in the same outer Base64, the form verifyMinisign takes.
    return QString::fromLatin1(lines.join('\n').toBase64());
}

QByteArray flipInBase64Line(QByteArray line, int byteIndex)
{
    // Flipping the lowest bit of a decoded byte and encoding again leaves the line valid Base64,
    // so the change gets past the encoding checks and must be caught by the signature check
    // itself.
    QByteArray raw = QByteArray::fromBase64(line);
    raw[byteIndex] = char(raw[byteIndex] ^ 0x01);
    return raw.toBase64();
}
} // namespace

class TestMinisign : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Signs the archive for both signature kinds.
    MinisignKey m_key;
    // Used only to produce key-mismatch failures.
    MinisignKey m_otherKey;
    QString m_file;
    QByteArray m_data;
    // Outer-Base64 text of the prehashed signature over m_file.
    QString m_prehashed;
    // Outer-Base64 text of the legacy signature over the same file.
    QString m_legacy;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_key = makeMinisignKey(m_dir.filePath(QStringLiteral("key")));
        m_otherKey = makeMinisignKey(m_dir.filePath(QStringLiteral("other")));
        QCOMPARE(m_key.publicKeyBase64().size(), 152);
        m_file = m_dir.filePath(QStringLiteral("update.tar.gz"));
        // The pattern (i * 131) % 251 gives varied bytes: i = 1 gives 131, i = 2 gives 262 - 251 =
        // 11; 200000 bytes also leaves room for the flip at 123456.
        m_data = QByteArray(200000, '\0');
        for (qsizetype i = 0; i < m_data.size(); ++i)
            m_data[i] = char((i * 131) % 251);
        QVERIFY(writeFile(m_file, m_data));
        m_prehashed = minisignSign(m_key, m_file);
        // The third argument true asks the tool for the legacy kind, which the check below
        // confirms.
        m_legacy = minisignSign(m_key, m_file, true);
        QVERIFY(!m_prehashed.isEmpty() && !m_legacy.isEmpty());
        // The tool's own algorithm bytes: "ED" prehashed, "Ed" legacy.
        QCOMPARE(QByteArray::fromBase64(QByteArray::fromBase64(m_prehashed.toLatin1()).split('\n').at(1)).left(2),
            QByteArray("ED"));
        QCOMPARE(QByteArray::fromBase64(QByteArray::fromBase64(m_legacy.toLatin1()).split('\n').at(1)).left(2),
            QByteArray("Ed"));
    }

    void acceptsBothKindsOfSignature()
    {
        // The same data verifies under the same key with either kind of signature.
        QCOMPARE(failure(m_data, m_key.publicKeyBase64(), m_prehashed), QString());
        QCOMPARE(failure(m_data, m_key.publicKeyBase64(), m_legacy), QString());
        // The tool agrees, so both sides read the same files.
        QCOMPARE(run(QStringLiteral("minisign"),
                     {"-V", "-q", "-p", m_key.publicFile(), "-m", m_file, "-x", m_file + QStringLiteral(".minisig")})
                     .exitCode,
            0);
    }

    void failures_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("signature");
        QTest::addColumn<QString>("text");
        const QString key = m_key.publicKeyBase64();
        const QString otherKeyText =
            QStringLiteral("The signature was created with a different key than the one provided");
        const QString failed = QStringLiteral("The signature verification failed");
        const QString encoding = QStringLiteral("Invalid encoding in minisign data");
        QByteArray flipped = m_data;
        // XOR with 0x20 changes one bit of one byte deep in the archive.
        flipped[123456] = char(flipped[123456] ^ 0x20);

        // Both ways of mismatching key and signature give the same text, whichever side is the
        // other key.
        QTest::newRow("another key") << m_data << m_otherKey.publicKeyBase64() << m_prehashed << otherKeyText;
        QTest::newRow("signature by another key") << m_data << key << minisignSign(m_otherKey, m_file) << otherKeyText;
        QTest::newRow("flipped byte in the archive") << flipped << key << m_prehashed << failed;
        QTest::newRow("flipped byte in the archive, legacy") << flipped << key << m_legacy << failed;
        // Dropping only the last byte is enough to fail verification.
        QTest::newRow("truncated archive") << m_data.left(m_data.size() - 1) << key << m_prehashed << failed;
        QTest::newRow("flipped byte in the signature")
            << m_data << key << withLine(m_prehashed, 1, [](QByteArray l) { return flipInBase64Line(l, 40); })
            << failed;
        // Changing the trusted comment's last character still fails, since the global signature
        // covers that comment.
        QTest::newRow("flipped byte in the trusted comment") << m_data << key
                                                             << withLine(m_prehashed, 2,
                                                                    [](QByteArray l) {
                                                                        l[l.size() - 1] = char(l[l.size() - 1] ^ 0x01);
                                                                        return l;
                                                                    })
                                                             << failed;
        QTest::newRow("flipped byte in the global signature")
            << m_data << key << withLine(m_prehashed, 3, [](QByteArray l) { return flipInBase64Line(l, 5); }) << failed;
        // Relabelling ED as Ed makes the verifier treat a prehashed signature as legacy, and that
        // must fail rather than pass.
        QTest::newRow("prehashed relabelled as legacy") << m_data << key << withLine(m_prehashed, 1, [](QByteArray l) {
            QByteArray raw = QByteArray::fromBase64(l);
            raw[1] = 'd';
            return raw.toBase64();
        }) << failed;
        // A first algorithm byte that is neither E-D form gets its own text.
        QTest::newRow("unknown signature algorithm") << m_data << key << withLine(m_prehashed, 1, [](QByteArray l) {
            QByteArray raw = QByteArray::fromBase64(l);
            raw[0] = 'X';
            return raw.toBase64();
        }) << QStringLiteral("This signature algorithm is not supported by this implementation");
        // A character outside Base64 in the signature line is an encoding error, not a
        // verification failure.
        QTest::newRow("signature line not Base64")
            << m_data << key << withLine(m_prehashed, 1, [](QByteArray l) { return l.replace(0, 1, "!"); }) << encoding;
        // Cutting the line to 40 characters leaves too few bytes for a signature.
        QTest::newRow("signature line too short")
            << m_data << key << withLine(m_prehashed, 1, [](QByteArray l) { return l.left(40); }) << encoding;
        // Dropping the first character removes the trusted comment's prefix.
        QTest::newRow("no trusted comment prefix")
            << m_data << key << withLine(m_prehashed, 2, [](QByteArray l) { return l.mid(1); }) << encoding;
        // A file of only the first two lines lacks the trusted comment and global signature.
        QTest::newRow("signature of two lines")
            << m_data << key
            << QString::fromLatin1(
                   QByteArray::fromBase64(m_prehashed.toLatin1()).split('\n').mid(0, 2).join('\n').toBase64())
            << encoding;
        // A key text of one comment line has no key line after it.
        QTest::newRow("key text of one line")
            << m_data << QString::fromLatin1(QByteArray("untrusted comment: minisign public key").toBase64())
            << m_prehashed << encoding;
        // Errors in the outer Base64 name the symbol's code and offset: '!' is 33 at offset 3.
        QTest::newRow("signature not Base64")
            << m_data << key << QStringLiteral("RWQ!abcd") << QStringLiteral("Invalid symbol 33, offset 3.");
        // Five symbols carry 30 bits, and 30 mod 8 leaves 6 bits that can form no byte.
        QTest::newRow("signature Base64 with a 6-bit remainder")
            << m_data << key << QStringLiteral("QUJDR") << "Encoded text cannot have a 6-bit remainder.";
        // Six symbols carry 36 bits, a 4-bit remainder that needs "==" after it.
        QTest::newRow("signature Base64 without padding")
            << m_data << key << QStringLiteral("QUJDRA") << QStringLiteral("Invalid padding");
        // The space is symbol 32, at offset 3 of the key text.
        QTest::newRow("key not Base64") << m_data << QStringLiteral("not base64 !") << m_prehashed
                                        << QStringLiteral("Invalid symbol 32, offset 3.");
    }
    void failures()
    {
        QFETCH(QByteArray, data);
        QFETCH(QString, key);
        QFETCH(QString, signature);
        QFETCH(QString, text);
        QCOMPARE(failure(data, key, signature), text);
    }

    void base64Decoder_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("decoded");
        QTest::addColumn<QString>("error");
        // Empty input decodes to an empty array with no error.
        QTest::newRow("empty") << QByteArray() << QByteArray() << QString();
        QTest::newRow("one byte") << QByteArray("YQ==") << QByteArray("a") << QString();
        QTest::newRow("two bytes") << QByteArray("YWI=") << QByteArray("ab") << QString();
        QTest::newRow("three bytes") << QByteArray("YWJj") << QByteArray("abc") << QString();
        // In YR== the last symbol's low four bits are unused and must be zero; R (82) leaves 0001
        // there, so it is refused.
        QTest::newRow("non-zero trailing bits")
            << QByteArray("YR==") << QByteArray() << QStringLiteral("Invalid last symbol 82, offset 1.");
        // Nothing but padding may follow the first =.
        QTest::newRow("symbol after padding")
            << QByteArray("YQ=a") << QByteArray() << QStringLiteral("Invalid symbol 97, offset 3.");
        // The URL-safe alphabet is refused: '-' is symbol 45 at offset 1.
        QTest::newRow("URL alphabet") << QByteArray("a-_a") << QByteArray()
                                      << QStringLiteral("Invalid symbol 45, offset 1.");
        // Five symbols, padding included, give the same 6-bit remainder as above.
        QTest::newRow("too much padding")
            << QByteArray("YQ===") << QByteArray() << QStringLiteral("Encoded text cannot have a 6-bit remainder.");
    }
    void base64Decoder()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, decoded);
        QFETCH(QString, error);
        // A valid row must not throw and must expect no error; an invalid row must throw with
        // exactly its text, and a decode that does not throw leaves error non-empty and fails the
        // QVERIFY.
        try {
            QCOMPARE(decodeBase64Strict(text), decoded);
            QVERIFY(error.isEmpty());
        } catch (const UpdateError &e) {
            QCOMPARE(e.text(), error);
        }
    }
};

QTEST_GUILESS_MAIN(TestMinisign)
#include "tst_minisign.moc"
