// OBS's own WebSocket settings, read from the files OBS 29 and OBS 30 write: which file wins,
// what is passed over, and passwords coming back exactly as OBS stores them.
#include "host/obssettings.h"
#include "loglines.h"
#include "obsini.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

const QString kJson = QStringLiteral("plugin_config/obs-websocket/config.json");
const QString kIni = QStringLiteral("global.ini");

// One file under the folders "a" and "b": its path, content and age in minutes.
struct FixtureFile
{
    QString path;
    QByteArray content;
    int ageMinutes = 0;
};
using Fixture = QList<FixtureFile>;

QString describe(const std::optional<ObsWebSocketSettings> &s)
{
    if (!s)
        return QStringLiteral("none");
    return QStringLiteral("server %1, port %2, auth %3, password [%4]")
        .arg(s->serverEnabled ? "on" : "off")
        .arg(s->port)
        .arg(s->authRequired ? "on" : "off", s->password);
}

QByteArray configJson(bool enabled, int port, bool auth, const QString &password)
{
    // The layout OBS 30 writes.
    return QJsonDocument(QJsonObject{{"alerts_enabled", false}, {"auth_required", auth}, {"first_load", false},
                             {"server_enabled", enabled}, {"server_password", password}, {"server_port", port}})
        .toJson();
}

QByteArray globalIni(const QByteArray &webSocketLines)
{
    // Around the section, what OBS 29 writes into a fresh HOME.
    return "[General]\nFirstRun=true\nLastVersion=486539266\nPre19Defaults=false\n\n"
           "[BasicWindow]\nSysTrayEnabled=false\ngridMode=false\n\n"
           "[OBSWebSocket]\n"
        + webSocketLines + "\n[Basic]\nProfile=Untitled\nProfileDir=Untitled\n";
}

QByteArray ini29(bool enabled, int port, bool auth, const QString &password)
{
    return globalIni(QByteArray("FirstLoad=false\nServerEnabled=") + (enabled ? "true" : "false") + "\nServerPort="
        + QByteArray::number(port) + "\nAlertsEnabled=false\nAuthRequired=" + (auth ? "true" : "false")
        + "\nServerPassword=" + obsIniEscaped(password) + "\n");
}

bool writeFixture(const QString &root, const Fixture &files)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (const FixtureFile &f : files) {
        const QString path = root + QLatin1Char('/') + f.path;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(f.content) != f.content.size() || !file.flush())
            return false;
        if (!file.setFileTime(now.addSecs(-60 * f.ageMinutes), QFileDevice::FileModificationTime))
            return false;
    }
    return true;
}

} // namespace

Q_DECLARE_METATYPE(Fixture)

class TestObsSettings : public QObject
{
    Q_OBJECT

private slots:
    void whichSettingsAreRead_data()
    {
        QTest::addColumn<Fixture>("files");
        QTest::addColumn<QString>("expected");

        const QString secret = QStringLiteral("OFFW0yo6HeyLM57Q");
        QTest::newRow("OBS 30 config.json") << Fixture{{"a/" + kJson, configJson(true, 4460, true, secret)}}
                                            << "server on, port 4460, auth on, password [OFFW0yo6HeyLM57Q]";
        QTest::newRow("OBS 29 global.ini") << Fixture{{"a/" + kIni, ini29(true, 4461, true, secret)}}
                                           << "server on, port 4461, auth on, password [OFFW0yo6HeyLM57Q]";
        QTest::newRow("the second folder alone") << Fixture{{"b/" + kIni, ini29(true, 4461, true, secret)}}
                                                 << "server on, port 4461, auth on, password [OFFW0yo6HeyLM57Q]";
        // OBS 30 migrated from global.ini and left the old section behind, even when that file
        // changed since (OBS saves global.ini for its own reasons).
        QTest::newRow("both in one folder: config.json wins") << Fixture{
            {"a/" + kJson, configJson(true, 4470, true, "new"), 30},
            {"a/" + kIni, ini29(true, 4455, true, "old"), 1}} << "server on, port 4470, auth on, password [new]";
        QTest::newRow("two folders: the one used last wins")
            << Fixture{{"a/" + kIni, ini29(true, 4455, true, "distro"), 60},
                   {"b/" + kJson, configJson(true, 4456, true, "flatpak"), 5}}
            << "server on, port 4456, auth on, password [flatpak]";
        QTest::newRow("two folders: the first when it was used last")
            << Fixture{{"a/" + kIni, ini29(true, 4455, true, "distro"), 5},
                   {"b/" + kJson, configJson(true, 4456, true, "flatpak"), 60}}
            << "server on, port 4455, auth on, password [distro]";
        QTest::newRow("server off") << Fixture{{"a/" + kJson, configJson(false, 4455, true, secret)}}
                                    << "server off, port 4455, auth on, password [OFFW0yo6HeyLM57Q]";
        QTest::newRow("auth off in config.json drops the password") << Fixture{
            {"a/" + kJson, configJson(true, 4455, false, secret)}} << "server on, port 4455, auth off, password []";
        QTest::newRow("auth off in global.ini drops the password") << Fixture{
            {"a/" + kIni, ini29(true, 4455, false, secret)}} << "server on, port 4455, auth off, password []";
        QTest::newRow("no port in global.ini: OBS's default")
            << Fixture{{"a/" + kIni, globalIni("ServerEnabled=true\nAuthRequired=true\nServerPassword=pw\n")}}
            << "server on, port 4455, auth on, password [pw]";
        QTest::newRow("no port in config.json: OBS's default")
            << Fixture{{"a/" + kJson, R"({"server_enabled":true,"auth_required":false})"}}
            << "server on, port 4455, auth off, password []";
        // OBS reads "TRUE" and numbers as switches; the first of two equal keys counts, also
        // across two sections of the same name; "ServerPort =" is another key to OBS.
        QTest::newRow("global.ini read the way OBS reads it") << Fixture{{"a/" + kIni,
            "\xEF\xBB\xBF[OBSWebSocket]\r\nServerEnabled=TRUE\r\n  ServerPort=4494\r\nServerPort=4495\r\n"
            "ServerPort =4496\r\n; ServerPassword=comment\r\nAuthRequired=1\r\nServerPassword=pw\r\n"
            "[OBSWebSocket]\r\nServerPassword=later\r\n"}} << "server on, port 4494, auth on, password [pw]";

        QTest::newRow("nothing there") << Fixture{} << "none";
        QTest::newRow("global.ini without the section")
            << Fixture{{"a/" + kIni, "[General]\nFirstRun=true\n[OBSWebSocketX]\nServerPort=4490\n"}} << "none";
        // config.json decides whenever it is there: a damaged one never lets the old section of
        // global.ini, with its old password and port, be offered.
        QTest::newRow("cut-off config.json: not global.ini beside it")
            << Fixture{{"a/" + kJson, "{\"server_enabled\": tru"}, {"a/" + kIni, ini29(true, 4462, true, "pw"), 9}}
            << "none";
        QTest::newRow("damaged config.json, another folder's global.ini")
            << Fixture{{"a/" + kJson, "\x89PNG\r\n\x1a\n", 1}, {"b/" + kIni, ini29(true, 4467, true, "pw"), 90}}
            << "server on, port 4467, auth on, password [pw]";
        QTest::newRow("garbage only") << Fixture{{"a/" + kJson, "\x89PNG\r\n\x1a\n"}, {"b/" + kIni, "\xff\xfe[\x00"}}
                                      << "none";
        QByteArray huge = configJson(true, 4463, true, "big");
        huge.insert(1, QByteArray(ObsSettingsFiles::kMaxFileSize, ' '));
        QTest::newRow("oversized file passed over")
            << Fixture{{"a/" + kJson, huge}, {"b/" + kJson, configJson(true, 4464, true, "small"), 60}}
            << "server on, port 4464, auth on, password [small]";
        QTest::newRow("a folder where the file should be")
            << Fixture{{"a/" + kJson + "/x", "{}"}, {"a/" + kIni, ini29(true, 4465, true, "pw")}} << "none";
        QTest::newRow("port as text") << Fixture{{"a/" + kJson, R"({"server_enabled":true,"server_port":"4455"})"}}
                                      << "none";
        QTest::newRow("port out of range") << Fixture{{"a/" + kIni, globalIni("ServerPort=70000\n")}} << "none";
        QTest::newRow("port not a number") << Fixture{{"a/" + kIni, globalIni("ServerPort=44a55\n")}} << "none";
        QTest::newRow("fractional port") << Fixture{{"a/" + kJson, R"({"server_port":4455.5})"}} << "none";
        QTest::newRow("switch as text") << Fixture{{"a/" + kJson, R"({"server_enabled":"true"})"}} << "none";
        QTest::newRow("switch not a switch") << Fixture{{"a/" + kIni, globalIni("AuthRequired=yes\n")}} << "none";
        QTest::newRow("password as a number") << Fixture{{"a/" + kJson, R"({"server_password":1234})"}} << "none";
        QTest::newRow("wrong types fall back to the older folder")
            << Fixture{{"a/" + kJson, R"({"server_port":null})", 1}, {"b/" + kIni, ini29(true, 4466, true, "pw"), 90}}
            << "server on, port 4466, auth on, password [pw]";
    }

    void whichSettingsAreRead()
    {
        QFETCH(Fixture, files);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        QVERIFY(writeFixture(dir.path(), files));
        const ObsSettingsFiles reader({dir.filePath("a"), dir.filePath("b")});
        QCOMPARE(describe(reader.read()), expected);
    }

    // Any printable password OBS stores comes back exactly, from either file.
    void passwordsComeBackExactly_data()
    {
        QTest::addColumn<QString>("password");
        QTest::newRow("the characters ini readers trip on") << "p%a=b;c\"d\\e f#g";
        QTest::newRow("spaces at both ends") << "  spaced out  ";
        QTest::newRow("QSettings' own markers") << "@ByteArray(x)%U0041%20\\x41";
        QTest::newRow("backslash before n and r") << R"(a\nb\rc\\d\)";
        QTest::newRow("section and comment look-alikes") << "[OBSWebSocket];#";
        QTest::newRow("quoted") << "\"quoted\"";
        QTest::newRow("not ASCII") << "pässwörd ✓ 密码";
        QTest::newRow("a line feed") << "two\nlines";
    }

    void passwordsComeBackExactly()
    {
        QFETCH(QString, password);
        for (const bool json : {false, true}) {
            QTemporaryDir dir;
            const Fixture files{json ? FixtureFile{"a/" + kJson, configJson(true, 4455, true, password)}
                                     : FixtureFile{"a/" + kIni, ini29(true, 4455, true, password)}};
            QVERIFY(writeFixture(dir.path(), files));
            const std::optional<ObsWebSocketSettings> settings = ObsSettingsFiles({dir.filePath("a")}).read();
            QVERIFY2(settings, json ? "config.json" : "global.ini");
            QCOMPARE(settings->password, password);
        }
    }

    // The debug line says where the settings came from, and never what the password is.
    void debugLinesKeepThePasswordOut()
    {
        QTemporaryDir dir;
        const QString password = QStringLiteral("do-not-log-me");
        QVERIFY(writeFixture(dir.path(),
            {{"a/" + kIni, ini29(true, 4455, true, password), 3}, {"b/" + kJson, "{\"server_password\": 5}", 1}}));
        QLoggingCategory::setFilterRules(QStringLiteral("kestrap.host.debug=true"));
        std::optional<ObsWebSocketSettings> settings;
        QStringList captured;
        {
            const LogLines debug("kestrap.host", QtDebugMsg);
            settings = ObsSettingsFiles({dir.filePath("a"), dir.filePath("b")}).read();
            captured = debug.lines;
        }
        QLoggingCategory::setFilterRules(QString());
        QVERIFY(settings);
        QCOMPARE(settings->password, password);
        const QString all = captured.join(QLatin1Char('\n'));
        QVERIFY2(!all.contains(password), qPrintable(all));
        QVERIFY2(all.contains(dir.filePath("a/global.ini")), qPrintable(all));
        QVERIFY2(all.contains(dir.filePath("b/" + kJson)), qPrintable(all)); // the file passed over
    }

    // A FIFO where config.json goes is opened without blocking, found not to be a file, and
    // counts as a damaged config.json: nothing is found, and start-up goes on.
    void aFifoIsNoSettingsFile()
    {
        QTemporaryDir dir;
        QVERIFY(writeFixture(dir.path(), {{"a/" + kIni, ini29(true, 4468, true, "pw")}}));
        const QString fifo = dir.filePath("a/" + kJson);
        QVERIFY(QDir().mkpath(QFileInfo(fifo).absolutePath()));
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        const ObsSettingsFiles reader({dir.filePath("a")});
        QCOMPARE(describe(reader.read()), QStringLiteral("none"));
    }

    void defaultFoldersFollowTheEnvironment()
    {
        const QByteArray oldHome = qgetenv("HOME");
        const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("HOME", "/home/streamer");
        qunsetenv("XDG_CONFIG_HOME");
        const QStringList byDefault = ObsSettingsFiles::defaultFolders();
        qputenv("XDG_CONFIG_HOME", "/elsewhere/config");
        const QStringList moved = ObsSettingsFiles::defaultFolders();
        // The base directory rules ignore a relative value: never settings from the current folder.
        qputenv("XDG_CONFIG_HOME", "config");
        const QStringList relative = ObsSettingsFiles::defaultFolders();
        qputenv("HOME", oldHome);
        qputenv("XDG_CONFIG_HOME", oldConfig);
#ifdef Q_OS_MACOS
        QCOMPARE(byDefault, QStringList{"/home/streamer/Library/Application Support/obs-studio"});
        QCOMPARE(moved, byDefault);
#else
        QCOMPARE(byDefault,
            QStringList({"/home/streamer/.config/obs-studio",
                "/home/streamer/.var/app/com.obsproject.Studio/config/obs-studio"}));
        QCOMPARE(moved,
            QStringList(
                {"/elsewhere/config/obs-studio", "/home/streamer/.var/app/com.obsproject.Studio/config/obs-studio"}));
        QCOMPARE(relative, byDefault);
#endif
    }
};

QTEST_GUILESS_MAIN(TestObsSettings)
#include "tst_obssettings.moc"
