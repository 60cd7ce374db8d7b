// The update service end to end against a local HTTPS server with a test CA: the check request
// and every answer it may get, the download's progress messages (with and without a
// Content-Length), failures that leave the bundle untouched, the stall deadlines on a fake clock,
// and a real install and restart into a temporary portable bundle.
#include "controller/updater.h"
#include "fakeclock.h"
#include "host/update/selfupdater.h"
#include "rawhttpserver.h"
#include "updatefixtures.h"

#include <QCoroTask>
#include <QProcess>
#include <QTcpServer>
#include <QtTest>

using namespace fixtures;
using namespace std::chrono_literals;

namespace {
// The route the test server answers update checks on; makeUpdater builds the default endpoint from
// it, and checkAsksWithTheRightHeaders compares the recorded request path against it.
const QByteArray kManifestPath = "/api/link/updates/latest.json";
// The exact failure text expected when the manifest's platforms object holds neither key in kKeys;
// the list quoted in it matches kKeys in the same order.
const char kNoPlatform[] =
    R"(None of the fallback platforms `["linux-x86_64-portable", "linux-x86_64"]` were found in the response `platforms` object)";
// Platform keys handed to the updater in order of preference; when the manifest offers the first
// one, the check reports that key as the release's platformKey.
const QStringList kKeys{QStringLiteral("linux-x86_64-portable"), QStringLiteral("linux-x86_64")};

// Reduces an event to a short string so that a test can compare a whole event sequence with one
// QCOMPARE; a Started event without a length reads "Started null", as a chunked download produces.
QString describe(const DownloadEvent &e)
{
    switch (e.kind) {
    case DownloadEvent::Kind::Started:
        return e.contentLength ? QStringLiteral("Started %1").arg(*e.contentLength) : QStringLiteral("Started null");
    case DownloadEvent::Kind::Progress:
        return QStringLiteral("Progress %1").arg(e.chunkLength);
    case DownloadEvent::Kind::Finished:
        return QStringLiteral("Finished");
    }
    // Reached only for a kind outside the three cases, and gives an empty string.
    return {};
}

// Runs a task to its end in this event loop, keeping its failure text. (QCoro's waitFor never
// returns when the task throws.)
template<typename T>
QCoro::Task<> runTask(QCoro::Task<T> task, std::optional<T> *result, QString *failure, bool *done)
{
    // Only UpdateError is caught; its text becomes the failure and the result stays empty, which
    // the deadline tests check with !result. done is set on both paths so that spinUntil stops.
    try {
        *result = co_await std::move(task);
    } catch (const UpdateError &e) {
        *failure = e.text();
    }
    *done = true;
}

// Same as runTask for tasks without a value; the failure text stays empty when the task completes.
QCoro::Task<> runVoidTask(QCoro::Task<> task, QString *failure, bool *done)
{
    try {
        co_await std::move(task);
    } catch (const UpdateError &e) {
        *failure = e.text();
    }
    *done = true;
}

// The flag is taken by reference, so a write made by the coroutine through its pointer is seen
// here. There is no timeout: a task that never ends hangs the test, so the stall tests move the
// fake clock past the deadline before they spin.
void spinUntil(const bool &done)
{
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// Gives either the failure text or the check's value, where an empty optional means no newer
// release was offered.
std::variant<std::optional<UpdateRelease>, QString> outcome(QCoro::Task<std::optional<UpdateRelease>> task)
{
    std::optional<std::optional<UpdateRelease>> result;
    QString failure;
    bool done = false;
    // The coroutine starts here and keeps pointers to these locals; they stay valid because
    // spinUntil does not return until the task has set done.
    runTask(std::move(task), &result, &failure, &done);
    spinUntil(done);
    // A non-empty failure text decides the outcome; otherwise runTask stored the task's value in
    // result.
    if (!failure.isEmpty())
        return failure;
    return *result;
}

// Empty when the install went through.
QString failureOf(QCoro::Task<> task)
{
    // Same pattern as outcome, for tasks without a value: the locals outlive the coroutine because
    // spinUntil waits for done.
    QString failure;
    bool done = false;
    runVoidTask(std::move(task), &failure, &done);
    spinUntil(done);
    return failure;
}
} // namespace

// Runs the update service against a local HTTPS server: each test gets a freshly rewritten old
// bundle, an updater configured for this server, and a restart hook that records hand-overs
// instead of ending the test process.
class TestUpdateDownload : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // The CA and server certificate and key that the TLS server listens with; the CA is the one
    // m_ssl trusts.
    TestCertificates m_certs;
    // Signs the real archive and every custom signature; its public key is the one configured in
    // each updater.
    MinisignKey m_key;
    // Produces a well-formed signature by a different key, which the updater must reject.
    MinisignKey m_otherKey;
    // Serves canned responses by path and records each request it receives, which tests inspect
    // for method, path and headers.
    RawHttpServer m_server;
    // The installed portable bundle that an update replaces; init rewrites it with the old files
    // before each test.
    QString m_bundle;
    // Bytes of the packed new bundle, served at /new.tar.gz and split into pieces by the streaming
    // tests.
    QByteArray m_archive;
    // Signature of the new archive by m_key, carrying the default signed comment that the
    // installing tests rely on.
    QString m_signature;
    // Snapshots used to prove that a failed update left the old files untouched and that a
    // successful one produced exactly the new tree.
    QMap<QString, QString> m_oldTree;
    QMap<QString, QString> m_newTree;
    // The default TLS configuration with its CA list replaced by the test CA, so the updater
    // accepts the test server's certificate.
    QSslConfiguration m_ssl;

    QStringList m_restarts; // each hand-over the host was asked for: program and arguments
    std::optional<QString> m_restartFailure; // the host's answer to a hand-over, when it fails

    // Every file a test writes lives under the temporary directory, which is removed when the test
    // object is destroyed.
    QString path(const QString &rel) const { return m_dir.filePath(rel); }

    // Builds a manifest body with one platform entry whose url points at this server; passing
    // another platform key yields a manifest that lacks the keys in kKeys.
    QByteArray manifest(const QString &version, const QByteArray &archivePath, const QString &signature,
        const QString &platform = QStringLiteral("linux-x86_64-portable"))
    {
        const QJsonObject entry{
            {"url", m_server.url(QString::fromLatin1(archivePath)).toString()}, {"signature", signature}};
        return QJsonDocument(QJsonObject{{"version", version}, {"pub_date", "2026-12-01T10:00:00Z"},
                                 {"platforms", QJsonObject{{platform, entry}}}})
            .toJson();
    }

    void serveManifest(const QByteArray &body, int status = 200, const QByteArray &reason = "OK")
    {
        // Serves the body in one piece with a JSON content type; the fourth flag is set where a
        // test wants chunked transfer, and the fifth where it releases later pieces itself with
        // sendNextPiece.
        m_server.route(kManifestPath, CannedResponse{status, reason, {body}, false, false, "application/json"});
    }

    // `timersStarted`, when given, counts the deadline timers started: each stall deadline starts
    // again when a byte arrives, which is how a test sees that a piece reached the service.
    std::unique_ptr<SelfUpdater> makeUpdater(
        QUrl endpoint = {}, bool launchForReal = false, FakeClock *clock = nullptr, int *timersStarted = nullptr)
    {
        // Version 0.5.0 is the running version: it appears in the user-agent and in the "not newer
        // than" failures.
        AppConfig config;
        config.version = QStringLiteral("0.5.0");
        // An empty endpoint means this server's manifest route; tests pass their own URL to reach
        // a closed port, a silent server or plain http.
        config.updateEndpoint = endpoint.isEmpty() ? m_server.url(QString::fromLatin1(kManifestPath)) : endpoint;
        // The updater verifies signatures against m_key only, so signatures made by m_otherKey
        // must fail.
        config.updatePublicKey = m_key.publicKeyBase64().toLatin1();
        SelfUpdater::Options options;
        options.platformKeys = kKeys;
        // The executable sits inside m_bundle, which is what lets this updater install, as
        // whichCopiesCanInstall shows, and what the restart hands over to.
        options.executablePath = m_bundle + QStringLiteral("/kestrap-link");
        // The successor writes its arguments into restarted.txt, which is how
        // chunkedDownloadInstallsAndRestarts sees that the new program really ran with the same
        // arguments.
        options.arguments = {QStringLiteral("--written-to"), path(QStringLiteral("restarted.txt"))};
        options.argumentsSet = true;
        options.ssl = m_ssl;
        // With a fake clock, deadline timers run on it, so tests move time forward instead of
        // waiting minutes.
        if (clock)
            options.startTimer = Updater::timersOn(*clock);
        // Wraps the clock-based starter; the previous starter is captured by value, so the wrapper
        // calls it rather than itself, and each started timer is counted before it starts.
        if (clock && timersStarted)
            options.startTimer = [start = options.startTimer, timersStarted](
                                     std::chrono::milliseconds interval, std::function<void()> expired) {
                ++*timersStarted;
                return start(interval, std::move(expired));
            };
        // The host's restart entry, noted; where a test asks for it the successor really starts.
        options.restart = [this, launchForReal](const QString &program, const QStringList &args) {
            m_restarts << program + QLatin1Char(' ') + args.join(QLatin1Char(' '));
            // A failure set by the test wins, and no process is started.
            if (m_restartFailure)
                return Result<void>::failure(*m_restartFailure);
            // Only chunkedDownloadInstallsAndRestarts really launches the successor; every other
            // test only records the request.
            if (launchForReal && !QProcess::startDetached(program, args))
                return Result<void>::failure(QStringLiteral("could not start ") + program);
            return Result<void>::success();
        };
        return std::make_unique<SelfUpdater>(config, options);
    }

    // Lists everything in the bundle's parent directory, hidden entries included; tests expect
    // only the bundle itself, so any temporary or backup left beside it fails the comparison.
    QStringList besideBundle() const
    {
        return QDir(QFileInfo(m_bundle).absolutePath())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

private slots:
    // Runs once: creates the certificates and keys, starts the TLS server, and builds, packs and
    // signs the new bundle that most tests download.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_certs.dir = path(QStringLiteral("certs"));
        QVERIFY(makeTestCertificates(m_certs));
        m_key = makeMinisignKey(path(QStringLiteral("key")));
        m_otherKey = makeMinisignKey(path(QStringLiteral("other")));
        QVERIFY(m_server.listenTls(m_certs.serverCert(), m_certs.serverKey()));
        m_ssl = QSslConfiguration::defaultConfiguration();
        m_ssl.setCaCertificates(QSslCertificate::fromPath(m_certs.caCert()));

        m_bundle = path(QStringLiteral("apps/kestrap-link"));
        const QString src = path(QStringLiteral("src"));
        // The top directory name inside the archive is the versioned bundle name, and packTar
        // archives that directory from src.
        QVERIFY(writeBundle(src + QStringLiteral("/kestrap-link-0.6.0-linux-x86_64"), portableBundleFiles("new")));
        const QString archive =
            packTar(src, QStringLiteral("kestrap-link-0.6.0-linux-x86_64"), path(QStringLiteral("new.tar.gz")));
        m_archive = readFile(archive);
        m_signature = minisignSign(m_key, archive);
        // Taken from the unpacked source tree, so a successful install must reproduce these files
        // exactly inside m_bundle.
        m_newTree = snapshot(src + QStringLiteral("/kestrap-link-0.6.0-linux-x86_64"));
        m_server.route("/new.tar.gz", CannedResponse{200, "OK", {m_archive}});
        // A route that always answers 404, used where a download must fail before anything is
        // started.
        m_server.route("/missing.tar.gz", CannedResponse{404, "Not Found", {"nothing here"}});
    }

    // Runs before every test: clears the recordings left by the previous test and rewrites the old
    // bundle, which an earlier test may have replaced with the new one.
    void init()
    {
        m_restarts.clear();
        m_restartFailure.reset();
        m_server.requests.clear();
        QVERIFY(writeBundle(m_bundle, portableBundleFiles("old")));
        m_oldTree = snapshot(m_bundle);
    }

    void checkAsksWithTheRightHeaders()
    {
        // The manifest offers "v0.6.0"; the check is expected to report "0.6.0", without the
        // leading v.
        serveManifest(manifest(QStringLiteral("v0.6.0"), "/new.tar.gz", m_signature));
        auto updater = makeUpdater();
        const auto result = outcome(updater->check());
        QVERIFY(std::holds_alternative<std::optional<UpdateRelease>>(result));
        const auto release = std::get<std::optional<UpdateRelease>>(result);
        QVERIFY(release);
        QCOMPARE(release->version, QStringLiteral("0.6.0"));
        QCOMPARE(release->platformKey, QStringLiteral("linux-x86_64-portable"));
        // Exactly one request: the check neither retries nor fetches anything else.
        QCOMPARE(m_server.requests.size(), 1);
        const RecordedRequest &request = m_server.requests.first();
        QCOMPARE(request.method, QByteArray("GET"));
        QCOMPARE(request.path, kManifestPath);
        QCOMPARE(request.headers.value("accept"), QByteArray("application/json"));
        QCOMPARE(request.headers.value("user-agent"), QByteArray("kestrap-link-updater/0.5.0"));
    }

    void checkOutcomes_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        // Each row runs twice in checkOutcomes, once sent whole and once chunked, and must give
        // the same answer both ways.
        QTest::addColumn<QString>("expected"); // a version, "none", or the failure text
        // A 204 with an empty body means there is no update, not a failure.
        QTest::newRow("204") << 204 << QByteArray() << "none";
        QTest::newRow("same version") << 200 << manifest("0.5.0", "/new.tar.gz", "S") << "none";
        QTest::newRow("lower version") << 200 << manifest("0.4.9", "/new.tar.gz", "S") << "none";
        // A pre-release of the running version counts as older than it, so nothing is offered.
        QTest::newRow("pre-release of this version") << 200 << manifest("0.5.0-rc.1", "/new.tar.gz", "S") << "none";
        // A version differing only in build metadata is still reported as an update, with the
        // metadata kept in the version.
        QTest::newRow("build metadata only") << 200 << manifest("0.5.0+build.7", "/new.tar.gz", "S") << "0.5.0+build.7";
        QTest::newRow("v2.0.0") << 200 << manifest("v2.0.0", "/new.tar.gz", "S") << "2.0.0";
        // Any 2xx status with a manifest is accepted, not only 200.
        QTest::newRow("206 is a success too") << 206 << manifest("0.6.0", "/new.tar.gz", "S") << "0.6.0";
        QTest::newRow("500") << 500 << QByteArray("oops") << "Could not fetch a valid release JSON from the remote";
        QTest::newRow("404") << 404 << QByteArray() << "Could not fetch a valid release JSON from the remote";
        // The only platform entry is for another architecture, and this is a failure even though
        // the version is not newer.
        QTest::newRow("other architecture, not newer")
            << 200 << manifest("0.1.0", "/new.tar.gz", "S", "linux-aarch64") << QString::fromLatin1(kNoPlatform);
        // The failure is the JSON parser's own text, so the expected value is only that fragment
        // of it.
        QTest::newRow("not JSON") << 200 << QByteArray("<html></html>") << "illegal value";
        // The body is capped at 64 KiB, whether its size is announced or not.
        QByteArray big = manifest("0.6.0", "/new.tar.gz", "S");
        // The inserted text is a "notes" member: 10 bytes of opening, the filler and 2 closing
        // bytes, so for a 300-byte manifest the filler is 65536 - 300 - 12 = 65224 bytes and the
        // total is exactly 65536. Inserting at position 1, right after the opening brace, keeps
        // the JSON valid.
        big.insert(1, "\"notes\": \"" + QByteArray(64 * 1024 - big.size() - 12, 'n') + "\",");
        QCOMPARE(big.size(), 64 * 1024);
        QTest::newRow("manifest of 64 KiB") << 200 << big << "0.6.0";
        // Position 20 falls inside the filler, so the JSON stays valid and only the size, now
        // 65537 bytes, exceeds the cap.
        big.insert(20, 'n');
        QTest::newRow("manifest over 64 KiB") << 200 << big << "The update manifest is larger than 65536 bytes";
    }
    void checkOutcomes()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        // Chunked passes split a non-empty body into two halves; an empty body is always sent
        // whole and unchunked.
        for (const bool chunked : {false, true}) {
            // The reason phrase is arbitrary except for 204; no expected text depends on it.
            m_server.route(kManifestPath,
                CannedResponse{status, status == 204 ? "No Content" : "Whatever",
                    chunked && !body.isEmpty()
                        ? QList<QByteArray>{body.left(body.size() / 2), body.mid(body.size() / 2)}
                        : QList<QByteArray>{body},
                    chunked && !body.isEmpty(), false, "application/json"});
            // A fresh updater for each pass, so nothing from the first pass carries into the
            // second.
            auto updater = makeUpdater();
            const auto result = outcome(updater->check());
            // Folds the three outcomes into one string: the failure text, the offered version, or
            // "none".
            QString got;
            if (std::holds_alternative<QString>(result))
                got = std::get<QString>(result);
            else if (const auto release = std::get<std::optional<UpdateRelease>>(result))
                got = release->version;
            else
                got = QStringLiteral("none");
            QCOMPARE(got, expected);
        }
    }

    // However slowly the bytes come, a check ends after 60 s: a peer that sends a byte every 19 s
    // never trips the stall deadline, but the overall one.
    void aTricklingCheckEndsAfterAMinute()
    {
        // The body is cut into 20-byte pieces that the server releases one at a time.
        const QByteArray body = manifest("0.6.0", "/new.tar.gz", "S");
        QList<QByteArray> pieces;
        for (qsizetype at = 0; at < body.size(); at += 20)
            pieces << body.mid(at, 20);
        // Only four pieces are released (one with the headers, then at 19, 38 and 57 s), so more
        // than five ensures the body is still incomplete when the overall deadline fires.
        QVERIFY(pieces.size() > 5);
        m_server.route(kManifestPath, CannedResponse{200, "OK", pieces, false, true, "application/json"});
        FakeClock clock;
        int timers = 0;
        auto updater = makeUpdater({}, false, &clock, &timers);
        std::optional<std::optional<UpdateRelease>> result;
        QString failure;
        bool done = false;
        runTask(updater->check(), &result, &failure, &done);
        // The first piece came with the headers: both deadlines and one start again of the stall.
        QTRY_VERIFY_WITH_TIMEOUT(timers >= 3, 20000);
        // Advances happen at 19, 38 and 57 s; each is below the 20 s stall, and waiting for the
        // timer count to rise proves the piece arrived and restarted the stall before the next
        // advance.
        for (int second = 19; second < 60; second += 19) {
            clock.advance(19s);
            QVERIFY2(!done, qPrintable(failure));
            const int before = timers;
            m_server.sendNextPiece();
            QTRY_VERIFY_WITH_TIMEOUT(timers > before, 20000);
        }
        // 57 + 2 = 59 s, one second short of the overall deadline.
        clock.advance(2s); // 59 s
        QVERIFY2(!done, qPrintable(failure));
        // This advance reaches 60 s, and the overall deadline ends the check even though the stall
        // deadline was just restarted.
        clock.advance(1s);
        QTRY_VERIFY_WITH_TIMEOUT(done, 20000);
        QCOMPARE(failure, QStringLiteral("The update check took longer than 60 seconds"));
        QVERIFY(!result);
    }

    // A download ends within the time its announced size takes at 16 KiB/s, and never sooner
    // than 10 minutes; a trickle that keeps the stall deadline away meets this one.
    void aTricklingDownloadEndsAfterItsDeadline()
    {
        // About thirty pieces, plus a short remainder when the size is not divisible by 30.
        const qsizetype piece = m_archive.size() / 30;
        QVERIFY(piece > 0);
        QList<QByteArray> pieces;
        for (qsizetype at = 0; at < m_archive.size(); at += piece)
            pieces << m_archive.mid(at, piece);
        // The archive is small, so the download deadline is the ten-minute floor, as the "a small
        // archive" row of downloadDeadlineFollowsTheAnnouncedSize shows.
        m_server.route("/trickle.tar.gz", CannedResponse{200, "OK", pieces, false, true});
        FakeClock clock;
        auto updater = makeUpdater({}, false, &clock);
        UpdateRelease release;
        release.version = QStringLiteral("0.6.0");
        release.url = m_server.url(QStringLiteral("/trickle.tar.gz"));
        release.signature = m_signature;
        qint64 received = 0;
        QString failure;
        bool done = false;
        runVoidTask(updater->downloadAndInstall(release, [&](const DownloadEvent &e) { received += e.chunkLength; }),
            &failure, &done);
        // The first piece comes with the headers and is counted through the progress callback
        // before the clock moves.
        QTRY_COMPARE_WITH_TIMEOUT(received, pieces.first().size(), 20000);
        qint64 expected = pieces.first().size();
        // Twenty pieces at 29 s each, each below the 30 s stall, reach 580 s; most of the archive
        // is still unsent.
        for (int i = 1; i <= 20; ++i) { // a piece every 29 s: 580 s
            clock.advance(29s);
            QVERIFY2(!done, qPrintable(failure));
            m_server.sendNextPiece();
            expected += pieces.at(i).size();
            QTRY_COMPARE_WITH_TIMEOUT(received, expected, 20000);
        }
        // 580 + 19 = 599 s, still inside the ten minutes.
        clock.advance(19s);
        QVERIFY2(!done, qPrintable(failure));
        // At 600 s the download deadline fires; the bundle must be unchanged and nothing may
        // remain beside it.
        clock.advance(1s); // 600 s
        QTRY_VERIFY_WITH_TIMEOUT(done, 20000);
        QCOMPARE(failure, QStringLiteral("The download took longer than 10 minutes"));
        QCOMPARE(snapshot(m_bundle), m_oldTree);
        QCOMPARE(besideBundle(), QStringList{QStringLiteral("kestrap-link")});
    }

    void downloadDeadlineFollowsTheAnnouncedSize_data()
    {
        // With a size announced, the deadline scales at 16 KiB/s; unannounced, or for small
        // archives, the ten-minute floor applies.
        QTest::addColumn<qint64>("size"); // -1: not announced
        QTest::addColumn<int>("minutes");
        QTest::newRow("not announced") << qint64(-1) << 10;
        QTest::newRow("a small archive") << qint64(1024 * 1024) << 10;
        // At 16 KiB/s, 33 MiB takes 34603008 / 16384 = 2112 s, about 35.2 minutes; the deadline is
        // expected to fall between 36 and 37 whole minutes.
        QTest::newRow("the 33 MiB bundle") << qint64(33) * 1024 * 1024 << 36;
        // 1 GiB takes 1073741824 / 16384 = 65536 s, about 1092.3 minutes; the expected 1093 whole
        // minutes again lies just above that time.
        QTest::newRow("1 GiB, the most accepted") << qint64(1024) * 1024 * 1024 << 1093;
    }
    void downloadDeadlineFollowsTheAnnouncedSize()
    {
        QFETCH(qint64, size);
        QFETCH(int, minutes);
        // -1 in the data stands for no Content-Length and becomes an empty optional.
        const auto deadline = SelfUpdater::downloadDeadlineFor(size < 0 ? std::nullopt : std::optional<qint64>(size));
        // duration_cast truncates, so the row states how many whole minutes the deadline contains.
        QCOMPARE(std::chrono::duration_cast<std::chrono::minutes>(deadline).count(), minutes);
    }

    // What the download is refused for before anything on disk changes: an archive link that is
    // not https, an offered version not newer than the running one, and a signature whose signed
    // version is not the offered one (an old signed build offered as new) or names none.
    void refusedReleasesLeaveTheBundle_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("scheme");
        // Rows with an empty comment use m_signature; the others re-sign the same archive with
        // this trusted comment.
        QTest::addColumn<QString>("signedAs"); // the trusted comment; empty: the release's own
        QTest::addColumn<QString>("text");
        // Appended after the name and version: the platform key and the archive's file name, so
        // only the version part differs between rows.
        const QString file = QStringLiteral(" linux-x86_64-portable kestrap-link-0.6.0-linux-x86_64.tar.gz");
        QTest::newRow("signed as an older version") << "0.6.0"
                                                    << "https" << QStringLiteral("kestrap-link 0.4.0") + file
                                                    << "The archive is signed as version 0.4.0, not the offered "
                                                       "version 0.6.0";
        QTest::newRow("signed as a newer version")
            << "0.6.0"
            << "https" << QStringLiteral("kestrap-link 0.7.0") + file
            << "The archive is signed as version 0.7.0, not the offered version 0.6.0";
        QTest::newRow("signed with build metadata")
            << "0.6.0"
            << "https" << QStringLiteral("kestrap-link 0.6.0+1") + file
            << "The archive is signed as version 0.6.0+1, not the offered version 0.6.0";
        // Carries neither the name nor a version, so the updater cannot tell which version was
        // signed.
        QTest::newRow("a comment without the version") << "0.6.0"
                                                       << "https"
                                                       << "timestamp:1765000000 file:new.tar.gz hashed"
                                                       << "The signature does not name the version it signs";
        // The signed version agrees with the offered one, so the only reason left to refuse is
        // that 0.4.0 is older than the running 0.5.0.
        QTest::newRow("older than the running one") << "0.4.0"
                                                    << "https" << QStringLiteral("kestrap-link 0.4.0") + file
                                                    << "Version 0.4.0 is not newer than the running version 0.5.0";
        QTest::newRow("the running one") << "0.5.0"
                                         << "https" << QStringLiteral("kestrap-link 0.5.0") + file
                                         << "Version 0.5.0 is not newer than the running version 0.5.0";
        // Only the scheme changes; the host and port still point at the test server.
        QTest::newRow("plain http") << "0.6.0"
                                    << "http" << QString() << "The update URL must be an https URL";
    }
    void refusedReleasesLeaveTheBundle()
    {
        QFETCH(QString, version);
        QFETCH(QString, scheme);
        QFETCH(QString, signedAs);
        QFETCH(QString, text);
        auto updater = makeUpdater();
        UpdateRelease release;
        release.version = version;
        release.url = m_server.url(QStringLiteral("/new.tar.gz"));
        release.url.setScheme(scheme);
        release.signature = signedAs.isEmpty()
            ? m_signature
            : minisignSign(m_key, path(QStringLiteral("new.tar.gz")), false, {}, signedAs);
        const QString failure = failureOf(updater->downloadAndInstall(release, {}));
        // Compared as a prefix, because the failure may continue after the expected text.
        QVERIFY2(failure.startsWith(text), qPrintable(failure));
        // Each refusal leaves the files, the parent directory and the restart record exactly as
        // init left them.
        QCOMPARE(snapshot(m_bundle), m_oldTree);
        QCOMPARE(besideBundle(), QStringList{QStringLiteral("kestrap-link")});
        QVERIFY(m_restarts.isEmpty());
    }

    void checkWithoutAServerOrHttps()
    {
        // Port 0 gives a free port; after close nothing listens there, so the connection is
        // refused.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        const QUrl closed(QStringLiteral("https://127.0.0.1:%1/api/link/updates/latest.json").arg(probe.serverPort()));
        probe.close();
        auto updater = makeUpdater(closed);
        const auto refused = outcome(updater->check());
        QVERIFY(std::holds_alternative<QString>(refused));
        QVERIFY2(
            std::get<QString>(refused).contains(QStringLiteral("refused")), qPrintable(std::get<QString>(refused)));

        // An http endpoint is refused before any connection, so port 1 is never contacted.
        updater = makeUpdater(QUrl(QStringLiteral("http://127.0.0.1:1/api/link/updates/latest.json")));
        const auto plain = outcome(updater->check());
        QVERIFY(std::holds_alternative<QString>(plain));
        QVERIFY(std::get<QString>(plain).startsWith(QStringLiteral("The update endpoint must be an https URL")));
        // Neither check reached the test server.
        QVERIFY(m_server.requests.isEmpty());
    }

    // 1000 bytes in pieces of 300, 300 and 400, each sent only after the previous one arrived.
    void progressFollowsTheChunks()
    {
        // Signed by the trusted key, but not a tar archive, so verification passes and the install
        // fails later.
        const QByteArray body(1000, 'z');
        const QString file = path(QStringLiteral("thousand.bin"));
        writeFile(file, body);
        // The last flag holds back the second and third pieces until a test calls sendNextPiece.
        m_server.route("/thousand.bin",
            CannedResponse{200, "OK", {body.left(300), body.mid(300, 300), body.mid(600)}, false, true});
        auto updater = makeUpdater();
        UpdateRelease release;
        release.version = QStringLiteral("0.6.0");
        release.url = m_server.url(QStringLiteral("/thousand.bin"));
        release.signature = minisignSign(m_key, file);
        QStringList events;
        // Each Progress schedules the next piece with a zero-delay timer, so it is sent from the
        // event loop after the callback returns; three pieces therefore produce exactly three
        // Progress events.
        const QString failure = failureOf(updater->downloadAndInstall(release, [&](const DownloadEvent &e) {
            events << describe(e);
            if (e.kind == DownloadEvent::Kind::Progress)
                QTimer::singleShot(0, &m_server, &RawHttpServer::sendNextPiece);
        }));
        // "Started 1000" shows the Content-Length was announced, because this response is not
        // chunked.
        QCOMPARE(events, QStringList({"Started 1000", "Progress 300", "Progress 300", "Progress 400", "Finished"}));
        // The download asks for application/octet-stream, unlike the check's application/json,
        // with the same user-agent.
        QCOMPARE(m_server.requests.last().headers.value("accept"), QByteArray("application/octet-stream"));
        QCOMPARE(m_server.requests.last().headers.value("user-agent"), QByteArray("kestrap-link-updater/0.5.0"));
        // Signed, but not an archive: nothing is installed.
        QVERIFY(!failure.isEmpty());
        QCOMPARE(snapshot(m_bundle), m_oldTree);
    }

    // Chunked, without a Content-Length: installs, leaves nothing beside the bundle, and the
    // restart starts the new executable with the same arguments and ends this program with 0.
    void chunkedDownloadInstallsAndRestarts()
    {
        // 700-byte pieces sent chunked and all at once, so no Content-Length is announced.
        QList<QByteArray> pieces;
        for (qsizetype at = 0; at < m_archive.size(); at += 700)
            pieces << m_archive.mid(at, 700);
        m_server.route("/chunked.tar.gz", CannedResponse{200, "OK", pieces, true, false});
        // The restart really launches the installed program here.
        auto updater = makeUpdater({}, true);
        UpdateRelease release;
        release.version = QStringLiteral("0.6.0");
        release.url = m_server.url(QStringLiteral("/chunked.tar.gz"));
        release.signature = m_signature;
        QStringList events;
        qint64 received = 0;
        const QString failure = failureOf(updater->downloadAndInstall(release, [&](const DownloadEvent &e) {
            events << describe(e);
            received += e.chunkLength;
        }));
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        // Chunked transfer gives no length, so Started carries none.
        QCOMPARE(events.first(), QStringLiteral("Started null"));
        QCOMPARE(events.last(), QStringLiteral("Finished"));
        // The progress lengths add up to the whole archive even without an announced size.
        QCOMPARE(received, m_archive.size());
        QCOMPARE(snapshot(m_bundle), m_newTree);
        QCOMPARE(besideBundle(), QStringList{QStringLiteral("kestrap-link")});

        // The hand-over uses the path recorded in the options, which now holds the new bundle's
        // executable.
        updater->restart();
        // One hand-over, to the installed bundle's executable with this program's arguments.
        QCOMPARE(m_restarts,
            QStringList{
                m_bundle + QStringLiteral("/kestrap-link --written-to ") + path(QStringLiteral("restarted.txt"))});
        // The new program really runs, with the arguments this one had.
        QTRY_COMPARE_WITH_TIMEOUT(readFile(path(QStringLiteral("restarted.txt"))),
            QByteArray("new --written-to ") + path(QStringLiteral("restarted.txt")).toUtf8() + '\n', 20000);
    }

    void failedDownloadsLeaveTheBundle_data()
    {
        QTest::addColumn<QByteArray>("archivePath");
        QTest::addColumn<QString>("signatureKind");
        QTest::addColumn<QString>("text");
        // Whether the first event was Started, which tells whether the failure came before or
        // after the download began.
        QTest::addColumn<bool>("started");
        // The 404 fails before any event, and the expected text includes the status and reason.
        QTest::newRow("404") << QByteArray("/missing.tar.gz") << "good"
                             << "`Download request failed with status: 404 Not Found`" << false;
        // The archive downloads fully, then the signature made by the other key is rejected.
        QTest::newRow("signed by another key")
            << QByteArray("/new.tar.gz") << "other"
            << "The signature was created with a different key than the one provided" << true;
        // The signature text cannot be decoded, and the decoder's message is compared exactly.
        QTest::newRow("signature not Base64") << QByteArray("/new.tar.gz") << "garbage"
                                              << "Invalid symbol 42, offset 0." << true;
    }
    void failedDownloadsLeaveTheBundle()
    {
        QFETCH(QByteArray, archivePath);
        QFETCH(QString, signatureKind);
        QFETCH(QString, text);
        QFETCH(bool, started);
        auto updater = makeUpdater();
        UpdateRelease release;
        release.version = QStringLiteral("0.6.0");
        release.url = m_server.url(QString::fromLatin1(archivePath));
        const QString file = path(QStringLiteral("new.tar.gz"));
        // "good" is the real signature, "other" signs the same archive with the other key, and
        // anything else yields text that is not Base64.
        release.signature = signatureKind == QLatin1String("good") ? m_signature
            : signatureKind == QLatin1String("other")              ? minisignSign(m_otherKey, file)
                                                                   : QStringLiteral("*not base64*");
        QStringList events;
        QCOMPARE(
            failureOf(updater->downloadAndInstall(release, [&](const DownloadEvent &e) { events << describe(e); })),
            text);
        // Compared to started, so a missing Started event in a row that expects one fails too.
        QCOMPARE(!events.isEmpty() && events.first().startsWith(QStringLiteral("Started")), started);
        QCOMPARE(snapshot(m_bundle), m_oldTree);
        QCOMPARE(besideBundle(), QStringList{QStringLiteral("kestrap-link")});
        QVERIFY(m_restarts.isEmpty());
    }

    // A server that takes the request and says nothing: the check gives up once 20 s pass without
    // a byte, whether the silence comes before the TLS handshake or after the request.
    void checkTheServerNeverAnswers_data()
    {
        // Whether the silence comes after a TLS handshake with the test server or from a plain TCP
        // listener that never speaks TLS.
        QTest::addColumn<bool>("handshake");
        QTest::newRow("no TLS handshake") << false;
        QTest::newRow("no HTTP answer") << true;
    }
    void checkTheServerNeverAnswers()
    {
        QFETCH(bool, handshake);
        // Accepts connections at the TCP level but never answers, so the TLS handshake never
        // completes.
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
        // With a handshake, the request goes to a path the TLS server has no route for; it is
        // recorded there and no answer follows.
        const QUrl endpoint = handshake
            ? m_server.url(QStringLiteral("/api/link/updates/silent.json"))
            : QUrl(QStringLiteral("https://127.0.0.1:%1/api/link/updates/latest.json").arg(silent.serverPort()));
        FakeClock clock;
        auto updater = makeUpdater(endpoint, false, &clock);
        std::optional<std::optional<UpdateRelease>> result;
        QString failure;
        bool done = false;
        runTask(updater->check(), &result, &failure, &done);
        // Waits until the connection or request exists so that the stall timer is running before
        // the clock moves.
        if (handshake)
            QTRY_COMPARE_WITH_TIMEOUT(m_server.requests.size(), 1, 20000);
        else
            QTRY_VERIFY_WITH_TIMEOUT(silent.hasPendingConnections(), 20000);

        // One millisecond short of the 20 s stall.
        clock.advance(19999ms);
        QVERIFY(!done);
        // The last millisecond reaches 20 s; only then may the check end.
        clock.advance(1ms);
        spinUntil(done);
        QCOMPARE(failure, QStringLiteral("The update check stalled: nothing arrived for 20 seconds"));
        QVERIFY(!result);
    }

    // A download that sends part of the archive and stops fails once 30 s pass without a byte;
    // every piece that arrives starts the 30 s again. Nothing is installed.
    void aStalledDownloadFails()
    {
        // Three pieces; the last takes any remainder.
        const qsizetype third = m_archive.size() / 3;
        QVERIFY(third > 0);
        const QByteArray first = m_archive.left(third);
        const QByteArray second = m_archive.mid(third, third);
        m_server.route(
            "/stalls.tar.gz", CannedResponse{200, "OK", {first, second, m_archive.mid(2 * third)}, false, true});
        FakeClock clock;
        auto updater = makeUpdater({}, false, &clock);
        UpdateRelease release;
        release.version = QStringLiteral("0.6.0");
        release.url = m_server.url(QStringLiteral("/stalls.tar.gz"));
        release.signature = m_signature;
        qint64 received = 0;
        QString failure;
        bool done = false;
        runVoidTask(updater->downloadAndInstall(release, [&](const DownloadEvent &e) { received += e.chunkLength; }),
            &failure, &done);
        // The first third comes with the headers.
        QTRY_COMPARE_WITH_TIMEOUT(received, first.size(), 20000);

        // 29 s, just under the 30 s stall.
        clock.advance(29s);
        QVERIFY(!done);
        // The second third restarts the 30 s.
        m_server.sendNextPiece();
        QTRY_COMPARE_WITH_TIMEOUT(received, first.size() + second.size(), 20000);
        clock.advance(29s); // 58 s since the start, 29 s since the last byte
        QVERIFY2(!done, qPrintable(failure));
        // 30 s since the last byte: the stall fires at 59 s overall, long before the ten-minute
        // download deadline.
        clock.advance(1s);
        spinUntil(done);
        QCOMPARE(failure, QStringLiteral("The download stalled: nothing arrived for 30 seconds"));
        QCOMPARE(snapshot(m_bundle), m_oldTree);
        QCOMPARE(besideBundle(), QStringList{QStringLiteral("kestrap-link")});
    }

    // Only a copy that runs from its portable bundle can install; any other says so before it
    // asks for a byte.
    void whichCopiesCanInstall()
    {
        // The default updater's executable sits inside the bundle init wrote, so it may install.
        QVERIFY(makeUpdater()->canInstall());

        const QString tree = path(QStringLiteral("build-tree"));
        // A lone executable in a plain directory, not a portable bundle.
        QVERIFY(writeFile(tree + QStringLiteral("/kestrap-link"), "#!/bin/sh\n", true));
        SelfUpdater::Options options;
        options.executablePath = tree + QStringLiteral("/kestrap-link");
        // No endpoint, key or restart entry; the refusal must come before any of these matter.
        SelfUpdater buildTree(AppConfig{}, options);
        QVERIFY(!buildTree.canInstall());
        UpdateRelease release;
        release.version = QStringLiteral("0.6.0");
        release.url = m_server.url(QStringLiteral("/new.tar.gz"));
        release.signature = m_signature;
        const QString failure = failureOf(buildTree.downloadAndInstall(release, {}));
        // The refusal names a package manager, and no request reached the server.
        QVERIFY2(failure.contains(QStringLiteral("package manager")), qPrintable(failure));
        QVERIFY(m_server.requests.isEmpty());
    }

    // A successor the host could not start is the update's failure, in the host's words; a
    // program given no restart entry says it cannot restart.
    void restartFailures()
    {
        // The host's own words, which the update must pass through unchanged.
        m_restartFailure = QStringLiteral("could not start /apps/kestrap-link/kestrap-link");
        auto updater = makeUpdater();
        QString failure;
        try {
            updater->restart();
        } catch (const UpdateError &e) {
            failure = e.text();
        }
        // The hand-over was requested, and its failure became the UpdateError text.
        QCOMPARE(failure, *m_restartFailure);

        // Only the executable path is set, with no restart entry.
        SelfUpdater::Options options;
        options.executablePath = m_bundle + QStringLiteral("/kestrap-link");
        SelfUpdater alone(AppConfig{}, options);
        failure.clear();
        try {
            alone.restart();
        } catch (const UpdateError &e) {
            failure = e.text();
        }
        QCOMPARE(failure, QStringLiteral("This program cannot restart itself"));
    }
};

// Runs the tests under QCoreApplication without a GUI; its event loop is what spinUntil and the
// QTRY macros drive.
QTEST_GUILESS_MAIN(TestUpdateDownload)
#include "tst_updatedownload.moc"
