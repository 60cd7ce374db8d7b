// The diagnostics file: what reaches it, that it stays within its cap, and that secrets never do.
#include "host/desktop/logfile.h"

#include "cloud/cloudapi.h"
#include "cloud/liveness.h"
#include "fakeclock.h"
#include "fakecloudserver.h"
#include "fakeobsserver.h"
#include "obs/obsclient.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

Q_LOGGING_CATEGORY(lcSample, "kestrap.sample")

namespace {

// Returns an empty array when the file cannot be opened, so a missing file fails the contains
// checks that follow.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestLogFile : public QObject
{
    Q_OBJECT

private slots:
    // The "nested" folder does not exist beforehand, so this also shows that the log creates the
    // folders on its path.
    void qtMessagesReachTheFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("nested/kestrap-link.log"));
        {
            LogFile log(path);
            log.install();
            qCWarning(lcSample) << "OBS connection lost";
            qInfo("plain info");
        }
        // Uninstalled with the object: this one stays out.
        qWarning("after the log file went");
        const QByteArray text = readAll(path);
        // A line has a stamp, the level, the category followed by a colon, and the message. The
        // next check shows that a message with no category of its own is written without a
        // category field.
        QVERIFY2(text.contains(" warning kestrap.sample: OBS connection lost\n"), text);
        QVERIFY2(text.contains(" info plain info\n"), text);
        QVERIFY(!text.contains("after the log file went"));
        // Neither the group nor others may read the file.
        QCOMPARE(
            QFile::permissions(path) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
    }

    // A line is stamped with the streamer's own clock and its offset, so "what happened at 21:14?"
    // is answered by reading, and the line still compares with a server's UTC times.
    void linesCarryLocalTimeWithItsOffset_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QByteArray>("offset");
        // POSIX TZ strings count west of Greenwich as positive.
        QTest::newRow("Berlin winter") << QByteArray("CET-1") << QByteArray("+01:00");
        QTest::newRow("half-hour zone west") << QByteArray("NST3:30") << QByteArray("-03:30");
        QTest::newRow("UTC") << QByteArray("UTC0") << QByteArray("+00:00");
    }
    void linesCarryLocalTimeWithItsOffset()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QByteArray, offset);
        // qgetenv returns a null array when TZ is unset, which lets the guard unset it again
        // rather than leave it set to an empty value.
        const QByteArray oldZone = qgetenv("TZ");
        qputenv("TZ", zone);
        // The guard restores TZ when the function returns, including the early return of a failed
        // check.
        const auto restore = qScopeGuard([&oldZone] {
            if (oldZone.isNull())
                qunsetenv("TZ");
            else
                qputenv("TZ", oldZone);
        });
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("kestrap-link.log"));
        // The two UTC readings bracket the write, so the stamp, read together with its offset,
        // must fall between them.
        const QDateTime before = QDateTime::currentDateTimeUtc();
        {
            LogFile log(path);
            log.install();
            qCInfo(lcSample) << "OBS lost";
        }
        const QDateTime after = QDateTime::currentDateTimeUtc();
        const QByteArray line = readAll(path).trimmed();
        // Capture 1 is the whole stamp with milliseconds and offset, and capture 2 is the offset
        // alone.
        static const QRegularExpression shape(QStringLiteral(
            R"(^(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}([+-]\d\d:\d\d)) info kestrap.sample: OBS lost$)"));
        const QRegularExpressionMatch match = shape.match(QString::fromUtf8(line));
        QVERIFY2(match.hasMatch(), line);
        QCOMPARE(match.captured(2).toUtf8(), offset);
        // The stamp names the moment the line was written, read with its offset.
        const QDateTime stamped = QDateTime::fromString(match.captured(1), Qt::ISODateWithMs);
        QVERIFY2(stamped.isValid(), line);
        // One millisecond of slack is allowed on each side of the bracket.
        QVERIFY(stamped >= before.addMSecs(-1) && stamped <= after.addMSecs(1));
    }

    // The folders the log makes are its owner's alone from the start (0700), the file too (0600),
    // whatever the umask lets through.
    void foldersAndFileAreTheOwnersAlone()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("state/com.kestrap.link"));
        const QString path = folder + QStringLiteral("/kestrap-link.log");
        // With the umask at zero a newly created file would get 0666 and a folder 0777, so 0600
        // and 0700 can only come from the log setting those modes itself.
        const mode_t umaskBefore = ::umask(0);
        {
            LogFile log(path);
            // write puts a line in the file directly, without installing the log as Qt's message
            // handler.
            log.write(QStringLiteral("first line"));
        }
        ::umask(umaskBefore);
        QVERIFY(readAll(path).contains("first line"));
        const auto modeOf = [](const QString &p) {
            struct stat st;
            // The mask keeps the permission bits and the setuid, setgid and sticky bits, and drops
            // the file type. A failed stat gives -1, which fails every comparison.
            return ::stat(QFile::encodeName(p).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
        };
        // The in-between "state" folder was created by the log too and must also be 0700.
        QCOMPARE(modeOf(dir.filePath(QStringLiteral("state"))), 0700);
        QCOMPARE(modeOf(folder), 0700);
        QCOMPARE(modeOf(path), 0600);
    }

    // Past its cap the file moves to ".1" (replacing an older one): never more than two caps.
    void rotatesAtItsCap()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("kestrap-link.log"));
        const qint64 cap = 1000;
        LogFile log(path, cap);
        const QString line(99, QLatin1Char('x')); // 100 bytes with its line break
        for (int i = 0; i < 35; ++i)
            log.write(QString::number(i % 10) + line.mid(1));
        QVERIFY(QFileInfo(path).size() <= cap);
        QVERIFY(QFileInfo(path + QStringLiteral(".1")).size() <= cap);
        QVERIFY(!QFileInfo::exists(path + QStringLiteral(".2")));
        // The newest lines are in the current file; lines 30..34 went in after the last turn.
        const QList<QByteArray> current = readAll(path).split('\n');
        // Splitting on '\n' leaves an empty last element after the final line break, so the last
        // line is the second from the end.
        QCOMPARE(current.value(current.size() - 2).left(1), QByteArray("4"));
        QCOMPARE(QFileInfo(path).size(), qint64(500));
        QCOMPARE(QFileInfo(path + QStringLiteral(".1")).size(), qint64(1000));
    }

    // The folder is built from HOME and XDG_STATE_HOME. On macOS both readings are the same
    // Library/Logs path, so XDG_STATE_HOME plays no part there. Elsewhere XDG_STATE_HOME wins when
    // set, and HOME/.local/state is used otherwise.
    void logsLiveInTheStateFolder()
    {
        const QByteArray oldHome = qgetenv("HOME");
        const QByteArray oldState = qgetenv("XDG_STATE_HOME");
        qputenv("HOME", "/home/streamer");
        qputenv("XDG_STATE_HOME", "/elsewhere/state");
        const QString configured = LogFile::defaultFolder(QStringLiteral("com.kestrap.link"));
        qunsetenv("XDG_STATE_HOME");
        const QString byDefault = LogFile::defaultFolder(QStringLiteral("com.kestrap.link"));
        // The environment is put back before the comparisons, so a failed check does not leave a
        // fake HOME behind.
        qputenv("HOME", oldHome);
        qputenv("XDG_STATE_HOME", oldState);
#ifdef Q_OS_MACOS
        QCOMPARE(byDefault, QStringLiteral("/home/streamer/Library/Logs/com.kestrap.link"));
        QCOMPARE(configured, byDefault);
#else
        QCOMPARE(configured, QStringLiteral("/elsewhere/state/com.kestrap.link"));
        QCOMPARE(byDefault, QStringLiteral("/home/streamer/.local/state/com.kestrap.link"));
#endif
    }

    // The log an earlier version kept in the data folder moves to the state folder with its
    // content, unless the state folder has its own already.
    void earlierLogsMoveAlong_data()
    {
        QTest::addColumn<QStringList>("oldFiles"); // in the data folder, each holding its own name
        QTest::addColumn<QStringList>("newFiles"); // in the state folder before
        QTest::addColumn<int>("moved");
        QTest::addColumn<QStringList>("oldAfter"); // empty and the folder gone: {}
        QTest::addColumn<QStringList>("newAfter");
        const QString log = QStringLiteral("kestrap-link.log");
        const QString older = QStringLiteral("kestrap-link.log.1");
        const QString session = QStringLiteral("session.json");
        // A folder with nothing earlier in it moves nothing and creates no state folder.
        QTest::newRow("nothing earlier") << QStringList{} << QStringList{} << 0 << QStringList{} << QStringList{};
        QTest::newRow("the log") << QStringList{log} << QStringList{} << 1 << QStringList{} << QStringList{log};
        QTest::newRow("the log and its predecessor")
            << QStringList{log, older} << QStringList{} << 2 << QStringList{} << QStringList{log, older};
        // session.json stays behind, and the data folder is kept because it is not empty.
        QTest::newRow("beside the session")
            << QStringList{log, session} << QStringList{} << 1 << QStringList{session} << QStringList{log};
        // Any log file already in the state folder, even only ".1", stops the move entirely, and
        // the count is 0.
        QTest::newRow("the state folder has its own")
            << QStringList{log} << QStringList{older} << 0 << QStringList{log} << QStringList{older};
    }

    void earlierLogsMoveAlong()
    {
        QFETCH(QStringList, oldFiles);
        QFETCH(QStringList, newFiles);
        QFETCH(int, moved);
        QFETCH(QStringList, oldAfter);
        QFETCH(QStringList, newAfter);
        QTemporaryDir dir;
        const QString data = dir.filePath(QStringLiteral("data/com.kestrap.link"));
        const QString state = dir.filePath(QStringLiteral("state/com.kestrap.link"));
        // Each file is made to hold the tag followed by its own name, so its content shows where
        // it came from. put returns false when a file cannot be opened or written.
        const auto put = [](const QString &folder, const QStringList &names, const QByteArray &tag) {
            if (!names.isEmpty())
                QDir().mkpath(folder);
            for (const QString &name : names) {
                QFile file(folder + QLatin1Char('/') + name);
                if (!file.open(QIODevice::WriteOnly) || file.write(tag + name.toUtf8() + '\n') <= 0)
                    return false;
            }
            return true;
        };
        QVERIFY(put(data, oldFiles, "earlier "));
        QVERIFY(put(state, newFiles, "current "));

        // The Result holds the number of files moved, or an error text.
        const Result<int> result = LogFile::moveFrom(data, state);
        QVERIFY2(result.ok, qPrintable(result.error));
        QCOMPARE(result.value, moved);
        // An empty oldAfter means the data folder must be gone altogether, not just emptied.
        if (oldAfter.isEmpty())
            QVERIFY(!QFileInfo::exists(data));
        else
            QCOMPARE(QDir(data).entryList(QDir::Files), oldAfter);
        QCOMPARE(QFileInfo::exists(state), !newAfter.isEmpty());
        QCOMPARE(QDir(state).entryList(QDir::Files), newAfter);
        // What moved kept its content, and stays its owner's alone.
        for (const QString &name : newAfter) {
            const QString path = state + QLatin1Char('/') + name;
            // "current " marks files that were already in the state folder, and "earlier " marks
            // files that moved there.
            const QByteArray tag = newFiles.contains(name) ? "current " : "earlier ";
            QCOMPARE(readAll(path), tag + name.toUtf8() + '\n');
            // The permission check applies only to moved files; the files the test itself put in
            // the state folder were created without any mode being set.
            if (!newFiles.contains(name))
                QCOMPARE(QFile::permissions(path) & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
                    QFileDevice::Permissions());
        }
    }

    // Each row gives the line written, the secret that must vanish from the file, and a part that
    // must remain. An empty secret means nothing should be masked, and only the kept part is
    // checked.
    void secretsAreMasked_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("secret");
        QTest::addColumn<QString>("kept");
        QTest::newRow("JSON link token") << "{\"serverId\":\"srv-1\",\"linkToken\":\"tok-abc123\"}"
                                         << "tok-abc123"
                                         << "\"serverId\":\"srv-1\"";
        QTest::newRow("session file keys") << "{\"obs_password\":\"hunter two\",\"link_token\":\"t0k\"}"
                                           << "hunter two"
                                           << "obs_password";
        // The same JSON quoted once more, as qDebug prints a string, so every inner quote is
        // preceded by a backslash.
        QTest::newRow("quoted once more by qDebug")
            << "\"{\\\"linkToken\\\":\\\"tok-xyz\\\",\\\"twitch_channel\\\":\\\"chan\\\"}\""
            << "tok-xyz"
            << "chan";
        // The escaped quote must not end the value early; masking continues to the real closing
        // quote, so "b secret" is hidden as well.
        QTest::newRow("escaped quote inside the value") << "{\"password\":\"a\\\"b secret\"}"
                                                        << "b secret"
                                                        << "password";
        // An unquoted value ends at "&", so the user=me pair after it stays readable.
        QTest::newRow("key=value") << "connecting with password=s3cr3t&user=me"
                                   << "s3cr3t"
                                   << "user=me";
        QTest::newRow("URL query token") << "GET /api/link/poll?token=abcdef HTTP/1.1"
                                         << "abcdef"
                                         << "/api/link/poll";
        QTest::newRow("OBS authentication string")
            << "{\"op\":1,\"d\":{\"rpcVersion\":1,\"authentication\":\"Zm9vYmFy\"}}"
            << "Zm9vYmFy"
            << "rpcVersion";
        QTest::newRow("bearer header") << "Authorization: Bearer abc.def.ghi"
                                       << "abc.def.ghi"
                                       << "Authorization";
        QTest::newRow("name: quoted value") << "connecting with password: \"x9y8\" to OBS"
                                            << "x9y8"
                                            << "to OBS";
        QTest::newRow("name=quoted value") << "password=\"hunter two\" user=me"
                                           << "hunter two"
                                           << "user=me";
        // An unquoted value after password= runs on past spaces, so "horse battery" is hidden and
        // not just the first word.
        QTest::newRow("several words after password=") << "password=correct horse battery"
                                                       << "horse battery"
                                                       << "password=";
        QTest::newRow("quoted value holding a quote") << "password: \"pa\\\"ss word\" next=1"
                                                      << "ss word"
                                                      << "next=1";
        QTest::newRow("quoted once more, value holding a quote")
            << "\"{\\\"password\\\":\\\"a\\\\\\\"b secret\\\",\\\"rpcVersion\\\":1}\""
            << "b secret"
            << "rpcVersion";
        // The passphrase is a query parameter inside a JSON string, and masking stops at the next
        // "&".
        QTest::newRow("SRT passphrase")
            << "OBS -> {\"server\":\"srt://127.0.0.1:9000?mode=caller&passphrase=longsecret123&latency=200\"}"
            << "longsecret123"
            << "latency=200";
        QTest::newRow("pairing code=") << "POST /api/link/pair code=AB12-CD34 sent"
                                       << "AB12-CD34"
                                       << "/api/link/pair";
        // The interval value in the same object is kept.
        QTest::newRow("user_code") << "{\"user_code\":\"WXYZ-1234\",\"interval\":5}"
                                   << "WXYZ-1234"
                                   << "\"interval\":5";
        QTest::newRow("deviceCode") << "{\"deviceCode\":\"dev-5f3a9c\"}"
                                    << "dev-5f3a9c"
                                    << "deviceCode";
        QTest::newRow("nothing secret") << "screen \"obs\" -> \"pairing\""
                                        << ""
                                        << "screen \"obs\" -> \"pairing\"";
        // A JSON "code" holding a number is kept, whereas "code=AB12-CD34" in the pairing row is
        // hidden.
        QTest::newRow("an error code stays") << "{\"requestStatus\":{\"code\":600,\"result\":false}}"
                                             << ""
                                             << "\"code\":600";
    }

    void secretsAreMasked()
    {
        QFETCH(QString, line);
        QFETCH(QString, secret);
        QFETCH(QString, kept);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("kestrap-link.log"));
        LogFile log(path);
        // The line goes through the same masking as any other write, and each hidden value is
        // replaced by "[hidden]".
        log.write(line);
        const QString written = QString::fromUtf8(readAll(path));
        if (!secret.isEmpty()) {
            QVERIFY2(!written.contains(secret), qPrintable(written));
            QVERIFY2(written.contains(QLatin1String("[hidden]")), qPrintable(written));
        }
        QVERIFY2(written.contains(kept), qPrintable(written));
    }

    // The one line that carries something made from the OBS password: the Identify of a
    // connection, in the traffic trace a developer turns on (kestrap.obs.debug). A refused
    // password is such a connection; the file keeps neither the password nor what it made.
    void obsPasswordOfARefusedConnection()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("kestrap-link.log"));
        const QString password = QStringLiteral("wrong-horse-battery");
        FakeObsServer obs;
        // The server expects a different password, so it refuses the Identify, which the close
        // code 4009 checked below shows.
        obs.setPassword(QStringLiteral("the-right-one"));
        QVERIFY(obs.listen());
        ObsClient client;
        QJsonObject hello;
        // Keeps the Hello data, whose salt and challenge are needed to work out the authentication
        // string that was sent.
        QObject::connect(&client, &ObsClient::hello, &client, [&hello](const QJsonObject &data) { hello = data; });

        // Turns on the OBS traffic trace so the Identify line is written at all; the rules are
        // reset once the log is gone.
        QLoggingCategory::setFilterRules(QStringLiteral("kestrap.obs.debug=true"));
        ObsOutcome<QJsonObject> outcome;
        {
            LogFile log(path);
            log.install();
            // obsAwait waits for the open to finish while the log is still installed, so every
            // trace line of the attempt reaches the file.
            outcome = obsAwait(client.open(obs.url(), password, QJsonObject{{QStringLiteral("rpcVersion"), 1}}));
        }
        QLoggingCategory::setFilterRules(QString());
        QVERIFY(!outcome.ok());
        QCOMPARE(outcome.error->code(), std::optional<int>(4009));

        const QJsonObject challenge = hello.value(QStringLiteral("authentication")).toObject();
        // The string is computed from the password, salt and challenge, and the server's recorded
        // Identify confirms it was the one sent, so its absence from the file is a real test.
        const QString sent = obsAuthenticationString(password, challenge.value(QStringLiteral("salt")).toString(),
            challenge.value(QStringLiteral("challenge")).toString());
        QCOMPARE(obs.identifyMessages().size(), 1);
        QCOMPARE(obs.identifyMessages().first().value(QStringLiteral("authentication")).toString(), sent);

        const QString written = QString::fromUtf8(readAll(path));
        QVERIFY2(written.contains(QLatin1String("debug kestrap.obs: send {\"op\":1,")), qPrintable(written));
        // The field is kept and its value replaced, so the line still shows that an authentication
        // was sent.
        QVERIFY2(written.contains(QLatin1String("\"authentication\":\"[hidden]\"")), qPrintable(written));
        QVERIFY2(!written.contains(sent), qPrintable(written));
        QVERIFY2(!written.contains(password), qPrintable(written));
    }

    // The link token goes in the body of every call to the service, and no line carries a body:
    // a heartbeat that fails leaves its line, without the token.
    void linkTokenOfAFailedCloudCall()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("kestrap-link.log"));
        const QString token = QStringLiteral("tok-3f9a1c77e2");
        FakeCloudServer cloud;
        QVERIFY(cloud.listen());
        // The fake service closes the heartbeat connection without answering, so the call fails
        // and logs its warning.
        cloud.setAnswer(FakeCloudServer::Heartbeat, CloudAnswer::close());
        FakeClock clock;
        CloudApi api(cloud.baseUrl());
        api.setClock(clock);
        ObsClient client;
        // The callback does nothing; this test only needs a heartbeat to be sent.
        Liveness liveness(api, client, clock, [](QString) -> QCoro::Task<> { co_return; });
        liveness.setLink(LinkCredentials{QStringLiteral("srv-1"), token}, true);
        {
            LogFile log(path);
            log.install();
            QVERIFY(QCoro::waitFor(liveness.sendHeartbeat()));
        }
        // Confirms that the token really was in the body, so its absence from the log means it was
        // kept out and not that it was never there.
        QVERIFY(cloud.requests(FakeCloudServer::Heartbeat).first().body.contains(token.toUtf8()));

        const QString written = QString::fromUtf8(readAll(path));
        QVERIFY2(written.contains(QLatin1String("warning kestrap.cloud: Failed to send Link heartbeat")),
            qPrintable(written));
        QVERIFY2(!written.contains(token), qPrintable(written));
    }
};

// A QCoreApplication is enough here; no window is shown.
QTEST_GUILESS_MAIN(TestLogFile)
#include "tst_logfile.moc"
