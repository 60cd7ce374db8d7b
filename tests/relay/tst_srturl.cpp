// SRT address rules: parsing, the two comparisons and the merge that keeps the user's query.

#include "relay/srturl.h"

#include <QTest>

using Parsed = std::optional<SrtAddress>;
// Registers std::optional<SrtAddress> with the meta-type system so that addColumn<Parsed> and
// QFETCH(Parsed, ...) can carry it as a data column.
Q_DECLARE_METATYPE(Parsed)

namespace {
// Builds an engaged expected result from three strings, so each row states host, port and stream
// id side by side; rows that must not parse pass std::nullopt instead.
Parsed address(const QString &host, const QString &port, const QString &streamid)
{
    return SrtAddress{host, port, streamid};
}
} // namespace

class TestSrtUrl : public QObject
{
    Q_OBJECT
private slots:
    // The url column is a QJsonValue rather than a string, so the same table covers numbers, null
    // and undefined as well as text; an expected port is the empty string when the URL names none.
    void parse_data()
    {
        QTest::addColumn<QJsonValue>("url");
        QTest::addColumn<Parsed>("expected");
        const auto row = [](const char *name, const QJsonValue &url, const Parsed &expected) {
            QTest::newRow(name) << url << expected;
        };
        // The expected result lower-cases the host to "relay-a" but not the stream id, finds the
        // key "StreamID" regardless of case, and turns %2F into "/" and + into a space, giving
        // "a/b c".
        row("scheme and key in any case, + and %-escapes decoded",
            QStringLiteral("SRT://Relay-A:9000?StreamID=a%2Fb+c"), address("relay-a", "9000", "a/b c"));
        row("IPv6 host keeps its brackets", QStringLiteral("srt://[2001:db8::1]:9000?streamid=x"),
            address("[2001:db8::1]", "9000", "x"));
        row("bracketed host lower-cased", QStringLiteral("srt://[2001:DB8::A]?streamid=x"),
            address("[2001:db8::a]", "", "x"));
        // Set beside the next row: a path segment such as "/live" makes the parser ignore the
        // query, so the stream id is empty, while a bare "/" before "?" still lets it be read.
        row("a path hides the query", QStringLiteral("srt://127.0.0.5:9000/live?streamid=x"),
            address("127.0.0.5", "9000", ""));
        row("a slash before the query is fine", QStringLiteral("srt://127.0.0.5:9000/?streamid=x"),
            address("127.0.0.5", "9000", "x"));
        // When an escape in the value cannot be decoded, the whole value is expected back as
        // written; the next row shows that the + in it is not turned into a space either.
        row("malformed escape kept raw, no port", QStringLiteral("srt://127.0.0.5?streamid=%E0%A4"),
            address("127.0.0.5", "", "%E0%A4"));
        row("malformed escape keeps its +", QStringLiteral("srt://h?streamid=a+%zz"), address("h", "", "a+%zz"));
        row("truncated escape kept raw", QStringLiteral("srt://h?streamid=ab%4"), address("h", "", "ab%4"));
        row("multi-byte UTF-8 decoded", QStringLiteral("srt://h?streamid=caf%C3%A9"),
            address("h", "", QStringLiteral("café")));
        // Only the first streamid key counts, even when its value is empty; later streamid keys
        // are never consulted.
        row("first streamid wins even when empty", QStringLiteral("srt://127.0.0.5:9000?streamid=&streamid=x"),
            address("127.0.0.5", "9000", ""));
        row("streamid without = is empty and decides", QStringLiteral("srt://h?streamid&streamid=x"),
            address("h", "", ""));
        row("other parameters skipped", QStringLiteral("srt://h:1?latency=200&mode=caller&streamid=s"),
            address("h", "1", "s"));
        row("value keeps later =", QStringLiteral("srt://h?streamid=a=b"), address("h", "", "a=b"));
        row("fragment ends the query", QStringLiteral("srt://h?streamid=s#frag"), address("h", "", "s"));
        row("white space trimmed", QStringLiteral("  srt://h:1?streamid=s \n"), address("h", "1", "s"));
        row("port kept as written", QStringLiteral("srt://h:09000?streamid=s"), address("h", "09000", "s"));
        // A port that is not digits is not an error: the host is kept, and both the port and the
        // stream id come back empty.
        row("port that is not digits ends the match", QStringLiteral("srt://h:abc?streamid=s"), address("h", "", ""));
        // A "[" with no "]" before the query is taken as part of a plain host. The next row shows
        // that a "]" appearing only after "?" does not close it.
        row("unclosed bracket falls back to a plain host", QStringLiteral("srt://[abc?streamid=s"),
            address("[abc", "", "s"));
        row("bracket closed only inside the query is no host", QStringLiteral("srt://[abc?streamid=s&note=]"),
            address("[abc", "", "s"));
        row("rtmp does not parse", QStringLiteral("rtmp://127.0.0.5/live"), std::nullopt);
        // An empty host makes the whole URL fail to parse, even with a port and stream id present.
        row("no host does not parse", QStringLiteral("srt://:9000?streamid=s"), std::nullopt);
        row("empty text", QStringLiteral(""), std::nullopt);
        // Non-string JSON values never parse, whatever they hold.
        row("not text", QJsonValue(42), std::nullopt);
        row("null", QJsonValue(QJsonValue::Null), std::nullopt);
        row("undefined", QJsonValue(QJsonValue::Undefined), std::nullopt);
    }
    // Checks has_value first, because QCOMPARE returns from the test on mismatch, so the fields
    // are only read when both results are engaged.
    void parse()
    {
        QFETCH(QJsonValue, url);
        QFETCH(Parsed, expected);
        const Parsed got = parseSrtUrl(url);
        QCOMPARE(got.has_value(), expected.has_value());
        if (got) {
            QCOMPARE(got->host, expected->host);
            QCOMPARE(got->port, expected->port);
            QCOMPARE(got->streamid, expected->streamid);
        }
    }

    // Both predicates are checked for every pair. In these rows sameRelay is true only where
    // sameStream is too, so a relay match also needs equal, non-empty stream ids.
    void compare_data()
    {
        QTest::addColumn<QJsonValue>("a");
        QTest::addColumn<QJsonValue>("b");
        QTest::addColumn<bool>("sameRelay");
        QTest::addColumn<bool>("sameStream");
        const auto row = [](const char *name, const QJsonValue &a, const QJsonValue &b, bool relay, bool stream) {
            QTest::newRow(name) << a << b << relay << stream;
        };
        row("identical", QStringLiteral("srt://127.0.0.5:9000?streamid=abc"),
            QStringLiteral("srt://127.0.0.5:9000?streamid=abc"), true, true);
        // Extra query parameters, their order and the scheme's case are all expected to be
        // ignored.
        row("other parameters do not matter", QStringLiteral("srt://127.0.0.5:9000?streamid=abc&latency=2000"),
            QStringLiteral("SRT://127.0.0.5:9000?mode=caller&streamid=abc"), true, true);
        row("host case does not matter", QStringLiteral("srt://LocalHost:9000?streamid=abc"),
            QStringLiteral("srt://localhost:9000?streamid=abc"), true, true);
        row("other host, same stream", QStringLiteral("srt://127.0.0.9:9000?streamid=abc"),
            QStringLiteral("srt://127.0.0.5:9000?streamid=abc"), false, true);
        // Ports are compared as text, so "09000" and "9000" count as different relays even though
        // they name the same number.
        row("ports compared as written", QStringLiteral("srt://127.0.0.5:09000?streamid=abc"),
            QStringLiteral("srt://127.0.0.5:9000?streamid=abc"), false, true);
        row("missing port differs", QStringLiteral("srt://127.0.0.5?streamid=abc"),
            QStringLiteral("srt://127.0.0.5:9000?streamid=abc"), false, true);
        row("stream id case matters", QStringLiteral("srt://127.0.0.5:9000?streamid=ABC"),
            QStringLiteral("srt://127.0.0.5:9000?streamid=abc"), false, false);
        // Stream ids are compared after decoding: %20 and + both become a space, so "a b" matches
        // "a b".
        row("decoded stream ids compared", QStringLiteral("srt://h:1?streamid=a%20b"),
            QStringLiteral("srt://h:1?streamid=a+b"), true, true);
        // Two URLs without a stream id are expected to be neither the same stream nor the same
        // relay.
        row("empty stream ids never match", QStringLiteral("srt://127.0.0.5:9000"),
            QStringLiteral("srt://127.0.0.5:9000"), false, false);
        row("a path hides the stream id", QStringLiteral("srt://127.0.0.5:9000/live?streamid=x"),
            QStringLiteral("srt://127.0.0.5:9000/live?streamid=x"), false, false);
        // If either side fails to parse, both predicates are expected to be false.
        row("b unparsable", QStringLiteral("srt://h:1?streamid=x"), QStringLiteral("rtmp://h/live?streamid=x"), false,
            false);
        row("a not text", QJsonValue(true), QStringLiteral("srt://h:1?streamid=x"), false, false);
        row("b not text", QStringLiteral("srt://h:1?streamid=x"), QJsonValue(), false, false);
    }
    // isSameRelay and isSameStream take the raw JSON values, so parsing and its failures happen
    // inside them.
    void compare()
    {
        QFETCH(QJsonValue, a);
        QFETCH(QJsonValue, b);
        QFETCH(bool, sameRelay);
        QFETCH(bool, sameStream);
        QCOMPARE(isSameRelay(a, b), sameRelay);
        QCOMPARE(isSameStream(a, b), sameStream);
    }

    // The expected result keeps the new URL and appends each query piece of the old URL whose key,
    // compared without case, is absent from the new URL's query.
    void merge_data()
    {
        QTest::addColumn<QString>("newUrl");
        QTest::addColumn<QJsonValue>("oldUrl");
        QTest::addColumn<QString>("expected");
        const auto row = [](const char *name, const QString &n, const QJsonValue &o, const QString &e) {
            QTest::newRow(name) << n << o << e;
        };
        row("latency carried", "srt://127.0.0.5:9000?streamid=abc",
            QStringLiteral("srt://127.0.0.9:9000?streamid=xyz&latency=2000"),
            "srt://127.0.0.5:9000?streamid=abc&latency=2000");
        // A new URL with no query gets "?" before the first carried piece, not "&".
        row("new URL without query gets ?", "srt://127.0.0.5:9000", QStringLiteral("srt://127.0.0.9:9000?latency=2000"),
            "srt://127.0.0.5:9000?latency=2000");
        // An empty, non-SRT or non-text old URL leaves the new URL unchanged.
        row("old empty", "srt://127.0.0.5:9000?streamid=abc", QStringLiteral(""), "srt://127.0.0.5:9000?streamid=abc");
        row("old not SRT", "srt://127.0.0.5:9000?streamid=abc", QStringLiteral("rtmp://h/live?latency=1"),
            "srt://127.0.0.5:9000?streamid=abc");
        row("old not text", "srt://127.0.0.5:9000?streamid=abc", QJsonValue(7), "srt://127.0.0.5:9000?streamid=abc");
        // Keys differing only in case count as present, so nothing is carried over here.
        row("nothing to carry", "srt://127.0.0.5:9000?streamid=abc&latency=100",
            QStringLiteral("srt://127.0.0.9:9000?STREAMID=x&Latency=2000"),
            "srt://127.0.0.5:9000?streamid=abc&latency=100");
        row("keys compared without case, pieces kept as written", "srt://h:1?streamid=abc",
            QStringLiteral("srt://o:1?StreamId=old&Passphrase=Secret%20X"),
            "srt://h:1?streamid=abc&Passphrase=Secret%20X");
        // Nothing in the new URL uses the latency key, so both latency pieces are carried, in
        // their original order.
        row("repeated keys all carried in order", "srt://h:1?streamid=abc",
            QStringLiteral("srt://o:1?latency=1&mode=caller&latency=2"),
            "srt://h:1?streamid=abc&latency=1&mode=caller&latency=2");
        row("empty pieces and fragment of the old URL dropped", "srt://h:1?streamid=abc",
            QStringLiteral("srt://o:1?&latency=5&&#frag&x=1"), "srt://h:1?streamid=abc&latency=5");
        row("piece without value carried", "srt://h:1?streamid=abc", QStringLiteral("srt://o:1?enforcedencryption"),
            "srt://h:1?streamid=abc&enforcedencryption");
        // Unlike parsing, a path in the old URL does not stop its query from being carried.
        row("old URL with a path still carries its query", "srt://h:1?streamid=abc",
            QStringLiteral("srt://o:1/live?latency=9"), "srt://h:1?streamid=abc&latency=9");
        // Carried pieces go before the new URL's fragment, so "#f" stays last.
        row("carried pieces go before the new URL's fragment", "srt://h:1?streamid=abc#f",
            QStringLiteral("srt://o:1?latency=9"), "srt://h:1?streamid=abc&latency=9#f");
        // Surrounding white space of the new URL is trimmed before appending; otherwise " \n"
        // would end up inside the stream id.
        row("white space around the new URL stays out of its stream id", "srt://h:1?streamid=abc \n",
            QStringLiteral("srt://o:1?latency=9"), "srt://h:1?streamid=abc&latency=9");
    }
    void merge()
    {
        QFETCH(QString, newUrl);
        QFETCH(QJsonValue, oldUrl);
        QFETCH(QString, expected);
        // The merged URL is compared as an exact string, so piece order and escaping must match.
        QCOMPARE(mergeRelayUrl(newUrl, oldUrl), expected);
    }
};

// Runs the tests under a QCoreApplication with no GUI.
QTEST_GUILESS_MAIN(TestSrtUrl)
#include "tst_srturl.moc"
