// The floor for bench/startup: a bare Qt Quick window of the program's size, with nothing of ours
// in it, drawn by the same renderer and timed the same way (first-frame-realtime-ns, then rss-kib
// 5 s after the process started). run.sh starts it alternately with the program, so both figures
// come from the same minutes of the same machine.

#include "procstatus.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTimer>

#include <cstdio>
#include <ctime>

namespace {

long long realtimeNs()
{
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

} // namespace

int main(int argc, char **argv)
{
    // The program draws with Qt Quick's software renderer unless told otherwise; so does this.
    if (!qEnvironmentVariableIsSet("QT_QUICK_BACKEND") && !qEnvironmentVariableIsSet("QSG_RHI_BACKEND"))
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication app(argc, argv);
    QQuickWindow window;
    window.setColor(QColor(0x0b, 0x0c, 0x10));
    window.resize(460, 720);
    QObject::connect(
        &window, &QQuickWindow::frameSwapped, &window,
        [] {
            std::printf("first-frame-realtime-ns %lld\n", realtimeNs());
            std::fflush(stdout);
            if (qEnvironmentVariableIsSet("KESTRAP_BENCH_END_AT_FIRST_FRAME"))
                QCoreApplication::exit(0);
        },
        Qt::SingleShotConnection);
    window.show();
    QTimer::singleShot(5000, &app, [] {
        std::printf("rss-kib %lld\n", procStatusKiB("VmRSS"));
        std::fflush(stdout);
        QCoreApplication::exit(0);
    });
    return QGuiApplication::exec();
}
