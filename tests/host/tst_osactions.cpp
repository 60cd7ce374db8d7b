// The two operating-system actions, run against recording stand-ins placed first on the search
// path: the exact argument vectors of both platforms, the start-failure texts, and that the
// commands never wait for their child.
#include "host/osactions.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/types.h>

using Invocation = OsActions::Invocation;
Q_DECLARE_METATYPE(std::function<Result<void>()>)

namespace {

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestOsActions : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_tmp.reset(new QTemporaryDir);
        QVERIFY(m_tmp->isValid());
        m_bin = m_tmp->filePath(QStringLiteral("bin"));
        m_records = m_tmp->filePath(QStringLiteral("records"));
        QVERIFY(QDir().mkpath(m_bin) && QDir().mkpath(m_records));
        m_oldPath = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(m_bin) + ':' + m_oldPath);
        qputenv("KESTRAP_RECORDS", QFile::encodeName(m_records));
        // Flatpak installations only where a test puts them.
        qputenv("FLATPAK_USER_DIR", QFile::encodeName(m_tmp->filePath(QStringLiteral("flatpak-user"))));
        qputenv("FLATPAK_SYSTEM_DIR", QFile::encodeName(m_tmp->filePath(QStringLiteral("flatpak-system"))));
    }

    void cleanup()
    {
        qputenv("PATH", m_oldPath);
        qunsetenv("KESTRAP_RECORDS");
        qunsetenv("KESTRAP_PROBE");
        qunsetenv("FLATPAK_USER_DIR");
        qunsetenv("FLATPAK_SYSTEM_DIR");
    }

    void startsExactlyTheseProcesses_data()
    {
        QTest::addColumn<std::function<Result<void>()>>("action");
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");

        const QString appleScript = QStringLiteral("tell app \"System Events\" to shut down");
        QCOMPARE(appleScript.size(), 37);
        QTest::newRow("macOS launch") << std::function<Result<void>()>([] {
            return OsActions::spawnDetached(OsActions::macLaunchObsInvocation());
        }) << "open" << QStringList{"-a", "OBS"};
        QTest::newRow("macOS shutdown") << std::function<Result<void>()>([] {
            return OsActions::spawnDetached(OsActions::macShutdownInvocation());
        }) << "osascript" << QStringList{"-e", appleScript};
#ifdef Q_OS_MACOS
        QTest::newRow("launch_obs here") << std::function<Result<void>()>([] { return OsActions().launchObs(); })
                                         << "open" << QStringList{"-a", "OBS"};
        QTest::newRow("shutdown_pc here") << std::function<Result<void>()>([] { return OsActions().shutdownPc(); })
                                          << "osascript" << QStringList{"-e", appleScript};
#else
        QTest::newRow("launch_obs here") << std::function<Result<void>()>([] { return OsActions().launchObs(); })
                                         << "obs" << QStringList{};
        QTest::newRow("shutdown_pc here") << std::function<Result<void>()>([] { return OsActions().shutdownPc(); })
                                          << "systemctl" << QStringList{"poweroff"};
#endif
    }

    void startsExactlyTheseProcesses()
    {
        QFETCH(std::function<Result<void>()>, action);
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);

        // The stand-in writes each argument NUL-terminated, then its folder and an inherited
        // variable, then a marker that it is done.
        writeStandIn(program,
            "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$KESTRAP_RECORDS/args\"\n"
            "printf '%s\\0' \"$PWD\" \"$KESTRAP_PROBE\" > \"$KESTRAP_RECORDS/env\"\n"
            ": > \"$KESTRAP_RECORDS/done\"\n");
        const QString cwd = QDir::currentPath();
        QVERIFY(QDir::setCurrent(m_tmp->path()));
        qputenv("KESTRAP_PROBE", "inherited value");
        const Result<void> result = action();
        QDir::setCurrent(cwd);
        QVERIFY2(result.ok, qPrintable(result.error));

        QTRY_VERIFY(QFileInfo::exists(m_records + QStringLiteral("/done")));
        QStringList recorded;
        const QList<QByteArray> parts = readBytes(m_records + QStringLiteral("/args")).split('\0');
        for (qsizetype i = 0; i + 1 < parts.size(); ++i)
            recorded << QString::fromUtf8(parts[i]);
        QCOMPARE(recorded, arguments);
        QCOMPARE(readBytes(m_records + QStringLiteral("/env")),
            QFile::encodeName(m_tmp->path()) + QByteArray("\0inherited value\0", 17));
    }

    void startFailureIsTheSystemMessage_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("presentButNotExecutable");
        QTest::addColumn<QString>("error");
        QTest::newRow("launch_obs, tool missing") << "launch_obs" << false << "No such file or directory (os error 2)";
        QTest::newRow("shutdown_pc, tool missing")
            << "shutdown_pc" << false << "No such file or directory (os error 2)";
        QTest::newRow("launch_obs, not executable") << "launch_obs" << true << "Permission denied (os error 13)";
    }

    void startFailureIsTheSystemMessage()
    {
        QFETCH(QString, command);
        QFETCH(bool, presentButNotExecutable);
        QFETCH(QString, error);

        // Only our folder on the search path, so the real tool cannot be found either.
        qputenv("PATH", QFile::encodeName(m_bin));
        if (presentButNotExecutable) {
            writeStandIn(OsActions::launchObsInvocation().program, ": > \"$KESTRAP_RECORDS/done\"\n");
            QVERIFY(QFile::setPermissions(m_bin + QLatin1Char('/') + OsActions::launchObsInvocation().program,
                QFile::ReadOwner | QFile::WriteOwner));
        }
        OsActions os;
        const Result<void> reply = command == QLatin1String("launch_obs") ? os.launchObs() : os.shutdownPc();
        QVERIFY(!reply.ok);
#ifndef Q_OS_MACOS
        // Not found anywhere: the text names both places that were looked at.
        if (command == QLatin1String("launch_obs") && !presentButNotExecutable) {
            QVERIFY2(reply.error.endsWith(QLatin1Char(' ') + error), qPrintable(reply.error));
            QVERIFY2(reply.error.contains(QLatin1String("obs on the search path")), qPrintable(reply.error));
            QVERIFY2(reply.error.contains(QLatin1String("Flatpak com.obsproject.Studio")), qPrintable(reply.error));
            return;
        }
#endif
        QCOMPARE(reply.error, error);
    }

#ifndef Q_OS_MACOS
    // OBS from the distribution first, the Flatpak build when that is all there is.
    void launchObsFindsTheFlatpak_data()
    {
        QTest::addColumn<bool>("obsOnPath");
        QTest::addColumn<QString>("installation"); // "", "flatpak-user" or "flatpak-system"
        QTest::addColumn<bool>("flatpakTool");
        QTest::addColumn<QString>("started"); // the recorded command line, or "" for a failure
        QTest::newRow("obs on the path") << true << "flatpak-user" << true << "obs";
        QTest::newRow("user Flatpak") << false << "flatpak-user" << true << "flatpak run com.obsproject.Studio";
        QTest::newRow("system Flatpak") << false << "flatpak-system" << true << "flatpak run com.obsproject.Studio";
        QTest::newRow("flatpak without OBS") << false << "" << true << "";
        QTest::newRow("OBS Flatpak without the tool") << false << "flatpak-user" << false << "";
    }

    void launchObsFindsTheFlatpak()
    {
        QFETCH(bool, obsOnPath);
        QFETCH(QString, installation);
        QFETCH(bool, flatpakTool);
        QFETCH(QString, started);
        qputenv("PATH", QFile::encodeName(m_bin));
        const QByteArray record = "printf '%s' \"${0##*/} $*\" > \"$KESTRAP_RECORDS/line\"\n";
        if (obsOnPath)
            writeStandIn(QStringLiteral("obs"), "printf '%s' obs > \"$KESTRAP_RECORDS/line\"\n");
        if (flatpakTool)
            writeStandIn(QStringLiteral("flatpak"), record);
        if (!installation.isEmpty())
            QVERIFY(QDir().mkpath(m_tmp->filePath(installation + QStringLiteral("/app/com.obsproject.Studio"))));

        const Result<void> result = OsActions().launchObs();
        if (started.isEmpty()) {
            QVERIFY(!result.ok);
            QVERIFY2(result.error.endsWith(QLatin1String("(os error 2)")), qPrintable(result.error));
            QVERIFY(result.error.contains(QLatin1String("com.obsproject.Studio")));
            return;
        }
        QVERIFY2(result.ok, qPrintable(result.error));
        QTRY_COMPARE(readBytes(m_records + QStringLiteral("/line")), started.toUtf8());
    }
#endif

    void doesNotWaitForTheChild()
    {
        // The child never ends by itself: the command can only have answered without waiting.
        writeStandIn(OsActions::launchObsInvocation().program,
            "exec 3> \"$KESTRAP_RECORDS/pid\"; printf '%s' $$ >&3; exec 3>&-\n"
            "exec </dev/null >/dev/null 2>&1\n"
            "exec sleep 1000\n");
        const Result<void> result = OsActions().launchObs();
        QVERIFY2(result.ok, qPrintable(result.error));

        QTRY_VERIFY(!readBytes(m_records + QStringLiteral("/pid")).isEmpty());
        const pid_t pid = readBytes(m_records + QStringLiteral("/pid")).toInt();
        QVERIFY(pid > 0);
        QCOMPARE(::kill(pid, 0), 0); // still running after the answer
        // Stop the sleeper we started, by its own process id.
        QCOMPARE(::kill(pid, SIGKILL), 0);
    }

#ifdef Q_OS_LINUX
    void finishedChildIsReaped()
    {
        writeStandIn(OsActions::launchObsInvocation().program,
            "exec 3> \"$KESTRAP_RECORDS/pid\"; printf '%s' $$ >&3; exec 3>&-\n");
        QVERIFY(OsActions().launchObs().ok);
        QTRY_VERIFY(!readBytes(m_records + QStringLiteral("/pid")).isEmpty());
        const QByteArray pid = readBytes(m_records + QStringLiteral("/pid"));
        // A child nobody waits for stays in the process table as a zombie.
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(QStringLiteral("/proc/") + QString::fromLatin1(pid)), 3000);
    }
#endif

private:
    void writeStandIn(const QString &name, const QByteArray &body)
    {
        QFile script(m_bin + QLatin1Char('/') + name);
        QVERIFY(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
        script.write("#!/bin/sh\n" + body);
        script.close();
        QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }

    std::unique_ptr<QTemporaryDir> m_tmp;
    QString m_bin;
    QString m_records;
    QByteArray m_oldPath;
};

QTEST_GUILESS_MAIN(TestOsActions)
#include "tst_osactions.moc"
