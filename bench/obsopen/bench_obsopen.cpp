// The front end restores a link while OBS is not running and waits for it on the real clock.
// OBS (the fake, on loopback) then opens its port at a random moment, and the time until the
// controller has OBS identified is measured; OBS quits again and the next round begins. The goal
// for a streamer: identified within 5 seconds of OBS opening its port (the automatic attempts
// alone come every 30 seconds).

#include "controller/frontend.h"
#include "fakechatserver.h"
#include "fakecloudserver.h"
#include "fakeobsserver.h"
#include "fakeobssettings.h"
#include "fakesystemactions.h"
#include "host/config.h"
#include "memorysessionstorage.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QRandomGenerator>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {
// Runs the event loop until `done` holds or `timeoutMs` has passed; true when it held.
bool waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

void pause(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 20;

    FakeObsServer obs;
    FakeCloudServer cloud;
    FakeChatServer chat;
    obs.setPassword(QStringLiteral("obs-secret"));
    if (!obs.listen() || !cloud.listen() || !chat.listen()) {
        std::fprintf(stderr, "could not listen on loopback\n");
        return 1;
    }
    obs.stopListening();

    AppConfig config;
    config.obsUrl = obs.url();
    config.cloudApiBaseUrl = cloud.baseUrl();
    config.dashboardBaseUrl = QUrl(QStringLiteral("https://dashboard.invalid"));
    config.chatEndpoint = chat.url();
    MemorySessionStorage sessions;
    sessions.stored = Session{QStringLiteral("obs-secret"), QStringLiteral("123456"), QStringLiteral("mychannel"),
        QStringLiteral("srv-1"), QStringLiteral("tok-1"), QStringLiteral("twitch")};
    FakeSystemActions system;
    FakeObsSettings obsSettings;
    FrontEnd frontEnd(config, sessions, system, &obsSettings, nullptr, Clock::system());
    LinkController *c = frontEnd.controller.get();
    c->setChatSslConfiguration(chat.clientSslConfiguration());
    frontEnd.start();
    if (!waitUntil([&] { return c->screen() == LinkController::Screen::Connected; }, 20000)) {
        std::fprintf(stderr, "the restore did not reach the \"connected\" screen\n");
        return 1;
    }

    std::vector<double> seconds;
    int missed = 0;
    for (int round = 0; round < rounds; ++round) {
        // OBS opens at any moment of the watch's period, and of the 30-second countdown.
        pause(1000 + int(QRandomGenerator::global()->bounded(3000)));
        QElapsedTimer t;
        t.start();
        if (!obs.resumeListening()) {
            std::fprintf(stderr, "could not open the port again\n");
            return 1;
        }
        if (waitUntil([&] { return c->obsConnected(); }, 40000)) {
            seconds.push_back(double(t.elapsed()) / 1000.0);
            std::printf("round %2d: identified %.2f s after the port opened\n", round + 1, seconds.back());
        } else {
            ++missed;
            std::printf("round %2d: not identified within 40 s\n", round + 1);
        }
        std::fflush(stdout);
        // OBS quits: the port closes, then the connection.
        obs.stopListening();
        obs.closeAll(1001, QStringLiteral("OBS quit"));
        waitUntil([&] { return !c->obsConnected(); }, 5000);
    }

    std::sort(seconds.begin(), seconds.end());
    const auto within = std::count_if(seconds.begin(), seconds.end(), [](double s) { return s <= 5.0; });
    if (seconds.empty()) {
        std::printf("OBS was never identified\n");
        return 1;
    }
    std::printf("OBS opened its port %d times: identified after min %.2f s, median %.2f s, max %.2f s; "
                "%lld of %d within 5 s, %d not within 40 s\n",
        rounds, seconds.front(), seconds[seconds.size() / 2], seconds.back(), static_cast<long long>(within), rounds,
        missed);
    return 0;
}
