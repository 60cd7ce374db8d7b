// The cloud GET that sends its path and query as written: what it puts on the wire, how it reads
// the answers a server may really send (and refuses broken ones), where it follows redirects, and
// that it neither waits for ever nor outlives its CloudApi. Over plain TCP against a byte-level
// server, and over TLS against a local HTTPS server with a test CA.

#include "cloud/cloudapi.h"
#include "cloud/rawget.h"
#include "fakeclock.h"
#include "rawhttpserver.h"

#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

namespace {
// The outcome of a GET as a line of text: "<status> <body>" or "error: <text>".
struct Outcome
{
    // Stays empty until the GET ends. It is shared so the coroutine can fill it after startGet has
    // returned.
    std::optional<QString> text;
};

// Gives the status, a space, then the body read as UTF-8, so an empty body leaves a trailing
// space, as in "204 ".
QString describe(const CloudReply &reply)
{
    return QString::number(reply.status) + QLatin1Char(' ') + QString::fromUtf8(reply.body);
}

// Starts a GET; its outcome lands in the returned slot when it ends.
std::shared_ptr<Outcome> startGet(CloudApi &api, const QString &url, CloudCancel cancel = {})
{
    // The caller and the coroutine share the slot, so it stays alive whichever of them ends first.
    auto outcome = std::make_shared<Outcome>();
    // This coroutine lambda is called at once. Its frame keeps its own copies of url, cancel and
    // outcome; only the CloudApi is borrowed by reference.
    [](CloudApi &api, QString url, CloudCancel cancel, std::shared_ptr<Outcome> outcome) -> QCoro::Task<> {
        try {
            outcome->text = describe(co_await api.get(url, cancel));
        } catch (const Failure &e) {
            // Cancellation is reported as a bare word so tests can tell it apart from other
            // failures, which carry their message after "error: ".
            outcome->text = e.kind() == Failure::Kind::Cancelled ? QStringLiteral("cancelled")
                                                                 : QStringLiteral("error: ") + e.text();
        }
    }(api, url, cancel, outcome);
    // The task is not awaited and may already have filled the slot, as when a handle that is
    // already cancelled ends the call at once.
    return outcome;
}

QString getOnce(CloudApi &api, const QString &url)
{
    const auto outcome = startGet(api, url);
    // Waits up to 20 seconds while the event loop runs. "no outcome" turns a hang into a failed
    // comparison instead of reading an empty optional.
    if (!QTest::qWaitFor([&] { return outcome->text.has_value(); }, 20000))
        return QStringLiteral("no outcome");
    return *outcome->text;
}
} // namespace

class TestRawGet : public QObject
{
    Q_OBJECT

private slots:
    void requestOnTheWire();
    void answers_data();
    void answers();
    void answerInPiecesReadsTheSame_data();
    void answerInPiecesReadsTheSame();
    void silentServerFailsAtTheStallDeadline();
    void trickleKeepsTheRequestAlive();
    void cancelAndTeardown();
    void refusedConnection();
    void redirectTargets_data();
    void redirectTargets();
    void followsRedirects();
    void redirectLoopEnds();
    void overTls();
};

void TestRawGet::requestOnTheWire()
{
    RawHttpServer server;
    QVERIFY(server.listen());
    server.setAnswer("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n{}");
    CloudApi api(QUrl(server.origin()));
    // The query holds a pipe, a caret and a percent sign not followed by hex digits. The request
    // line must carry them exactly as written.
    QCOMPARE(getOnce(api, api.endpoint(QStringLiteral("/api/link/init?code=a|b^%zz"))), QStringLiteral("200 {}"));
    QCOMPARE(server.requests.size(), 1);
    // The whole head is fixed: the request line, Host with the listening port, Accept, Connection:
    // close, then the blank line.
    QCOMPARE(server.requests.first().head,
        "GET /api/link/init?code=a|b^%zz HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(server.port())
            + "\r\nAccept: */*\r\nConnection: close\r\n\r\n");
}

void TestRawGet::answers_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("expected");
    // These error texts are shared by the rows below that the reader must refuse.
    const QString unreadable = QStringLiteral("error: The Kestrap service sent an answer that could not be read");
    const QString cutShort = QStringLiteral("error: The connection closed before the whole answer arrived");

    QTest::newRow("content length") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello")
                                    << QStringLiteral("200 hello");
    // Content-Length is 2 over five sent bytes, so only "he" is the body.
    QTest::newRow("bytes past the length are not the body")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nhello") << QStringLiteral("200 he");
    // Chunk sizes 3 and 2 give "abcde". The ";x=1" extension and the trailer after the zero chunk
    // are skipped.
    QTest::newRow("chunked, with an extension and a trailer") << QByteArray(
        "HTTP/1.1 201 Created\r\nTransfer-Encoding: chunked\r\n\r\n3;x=1\r\nabc\r\n"
        "2\r\nde\r\n0\r\nX-Trailer: 1\r\n\r\n") << QStringLiteral("201 abcde");
    // With neither a length nor chunking, the body runs until the connection closes.
    QTest::newRow("body to the end of the connection")
        << QByteArray("HTTP/1.0 404 Not Found\r\n\r\n{\"error\":\"nope\"}")
        << QStringLiteral("404 {\"error\":\"nope\"}");
    // The 100 answer is dropped, and the status read is the one of the answer that follows it.
    QTest::newRow("interim answer skipped")
        << QByteArray("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\nx")
        << QStringLiteral("200 x");
    // Lines may end in a bare LF, and the status line may lack its reason phrase.
    QTest::newRow("bare line feeds, no reason phrase")
        << QByteArray("HTTP/1.1 503\nContent-Length: 4\n\nbusy") << QStringLiteral("503 busy");
    QTest::newRow("no content") << QByteArray("HTTP/1.1 204 No Content\r\n\r\n") << QStringLiteral("204 ");

    // Ten bytes are promised and five arrive before the close, which is an error and not a short
    // body.
    QTest::newRow("cut short inside the body")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nhello") << cutShort;
    QTest::newRow("cut short inside the chunks")
        << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n") << cutShort;
    // The close comes before the blank line that ends the head.
    QTest::newRow("cut short inside the head") << QByteArray("HTTP/1.1 200 OK\r\nContent-Len") << cutShort;
    QTest::newRow("not HTTP") << QByteArray("SSH-2.0-OpenSSH\r\n\r\n") << unreadable;
    QTest::newRow("status out of range") << QByteArray("HTTP/1.1 999 What\r\n\r\n") << unreadable;
    // Two Content-Length values that disagree leave the body length unclear, so the answer is
    // refused.
    QTest::newRow("two different lengths")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nxy") << unreadable;
    QTest::newRow("negative length") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n") << unreadable;
    QTest::newRow("chunk size not hex") << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n")
                                        << unreadable;
    // Unlike 100, a 101 is not skipped; it ends the read as unreadable.
    QTest::newRow("protocol switch") << QByteArray("HTTP/1.1 101 Switching Protocols\r\n\r\n") << unreadable;
    // A declared length over the limit is refused from the head alone, before any body arrives.
    QTest::newRow("too large") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 99999999999\r\n\r\n")
                               << QStringLiteral("error: The Kestrap service sent an answer that is too large");
}

void TestRawGet::answers()
{
    QFETCH(QByteArray, answer);
    QFETCH(QString, expected);
    RawHttpServer server;
    QVERIFY(server.listen());
    server.setAnswer(answer);
    CloudApi api(QUrl(server.origin()));
    QCOMPARE(getOnce(api, api.endpoint(QStringLiteral("/x"))), expected);
    // Whether it succeeds or fails, a finished GET must leave no request counted as in flight.
    QCOMPARE(api.requestsInFlight(), 0);
}

void TestRawGet::answerInPiecesReadsTheSame_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::newRow("sized") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello");
    // An interim answer followed by a coding list that ends in chunked.
    QTest::newRow("chunked") << QByteArray(
        "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, chunked\r\n\r\n"
        "3\r\nabc\r\n2\r\nde\r\n0\r\n\r\n");
    // An X stands where the CR LF after the 3-byte chunk should be. Both readers must reach the
    // same error.
    QTest::newRow("broken") << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabcX");
}

void TestRawGet::answerInPiecesReadsTheSame()
{
    // A connection may deliver an answer cut anywhere: byte by byte must read as all at once.
    QFETCH(QByteArray, answer);
    // The same bytes are fed once whole and once a byte at a time. finish() marks the end of the
    // connection, so bodies that run to the close are settled.
    HttpResponseReader whole;
    whole.feed(answer);
    whole.finish();
    HttpResponseReader bytewise;
    for (const char c : answer)
        bytewise.feed(QByteArrayView(&c, 1));
    bytewise.finish();
    // All four results must agree, so a split at any point cannot change the outcome.
    QCOMPARE(bytewise.state(), whole.state());
    QCOMPARE(bytewise.status(), whole.status());
    QCOMPARE(bytewise.body(), whole.body());
    QCOMPARE(bytewise.error(), whole.error());
}

void TestRawGet::silentServerFailsAtTheStallDeadline()
{
    RawHttpServer server; // accepts, reads, never answers
    QVERIFY(server.listen());
    FakeClock clock;
    CloudApi api(QUrl(server.origin()));
    // The stall timer runs on the fake clock, so only advance() can reach the deadline.
    api.setClock(clock);
    const auto outcome = startGet(api, api.endpoint(QStringLiteral("/api/link/init?code=1")));
    // Waiting for the request first makes sure the GET is waiting on an answer before the clock
    // moves.
    QTRY_COMPARE_WITH_TIMEOUT(server.requests.size(), 1, 20000);
    // One millisecond short of StallDeadline the GET must still be open; the last millisecond ends
    // it.
    clock.advance(CloudApi::StallDeadline - 1ms);
    QVERIFY(!outcome->text);
    clock.advance(1ms);
    QTRY_VERIFY_WITH_TIMEOUT(outcome->text.has_value(), 20000);
    QCOMPARE(*outcome->text, QStringLiteral("error: ") + CloudApi::StalledMessage);
    // The connection it held is given back.
    QTRY_COMPARE_WITH_TIMEOUT(server.openConnections(), 0, 20000);
}

void TestRawGet::trickleKeepsTheRequestAlive()
{
    // An answer that arrives slowly is not a silent one: each piece starts the allowance again.
    QTcpServer server;
    // A plain QTcpServer lets the test write the answer piece by piece and choose when each piece
    // is sent.
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    FakeClock clock;
    CloudApi api(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort())));
    api.setClock(clock);
    const auto outcome = startGet(api, api.endpoint(QStringLiteral("/slow")));
    QTRY_VERIFY_WITH_TIMEOUT(server.hasPendingConnections(), 20000);
    QTcpSocket *peer = server.nextPendingConnection();
    // Once the request bytes have arrived, the connection is up and its RawGet exists.
    QTRY_VERIFY_WITH_TIMEOUT(peer->bytesAvailable() > 0, 20000);
    // Each piece must have reached the client before the clock moves on.
    auto *get = api.findChild<RawGet *>();
    QVERIFY(get);
    int progress = 0;
    connect(get, &RawGet::progress, this, [&progress] { ++progress; });
    const QList<QByteArray> pieces{"HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\n", "a", "b", "c"};
    for (const QByteArray &piece : pieces) {
        // Four steps of StallDeadline minus 1 s each add up to far more than one deadline, so the
        // GET survives only if every piece restarts the allowance.
        clock.advance(CloudApi::StallDeadline - 1s);
        QVERIFY(!outcome->text);
        const int before = progress;
        peer->write(piece);
        // Without this wait, the next advance could run before the piece is read and trip the
        // deadline.
        QTRY_VERIFY_WITH_TIMEOUT(progress > before || outcome->text, 20000);
    }
    QTRY_VERIFY_WITH_TIMEOUT(outcome->text.has_value(), 20000);
    QCOMPARE(*outcome->text, QStringLiteral("200 abc"));
}

void TestRawGet::cancelAndTeardown()
{
    RawHttpServer server;
    QVERIFY(server.listen());
    auto api = std::make_unique<CloudApi>(QUrl(server.origin()));

    // The handle is shared, so one cancel() ends the running GET and also refuses later ones.
    auto cancel = std::make_shared<CloudCancelHandle>();
    const auto cancelled = startGet(*api, api->endpoint(QStringLiteral("/a")), cancel);
    QTRY_COMPARE_WITH_TIMEOUT(server.requests.size(), 1, 20000);
    cancel->cancel();
    // This is checked without waiting, because cancel() ends the GET at once.
    QCOMPARE(cancelled->text.value_or(QString()), QStringLiteral("cancelled"));
    // A later call on the same handle does not go out.
    const auto afterCancel = startGet(*api, api->endpoint(QStringLiteral("/c")), cancel);
    QCOMPARE(afterCancel->text.value_or(QString()), QStringLiteral("cancelled"));

    // A GET still waiting when its CloudApi goes ends as cancelled; its frame does not leak.
    const auto orphan = startGet(*api, api->endpoint(QStringLiteral("/d")));
    // The second request to arrive is /d, because /c never went out.
    QTRY_COMPARE_WITH_TIMEOUT(server.requests.size(), 2, 20000);
    // Destroying the CloudApi must end the pending GET as cancelled right away and then close its
    // connection.
    api.reset();
    QCOMPARE(orphan->text.value_or(QString()), QStringLiteral("cancelled"));
    QTRY_COMPARE_WITH_TIMEOUT(server.openConnections(), 0, 20000);
}

void TestRawGet::refusedConnection()
{
    quint16 port = 0;
    {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        // The probe closes when its scope ends, so nothing is listening on this port when the GET
        // connects.
        port = probe.serverPort();
    }
    CloudApi api(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port)));
    QCOMPARE(getOnce(api, api.endpoint(QStringLiteral("/x"))), QStringLiteral("error: Connection refused"));
    // A URL whose scheme is not http or https ends with "Invalid URL".
    QCOMPARE(getOnce(api, QStringLiteral("ftp://127.0.0.1/x")), QStringLiteral("error: Invalid URL"));
}

void TestRawGet::redirectTargets_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QByteArray>("location");
    QTest::addColumn<QString>("expected"); // "<scheme> <host>:<port> <Host header> <target>", or "none"
    // The starting URL for most rows. Its query holds a pipe that must come through untouched.
    const QString from = QStringLiteral("http://127.0.0.1:8080/api/link/init?code=a|b");
    QTest::newRow("absolute path, kept as written")
        << from << QByteArray("/other?code=1%zz|^")
        << QStringLiteral("http 127.0.0.1:8080 127.0.0.1:8080 /other?code=1%zz|^");
    // The fragment is dropped and the https port 443 is filled in. The Host header leaves out the
    // default port, unlike the 8080 rows.
    QTest::newRow("absolute URL, fragment dropped")
        << from << QByteArray("https://127.0.0.2/p?q=|#frag") << QStringLiteral("https 127.0.0.2:443 127.0.0.2 /p?q=|");
    // A Location with no scheme takes the scheme of the current URL.
    QTest::newRow("no scheme") << from << QByteArray("//127.0.0.3:81/z")
                               << QStringLiteral("http 127.0.0.3:81 127.0.0.3:81 /z");
    // A relative path resolves against the current directory, so /api/link/init leads to
    // /api/link/next.
    QTest::newRow("relative path") << from << QByteArray("next?y=1")
                                   << QStringLiteral("http 127.0.0.1:8080 127.0.0.1:8080 /api/link/next?y=1");
    // Only the query is replaced; the path stays /api/link/init.
    QTest::newRow("query only") << from << QByteArray("?code=b")
                                << QStringLiteral("http 127.0.0.1:8080 127.0.0.1:8080 /api/link/init?code=b");
    // From /api/link/init, ../up climbs to /api/up.
    QTest::newRow("dot segments") << from << QByteArray("../up")
                                  << QStringLiteral("http 127.0.0.1:8080 127.0.0.1:8080 /api/up");
    QTest::newRow("no scheme from https stays https")
        << QStringLiteral("https://127.0.0.1/a") << QByteArray("//127.0.0.4/b")
        << QStringLiteral("https 127.0.0.4:443 127.0.0.4 /b");
    // The Location is trimmed at both ends. Inner spaces, CR and LF are percent-encoded, so they
    // cannot split the request line or add a header.
    QTest::newRow("blanks and CR LF cannot reach the request line")
        << from << QByteArray(" /a b\r\nX: y ")
        << QStringLiteral("http 127.0.0.1:8080 127.0.0.1:8080 /a%20b%0D%0AX:%20y");
    // In these three rows there is no target to follow.
    QTest::newRow("another scheme") << from << QByteArray("ftp://127.0.0.1/x") << QStringLiteral("none");
    QTest::newRow("empty") << from << QByteArray("  ") << QStringLiteral("none");
    QTest::newRow("fragment only") << from << QByteArray("#top") << QStringLiteral("none");
}

void TestRawGet::redirectTargets()
{
    QFETCH(QString, from);
    QFETCH(QByteArray, location);
    QFETCH(QString, expected);
    // The start must parse; redirectedTo then resolves the Location against it.
    const std::optional<RawGetTarget> here = RawGetTarget::fromUrl(from);
    QVERIFY(here);
    const std::optional<RawGetTarget> next = here->redirectedTo(location);
    // Writes the target in the same five-field form as the expected column.
    const QString got = !next
        ? QStringLiteral("none")
        : QStringLiteral("%1 %2:%3 %4 %5")
              .arg(next->tls ? QStringLiteral("https") : QStringLiteral("http"), next->host)
              .arg(next->port)
              .arg(QString::fromLatin1(next->hostHeader), QString::fromLatin1(next->requestTarget));
    QCOMPARE(got, expected);
}

void TestRawGet::followsRedirects()
{
    RawHttpServer first, second;
    QVERIFY(first.listen());
    QVERIFY(second.listen());
    // An absolute redirect to the second server. Its path keeps the query bytes as written.
    first.setAnswer("HTTP/1.1 307 Temporary Redirect\r\nLocation: " + second.origin().toLatin1()
        + "/moved/init?code=1%zz|^\r\nContent-Length: 0\r\n\r\n");
    // A relative Location resolved against /moved/init gives /moved/there. Because the redirect is
    // followed, this body never reaches the outcome.
    second.setAnswer("HTTP/1.1 302 Found\r\nLocation: there?code=2\r\nContent-Length: 3\r\n\r\nbye");
    CloudApi api(QUrl(first.origin()));
    const auto outcome = startGet(api, api.endpoint(QStringLiteral("/api/link/init?code=1%zz|^")));
    // The second server answers its second request (the relative redirect) with a plain answer.
    QVERIFY(QTest::qWaitFor([&] { return second.requests.size() == 1; }, 20000));
    // The answer is swapped after the first request, so the follow-up request receives a 200.
    second.setAnswer("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n{}");
    QVERIFY(QTest::qWaitFor([&] { return outcome->text.has_value(); }, 20000));
    QCOMPARE(*outcome->text, QStringLiteral("200 {}"));
    QCOMPARE(first.requests.size(), 1);
    QCOMPARE(second.requests.size(), 2);
    const QByteArray host = "Host: 127.0.0.1:" + QByteArray::number(second.port()) + "\r\n";
    // The Host header names the server that is actually being asked, not the first one.
    QVERIFY(second.requests.at(0).head.startsWith("GET /moved/init?code=1%zz|^ HTTP/1.1\r\n" + host));
    QVERIFY(second.requests.at(1).head.startsWith("GET /moved/there?code=2 HTTP/1.1\r\n" + host));
    QCOMPARE(api.requestsInFlight(), 0);
}

void TestRawGet::redirectLoopEnds()
{
    RawHttpServer server;
    QVERIFY(server.listen());
    // Every request is sent to /again, so the chain never ends on its own.
    server.setAnswer("HTTP/1.1 302 Found\r\nLocation: /again\r\nContent-Length: 0\r\n\r\n");
    CloudApi api(QUrl(server.origin()));
    QCOMPARE(getOnce(api, api.endpoint(QStringLiteral("/x"))), QStringLiteral("error: Too many redirects"));
    // The first request plus MaxRedirects follow-ups, after which the GET gives up.
    QCOMPARE(server.requests.size(), 1 + RawGet::MaxRedirects);

    // A redirect whose Location leads nowhere usable is the answer itself.
    server.setAnswer("HTTP/1.1 301 Moved\r\nLocation: ftp://127.0.0.1/x\r\nContent-Length: 4\r\n\r\ngone");
    QCOMPARE(getOnce(api, api.endpoint(QStringLiteral("/x"))), QStringLiteral("301 gone"));
}

void TestRawGet::overTls()
{
    QTemporaryDir dir;
    // Creates a test CA and a server certificate in the temporary directory.
    const TestCertificates certs{dir.path()};
    QVERIFY(makeTestCertificates(certs));
    RawHttpServer server;
    QVERIFY(server.listenTls(certs.serverCert(), certs.serverKey()));
    CannedResponse grant{200, "OK", {R"({"serverId":"s",)", R"("linkToken":"t"})"}, true};
    grant.contentType = "application/json";
    server.route("/api/link/init?code=a|b^", grant);

    const QString base = server.origin();
    CloudApi trusting(QUrl{base});
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    // Only this client is given the test CA.
    ssl.setCaCertificates(QSslCertificate::fromPath(certs.caCert()));
    trusting.setSslConfiguration(ssl);
    QCOMPARE(getOnce(trusting, trusting.endpoint(QStringLiteral("/api/link/init?code=a|b^"))),
        QStringLiteral(R"(200 {"serverId":"s","linkToken":"t"})"));
    QCOMPARE(server.requests.size(), 1);
    // Over TLS, too, the request target reaches the server as written.
    QCOMPARE(server.requests.first().path, QByteArray("/api/link/init?code=a|b^"));

    // A redirect from https to plain http is not followed.
    RawHttpServer plain;
    QVERIFY(plain.listen());
    plain.setAnswer("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n{}");
    // A 302 with an empty body.
    CannedResponse downgrade{302, "Found", {}, false};
    downgrade.extraHeaders = "Location: " + plain.origin().toLatin1() + "/api/link/init?code=1\r\n";
    server.route("/api/link/init?code=1", downgrade);
    QCOMPARE(getOnce(trusting, trusting.endpoint(QStringLiteral("/api/link/init?code=1"))),
        QStringLiteral("error: Insecure redirect"));
    // The plain server never saw a request.
    QCOMPARE(plain.requests.size(), 0);

    // A server whose certificate the client cannot trust gets no request.
    const qsizetype requestsBefore = server.requests.size();
    // This client is not given the test CA.
    CloudApi sceptic(QUrl{base});
    const QString refused = getOnce(sceptic, sceptic.endpoint(QStringLiteral("/api/link/init?code=1")));
    // No particular error text is required, only a non-empty message after "error: ".
    QVERIFY2(refused.startsWith(QStringLiteral("error: ")) && refused.size() > 7, qPrintable(refused));
    QCOMPARE(server.requests.size(), requestsBefore);
}

QTEST_MAIN(TestRawGet)
#include "tst_rawget.moc"
