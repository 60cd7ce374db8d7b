// The parts of an install that only macOS runs, checked here through what they compute: the
// bundle found from the executable's path, the executable named by Info.plist, the portable
// marker, and the exact administrator command and its AppleScript.
#include "host/update/installer.h"
#include "host/update/manifest.h"
#include "updatefixtures.h"

#include <QtTest>

using namespace fixtures;

namespace {
// An Info.plist as Xcode writes it, with a nested dictionary that also has the key.
const char kPlist[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<plist version=\"1.0\">\n"
                      "<dict>\n"
                      "  <key>CFBundleDisplayName</key>\n"
                      "  <string>Kestrap Link</string>\n"
                      "  <key>CFBundleDocumentTypes</key>\n"
                      "  <array><dict><key>CFBundleExecutable</key><string>not-this-one</string></dict></array>\n"
                      "  <key>CFBundleExecutable</key>\n"
                      "  <string>kestrap-link</string>\n"
                      "  <key>CFBundleIdentifier</key>\n"
                      "  <string>com.kestrap.link</string>\n"
                      "</dict>\n"
                      "</plist>\n";
} // namespace

// Each case checks a computed value, a path, a command or a script, except the last, which runs a
// real install against an immutable folder.
class TestBundle : public QObject
{
    Q_OBJECT

private slots:
    void bundleFromExecutable_data()
    {
        QTest::addColumn<QString>("executable");
        QTest::addColumn<QString>("bundle");
        // A path inside an .app ends the bundle at the .app folder, dropping Contents/MacOS and
        // the executable name.
        QTest::newRow("mac app") << "/Applications/Kestrap Link.app/Contents/MacOS/kestrap-link"
                                 << "/Applications/Kestrap Link.app";
        QTest::newRow("mac app in a home folder") << "/Users/ana/Apps/K.app/Contents/MacOS/k"
                                                  << "/Users/ana/Apps/K.app";
        // Any other path makes the executable's own folder the bundle, even a shared folder such
        // as /usr/bin.
        QTest::newRow("portable folder") << "/home/ana/kestrap-link/kestrap-link"
                                         << "/home/ana/kestrap-link";
        QTest::newRow("system package") << "/usr/bin/kestrap-link"
                                        << "/usr/bin";
    }
    void bundleFromExecutable()
    {
        QFETCH(QString, executable);
        QFETCH(QString, bundle);
        QCOMPARE(bundlePathForExecutable(executable), bundle);
    }

    void plistNamesTheExecutable()
    {
        // kPlist also holds CFBundleExecutable inside a nested dictionary, so this result shows
        // only the top-level key is read.
        QCOMPARE(plistBundleExecutable(kPlist), QStringLiteral("kestrap-link"));
        // A plist with no CFBundleExecutable gives an empty string.
        QCOMPARE(
            plistBundleExecutable("<plist><dict><key>CFBundleName</key><string>x</string></dict></plist>"), QString());
        // A binary plist is not parsed and gives an empty string.
        QCOMPARE(plistBundleExecutable("bplist00 binary"), QString());
    }

    void markerNamesAFileOfTheBundle_data()
    {
        QTest::addColumn<QByteArray>("marker");
        QTest::addColumn<QString>("name");
        // Only the first line of the marker is the name.
        QTest::newRow("plain") << QByteArray("kestrap-link\n") << "kestrap-link";
        QTest::newRow("more lines") << QByteArray("kestrap-link\nversion 2\n") << "kestrap-link";
        // A name with a slash, a bare "..", or an empty line gives an empty string, so the marker
        // can only name a file directly inside the bundle.
        QTest::newRow("path") << QByteArray("../../bin/sh\n") << "";
        QTest::newRow("absolute") << QByteArray("/bin/sh") << "";
        QTest::newRow("dot dot") << QByteArray("..") << "";
        QTest::newRow("empty") << QByteArray("\n") << "";
    }
    void markerNamesAFileOfTheBundle()
    {
        QFETCH(QByteArray, marker);
        QFETCH(QString, name);
        QCOMPARE(markerExecutable(marker), name);
    }

    void macBundleRestartsItsPlistExecutable()
    {
        QTemporaryDir dir;
        const QString app = dir.filePath(QStringLiteral("Kestrap Link.app"));
        QVERIFY(writeFile(app + QStringLiteral("/Contents/Info.plist"), kPlist));
        QVERIFY(writeFile(app + QStringLiteral("/Contents/MacOS/kestrap-link"), "#!/bin/sh\n", true));
        // The executable is located from a path whose last part no longer exists, and the result
        // comes from Info.plist, so a renamed executable is still found.
        const InstalledBundle bundle = locateInstalledBundle(app + QStringLiteral("/Contents/MacOS/old-name"));
        QCOMPARE(bundle.kind, InstalledBundle::Kind::MacApp);
        QCOMPARE(bundle.path, app);
        QCOMPARE(bundle.executable, app + QStringLiteral("/Contents/MacOS/kestrap-link"));
    }

    void administratorCommand()
    {
        // Both paths are single-quoted, and && makes the mv run only if the rm succeeded.
        const QString command = adminMoveCommand(QStringLiteral("/Applications/Kestrap Link.app"),
            QStringLiteral("/private/var/folders/x/T/Kestrap Link.app.update-abc"));
        QCOMPARE(command,
            QStringLiteral("rm -rf '/Applications/Kestrap Link.app' && mv -f '/private/var/folders/x/T/Kestrap "
                           "Link.app.update-abc' '/Applications/Kestrap Link.app'"));
        QCOMPARE(adminAppleScript(command),
            QStringLiteral("do shell script \"") + command + QStringLiteral("\" with administrator privileges"));
        // A quote in a folder name cannot end the quoted path and run something else.
        const QString quoted = adminMoveCommand(QStringLiteral("/Apps/Ana's \"K\".app"), QStringLiteral("/tmp/n"));
        QCOMPARE(
            quoted, QStringLiteral("rm -rf '/Apps/Ana'\\''s \"K\".app' && mv -f '/tmp/n' '/Apps/Ana'\\''s \"K\".app'"));
        // The AppleScript string adds a second layer of escaping: each backslash is doubled and
        // each double quote gets a backslash, so '\'' becomes '\\'' and "K" becomes \"K\".
        QCOMPARE(adminAppleScript(quoted),
            QStringLiteral("do shell script \"rm -rf '/Apps/Ana'\\\\''s \\\"K\\\".app' && mv -f '/tmp/n' "
                           "'/Apps/Ana'\\\\''s \\\"K\\\".app'\" with administrator privileges"));
        // The shell reads the quoted path back exactly.
        const Run echo = run(QStringLiteral("sh"),
            {QStringLiteral("-c"),
                QStringLiteral("printf %s ") + quoted.mid(7, quoted.indexOf(QStringLiteral(" &&")) - 7)});
        QCOMPARE(QString::fromUtf8(echo.out), QStringLiteral("/Apps/Ana's \"K\".app"));
    }

    // Where the folder cannot be written without an administrator, the fall-back asks for one;
    // a cancelled prompt installs nothing.
    void cancelledAdministratorPromptChangesNothing()
    {
        QTemporaryDir dir;
        const QString apps = dir.filePath(QStringLiteral("apps"));
        const QString bundle = apps + QStringLiteral("/kestrap-link");
        // An old bundle sits inside the folder apps, and a new one is packed as a tar.gz archive
        // whose top folder is named top.
        QVERIFY(writeBundle(bundle, portableBundleFiles("old")));
        const QString src = dir.filePath(QStringLiteral("src"));
        QVERIFY(writeBundle(src + QStringLiteral("/top"), portableBundleFiles("new")));
        const QByteArray archive =
            readFile(packTar(src, QStringLiteral("top"), dir.filePath(QStringLiteral("n.tar.gz"))));
        // The bundle's contents are recorded first, so the check after the failed install can
        // demand that they are unchanged.
        const auto before = snapshot(bundle);
        // Even root cannot rename inside an immutable folder.
        if (run(QStringLiteral("chattr"), {QStringLiteral("+i"), apps}).exitCode != 0)
            QSKIP("no immutable folders here (chattr +i failed)");
        QStringList scripts;
        InstallOptions options;
        // Returning false stands for a cancelled prompt; each script is recorded so its text can
        // be checked.
        options.runAdminScript = [&](const QString &script) {
            scripts << script;
            return false;
        };
        QString failure;
        try {
            installBundle(archive, locateInstalledBundle(bundle + QStringLiteral("/kestrap-link")), options);
        } catch (const UpdateError &e) {
            failure = e.text();
        }
        // The folder is made writable again before any comparison, so that a failing check does
        // not leave a folder that QTemporaryDir cannot remove.
        run(QStringLiteral("chattr"), {QStringLiteral("-i"), apps});
        QCOMPARE(failure, QStringLiteral("Failed to move the new app into place"));
        // Exactly one prompt: no second attempt follows a cancel.
        QCOMPARE(scripts.size(), 1);
        QVERIFY(scripts.first().startsWith(
            QStringLiteral("do shell script \"rm -rf '") + bundle + QStringLiteral("' && mv -f '")));
        QVERIFY(scripts.first().endsWith(
            QStringLiteral("' '") + bundle + QStringLiteral("'\" with administrator privileges")));
        QCOMPARE(snapshot(bundle), before);
        // Nothing else is left in the folder: no temporary or backup copy beside the old bundle.
        QCOMPARE(
            QDir(apps).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"kestrap-link"});
        // The unpacked copy outside the folder is gone too.
        const QString extracted =
            scripts.first().section(QStringLiteral("' && mv -f '"), 1).section(QLatin1Char('\''), 0, 0);
        QVERIFY(!extracted.isEmpty());
        QVERIFY(!QFileInfo::exists(extracted));
    }
};

QTEST_GUILESS_MAIN(TestBundle)
#include "tst_bundle.moc"
