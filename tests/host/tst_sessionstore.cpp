// The session file: its exact bytes, the strict reading rules, and that a failed save never
// costs the user the record already stored.
#include "host/sessionstore.h"

#include "host/atomicfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <tuple>
#include <unistd.h>

namespace {

// Application identifier; with no explicit folder, the store puts its file in a folder of this
// name under XDG_DATA_HOME.
const QString kIdentifier = QStringLiteral("com.kestrap.link");

// Returns a marker instead of contents when the file cannot be opened, so a comparison against
// expected bytes fails visibly rather than matching an empty file.
QByteArray readBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<unreadable>";
    return file.readAll();
}

// A failing check here returns only from this helper; the calling test keeps running, but the
// failure is still recorded.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Lists every entry, including dot-prefixed temporaries, sorted by name, so tests can assert that
// the folder holds exactly the expected files and nothing else.
QStringList entries(const QString &dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// A fully linked record used as the known good content across the tests.
Session linked()
{
    return {QStringLiteral("obs-secret"), QStringLiteral("AB12CD"), QStringLiteral("streamer"), QStringLiteral("srv_1"),
        QStringLiteral("tok_1"), QStringLiteral("twitch")};
}

// A well-formed file body with one member line replaced, for the rejection table.
QByteArray fileWith(const QByteArray &line, const QByteArray &replacement)
{
    // Starts from the exact saved layout, so the line and column numbers in the rejection table
    // refer to that layout. Only the first occurrence of the searched text is replaced.
    QByteArray bytes = linked().toFileText();
    const qsizetype at = bytes.indexOf(line);
    // The text to replace must occur in the body; otherwise the row would test nothing.
    Q_ASSERT(at >= 0);
    bytes.replace(at, line.size(), replacement);
    return bytes;
}

} // namespace

Q_DECLARE_METATYPE(Session)

namespace QTest {
// Makes QCOMPARE print a mismatched Session as its file text.
template<>
char *toString(const Session &s)
{
    return QTest::toString(QString::fromUtf8(s.toFileText()));
}
} // namespace QTest

class TestSessionStore : public QObject
{
    Q_OBJECT

private slots:
    // Each test function and each data row gets a new temporary folder; replacing the pointer
    // deletes the previous one with its contents. m_dataDir names a "data" subfolder that does not
    // exist yet, so tests can see when the store creates it.
    void init()
    {
        m_tmp.reset(new QTemporaryDir);
        QVERIFY(m_tmp->isValid());
        m_dataDir = m_tmp->filePath(QStringLiteral("data"));
        // Only a file that is there and unusable is worth a warning, and only one.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("was not loaded")));
    }

    void freshInstallAnswersNullAndCreatesNothing()
    {
        // The default location follows XDG_DATA_HOME, read again on every call.
        const QByteArray oldXdg = qgetenv("XDG_DATA_HOME");
        const QString xdg = m_tmp->filePath(QStringLiteral("xdg"));
        // Points the default location at a folder that does not exist yet.
        qputenv("XDG_DATA_HOME", QFile::encodeName(xdg));
        // No folder is given, so the store derives its path from XDG_DATA_HOME.
        SessionStore store(kIdentifier);
        QCOMPARE(store.sessionPath(), xdg + QStringLiteral("/com.kestrap.link/session.json"));

        // A missing file is a successful load with no value, not an error.
        const auto loaded = store.load();
        QVERIFY2(loaded.ok, qPrintable(loaded.error));
        QVERIFY(!loaded.value.has_value());
        // Clearing when nothing is stored succeeds and must not create the folder either.
        QVERIFY(store.clear().ok);
        QVERIFY(!QFileInfo::exists(xdg));

        // Only a save creates the folders, and then they hold just the one file, with no temporary
        // left behind.
        QVERIFY(store.save(linked()).ok);
        QCOMPARE(entries(xdg + QStringLiteral("/com.kestrap.link")), QStringList{QStringLiteral("session.json")});

        // Changing the variable after construction moves the path, so the store does not keep the
        // path it saw at construction; the new location holds no file.
        const QString other = m_tmp->filePath(QStringLiteral("xdg2"));
        qputenv("XDG_DATA_HOME", QFile::encodeName(other));
        QCOMPARE(store.sessionPath(), other + QStringLiteral("/com.kestrap.link/session.json"));
        QVERIFY(!store.load().value.has_value());
        // Puts the variable back for later tests.
        qputenv("XDG_DATA_HOME", oldXdg);
    }

    // Each row pins the exact bytes written: a two-space indent, one member per line in a fixed
    // key order, and no trailing newline after the closing brace.
    void savedFileHasExactBytesAndRoundTrips_data()
    {
        QTest::addColumn<Session>("session");
        QTest::addColumn<QByteArray>("file");

        QTest::newRow("linked") << linked()
                                << QByteArray("{\n"
                                              "  \"obs_password\": \"obs-secret\",\n"
                                              "  \"pairing_code\": \"AB12CD\",\n"
                                              "  \"twitch_channel\": \"streamer\",\n"
                                              "  \"server_id\": \"srv_1\",\n"
                                              "  \"link_token\": \"tok_1\",\n"
                                              "  \"platform\": \"twitch\"\n"
                                              "}");
        // Absent optionals are written as JSON null.
        QTest::newRow("unlinked, nulls written as null")
            << Session{QStringLiteral("pw"), QString(), QString(), std::nullopt, std::nullopt, std::nullopt}
            << QByteArray("{\n"
                          "  \"obs_password\": \"pw\",\n"
                          "  \"pairing_code\": \"\",\n"
                          "  \"twitch_channel\": \"\",\n"
                          "  \"server_id\": null,\n"
                          "  \"link_token\": null,\n"
                          "  \"platform\": null\n"
                          "}");
        // Default QStrings in optional fields are written as "" rather than null and read back as
        // present, empty texts.
        QTest::newRow("empty texts stay texts")
            << Session{QString(), QString(), QString(), QString(), QString(), QStringLiteral("kick")}
            << QByteArray("{\n"
                          "  \"obs_password\": \"\",\n"
                          "  \"pairing_code\": \"\",\n"
                          "  \"twitch_channel\": \"\",\n"
                          "  \"server_id\": \"\",\n"
                          "  \"link_token\": \"\",\n"
                          "  \"platform\": \"kick\"\n"
                          "}");
        QTest::newRow("non-ASCII written raw")
            << Session{QStringLiteral("p\u00e4ssw\u00f6rd \U0001F511"), QString(),
                   QStringLiteral("\u30b9\u30c8\u30ea\u30fc\u30de\u30fc"), std::nullopt, std::nullopt, std::nullopt}
            << QByteArray("{\n"
                          "  \"obs_password\": \"p\xc3\xa4ssw\xc3\xb6rd \xf0\x9f\x94\x91\",\n"
                          "  \"pairing_code\": \"\",\n"
                          "  \"twitch_channel\": "
                          "\"\xe3\x82\xb9\xe3\x83\x88\xe3\x83\xaa\xe3\x83\xbc\xe3\x83\x9e\xe3\x83\xbc\",\n"
                          "  \"server_id\": null,\n"
                          "  \"link_token\": null,\n"
                          "  \"platform\": null\n"
                          "}");
        QTest::newRow("escapes") << Session{QStringLiteral("q\"b\\s/e"), QStringLiteral("\b\f\n\r\t"),
            QString::fromLatin1("\x01\x1f\x7f", 3), QString(QChar(0)), std::nullopt, std::nullopt}
                                 << QByteArray("{\n"
                                               "  \"obs_password\": \"q\\\"b\\\\s/e\",\n"
                                               "  \"pairing_code\": \"\\b\\f\\n\\r\\t\",\n"
                                               "  \"twitch_channel\": \"\\u0001\\u001f\x7f\",\n"
                                               "  \"server_id\": \"\\u0000\",\n"
                                               "  \"link_token\": null,\n"
                                               "  \"platform\": null\n"
                                               "}");
    }

    void savedFileHasExactBytesAndRoundTrips()
    {
        QFETCH(Session, session);
        QFETCH(QByteArray, file);
        // An explicit folder bypasses the XDG lookup; it does not exist yet, so the save must
        // create it.
        SessionStore store(kIdentifier, m_dataDir);

        QVERIFY(store.save(session).ok);
        QCOMPARE(readBytes(m_dataDir + QStringLiteral("/session.json")), file);
        const auto loaded = store.load();
        QVERIFY2(loaded.ok, qPrintable(loaded.error));
        QVERIFY(loaded.value.has_value());
        // The load returns exactly the saved record, with nulls and empty texts intact.
        QCOMPARE(*loaded.value, session);
    }

    // Loading is more lenient than the fixed layout a save writes: any valid JSON object with the
    // three required keys as texts is accepted.
    void loadAccepts_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<Session>("expected");

        const Session bare{
            QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), std::nullopt, std::nullopt, std::nullopt};
        // The three optional keys may be left out and then read as null.
        QTest::newRow("optional keys missing")
            << QByteArray(R"({"obs_password":"a","pairing_code":"b","twitch_channel":"c"})") << bare;
        // Unknown keys are skipped whatever their value, including nested arrays and objects.
        QTest::newRow("extra keys of any shape ignored") << QByteArray(
            R"({"version":2,"obs_password":"a","x":{"y":[1,-2.5e3,true,{"z":null}]},"pairing_code":"b","twitch_channel":"c","w":[]})")
                                                         << bare;
        QTest::newRow("whitespace around the object")
            << QByteArray(" \r\n\t{ \"obs_password\" : \"a\" ,\n\"pairing_code\":\"b\",\"twitch_channel\":\"c\"}\n\n  ")
            << bare;
        // Keys are compared after unescaping, so an escaped underscore still names obs_password,
        // and a surrogate-pair escape joins into one character.
        QTest::newRow("escaped key and escaped values") << QByteArray(
            R"({"obs\u005fpassword":"\u00e4\ud83d\ude00\/","pairing_code":"b","twitch_channel":"c","platform":"kick"})")
                                                        << Session{QStringLiteral("\u00e4\U0001F600/"),
                                                               QStringLiteral("b"), QStringLiteral("c"), std::nullopt,
                                                               std::nullopt, QStringLiteral("kick")};
    }

    void loadAccepts()
    {
        QFETCH(QByteArray, file);
        QFETCH(Session, expected);
        // Creates the folder itself, since no save runs first.
        QVERIFY(QDir().mkpath(m_dataDir));
        writeBytes(m_dataDir + QStringLiteral("/session.json"), file);

        const auto loaded = SessionStore(kIdentifier, m_dataDir).load();
        QVERIFY2(loaded.ok, qPrintable(loaded.error));
        QVERIFY(loaded.value.has_value());
        QCOMPARE(*loaded.value, expected);
    }

    void loadRejectsAndLeavesFileAlone_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("error");

        // Positions are 1-based line and column. A missing key is only known once the object ends,
        // so "{}" is reported at column 2, where its closing brace stands.
        QTest::newRow("empty object") << QByteArray("{}") << "missing key `obs_password` at line 1 column 2";
        QTest::newRow("empty file") << QByteArray()
                                    << "unexpected end of input, expected a JSON object at line 1 column 1";
        QTest::newRow("whitespace only") << QByteArray("\n  ")
                                         << "unexpected end of input, expected a JSON object at line 2 column 3";
        QTest::newRow("not JSON") << QByteArray("obs_password=hunter2") << "expected a JSON object at line 1 column 1";
        QTest::newRow("array") << QByteArray("[]") << "expected a JSON object at line 1 column 1";
        QTest::newRow("trailing garbage") << linked().toFileText() + "x"
                                          << "unexpected text after the JSON object at line 8 column 2";
        QTest::newRow("second object") << linked().toFileText() + "\n{}"
                                       << "unexpected text after the JSON object at line 9 column 1";
        QTest::newRow("truncated") << linked().toFileText().left(55)
                                   << "unexpected end of input inside a text at line 3 column 22";
        QTest::newRow("missing twitch_channel") << fileWith("  \"twitch_channel\": \"streamer\",\n", "")
                                                << "missing key `twitch_channel` at line 7 column 1";
        // Type errors point at the value: the prefix of the channel line takes 20 characters, so
        // null starts at column 21.
        QTest::newRow("null twitch_channel")
            << fileWith("\"streamer\"", "null") << "`twitch_channel` must be a text, found null at line 4 column 21";
        QTest::newRow("number password") << fileWith("\"obs-secret\"", "4455")
                                         << "`obs_password` must be a text, found a number at line 2 column 19";
        QTest::newRow("object server_id")
            << fileWith("\"srv_1\"", "{}") << "`server_id` must be a text or null, found an object at line 5 column 16";
        QTest::newRow("duplicate key") << fileWith(
            "  \"pairing_code\"", "  \"obs_password\": \"other\",\n  \"pairing_code\"")
                                       << "duplicate key `obs_password` at line 3 column 3";
        // Duplicates are refused even for keys the reader otherwise ignores, and the same holds
        // inside nested objects in the next row.
        QTest::newRow("duplicate ignored key")
            << QByteArray(R"({"x":1,"x":2,"obs_password":"","pairing_code":"","twitch_channel":""})")
            << "duplicate key `x` at line 1 column 8";
        QTest::newRow("duplicate key in a nested object")
            << QByteArray(R"({"obs_password":"","pairing_code":"","twitch_channel":"","x":{"a":1,"a":2}})")
            << "duplicate key `a` at line 1 column 69";
        // Columns count characters, not bytes: each multi-byte UTF-8 sequence in the value
        // advances the column by one.
        QTest::newRow("column counts characters") << QByteArray("{\"obs_password\": \"\xc3\xa4\xc3\xb6\" x")
                                                  << "expected `,` or `}` after a member at line 1 column 23";
        QTest::newRow("trailing comma") << QByteArray(R"({"obs_password":"","pairing_code":"","twitch_channel":"",})")
                                        << "expected a key in double quotation marks at line 1 column 58";
        QTest::newRow("raw newline in a text") << QByteArray("{\"obs_password\":\"a\nb\"}")
                                               << "control character in a text must be escaped at line 1 column 19";
        QTest::newRow("lone surrogate escape")
            << QByteArray(R"({"obs_password":"\ud800"})") << "lone surrogate in a \\u escape at line 1 column 18";
        QTest::newRow("invalid escape") << QByteArray(R"({"obs_password":"\x41"})")
                                        << "invalid escape at line 1 column 18";
        QTest::newRow("leading zero") << QByteArray(R"({"n":01})")
                                      << "expected `,` or `}` after a member at line 1 column 7";
        QTest::newRow("bare word") << QByteArray(R"({"n":nul})") << "expected a value at line 1 column 6";
        // The error lands at column 133, the 128th bracket after the five-character prefix, long
        // before the 100000 brackets run out, so depth is checked as it grows.
        QTest::newRow("deep nesting") << "{\"x\":" + QByteArray(100000, '[')
                                      << "values nested too deeply at line 1 column 133";
        // UTF-8 errors are reported as a byte offset counted from zero: the password value starts
        // at byte 21, so the stray byte after its first four characters is byte 25.
        QTest::newRow("invalid UTF-8") << fileWith("obs-secret", "obs-\xff-secret")
                                       << "the text is not valid UTF-8 (byte 25)";
        QTest::newRow("overlong UTF-8") << fileWith("obs-secret", "\xc0\xaf")
                                        << "the text is not valid UTF-8 (byte 21)";
        QTest::newRow("UTF-8 surrogate") << fileWith("obs-secret", "\xed\xa0\x80")
                                         << "the text is not valid UTF-8 (byte 21)";
    }

    void loadRejectsAndLeavesFileAlone()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, error);
        QVERIFY(QDir().mkpath(m_dataDir));
        const QString path = m_dataDir + QStringLiteral("/session.json");
        writeBytes(path, file);

        // The log says which file and why, in the words of the failure, and never what it holds.
        QTest::ignoreMessage(QtWarningMsg, qPrintable(path + QStringLiteral(" was not loaded: ") + error));
        // With failOnWarning set in init, any other warning fails the test, and ignoreMessage
        // fails it if this exact warning is missing, so exactly one warning is required.
        const auto loaded = SessionStore(kIdentifier, m_dataDir).load();
        QVERIFY(!loaded.ok);
        QCOMPARE(loaded.error, error);
        // Nothing is repaired or deleted.
        QCOMPARE(readBytes(path), file);
        QCOMPARE(entries(m_dataDir), QStringList{QStringLiteral("session.json")});
    }

    void clearIsIdempotentAndKeepsTheFolder()
    {
        // Clearing removes the file but keeps the folder, and a second clear with no file still
        // succeeds.
        SessionStore store(kIdentifier, m_dataDir);
        QVERIFY(store.save(linked()).ok);
        QVERIFY(store.clear().ok);
        QVERIFY(entries(m_dataDir).isEmpty());
        QVERIFY(QFileInfo(m_dataDir).isDir());
        QVERIFY(store.clear().ok);
        const auto loaded = store.load();
        QVERIFY(loaded.ok);
        QVERIFY(!loaded.value.has_value());
    }

    void directoryInPlaceOfTheFile()
    {
        SessionStore store(kIdentifier, m_dataDir);
        // A directory with content stands at the file path, so the store's operations cannot
        // succeed on it.
        QVERIFY(QDir().mkpath(m_dataDir + QStringLiteral("/session.json/keep")));

        QTest::ignoreMessage(QtWarningMsg,
            qPrintable(m_dataDir + QStringLiteral("/session.json was not loaded: Is a directory (os error 21)")));
        const auto loaded = store.load();
        // All three operations report the system's error text for that path, and none of them
        // touches the directory or what it holds.
        QCOMPARE(loaded.error, QStringLiteral("Is a directory (os error 21)"));
        QCOMPARE(store.clear().error, QStringLiteral("Is a directory (os error 21)"));
        QCOMPARE(store.save(linked()).error, QStringLiteral("Is a directory (os error 21)"));
        QCOMPARE(entries(m_dataDir), QStringList{QStringLiteral("session.json")});
        QCOMPARE(entries(m_dataDir + QStringLiteral("/session.json")), QStringList{QStringLiteral("keep")});
    }

    void failedSaveKeepsTheOldFile_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("error");
        // The first column is a tag that the test branches on, not data the store sees.
        QTest::newRow("disk fills while writing") << "file size limit"
                                                  << "File too large (os error 27)";
        QTest::newRow("folder is a file") << "folder is a file"
                                          << "File exists (os error 17)";
        QTest::newRow("parent is a file") << "parent is a file"
                                          << "Not a directory (os error 20)";
    }

    void failedSaveKeepsTheOldFile()
    {
        QFETCH(QString, failure);
        QFETCH(QString, error);

        if (failure == QLatin1String("file size limit")) {
            // The write of the new record stops part-way, as it would on a full disk; this works
            // for root too, unlike a read-only folder.
            SessionStore store(kIdentifier, m_dataDir);
            QVERIFY(store.save(linked()).ok);
            const QString path = m_dataDir + QStringLiteral("/session.json");
            const QByteArray before = readBytes(path);

            Session bigger = linked();
            // A 4096-character token makes the new file far larger than the 64-byte limit set
            // below.
            bigger.link_token = QString(4096, QLatin1Char('t'));
            struct rlimit old;
            QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
            struct rlimit small = old;
            // Only the soft limit is lowered, so the old limit can be put back afterwards.
            small.rlim_cur = 64;
            // Ignoring SIGXFSZ makes the over-limit write fail with an error instead of ending the
            // process.
            const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
            QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
            const Result<void> result = store.save(bigger);
            // The limit and handler are put back before any check, so a failing comparison cannot
            // leave the process limited.
            setrlimit(RLIMIT_FSIZE, &old);
            std::signal(SIGXFSZ, oldHandler);

            QCOMPARE(result.error, error);
            QCOMPARE(readBytes(path), before);
            // Neither a partial new file nor a temporary remains beside the old record.
            QCOMPARE(entries(m_dataDir), QStringList{QStringLiteral("session.json")});
            QCOMPARE(*store.load().value, linked());
            return;
        }

        // The data folder cannot be made: whatever stands in its way is left as it was.
        const QString blocker = m_tmp->filePath(QStringLiteral("blocker"));
        writeBytes(blocker, "keep me");
        // In the first row the data folder path is itself the regular file; in the second it lies
        // beneath that file, so creating the folder fails with a different system error.
        const QString dataDir =
            failure == QLatin1String("folder is a file") ? blocker : blocker + QStringLiteral("/data");
        QCOMPARE(SessionStore(kIdentifier, dataDir).save(linked()).error, error);
        QCOMPARE(readBytes(blocker), QByteArray("keep me"));
    }

    void fileIsReadableByItsOwnerOnly()
    {
        // Even a permissive umask and an older world-readable file end up owner-only.
        QVERIFY(QDir().mkpath(m_dataDir));
        const QString path = m_dataDir + QStringLiteral("/session.json");
        // An older file is put in place and widened to 0644 before the save.
        writeBytes(path, "{}");
        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0644) == 0);

        // A umask of 0 lets any mode through unchanged, so an owner-only result must come from the
        // store itself.
        const mode_t oldMask = ::umask(0);
        const Result<void> result = SessionStore(kIdentifier, m_dataDir).save(linked());
        ::umask(oldMask);
        QVERIFY2(result.ok, qPrintable(result.error));

        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
        // Keeps only the permission, setuid/setgid and sticky bits, dropping the file-type bits.
        QCOMPARE(st.st_mode & 07777, mode_t(0600));
        QCOMPARE(entries(m_dataDir), QStringList{QStringLiteral("session.json")});
    }

    void onlyARegularFileOfSaneSizeIsRead_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("error");
        QTest::newRow("FIFO with no writer") << "fifo"
                                             << "session.json is not a regular file";
        QTest::newRow("link to /dev/zero") << "zero"
                                           << "session.json is not a regular file";
        QTest::newRow("huge regular file") << "huge"
                                           << "session.json is larger than 1048576 bytes";
    }

    void onlyARegularFileOfSaneSizeIsRead()
    {
        QFETCH(QString, kind);
        QFETCH(QString, error);
        QVERIFY(QDir().mkpath(m_dataDir));
        const QString path = m_dataDir + QStringLiteral("/session.json");
        const QByteArray nativePath = QFile::encodeName(path);
        // The oversized file is the valid record followed by kMaxFileSize spaces, so it exceeds
        // the limit by exactly the record's length.
        if (kind == QLatin1String("fifo")) {
            // Opening a FIFO with no writer for reading would wait for ever.
            QCOMPARE(::mkfifo(nativePath.constData(), 0600), 0);
        } else if (kind == QLatin1String("zero")) {
            // The symlink is followed to a device, which is not a regular file.
            QCOMPARE(::symlink("/dev/zero", nativePath.constData()), 0);
        } else {
            // A valid record padded with whitespace: only its size is wrong.
            writeBytes(path, linked().toFileText() + QByteArray(SessionStore::kMaxFileSize, ' '));
        }

        // Reading either of the first two would block or fill memory for ever.
        QTest::ignoreMessage(QtWarningMsg, qPrintable(path + QStringLiteral(" was not loaded: ") + error));
        const auto loaded = SessionStore(kIdentifier, m_dataDir).load();
        QVERIFY(!loaded.ok);
        QCOMPARE(loaded.error, error);
        // The odd entry is refused but left in place.
        QCOMPARE(entries(m_dataDir), QStringList{QStringLiteral("session.json")});

        // A save replaces whatever stood there with a real file.
        SessionStore store(kIdentifier, m_dataDir);
        // The following load succeeds, and a load accepts only a regular file, so the save has
        // replaced the FIFO or symlink with a real file.
        QVERIFY(store.save(linked()).ok);
        QCOMPARE(*store.load().value, linked());
    }

    void savedRecordOfTheLargestValuesLoads()
    {
        // Every value at its longest, each character escaped to six bytes, still fits the file.
        const QString longest(Session::kMaxTextLength, QChar(0x01));
        const Session session{longest, longest, longest, longest, longest, longest};
        SessionStore store(kIdentifier, m_dataDir);
        const Result<void> saved = store.save(session);
        QVERIFY2(saved.ok, qPrintable(saved.error));
        const auto loaded = store.load();
        QVERIFY2(loaded.ok, qPrintable(loaded.error));
        QCOMPARE(*loaded.value, session);
    }

    // Values that could not be read back exactly are refused, and the stored record stays.
    void refusesValuesNoHumanTypes_data()
    {
        QTest::addColumn<Session>("session");
        QTest::addColumn<QString>("error");

        Session huge = linked();
        // Fifty million characters, far beyond kMaxTextLength.
        huge.obs_password = QString(50 * 1000 * 1000, QLatin1Char('p'));
        QTest::newRow("a 50 MB password") << huge << "`obs_password` is longer than 8192 characters";
        Session longToken = linked();
        longToken.link_token = QString(Session::kMaxTextLength + 1, QLatin1Char('t'));
        QTest::newRow("one character too many") << longToken << "`link_token` is longer than 8192 characters";
        Session loneSurrogate = linked();
        // A lone high surrogate has no UTF-8 form.
        loneSurrogate.obs_password = QString(QChar(0xD800));
        QTest::newRow("lone surrogate") << loneSurrogate << "`obs_password` is not valid Unicode text";
        Session reversedPair = linked();
        // A low surrogate before a high one forms no pair, so neither half can be encoded.
        reversedPair.platform = QStringLiteral("kick") + QChar(0xDC00) + QChar(0xD800);
        QTest::newRow("surrogates in the wrong order") << reversedPair << "`platform` is not valid Unicode text";
    }

    void refusesValuesNoHumanTypes()
    {
        QFETCH(Session, session);
        QFETCH(QString, error);
        SessionStore store(kIdentifier, m_dataDir);
        // A good record is stored first, so the checks can show that a refused save leaves it byte
        // for byte.
        QVERIFY(store.save(linked()).ok);
        const QString path = m_dataDir + QStringLiteral("/session.json");
        const QByteArray before = readBytes(path);

        QCOMPARE(store.save(session).error, error);
        QCOMPARE(readBytes(path), before);
        QCOMPARE(entries(m_dataDir), QStringList{QStringLiteral("session.json")});
    }

    void killedSaveLeavesNoSecretsBehind()
    {
        SessionStore store(kIdentifier, m_dataDir);
        QVERIFY(store.save(linked()).ok);
        const QString path = m_dataDir + QStringLiteral("/session.json");
        const QByteArray before = readBytes(path);
        // These names only look like backups or temporaries; cleanup must leave them alone.
        writeBytes(m_dataDir + QStringLiteral("/.session.json.bak"), "not ours");
        writeBytes(m_dataDir + QStringLiteral("/notes.tmp"), "not ours either");

        // A save killed part-way: the kernel ends the writer when the file outgrows its limit,
        // as a kill or a power cut would, with the new record half written.
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            // Restores the default action so exceeding the limit kills the child with SIGXFSZ; a
            // zero core limit avoids a core dump.
            std::signal(SIGXFSZ, SIG_DFL);
            const struct rlimit noCore = {0, 0};
            ::setrlimit(RLIMIT_CORE, &noCore);
            // The soft and hard limits are both 64 bytes, so the child cannot raise them.
            const struct rlimit small = {64, 64};
            ::setrlimit(RLIMIT_FSIZE, &small);
            Session next = linked();
            next.link_token = QString(4096, QLatin1Char('s'));
            // The write is cut short by the file-size limit; what it leaves on disk is checked below.
            std::ignore = SessionStore(kIdentifier, m_dataDir).save(next);
            ::_exit(0);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        // Confirms that the child died from the limit rather than returning from save and reaching
        // _exit.
        QVERIFY(WIFSIGNALED(status));
        QCOMPARE(WTERMSIG(status), SIGXFSZ);

        // AtomicFile is used here only to ask which names count as its temporaries.
        AtomicFile file(path);
        QStringList leftovers;
        for (const QString &name : entries(m_dataDir)) {
            if (file.isTemporaryName(name))
                leftovers << name;
        }
        // Exactly one temporary remains, and it holds the start of the new record; the password is
        // the first member and lies within the first 64 bytes.
        QCOMPARE(leftovers.size(), 1);
        QVERIFY(readBytes(m_dataDir + QLatin1Char('/') + leftovers.first()).contains("obs-secret"));

        // The next start removes it, and nothing else.
        SessionStore restarted(kIdentifier, m_dataDir);
        // Constructing a store removes the leftover temporary, while the lookalike names and the
        // stored record survive.
        QCOMPARE(entries(m_dataDir),
            (QStringList{
                QStringLiteral(".session.json.bak"), QStringLiteral("notes.tmp"), QStringLiteral("session.json")}));
        QCOMPARE(readBytes(path), before);
        QCOMPARE(*restarted.load().value, linked());
    }

    void temporaryOfASaveInProgressIsKept()
    {
        QVERIFY(QDir().mkpath(m_dataDir));
        // A writer holds its temporary file locked until it has renamed it.
        const QString temp = m_dataDir + QStringLiteral("/.session.json.1a2b3c.tmp");
        // A name that follows the store's temporary pattern, created exclusively with owner-only
        // mode.
        const int fd = ::open(QFile::encodeName(temp).constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        QVERIFY(fd >= 0);
        // An exclusive flock stands for a live writer; the constructor's cleanup must leave a
        // locked temporary in place.
        QCOMPARE(::flock(fd, LOCK_EX), 0);

        const SessionStore started(kIdentifier, m_dataDir);
        QVERIFY(QFileInfo::exists(temp));

        ::close(fd); // the writer died
        // With the lock gone, the next store's cleanup removes the temporary.
        const SessionStore restarted(kIdentifier, m_dataDir);
        QVERIFY(!QFileInfo::exists(temp));
    }

private:
    // Recreated in init before every test function and data row.
    std::unique_ptr<QTemporaryDir> m_tmp;
    // Path of the store's folder inside m_tmp; it does not exist until a save or a test creates
    // it.
    QString m_dataDir;
};

// The store needs no GUI, so a core application is enough.
QTEST_GUILESS_MAIN(TestSessionStore)
#include "tst_sessionstore.moc"
