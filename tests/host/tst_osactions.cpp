// The two operating-system actions, run against recording stand-ins placed first on the search
// path: the exact argument vectors of both platforms, the start-failure texts, and that the
// commands never wait for their child.
#include "host/commandchannel.h"
#include "host/osactions.h"
#include "host/sessionstore.h"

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
    }

    void cleanup()
    {
        qputenv("PATH", m_oldPath);
        qunsetenv("KESTRAP_RECORDS");
        qunsetenv("KESTRAP_PROBE");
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
        SessionStore store(QStringLiteral("com.kestrap.link"), m_tmp->filePath(QStringLiteral("data")));
        OsActions os;
        CommandChannel channel(&store, &os);
        const CommandReply reply = channel.invoke(command);
        QVERIFY(!reply.ok);
        QCOMPARE(reply.error, error);
    }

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
