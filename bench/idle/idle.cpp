// Idle benchmark: the front end restored onto the "connected" screen with OBS identified, the
// cloud answering heartbeats every 30 s and a long-poll that stays open, for a given time.
// Prints, once a minute, the CPU share of one core over that minute and the resident memory.
//
//   kestrap-bench-idle [seconds]          default 600
//   kestrap-bench-idle --peers            (internal) serves the fakes and prints their URLs

#include "host/config.h"
#include "fakechatserver.h"
#include "fakecloudserver.h"
#include "fakepeers.h"
#include "fakeobsserver.h"
#include "controller/frontend.h"
#include "controller/linkcontroller.h"
#include "obs/obsclient.h"
#include "host/osactions.h"
#include "host/sessionstore.h"
#include "host/shell.h"
#include "procstatus.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>

namespace {

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.contains(QStringLiteral("--peers")))
        return serveFakePeers();
    const int seconds = args.size() > 1 ? args.at(1).toInt() : 600;

    QProcess peers;
    peers.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    peers.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--peers")});
    if (!peers.waitForReadyRead(10000)) {
        std::fprintf(stderr, "peers did not start\n");
        return 1;
    }
    const QStringList urls = QString::fromUtf8(peers.readLine()).trimmed().split(QLatin1Char(' '));

    QTemporaryDir dir;
    AppConfig config;
    config.obsUrl = QUrl(urls.value(0));
    config.cloudApiBaseUrl = QUrl(urls.value(1));
    config.chatEndpoint = QUrl(urls.value(2));
    config.dashboardBaseUrl = QUrl(QStringLiteral("https://dashboard.invalid"));
    config.dataDirOverride = dir.path();
    SessionStore store(config.identifier, dir.path());
    // Without the stored link the program would start unlinked and measure something else.
    if (const Result<void> saved =
            store.save(Session{QStringLiteral("bench"), QStringLiteral("123456"), QStringLiteral("benchchannel"),
                QStringLiteral("srv-bench"), QStringLiteral("tok-bench"), QStringLiteral("twitch")});
        !saved.ok)
        qFatal("the bench session was not saved: %s", qPrintable(saved.error));
    OsActions os;
    Shell shell(config);

    FrontEnd frontEnd(config, store, os, nullptr, &shell); // the real clock; no OBS settings of this machine
    frontEnd.start();
    LinkController *c = frontEnd.controller.get();

    QElapsedTimer clock;
    clock.start();
    while (!(c->screen() == LinkController::Screen::Connected && c->obsConnected())) {
        if (clock.elapsed() > 10000) {
            std::fprintf(stderr, "front end did not reach the connected screen\n");
            return 1;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    std::printf("connected after %lld ms; measuring %d s\n", clock.elapsed(), seconds);
    std::printf("minute  cpu%%_of_one_core  rss_kib\n");
    std::fflush(stdout);

    double lastCpu = cpuSeconds();
    qint64 lastWall = clock.elapsed();
    int minute = 0;
    const int samples = (seconds + 59) / 60;
    QTimer sampler;
    const int periodMs = seconds < 60 ? seconds * 1000 : 60000;
    sampler.setInterval(periodMs);
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        const double cpu = cpuSeconds();
        const qint64 wall = clock.elapsed();
        ++minute;
        std::printf("%6d  %17.4f  %7lld\n", minute, 100.0 * (cpu - lastCpu) / (double(wall - lastWall) / 1000.0),
            procStatusKiB("VmRSS"));
        std::fflush(stdout);
        lastCpu = cpu;
        lastWall = wall;
        if (minute >= samples)
            QCoreApplication::quit();
    });
    sampler.start();
    const int rc = QCoreApplication::exec();
    std::printf("still connected: %s, OBS identified: %s, log entries: %d\n",
        c->screen() == LinkController::Screen::Connected ? "yes" : "no", c->obsConnected() ? "yes" : "no",
        c->activityLog()->count());
    peers.closeWriteChannel();
    peers.kill();
    peers.waitForFinished(3000);
    return rc;
}
