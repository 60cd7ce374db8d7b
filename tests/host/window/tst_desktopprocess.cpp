// The program as a desktop sees it, with real processes: its command line, a start without a
// display, one running copy per user (a later start, a copy killed without cleaning up, the
// restart into an update), a desktop without a tray, and its log file in the state folder.

#include "fakechatserver.h"
#include "fakecloudserver.h"
#include "fakeobsserver.h"
#include "host/sessionstore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>

namespace {

// One probe process with its own data and runtime folders, shared by the probes of one test.
class Desktop
{
public:
    Desktop()
    {
        QDir(m_tmp.path()).mkpath(QStringLiteral("data"));
        QDir(m_tmp.path()).mkpath(QStringLiteral("config"));
        QDir(m_tmp.path()).mkpath(QStringLiteral("state"));
        QDir(m_tmp.path()).mkpath(QStringLiteral("runtime"));
        QFile::setPermissions(runtime(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    QString data() const { return m_tmp.filePath(QStringLiteral("data")); }
    QString runtime() const { return m_tmp.filePath(QStringLiteral("runtime")); }
    QString appData() const { return data() + QStringLiteral("/com.kestrap.link"); }
    QString logPath() const { return m_tmp.filePath(QStringLiteral("state/com.kestrap.link/kestrap-link.log")); }

    QProcessEnvironment environment(bool display = true) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), data());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_tmp.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_STATE_HOME"), m_tmp.filePath(QStringLiteral("state")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime());
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("kestrap.*.info=true"));
        env.remove(QStringLiteral("KESTRAP_PROBE_MODE"));
        if (display) {
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        } else {
            env.remove(QStringLiteral("QT_QPA_PLATFORM"));
            env.remove(QStringLiteral("DISPLAY"));
            env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        }
        return env;
    }

    std::unique_ptr<QProcess> start(const QStringList &args, const QProcessEnvironment &env)
    {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(env);
        process->start(QStringLiteral(KESTRAP_HOST_PROBE), args);
        return process;
    }
    std::unique_ptr<QProcess> start(const QStringList &args) { return start(args, environment()); }

    QByteArray log() const
    {
        QFile file(logPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    QTemporaryDir m_tmp;
};

struct Finished
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

Finished finish(QProcess &process)
{
    Finished run;
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished(5000);
        run.err = "the probe did not end";
        return run;
    }
    if (process.exitStatus() == QProcess::NormalExit)
        run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

// Waits for a line on a running probe's standard output; keeps what was read in `seen`.
bool waitForLine(QProcess &process, const QByteArray &line, QByteArray &seen)
{
    for (int i = 0; i < 300 && !seen.contains(line); ++i) {
        process.waitForReadyRead(100);
        seen += process.readAllStandardOutput();
        if (process.state() == QProcess::NotRunning) {
            seen += process.readAllStandardOutput();
            break;
        }
    }
    return seen.contains(line);
}

void stop(QProcess &process)
{
    process.terminate();
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

// Runs an X tool against a display and answers its standard output.
QByteArray x11Tool(const QString &display, const QString &program, const QStringList &args)
{
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    tool.setProcessEnvironment(env);
    tool.start(program, args);
    if (!tool.waitForFinished(20000)) {
        tool.kill();
        tool.waitForFinished(5000);
        return {};
    }
    return tool.readAllStandardOutput();
}

// A virtual X display with a real window manager that has a system tray (IceWM), ended with
// the test.
class X11Desktop
{
public:
    X11Desktop()
    {
        m_server.start(QStringLiteral("Xvfb"),
            {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        QByteArray number;
        for (int i = 0; i < 300 && !number.contains('\n') && m_server.state() != QProcess::NotRunning; ++i) {
            m_server.waitForReadyRead(100);
            number += m_server.readAllStandardOutput();
        }
        if (!number.contains('\n'))
            return;
        m_display = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_display);
        env.insert(QStringLiteral("HOME"), m_home.path());
        m_windowManager.setProcessEnvironment(env);
        m_windowManager.start(QStringLiteral("icewm"), {});
    }
    ~X11Desktop()
    {
        for (QProcess *process : {&m_windowManager, &m_server}) {
            process->terminate();
            if (!process->waitForFinished(10000)) {
                process->kill();
                process->waitForFinished(5000);
            }
        }
    }
    QString display() const { return m_display; }

private:
    QTemporaryDir m_home;
    QProcess m_server;
    QProcess m_windowManager;
    QString m_display;
};

} // namespace

class TestDesktopProcess : public QObject
{
    Q_OBJECT

private slots:
    // --help and --version need no display; anything else it does not know ends with status 2.
    void commandLine_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("out");
        QTest::addColumn<QByteArray>("err");
        QTest::newRow("--version") << QStringList{"--version"} << 0 << QByteArray("Kestrap Link 0.5.0\n")
                                   << QByteArray();
        QTest::newRow("--help") << QStringList{"--help"} << 0 << QByteArray("--hidden") << QByteArray();
        QTest::newRow("-h") << QStringList{"-h"} << 0 << QByteArray("--version") << QByteArray();
        QTest::newRow("unknown option") << QStringList{"--bogus"} << 2 << QByteArray()
                                        << QByteArray("unknown option '--bogus'");
        QTest::newRow("unknown option after a good one")
            << QStringList{"--hidden", "-x"} << 2 << QByteArray() << QByteArray("unknown option '-x'");
        QTest::newRow("stray argument") << QStringList{"session.json"} << 2 << QByteArray()
                                        << QByteArray("unexpected argument 'session.json'");
        QTest::newRow("Qt option without its value")
            << QStringList{"-platform"} << 2 << QByteArray() << QByteArray("'-platform' needs a value");
    }

    void commandLine()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QByteArray, out);
        QFETCH(QByteArray, err);
        Desktop desktop;
        auto probe = desktop.start(args, desktop.environment(false));
        const Finished run = finish(*probe);
        QCOMPARE(run.exitCode, exitCode);
        if (!out.isEmpty())
            QVERIFY2(run.out.contains(out), run.out + run.err);
        if (exitCode == 0) {
            QVERIFY2(run.err.isEmpty(), run.err);
        } else {
            QVERIFY(run.out.isEmpty());
            QCOMPARE(run.err.count('\n'), 1);
            QVERIFY2(run.err.contains(err), run.err);
        }
    }

    // --help and a command line it cannot understand answer in the system's language, before any
    // display is opened.
    void commandLineSpeaksTheLanguage_data()
    {
        QTest::addColumn<QString>("language"); // LANGUAGE
        QTest::addColumn<QString>("lang"); // LANG
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("expected");
        QTest::newRow("German help") << "de"
                                     << "C.UTF-8" << QStringList{"--help"} << 0
                                     << "  --hidden   im Infobereich starten, ohne das Fenster anzuzeigen\n";
        QTest::newRow("German from LANG, region and codeset")
            << ""
            << "de_AT.UTF-8" << QStringList{"--help"} << 0 << "Aufruf: ";
        QTest::newRow("German error") << "de"
                                      << "C.UTF-8" << QStringList{"--bogus"} << 2
                                      << ": unbekannte Option „--bogus“ (siehe --help)\n";
        QTest::newRow("Japanese help") << "ja"
                                       << "C.UTF-8" << QStringList{"--help"} << 0 << "オプション:";
        QTest::newRow("English help") << "en_US"
                                      << "de_DE.UTF-8" << QStringList{"--help"} << 0
                                      << "  --hidden   start in the tray without showing the window\n";
        QTest::newRow("English error") << "en_US"
                                       << "de_DE.UTF-8" << QStringList{"--bogus"} << 2
                                       << ": unknown option '--bogus' (see --help)\n";
    }

    void commandLineSpeaksTheLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, lang);
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, expected);
        Desktop desktop;
        QProcessEnvironment env = desktop.environment(false);
        env.remove(QStringLiteral("LC_ALL"));
        env.remove(QStringLiteral("LC_MESSAGES"));
        env.insert(QStringLiteral("LANGUAGE"), language);
        env.insert(QStringLiteral("LANG"), lang);
        auto probe = desktop.start(args, env);
        const Finished run = finish(*probe);
        QCOMPARE(run.exitCode, exitCode);
        const QString said = QString::fromUtf8(exitCode == 0 ? run.out : run.err);
        QVERIFY2(said.contains(expected), qPrintable(said));
    }

    // Instead of Qt's abort and its paragraph: one line, status 1, and the reason in the log.
    void noDisplayIsOneLineAndStatusOne_data()
    {
        QTest::addColumn<QString>("display");
        QTest::newRow("no display set") << QString();
        QTest::newRow("display that does not answer") << QStringLiteral(":97");
    }

    void noDisplayIsOneLineAndStatusOne()
    {
        QFETCH(QString, display);
        Desktop desktop;
        QProcessEnvironment env = desktop.environment(false);
        if (!display.isEmpty())
            env.insert(QStringLiteral("DISPLAY"), display);
        auto probe = desktop.start({}, env);
        const Finished run = finish(*probe);
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.err.count('\n'), 1);
        QVERIFY2(run.err.startsWith("kestrap-link: cannot start: no display could be opened"), run.err);
        if (!display.isEmpty())
            QVERIFY2(run.err.contains(display.toUtf8()), run.err);
        QVERIFY2(desktop.log().contains("no display could be opened"), desktop.log());
    }

    // A second start hands over and ends with 0; the running copy comes forward, unless the
    // later start only asked for the tray.
    void laterStartBringsTheRunningCopyForward()
    {
        Desktop desktop;
        auto first = desktop.start({QStringLiteral("watch"), QStringLiteral("--hidden")});
        QByteArray firstOut;
        QVERIFY2(waitForLine(*first, "probe: running\n", firstOut), firstOut + first->readAllStandardError());
        QVERIFY(!firstOut.contains("window shown"));

        auto autostart = desktop.start({QStringLiteral("watch"), QStringLiteral("--hidden")});
        Finished run = finish(*autostart);
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(!run.out.contains("probe: running"), run.out); // it never became a program
        first->waitForReadyRead(200);
        firstOut += first->readAllStandardOutput();
        QVERIFY2(!firstOut.contains("window shown"), firstOut);

        auto second = desktop.start({});
        run = finish(*second);
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.err.isEmpty(), run.err);
        QVERIFY2(waitForLine(*first, "probe: window shown\n", firstOut), firstOut);
        QCOMPARE(first->state(), QProcess::Running);
        QVERIFY(desktop.log().contains("another start was handed over"));
        stop(*first);
    }

    // A copy killed without cleaning up leaves its lock and socket behind; they do not block.
    void killedCopyDoesNotBlockTheNextStart()
    {
        Desktop desktop;
        auto first = desktop.start({QStringLiteral("watch")});
        QByteArray out;
        QVERIFY2(waitForLine(*first, "probe: running\n", out), out);
        first->kill();
        QVERIFY(first->waitForFinished(10000));
        QVERIFY(QFileInfo::exists(desktop.runtime() + QStringLiteral("/com.kestrap.link.lock")));

        auto next = desktop.start({QStringLiteral("watch")});
        QByteArray nextOut;
        QVERIFY2(waitForLine(*next, "probe: running\n", nextOut), nextOut + next->readAllStandardError());
        QCOMPARE(next->state(), QProcess::Running);

        // And it is the running copy now: a later start hands over to it.
        auto later = desktop.start({});
        QCOMPARE(finish(*later).exitCode, 0);
        stop(*next);
    }

    // The restart into an update starts the program again with the same arguments before the
    // old one ends; the new process must become the running copy, not hand over and vanish.
    void restartIntoUpdateIsNotASecondCopy()
    {
        Desktop desktop;
        auto old = desktop.start({QStringLiteral("restart-once"), QStringLiteral("--hidden")});
        const Finished run = finish(*old);
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.out.contains("probe: restarting"), run.out + run.err);

        const QString report = desktop.appData() + QStringLiteral("/restarted.txt");
        QTRY_VERIFY2_WITH_TIMEOUT(QFileInfo(report).size() > 0, desktop.log(), 20000);
        QFile file(report);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> fields = file.readAll().split(' ');
        QCOMPARE(fields.value(1), QByteArray("--hidden"));
        const qint64 pid = fields.value(0).toLongLong();
        QVERIFY(pid > 0 && pid != old->processId());
        // The successor quits by itself; it must not be left behind.
        QTRY_VERIFY_WITH_TIMEOUT(::kill(pid_t(pid), 0) != 0, 20000);
        // Both said why they ended, in the one log file.
        const QByteArray log = desktop.log();
        QCOMPARE(log.count("quitting: restarting into the update, "), 1);
        QCOMPARE(log.count("quitting: Quit chosen in the tray menu\n"), 1);
        QVERIFY2(log.indexOf("quitting: restarting") < log.indexOf("quitting: Quit chosen"), log);
    }

    // On a real X desktop with a window manager and its system tray, the tray icon's menu opens
    // on the secondary button every time, whether it was closed with Escape or a click elsewhere.
    void trayMenuOpensEveryTimeOnARealDesktop()
    {
        for (const char *tool : {"Xvfb", "icewm", "xdotool"}) {
            if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
                QSKIP(qPrintable(QStringLiteral("%1 is not installed (scripts/setup installs it)").arg(tool)));
        }
        X11Desktop x11;
        QVERIFY2(!x11.display().isEmpty(), "Xvfb did not start");
        Desktop desktop;
        QProcessEnvironment env = desktop.environment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("DISPLAY"), x11.display());
        auto probe = desktop.start({QStringLiteral("watch")}, env);
        const auto ended = qScopeGuard([&probe] { stop(*probe); });
        QByteArray seen;
        QVERIFY2(waitForLine(*probe, "probe: running\n", seen), seen + probe->readAllStandardError());

        // The icon is the program's small window, once the tray has embedded it.
        QByteArray icon;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                const QList<QByteArray> ids = x11Tool(x11.display(), QStringLiteral("xdotool"),
                    {QStringLiteral("search"), QStringLiteral("--classname"), QStringLiteral("kestrap-host-probe")})
                                                  .split('\n');
                for (const QByteArray &id : ids) {
                    const QByteArray geometry = x11Tool(x11.display(), QStringLiteral("xdotool"),
                        {QStringLiteral("getwindowgeometry"), QString::fromLatin1(id)});
                    static const QRegularExpression small(QStringLiteral("Geometry: (\\d+)x(\\d+)"));
                    const QRegularExpressionMatch match = small.match(QString::fromLatin1(geometry));
                    const int width = match.captured(1).toInt();
                    if (match.hasMatch() && width > 4 && width <= 64 && match.captured(2).toInt() <= 64) {
                        icon = id;
                        return true;
                    }
                }
                return false;
            }(),
            30000);

        const auto saw = [&](const QByteArray &line, qsizetype count, int ms) {
            return QTest::qWaitFor(
                [&] {
                    probe->waitForReadyRead(50);
                    seen += probe->readAllStandardOutput();
                    return seen.count(line) > count;
                },
                ms);
        };
        for (const QString &closeWith : {QStringLiteral("Escape"), QStringLiteral("click"), QStringLiteral("Escape")}) {
            // A press that comes while X still hands the pointer to the menu that just closed is
            // not the icon's; the user presses again, and so does the test. Before the mend the
            // menu never opened again, however often.
            const qsizetype shown = seen.count("probe: tray menu shown\n");
            bool opened = false;
            for (int press = 0; press < 10 && !opened; ++press) {
                x11Tool(x11.display(), QStringLiteral("xdotool"),
                    {QStringLiteral("mousemove"), QStringLiteral("--window"), QString::fromLatin1(icon),
                        QStringLiteral("8"), QStringLiteral("8"), QStringLiteral("click"), QStringLiteral("3")});
                opened = saw("probe: tray menu shown\n", shown, 2000);
            }
            QVERIFY2(opened, seen);
            const qsizetype hidden = seen.count("probe: tray menu hidden\n");
            if (closeWith == QLatin1String("Escape"))
                x11Tool(x11.display(), QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")});
            else
                x11Tool(x11.display(), QStringLiteral("xdotool"),
                    {QStringLiteral("mousemove"), QStringLiteral("600"), QStringLiteral("400"), QStringLiteral("click"),
                        QStringLiteral("1")});
            QVERIFY2(saw("probe: tray menu hidden\n", hidden, 20000), seen);
        }
    }

    // A signal (a service manager, the session ending, Control-C in a terminal, the terminal
    // closing) ends the program the way Quit does, and the log file says which one it was.
    void signalsEndItCleanly_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QByteArray>("name");
        QTest::newRow("SIGTERM") << int(SIGTERM) << QByteArray("SIGTERM");
        QTest::newRow("SIGINT") << int(SIGINT) << QByteArray("SIGINT");
        QTest::newRow("SIGHUP") << int(SIGHUP) << QByteArray("SIGHUP");
    }
    void signalsEndItCleanly()
    {
        QFETCH(int, number);
        QFETCH(QByteArray, name);
        Desktop desktop;
        auto probe = desktop.start({QStringLiteral("watch")});
        QByteArray seen;
        QVERIFY2(waitForLine(*probe, "probe: running\n", seen), seen + probe->readAllStandardError());
        QCOMPARE(::kill(pid_t(probe->processId()), number), 0);
        const Finished run = finish(*probe);
        QVERIFY2(run.exitCode == 0, run.err.constData());
        const QByteArray log = desktop.log();
        QCOMPARE(log.count("quitting:"), 1);
        QVERIFY2(log.contains(" info kestrap.host: quitting: received " + name + "\n"), log);
        QVERIFY2(log.indexOf("quitting:") < log.indexOf("ended with status 0"), log);
    }

    // The software renderer unless the user chose through Qt's own switch.
    void softwareRendererUnlessChosen_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QByteArray>("said");
        QTest::newRow("nothing chosen") << QString() << QByteArray("drawing with the software renderer");
        QTest::newRow("software chosen") << QStringLiteral("software")
                                         << QByteArray("drawing with the software renderer");
    }

    void softwareRendererUnlessChosen()
    {
        QFETCH(QString, backend);
        QFETCH(QByteArray, said);
        Desktop desktop;
        QProcessEnvironment env = desktop.environment();
        env.remove(QStringLiteral("QT_QUICK_BACKEND"));
        env.remove(QStringLiteral("QSG_RHI_BACKEND"));
        if (!backend.isEmpty())
            env.insert(QStringLiteral("QT_QUICK_BACKEND"), backend);
        auto probe = desktop.start({QStringLiteral("watch")}, env);
        QByteArray out;
        QVERIFY2(waitForLine(*probe, "probe: running\n", out), out);
        QTRY_VERIFY2_WITH_TIMEOUT(desktop.log().contains(said), desktop.log(), 20000);
        stop(*probe);
    }

    // Linked and connected with every diagnostic on, neither the OBS password nor the link token
    // reaches the log file or standard error.
    void logKeepsNoSecrets()
    {
        const QString password = QStringLiteral("obs-pass-7319");
        const QString token = QStringLiteral("tok-secret-5521");
        FakeObsServer obs;
        obs.setPassword(password);
        FakeCloudServer cloud;
        FakeChatServer chat;
        QVERIFY(obs.listen() && cloud.listen() && chat.listen());

        Desktop desktop;
        SessionStore store(QStringLiteral("com.kestrap.link"), desktop.appData());
        QVERIFY(store
                    .save(Session{password, QStringLiteral("123456"), QStringLiteral("benchchannel"),
                        QStringLiteral("srv-1"), token, QStringLiteral("twitch")})
                    .ok);
        QProcessEnvironment env = desktop.environment();
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("*.debug=true;qt.*.debug=false"));
        env.insert(QStringLiteral("KESTRAP_PROBE_PEERS"),
            QStringList{obs.url().toString(), cloud.baseUrl().toString(), chat.url().toString()}.join(
                QLatin1Char(' ')));
        auto probe = desktop.start({QStringLiteral("watch")}, env);
        QTRY_VERIFY_WITH_TIMEOUT(obs.identifiedCount() >= 1, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(cloud.count(FakeCloudServer::Heartbeat) >= 1, 20000);
        QVERIFY(cloud.requests(FakeCloudServer::Heartbeat).first().body.contains(token.toUtf8()));
        stop(*probe);
        const QByteArray err = probe->readAllStandardError();
        const QByteArray log = desktop.log();
        QVERIFY2(log.contains("kestrap."), log); // the diagnostics were there
        for (const QString &secret : {password, token}) {
            QVERIFY2(!log.contains(secret.toUtf8()), log);
            QVERIFY2(!err.contains(secret.toUtf8()), err);
        }
    }

    // The log lives in the state folder: a fresh start leaves the data folder alone.
    void freshStartLogsInTheStateFolder()
    {
        Desktop desktop;
        auto probe = desktop.start({QStringLiteral("quit-from-tray")});
        const Finished run = finish(*probe);
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(desktop.log().contains("Kestrap Link 0.5.0 started"), desktop.log());
        QVERIFY2(desktop.log().contains("quitting: Quit chosen in the tray menu\n"), desktop.log());
        QCOMPARE(QDir(desktop.data()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    }

    // The log an earlier version kept beside session.json moves to the state folder, and the
    // program goes on writing after what it said then.
    void earlierLogMovesToTheStateFolder()
    {
        Desktop desktop;
        QVERIFY(QDir().mkpath(desktop.appData()));
        const QByteArray earlier = "2025-01-01T10:00:00.000Z info kestrap.host: said by an earlier version\n";
        const QByteArray older = "2024-12-31T10:00:00.000Z info kestrap.host: older still\n";
        for (const auto &[name, content] :
            {std::pair{"/kestrap-link.log", earlier}, std::pair{"/kestrap-link.log.1", older}}) {
            QFile file(desktop.appData() + QLatin1String(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.write(content) == content.size());
        }
        auto probe = desktop.start({QStringLiteral("quit-from-tray")});
        const Finished run = finish(*probe);
        QCOMPARE(run.exitCode, 0);
        const QByteArray log = desktop.log();
        QVERIFY2(log.startsWith(earlier), log);
        QVERIFY2(log.contains("log file moved here from " + desktop.appData().toUtf8()), log);
        QVERIFY2(log.indexOf("Kestrap Link 0.5.0 started") > 0, log);
        QFile previous(desktop.logPath() + QStringLiteral(".1"));
        QVERIFY(previous.open(QIODevice::ReadOnly));
        QCOMPARE(previous.readAll(), older);
        QVERIFY(!QFileInfo::exists(desktop.appData()));
    }

    // Without a tray a closed window is minimised, said once on standard error and in the log.
    void desktopWithoutTray()
    {
        Desktop desktop;
        auto probe = desktop.start({QStringLiteral("no-tray")});
        const Finished run = finish(*probe);
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.out.contains("probe: window minimised"), run.out + run.err);
        const QByteArray said = "No system tray is available";
        QCOMPARE(run.err.count(said), 1);
        const QByteArray log = desktop.log();
        QCOMPARE(log.count(said), 1);
        QVERIFY2(log.contains("Kestrap Link 0.5.0 started"), log);
        QCOMPARE(QFile::permissions(desktop.logPath()) & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
            QFileDevice::Permissions());
    }
};

QTEST_GUILESS_MAIN(TestDesktopProcess)
#include "tst_desktopprocess.moc"
