// What the update endpoint may answer and how it is read: semantic-version order (including
// build metadata), RFC 3339 dates, the manifest's two shapes, the platform look-up, and the exact
// text of every failure.
#include "host/update/manifest.h"
#include "host/update/semver.h"

#include <QtTest>

namespace {
// Looked up in order: a manifest holding both keys yields the first, darwin-aarch64-app.
const QStringList kMacKeys{QStringLiteral("darwin-aarch64-app"), QStringLiteral("darwin-aarch64")};

UpdateRelease parse(const QByteArray &json, const QStringList &keys = kMacKeys)
{
    return parseUpdateManifest(json, keys);
}

// Returns "<no failure>" when the manifest parses, so a case that wrongly succeeds still fails the
// text comparison.
QString failure(const QByteArray &json, const QStringList &keys = kMacKeys)
{
    try {
        parse(json, keys);
    } catch (const UpdateError &e) {
        return e.text();
    }
    return QStringLiteral("<no failure>");
}
// Manifests that fail, and the text the failure carries.
struct FailureCase
{
    const char *name;
    const char *json;
    const char *text;
};
// Each text is compared in full, so any change in wording breaks its row.
const FailureCase kFailures[] = {
    {"no url", R"({"version":"1.0.0","signature":"S"})", "the `url` field was not set on the updater response"},
    {"no signature", R"({"version":"1.0.0","url":"https://127.0.0.1/x"})",
        "the `signature` field was not set on the updater response"},
    {"other architecture only",
        R"({"version":"0.0.1","platforms":{"darwin-x86_64":{"url":"https://127.0.0.1/x","signature":"S"}}})",
        R"(None of the fallback platforms `["darwin-aarch64-app", "darwin-aarch64"]` were found in the response `platforms` object)"},
    {"pub_date", R"({"version":"1.0.0","pub_date":"2026-02-30T00:00:00Z","url":"https://127.0.0.1/x","signature":"S"})",
        "invalid value for `pub_date`: day 30 is out of range for the month"},
    {"pub_date not a date", R"({"version":"1.0.0","pub_date":"soon","url":"https://127.0.0.1/x","signature":"S"})",
        R"(invalid value for `pub_date`: "soon" is not an RFC 3339 date-time such as 2026-01-31T12:00:00Z)"},
    {"not JSON", "<html>", "illegal value"},
    {"truncated JSON", R"({"version":"1.0.0")", "unterminated string"},
    {"no version", R"({"url":"https://127.0.0.1/x","signature":"S"})", "missing field `version`"},
    {"version not semver", R"({"version":"1.0","url":"https://127.0.0.1/x","signature":"S"})",
        R"(invalid value for `version`: "1.0" is not a semantic version: expected major.minor.patch)"},
    {"platform entry without url", R"({"version":"1.0.0","platforms":{"darwin-aarch64":{"signature":"S"}}})",
        "missing field `url` in `platforms.darwin-aarch64`"},
    {"relative url", R"({"version":"1.0.0","url":"x.tar.gz","signature":"S"})",
        R"(invalid value for `url`: "x.tar.gz" is not an absolute URL)"},
    {"array", "[]", "invalid type: expected the manifest to be a JSON object"},
};

// Both darwin keys are present, and the first of kMacKeys wins. The version "vv1.4.0" is expected
// back as "1.4.0".
const char kByPlatform[] =
    R"({"version":"vv1.4.0","notes":"n","pub_date":"2026-12-01T10:00:00Z","platforms":{"linux-x86_64":{"url":"https://127.0.0.1/l.tar.gz","signature":"L"},"darwin-aarch64":{"url":"https://127.0.0.1/a.tar.gz","signature":"A"},"darwin-aarch64-app":{"url":"https://127.0.0.1/app.tar.gz","signature":"APP"}}})";
// Uses "name" rather than "version" and holds only the second key, so the look-up falls back to
// darwin-aarch64.
const char kFallback[] =
    R"({"name":"2.0.0-rc.1","platforms":{"darwin-aarch64":{"url":"https://127.0.0.1/a.tar.gz","signature":"A"}}})";
// The flat shape has url and signature at top level; the result has an empty platformKey.
const char kFlat[] = R"({"version":"v2.0.0","url":"https://127.0.0.1/x.tar.gz","signature":"S"})";
} // namespace

class TestUpdateManifest : public QObject
{
    Q_OBJECT

private slots:
    // The precedence chain of the semantic-versioning document, each version lower than the
    // next, plus the build-metadata rule of this program.
    void semverPrecedence()
    {
        // Seventeen versions in ascending order; every one of the 136 pairs is checked in both
        // directions and for inequality. Build metadata orders too, with numeric parts compared as
        // numbers: build.2 comes before build.11.
        const QStringList chain{"1.0.0-alpha", "1.0.0-alpha.1", "1.0.0-alpha.beta", "1.0.0-beta", "1.0.0-beta.2",
            "1.0.0-beta.11", "1.0.0-rc.1", "1.0.0", "1.0.0+build.1", "1.0.0+build.2", "1.0.0+build.11", "1.9.0",
            "1.10.0", "1.11.0", "2.0.0", "2.1.0", "2.1.1"};
        for (qsizetype i = 0; i < chain.size(); ++i) {
            const auto a = SemVer::parse(chain.at(i));
            QVERIFY2(a, qPrintable(chain.at(i)));
            // Parsing and printing round-trips each text exactly.
            QCOMPARE(a->toString(), chain.at(i));
            for (qsizetype j = i + 1; j < chain.size(); ++j) {
                const auto b = SemVer::parse(chain.at(j));
                QVERIFY2(*a < *b, qPrintable(chain.at(i) + " < " + chain.at(j)));
                QVERIFY2(!(*b < *a) && !(*a == *b), qPrintable(chain.at(i) + " vs " + chain.at(j)));
            }
        }
        // Versions differing only in build metadata are not equal here.
        QVERIFY(*SemVer::parse("1.0.0+a") != *SemVer::parse("1.0.0+b"));
        QVERIFY(*SemVer::parse("1.2.3-rc.1+x") == *SemVer::parse("1.2.3-rc.1+x"));
        // The major part compares as a number, not as text: a twenty-digit major ranks above 9.
        QVERIFY(*SemVer::parse("18446744073709551615.0.0") > *SemVer::parse("9.0.0"));
    }

    void semverRejects_data()
    {
        QTest::addColumn<QString>("text");
        // Refused: missing or extra parts, leading zeros, empty or non-alphanumeric identifiers,
        // surrounding spaces and a leading v. The manifest, not SemVer, is what drops a v.
        for (const char *bad :
            {"", "1", "1.2", "1.2.3.4", "01.2.3", "1.02.3", "1.2.03", "1.2.3-", "1.2.3+", "1.2.3-01", "1.2.3-a..b",
                "1.2.3-a_b", "1.2.3+a..b", "a.b.c", "1.2.-3", " 1.2.3", "1.2.3 ", "v1.2.3", "99999999999999999999.0.0"})
            QTest::newRow(bad) << QString::fromLatin1(bad);
    }
    void semverRejects()
    {
        QFETCH(QString, text);
        QVERIFY(!SemVer::parse(text));
    }

    void rfc3339_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("utc") << "2026-12-12T19:00:00Z" << true;
        QTest::newRow("lower case t and z") << "2026-12-12t19:00:00z" << true;
        QTest::newRow("fraction and offset") << "2026-12-12T19:00:00.123456+05:30" << true;
        QTest::newRow("leap day") << "2024-02-29T00:00:00Z" << true;
        // Second 60 is accepted, while hour 24 and offset +24:00 are refused.
        QTest::newRow("leap second") << "2016-12-31T23:59:60Z" << true;
        QTest::newRow("no leap day") << "2026-02-29T00:00:00Z" << false;
        QTest::newRow("month 13") << "2026-13-01T00:00:00Z" << false;
        QTest::newRow("hour 24") << "2026-01-01T24:00:00Z" << false;
        QTest::newRow("no offset") << "2026-01-01T00:00:00" << false;
        QTest::newRow("date only") << "2026-01-01" << false;
        QTest::newRow("space for T") << "2026-01-01 00:00:00Z" << false;
        QTest::newRow("offset without colon") << "2026-01-01T00:00:00+0100" << false;
        QTest::newRow("bad offset") << "2026-01-01T00:00:00+24:00" << false;
        QTest::newRow("prose") << "yesterday" << false;
    }
    void rfc3339()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        // A date is valid exactly when rfc3339Error returns no message.
        QCOMPARE(!rfc3339Error(text).has_value(), valid);
    }

    void readsBothShapes()
    {
        const UpdateRelease byPlatform = parse(kByPlatform);
        QCOMPARE(byPlatform.version, QStringLiteral("1.4.0"));
        // The preferred key wins even though darwin-aarch64 is also listed.
        QCOMPARE(byPlatform.platformKey, QStringLiteral("darwin-aarch64-app"));
        QCOMPARE(byPlatform.url, QUrl(QStringLiteral("https://127.0.0.1/app.tar.gz")));
        QCOMPARE(byPlatform.signature, QStringLiteral("APP"));

        const UpdateRelease fallback = parse(kFallback);
        QCOMPARE(fallback.version, QStringLiteral("2.0.0-rc.1"));
        QCOMPARE(fallback.platformKey, QStringLiteral("darwin-aarch64"));

        const UpdateRelease flat = parse(kFlat);
        QCOMPARE(flat.version, QStringLiteral("2.0.0"));
        QCOMPARE(flat.signature, QStringLiteral("S"));
        QVERIFY(flat.platformKey.isEmpty());
    }

    void platformKeysOfThisBuild()
    {
        const QStringList keys = buildPlatformKeys();
        QCOMPARE(keys.size(), 2);
        // The first key extends the second with a suffix, for example linux-x86_64-portable and
        // linux-x86_64.
        QVERIFY(keys.at(0).startsWith(keys.at(1) + QLatin1Char('-')));
#if defined(Q_OS_LINUX) && defined(Q_PROCESSOR_X86_64)
        QCOMPARE(keys, QStringList({"linux-x86_64-portable", "linux-x86_64"}));
#endif
    }

    void failureTexts_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("text");
        for (const FailureCase &c : kFailures)
            QTest::newRow(c.name) << QByteArray(c.json) << QString::fromUtf8(c.text);
    }
    void failureTexts()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, text);
        // Every case parses with the default kMacKeys.
        QCOMPARE(failure(json), text);
    }
};

QTEST_GUILESS_MAIN(TestUpdateManifest)
#include "tst_updatemanifest.moc"
