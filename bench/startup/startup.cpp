// The shipped host and page, instrumented: prints the wall-clock time of the main window's first
// frame, then its resident memory 5 s after the process started, and ends with status 0.
// run.sh takes the launch time itself, just before exec, so the figure covers everything from
// exec to pixels (dynamic linking, static initialisers, QML loading, first render). With
// KESTRAP_BENCH_END_AT_FIRST_FRAME set it ends right after that frame, for a profiler.

#include "host/config.h"
#include "host/desktop/host.h"
#include "procstatus.h"
#include "view/page.h"

#include <QCoreApplication>
#include <QFile>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>
#include <ctime>
#include <unistd.h>
#include <sys/resource.h>

Q_IMPORT_QML_PLUGIN(Kestrap_LinkPlugin)

namespace {

long long realtimeNs()
{
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

// Milliseconds since the kernel started this process (field 22 of /proc/self/stat, in clock
// ticks since boot), so the 5 s mark does not depend on when main() began.
double msSinceProcessStart()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    // Fields after the command name start at field 3.
    const double startTicks = fields.value(22 - 3).toDouble();
    timespec boot;
    clock_gettime(CLOCK_BOOTTIME, &boot);
    const double nowMs = boot.tv_sec * 1000.0 + boot.tv_nsec / 1e6;
    return nowMs - startTicks * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

// Processor time of every thread of the process so far: what the start-up cost the machine,
// whatever else ran meanwhile.
double cpuMs()
{
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) * 1e3
        + double(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e3;
}

} // namespace

int main(int argc, char **argv)
{
    PageFactory page = [](HostServices &services) {
        loadFrontEnd(services);
        QObject::connect(
            services.engine, &QQmlApplicationEngine::objectCreated, services.engine, [](QObject *object, const QUrl &) {
                auto *window = qobject_cast<QQuickWindow *>(object);
                if (!window)
                    return;
                auto connection = std::make_shared<QMetaObject::Connection>();
                *connection = QObject::connect(window, &QQuickWindow::frameSwapped, window, [connection] {
                    std::printf("first-frame-realtime-ns %lld\n", realtimeNs());
                    std::printf("first-frame-since-start-ms %.0f\n", msSinceProcessStart());
                    std::printf("first-frame-cpu-ms %.1f\n", cpuMs());
                    std::fflush(stdout);
                    QObject::disconnect(*connection);
                    // For a profiler: the run ends at its first frame.
                    if (qEnvironmentVariableIsSet("KESTRAP_BENCH_END_AT_FIRST_FRAME"))
                        QCoreApplication::exit(0);
                });
            });
        const int untilFiveSeconds = qMax(0, int(5000 - msSinceProcessStart()));
        QTimer::singleShot(untilFiveSeconds, [] {
            std::printf("rss-kib %lld\n", procStatusKiB("VmRSS"));
            std::fflush(stdout);
            QCoreApplication::exit(0);
        });
    };
    // The benchmark asks no update service: nothing it does may leave this machine.
    ConfigBuilder builder = [] {
        AppConfig config = buildAppConfig();
        config.updateEndpoint = QUrl();
        return config;
    };
    return runHost(argc, argv, builder, page, pageUrl());
}
