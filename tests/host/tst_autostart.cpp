// Starting at login: the XDG autostart entry written and removed, its Exec line as desktops read
// it, following a program that moved, and the tray's check mark showing what is on disk.
#include "host/desktop/autostart.h"
#include "host/desktop/traycontroller.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPixmap>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWindow>
#include <QtTest>

#include <sys/stat.h>

namespace {

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// The Exec value as it stands in the file.
QString execOf(const QString &entryPath)
{
    const QList<QByteArray> lines = readFile(entryPath).split('\n');
    for (const QByteArray &line : lines) {
        if (line.startsWith("Exec="))
            return QString::fromUtf8(line.mid(5));
    }
    return {};
}

// An entry as another copy of the program, or the user, left it.
QByteArray entryFor(const QString &program, const QByteArray &extraLines = {})
{
    return "[Desktop Entry]\nType=Application\nName=Kestrap Link\nExec=" + DesktopAutostart::execValue(program).toUtf8()
        + "\n" + extraLines;
}

struct Validated
{
    int exitCode = -1;
    QByteArray output;
};

Validated desktopFileValidate(const QString &path)
{
    QProcess tool;
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.start(QStringLiteral("desktop-file-validate"), {path});
    if (!tool.waitForFinished(20000))
        return {};
    return {tool.exitCode(), tool.readAll()};
}

QIcon trayIcon()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::green);
    return QIcon(pixmap);
}

QStringList menuIds(QMenu *menu)
{
    QStringList ids;
    const auto actions = menu->actions();
    for (QAction *action : actions)
        ids << action->objectName();
    return ids;
}

} // namespace

class TestAutostart : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // Beside the test program, in the build tree, or else in the home folder (a clone under /tmp
    // puts the build tree where others can write): no folder on its way is writable by others, so
    // an entry may point into it.
    static QString safeBase()
    {
        for (const QString &base : {QCoreApplication::applicationDirPath(), QDir::homePath()}) {
            if (!DesktopAutostart::unsafeToStart(base + QStringLiteral("/kestrap-link")))
                return base;
        }
        return QDir::rootPath();
    }
    QTemporaryDir m_safe{safeBase() + QStringLiteral("/autostart-XXXXXX")};
    QString entryPath() const { return m_dir.filePath(QStringLiteral("config/autostart/com.kestrap.link.desktop")); }
    DesktopAutostart autostartFor(const QString &program) const
    {
        return DesktopAutostart(
            entryPath(), program, QStringLiteral("Kestrap Link"), QStringLiteral("com.kestrap.link"));
    }

private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        QDir(m_dir.filePath(QStringLiteral("config"))).removeRecursively();
    }

    void writingAndRemoving()
    {
        DesktopAutostart autostart = autostartFor(QStringLiteral("/opt/kestrap-link/kestrap-link"));
        QVERIFY(!autostart.isEnabled());

        // The autostart folder does not exist yet on a fresh desktop.
        const Result<void> on = autostart.setEnabled(true);
        QVERIFY2(on.ok, qPrintable(on.error));
        QVERIFY(autostart.isEnabled());
        QCOMPARE(readFile(entryPath()),
            QByteArray("[Desktop Entry]\n"
                       "Type=Application\n"
                       "Name=Kestrap Link\n"
                       "Comment=Starts Kestrap Link in the tray when you log in\n"
                       "Exec=\"/opt/kestrap-link/kestrap-link\" --hidden\n"
                       "Icon=com.kestrap.link\n"
                       "Terminal=false\n"));
        // Switching on twice leaves one entry.
        QVERIFY(autostart.setEnabled(true).ok);
        QCOMPARE(QDir(QFileInfo(entryPath()).absolutePath()).entryList(QDir::Files | QDir::Hidden),
            QStringList{"com.kestrap.link.desktop"});

        QVERIFY(autostart.setEnabled(false).ok);
        QVERIFY(!QFileInfo::exists(entryPath()));
        QVERIFY(!autostart.isEnabled());
        QVERIFY(autostart.setEnabled(false).ok); // already off
    }

    void theEntryLivesInTheConfigFolder()
    {
        const QByteArray old = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", "/elsewhere/config");
        const QString configured = DesktopAutostart::defaultEntryPath(QStringLiteral("com.kestrap.link"));
        qunsetenv("XDG_CONFIG_HOME");
        const QString byDefault = DesktopAutostart::defaultEntryPath(QStringLiteral("com.kestrap.link"));
        qputenv("XDG_CONFIG_HOME", old);
        QCOMPARE(configured, QStringLiteral("/elsewhere/config/autostart/com.kestrap.link.desktop"));
        QCOMPARE(byDefault, QDir::homePath() + QStringLiteral("/.config/autostart/com.kestrap.link.desktop"));
    }

    // The desktop's own switch in its settings counts as off.
    void whatCountsAsOn_data()
    {
        QTest::addColumn<QByteArray>("extra");
        QTest::addColumn<bool>("on");
        QTest::newRow("plain") << QByteArray() << true;
        QTest::newRow("hidden") << QByteArray("Hidden=true\n") << false;
        QTest::newRow("hidden=false") << QByteArray("Hidden=false\n") << true;
        QTest::newRow("GNOME's switch off") << QByteArray("X-GNOME-Autostart-enabled=false\n") << false;
        QTest::newRow("GNOME's switch on") << QByteArray("X-GNOME-Autostart-enabled=true\n") << true;
        QTest::newRow("hidden in another group") << QByteArray("[Desktop Action X]\nHidden=true\n") << true;
    }

    void whatCountsAsOn()
    {
        QFETCH(QByteArray, extra);
        QFETCH(bool, on);
        QVERIFY(writeFile(entryPath(), entryFor(QStringLiteral("/opt/k/kestrap-link"), extra)));
        QCOMPARE(autostartFor(QStringLiteral("/opt/k/kestrap-link")).isEnabled(), on);
    }

    void execLineFollowsTheDesktopRules_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("exec"); // as it stands in the file
        QTest::newRow("plain") << "/usr/bin/kestrap-link"
                               << R"("/usr/bin/kestrap-link" --hidden)";
        QTest::newRow("spaces") << "/home/me/Kestrap Link 0.5/kestrap-link"
                                << R"("/home/me/Kestrap Link 0.5/kestrap-link" --hidden)";
        // Inside quotes $, `, " and \ take a backslash, and the string escapes double each one.
        QTest::newRow("shell characters") << "/opt/a $HOME `b` \"q\" 'c'; d&e|f#g/k"
                                          << R"("/opt/a \\$HOME \\`b\\` \\"q\\" 'c'; d&e|f#g/k" --hidden)";
        QTest::newRow("backslash") << R"(/opt/a\b/k)"
                                   << R"("/opt/a\\\\b/k" --hidden)";
        QTest::newRow("percent") << "/opt/100% sure/k"
                                 << R"("/opt/100%% sure/k" --hidden)";
        QTest::newRow("not ASCII") << "/home/jürgen/Programme/kestrap-link"
                                   << R"("/home/jürgen/Programme/kestrap-link" --hidden)";
    }

    void execLineFollowsTheDesktopRules()
    {
        QFETCH(QString, program);
        QFETCH(QString, exec);
        DesktopAutostart autostart = autostartFor(program);
        QVERIFY(autostart.setEnabled(true).ok);
        QCOMPARE(execOf(entryPath()), exec);
        QCOMPARE(DesktopAutostart::programOf(exec), program);
        if (QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate")).isEmpty())
            QSKIP("desktop-file-validate is not installed");
        const Validated check = desktopFileValidate(entryPath());
        QCOMPARE(check.exitCode, 0);
        QCOMPARE(check.output, QByteArray()); // no error, warning or hint either
    }

    // GLib (GNOME's session starts autostart entries through it) runs the program the entry
    // names, at a path full of characters a shell would take apart, with --hidden.
    void theDesktopStartsTheProgram()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("gio")).isEmpty())
            QSKIP("gio (GLib) is not installed");
        QVERIFY(m_safe.isValid());
        const QString folder = m_safe.filePath(QStringLiteral("Kestrap Link $HOME `x` \"q\" \\ 'c'"));
        const QString program = folder + QStringLiteral("/kestrap-link");
        const QString report = m_safe.filePath(QStringLiteral("started.txt"));
        QVERIFY(writeFile(program, "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > '" + report.toUtf8() + "'\n"));
        QVERIFY(QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner));
        QVERIFY(autostartFor(program).setEnabled(true).ok);

        QProcess gio;
        gio.setProcessChannelMode(QProcess::MergedChannels);
        gio.start(QStringLiteral("gio"), {QStringLiteral("launch"), entryPath()});
        QVERIFY(gio.waitForFinished(20000));
        QVERIFY2(gio.exitCode() == 0, gio.readAll().constData());
        QTRY_COMPARE(readFile(report), (program + QStringLiteral("\n--hidden\n")).toUtf8());
    }

    void followsAMovedProgram_data()
    {
        QTest::addColumn<QByteArray>("before"); // empty: no entry
        QTest::addColumn<bool>("rewritten");
        QTest::addColumn<QString>("programAfter"); // empty: no entry
        const QString running = QStringLiteral("/home/me/Downloads/Kestrap Link/kestrap-link");
        const QString old = QStringLiteral("/home/me/Kestrap Link/kestrap-link");
        QTest::newRow("moved") << entryFor(old) << true << running;
        QTest::newRow("in place") << entryFor(running) << false << running;
        QTest::newRow("unquoted path elsewhere")
            << QByteArray("[Desktop Entry]\nType=Application\nExec=/usr/bin/kestrap-link --hidden\n") << true
            << running;
        QTest::newRow("switched off by the user") << entryFor(old, "Hidden=true\n") << false << old;
        // The entry's own program is still there: another installed copy, or what the user chose.
        QTest::newRow("its program is still there")
            << entryFor(QStringLiteral("/bin/sh")) << false << QStringLiteral("/bin/sh");
        QTest::newRow("a program on the search path")
            << QByteArray("[Desktop Entry]\nType=Application\nExec=sh --hidden\n") << false << QStringLiteral("sh");
        QTest::newRow("no entry") << QByteArray() << false << QString();
    }

    void followsAMovedProgram()
    {
        QFETCH(QByteArray, before);
        QFETCH(bool, rewritten);
        QFETCH(QString, programAfter);
        if (!before.isEmpty())
            QVERIFY(writeFile(entryPath(), before));
        DesktopAutostart autostart = autostartFor(QStringLiteral("/home/me/Downloads/Kestrap Link/kestrap-link"));
        const Result<bool> followed = autostart.followExecutable();
        QVERIFY2(followed.ok, qPrintable(followed.error));
        QCOMPARE(followed.value, rewritten);
        if (programAfter.isEmpty()) {
            QVERIFY(!QFileInfo::exists(entryPath()));
            return;
        }
        QCOMPARE(DesktopAutostart::programOf(execOf(entryPath())), programAfter);
        if (!rewritten)
            QCOMPARE(readFile(entryPath()), before);
        else
            QCOMPARE(readFile(entryPath()), autostart.entryText());
    }

    // An entry whose program has gone is not pointed at a copy that runs from where another user
    // could put a program of theirs by the next login (/tmp, sticky or not), nor at a path that
    // cannot be read: the entry stays as it was, and the reason is what start-up logs.
    void neverPointedWhereOthersCanWrite_data()
    {
        QTest::addColumn<QString>("running");
        QTest::addColumn<QString>("reason");
        QVERIFY(m_safe.isValid());
        const QString open = m_safe.filePath(QStringLiteral("open to all"));
        QVERIFY(QDir().mkpath(open));
        QVERIFY(QFile::setPermissions(open, QFileDevice::Permissions(0x7777)));
        QTest::newRow("/tmp, sticky") << m_dir.filePath(QStringLiteral("Kestrap Link/kestrap-link"))
                                      << QStringLiteral("which other users can change");
        QTest::newRow("a folder open to all")
            << open + QStringLiteral("/kestrap-link")
            << QStringLiteral("is in ") + open + QStringLiteral(", which other users can change");
        QTest::newRow("a path that could not be read (not UTF-8)")
            << QString() << QStringLiteral("the running program's path cannot be read");
        QTest::newRow("a relative path") << QStringLiteral("kestrap-link")
                                         << QStringLiteral("the running program's path cannot be read");
    }
    void neverPointedWhereOthersCanWrite()
    {
        QFETCH(QString, running);
        QFETCH(QString, reason);
        const QByteArray before = entryFor(QStringLiteral("/opt/moved-away/kestrap-link"));
        QVERIFY(writeFile(entryPath(), before));
        DesktopAutostart autostart = autostartFor(running);
        const Result<bool> followed = autostart.followExecutable();
        QVERIFY(!followed.ok);
        QVERIFY2(followed.error.contains(reason), qPrintable(followed.error));
        QCOMPARE(readFile(entryPath()), before);

        // Switched on from the menu, the same copy writes nothing, and the mark stays off.
        QVERIFY(QFile::remove(entryPath()));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^cannot turn on starting at login: ")));
        QCOMPARE(autostart.toggle(), false);
        QVERIFY(!QFileInfo::exists(entryPath()));
    }

    // Something other than a file where the entry goes is no entry: a FIFO there is not opened,
    // which would block start-up until something wrote to it.
    void aFifoIsNoEntry()
    {
        QVERIFY(QDir().mkpath(QFileInfo(entryPath()).absolutePath()));
        QCOMPARE(::mkfifo(QFile::encodeName(entryPath()).constData(), 0600), 0);
        DesktopAutostart autostart = autostartFor(QStringLiteral("/opt/k/kestrap-link"));
        QVERIFY(!autostart.isEnabled());
        // Said at start-up as any entry that cannot be read.
        const Result<bool> followed = autostart.followExecutable();
        QVERIFY(!followed.ok);
        QCOMPARE(followed.error, entryPath() + QStringLiteral(" cannot be read"));
    }

    // Where the entry cannot be written, nothing changes and a warning says why.
    void aWriteFailureChangesNothing()
    {
        QVERIFY(writeFile(m_dir.filePath(QStringLiteral("config/autostart")), "a file where the folder goes"));
        DesktopAutostart autostart = autostartFor(QStringLiteral("/opt/k/kestrap-link"));
        const Result<void> on = autostart.setEnabled(true);
        QVERIFY(!on.ok);
        QVERIFY2(on.error.contains(QLatin1String("config/autostart")), qPrintable(on.error));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^cannot turn on starting at login: ")));
        QCOMPARE(autostart.toggle(), false);
    }

    void trayItemSwitchesAndShowsTheTruth()
    {
        DesktopAutostart autostart = autostartFor(QStringLiteral("/opt/k/kestrap-link"));
        QWindow window;
        TrayController tray(&window, trayIcon(), QStringLiteral("Kestrap Link"), &autostart);
        QCOMPARE(menuIds(tray.menu()), (QStringList{"show", "autostart", "quit"}));
        QAction *item = tray.action(QStringLiteral("autostart"));
        QCOMPARE(item->text(), QStringLiteral("Start at login"));
        QVERIFY(item->isCheckable());
        QVERIFY(!item->isChecked());

        item->trigger(); // the path of a real menu selection
        QVERIFY(QFileInfo::exists(entryPath()));
        QVERIFY(item->isChecked());
        item->trigger();
        QVERIFY(!QFileInfo::exists(entryPath()));
        QVERIFY(!item->isChecked());

        // Changed behind the program's back: the mark follows when the menu opens.
        QVERIFY(writeFile(entryPath(), entryFor(QStringLiteral("/opt/k/kestrap-link"))));
        QVERIFY(!item->isChecked());
        emit tray.menu()->aboutToShow();
        QVERIFY(item->isChecked());
        QVERIFY(writeFile(entryPath(), entryFor(QStringLiteral("/opt/k/kestrap-link"), "Hidden=true\n")));
        emit tray.menu()->aboutToShow();
        QVERIFY(!item->isChecked());

        // A write that fails leaves the mark as the disk says.
        QVERIFY(QDir(m_dir.filePath(QStringLiteral("config"))).removeRecursively());
        QVERIFY(writeFile(m_dir.filePath(QStringLiteral("config/autostart")), "a file where the folder goes"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^cannot turn on starting at login: ")));
        item->trigger();
        QVERIFY(!item->isChecked());
    }

    void noItemWithoutAutostart()
    {
        QWindow window;
        TrayController tray(&window, trayIcon(), QStringLiteral("Kestrap Link"));
        QCOMPARE(menuIds(tray.menu()), (QStringList{"show", "quit"}));
        tray.selectMenuItem(QStringLiteral("autostart")); // nothing to switch, nothing happens
    }
};

QTEST_MAIN(TestAutostart)
#include "tst_autostart.moc"
