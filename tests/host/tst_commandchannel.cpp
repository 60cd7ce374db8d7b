// The command channel as the page sees it: five names, JSON in and out, one answer per call,
// and refusals that leave the session file and the computer alone.
#include "host/commandchannel.h"
#include "host/osactions.h"
#include "host/sessionstore.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

QJsonObject parseObject(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

// A session with all six keys filled in, used as the baseline for saving and for the refused rows,
// which each change or drop one key of it.
const QJsonObject kLinked = parseObject(R"({"obs_password":"pw","pairing_code":"AB12CD","twitch_channel":"streamer",
    "server_id":"srv_1","link_token":"tok_1","platform":"kick"})");

} // namespace

class TestCommandChannel : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs this before every test function, and before every data row, so each gets a new
    // temporary folder, store and channel, and nothing saved by one test is seen by the next.
    void init()
    {
        m_tmp.reset(new QTemporaryDir);
        QVERIFY(m_tmp->isValid());
        m_dataDir = m_tmp->filePath(QStringLiteral("data"));
        // The data folder is only a path at this point; the first test checks that neither
        // building the store nor a load creates it.
        m_store.reset(new SessionStore(QStringLiteral("com.kestrap.link"), m_dataDir));
        // The channel holds the store and the OsActions member by pointer; m_channel is declared
        // last, so it is destroyed before the two objects it points at.
        m_channel.reset(new CommandChannel(m_store.get(), &m_os));

        // Recording stand-ins first on the search path, so the OS commands never reach the real
        // tools (systemctl poweroff least of all).
        m_oldPath = qgetenv("PATH");
        const QString bin = m_tmp->filePath(QStringLiteral("bin"));
        m_records = m_tmp->filePath(QStringLiteral("records"));
        QVERIFY(QDir().mkpath(bin) && QDir().mkpath(m_records));
        for (const QString &tool :
            {QStringLiteral("obs"), QStringLiteral("systemctl"), QStringLiteral("open"), QStringLiteral("osascript")}) {
            QFile script(bin + QLatin1Char('/') + tool);
            QVERIFY(script.open(QIODevice::WriteOnly));
            script.write(
                "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + QFile::encodeName(m_records) + "/" + tool.toUtf8() + "\"\n");
            script.close();
            // Only the owner's execute bit is needed for the shell to run the script when it is
            // found on PATH.
            script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        qputenv("PATH", QFile::encodeName(bin) + ':' + m_oldPath);
    }

    // QtTest calls this after every test function, even one whose check failed, so the changed
    // PATH never outlives a test.
    void cleanup() { qputenv("PATH", m_oldPath); }

    // The steps run in a fixed order because each check depends on what the step before it stored
    // or removed.
    void answersTheFiveNames()
    {
        QCOMPARE(CommandChannel::commandNames(),
            (QStringList{"load_session", "save_session", "clear_session", "launch_obs", "shutdown_pc"}));

        // Loading when nothing was ever saved succeeds with a null value rather than an error.
        CommandReply reply = m_channel->invoke(QStringLiteral("load_session"));
        QVERIFY(reply.ok);
        QVERIFY(reply.value.isNull());
        QVERIFY(!QFileInfo::exists(m_dataDir));

        reply = m_channel->invoke(QStringLiteral("save_session"), {{QStringLiteral("session"), kLinked}});
        QVERIFY2(reply.ok, qPrintable(reply.error));
        QVERIFY(reply.value.isNull());

        reply = m_channel->invoke(QStringLiteral("load_session"));
        QVERIFY(reply.ok);
        QCOMPARE(reply.value.toObject(), kLinked);

        // Absent optional fields come back as null, all six keys present.
        const QJsonObject unlinked = parseObject(R"({"obs_password":"pw","pairing_code":"","twitch_channel":""})");
        // Empty pairing_code and twitch_channel texts are accepted, and the three link keys may be
        // left out.
        QVERIFY(m_channel->invoke(QStringLiteral("save_session"), {{QStringLiteral("session"), unlinked}}).ok);
        reply = m_channel->invoke(QStringLiteral("load_session"));
        QCOMPARE(reply.value.toObject(), parseObject(R"({"obs_password":"pw","pairing_code":"","twitch_channel":"",
            "server_id":null,"link_token":null,"platform":null})"));

        reply = m_channel->invoke(QStringLiteral("clear_session"));
        QVERIFY(reply.ok);
        QVERIFY(!QFileInfo::exists(m_dataDir + QStringLiteral("/session.json")));
        // Clearing again when no file is left still succeeds, so clear_session can be called any
        // number of times.
        QVERIFY(m_channel->invoke(QStringLiteral("clear_session")).ok);
        QVERIFY(m_channel->invoke(QStringLiteral("load_session")).value.isNull());

        reply = m_channel->invoke(QStringLiteral("launch_obs"));
        QVERIFY2(reply.ok, qPrintable(reply.error));
        QVERIFY(reply.value.isNull());
        // An unknown argument to shutdown_pc is ignored rather than refused.
        reply = m_channel->invoke(QStringLiteral("shutdown_pc"), {{QStringLiteral("ignored"), true}});
        QVERIFY2(reply.ok, qPrintable(reply.error));
        const QString launched = m_records + QLatin1Char('/') + OsActions::launchObsInvocation().program;
        const QString shutdown = m_records + QLatin1Char('/') + OsActions::shutdownInvocation().program;
        // QTRY_VERIFY polls until its timeout, because the tools run as separate processes and may
        // write their records after invoke has returned.
        QTRY_VERIFY(QFileInfo::exists(launched) && QFileInfo::exists(shutdown));
    }

    // The session file is valid JSON but lacks every key. The reply carries the store's parse
    // message word for word, with its line and column.
    void loadFailureIsTheStoreTextUnchanged()
    {
        QVERIFY(QDir().mkpath(m_dataDir));
        QFile file(m_dataDir + QStringLiteral("/session.json"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("{}");
        file.close();
        const CommandReply reply = m_channel->invoke(QStringLiteral("load_session"));
        QVERIFY(!reply.ok);
        QCOMPARE(reply.error, QStringLiteral("missing key `obs_password` at line 1 column 2"));
    }

    // Unknown keys inside the session, and a stray argument beside it, are dropped rather than
    // refused.
    void extraKeysAreNotStored()
    {
        QJsonObject session = kLinked;
        session.insert(QStringLiteral("theme"), QStringLiteral("dark"));
        session.insert(QStringLiteral("nested"), parseObject(R"({"a":[1,2]})"));
        const CommandReply reply = m_channel->invoke(
            QStringLiteral("save_session"), {{QStringLiteral("session"), session}, {QStringLiteral("extra"), 1}});
        QVERIFY2(reply.ok, qPrintable(reply.error));
        // Only the six known keys are written, in a fixed order, indented by two spaces, with no
        // line break after the closing brace.
        QCOMPARE(readBytes(m_dataDir + QStringLiteral("/session.json")),
            QByteArray("{\n"
                       "  \"obs_password\": \"pw\",\n"
                       "  \"pairing_code\": \"AB12CD\",\n"
                       "  \"twitch_channel\": \"streamer\",\n"
                       "  \"server_id\": \"srv_1\",\n"
                       "  \"link_token\": \"tok_1\",\n"
                       "  \"platform\": \"kick\"\n"
                       "}"));
    }

    void refusesAndTouchesNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QJsonObject>("args");
        QTest::addColumn<QString>("error");

        // Wraps any value as the "session" argument, including values that are not objects, so the
        // type checks can be reached.
        auto withSession = [](const QJsonValue &session) { return QJsonObject{{QStringLiteral("session"), session}}; };
        // An Undefined value removes the key from the linked session; any other value replaces it.
        auto linkedWith = [](const char *key, const QJsonValue &value) {
            QJsonObject session = kLinked;
            if (value.isUndefined())
                session.remove(QLatin1String(key));
            else
                session.insert(QLatin1String(key), value);
            return QJsonObject{{QStringLiteral("session"), session}};
        };

        // Names are matched exactly and case by case, and the refused name is quoted back, even
        // when it is empty.
        QTest::newRow("unknown name") << "delete_session" << QJsonObject() << "unknown command \"delete_session\"";
        QTest::newRow("name in another case") << "Load_Session" << QJsonObject() << "unknown command \"Load_Session\"";
        QTest::newRow("empty name") << "" << QJsonObject() << "unknown command \"\"";
        // Session fields placed at the top level do not count; the channel looks only under the
        // "session" key.
        QTest::newRow("save without session")
            << "save_session" << QJsonObject{{"obs_password", "pw"}} << "save_session needs a \"session\" argument";
        QTest::newRow("session is null") << "save_session" << withSession(QJsonValue::Null)
                                         << "invalid \"session\" argument: expected a JSON object, found null";
        // A text that happens to hold "{}" is refused as a text and is not parsed as JSON.
        QTest::newRow("session is a text") << "save_session" << withSession(QStringLiteral("{}"))
                                           << "invalid \"session\" argument: expected a JSON object, found a text";
        QTest::newRow("session is an array") << "save_session" << withSession(QJsonArray{kLinked})
                                             << "invalid \"session\" argument: expected a JSON object, found an array";
        // twitch_channel must be a text, whereas platform and link_token also accept null, as the
        // next rows show.
        QTest::newRow("null twitch_channel")
            << "save_session" << linkedWith("twitch_channel", QJsonValue::Null)
            << "invalid \"session\" argument: `twitch_channel` must be a text, found null";
        QTest::newRow("missing obs_password") << "save_session" << linkedWith("obs_password", QJsonValue::Undefined)
                                              << "invalid \"session\" argument: missing key `obs_password`";
        QTest::newRow("number pairing_code")
            << "save_session" << linkedWith("pairing_code", 123456)
            << "invalid \"session\" argument: `pairing_code` must be a text, found a number";
        QTest::newRow("boolean platform")
            << "save_session" << linkedWith("platform", true)
            << "invalid \"session\" argument: `platform` must be a text or null, found a boolean";
        QTest::newRow("object link_token")
            << "save_session" << linkedWith("link_token", QJsonObject())
            << "invalid \"session\" argument: `link_token` must be a text or null, found an object";
        // Fifty million characters against a limit of 8192; the refusal comes before anything is
        // written.
        QTest::newRow("a 50 MB password")
            << "save_session" << linkedWith("obs_password", QString(50 * 1000 * 1000, QLatin1Char('p')))
            << "invalid \"session\" argument: `obs_password` is longer than 8192 characters";
        // 0xD800 on its own is a high surrogate with no low surrogate after it, so the text is not
        // valid UTF-16.
        QTest::newRow("lone surrogate") << "save_session" << linkedWith("obs_password", QString(QChar(0xD800)))
                                        << "invalid \"session\" argument: `obs_password` is not valid Unicode text";
    }

    void refusesAndTouchesNothing()
    {
        QFETCH(QString, name);
        QFETCH(QJsonObject, args);
        QFETCH(QString, error);

        // A known session is saved first, so "touches nothing" is checked against real bytes on
        // disk rather than against a missing file.
        const QJsonObject stored = parseObject(R"({"obs_password":"old","pairing_code":"","twitch_channel":"c"})");
        QVERIFY(m_channel->invoke(QStringLiteral("save_session"), {{QStringLiteral("session"), stored}}).ok);
        const QString path = m_dataDir + QStringLiteral("/session.json");
        const QByteArray before = readBytes(path);

        const CommandReply reply = m_channel->invoke(name, args);
        QVERIFY(!reply.ok);
        QCOMPARE(reply.error, error);
        QVERIFY(reply.value.isNull());
        QCOMPARE(readBytes(path), before);
        QVERIFY(QDir(m_records).isEmpty());
    }

private:
    // Held by pointer so init can replace the temporary folder for each test function.
    std::unique_ptr<QTemporaryDir> m_tmp;
    QString m_dataDir;
    QString m_records;
    // The PATH from before init, restored by cleanup.
    QByteArray m_oldPath;
    // One OsActions lives as long as the test object and is shared by every channel that init
    // creates.
    OsActions m_os;
    std::unique_ptr<SessionStore> m_store;
    std::unique_ptr<CommandChannel> m_channel;
};

QTEST_GUILESS_MAIN(TestCommandChannel)
#include "tst_commandchannel.moc"
