// The relay source's costs against the fakes on loopback, each fake on a thread of its own:
//  1. classifyRelaySource with 200 media inputs in OBS (1 + 200 requests, one at a time);
//  2. the relay card's refresh, from its trigger to "ready", with 5 media inputs.

#include "cloud/cloudapi.h"
#include "fakeclock.h"
#include "fakecloudserver.h"
#include "fakeobsserver.h"
#include "obs/obsclient.h"
#include "relay/relaycard.h"
#include "relay/relaysource.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSignalSpy>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
// The URL the fake cloud answers as the relay's read URL; exactly one seeded input carries it and
// is marked as managed.
const QString kRead = QStringLiteral("srt://127.0.0.1:9000?streamid=bench");

// Remembers nothing, so every run has no remembered input.
class NoStore : public KnownInputStore
{
public:
    std::optional<QString> read(const QString &) override { return std::nullopt; }
    void write(const QString &, const QString &) override { }
};

// Takes its samples by value and sorts that copy; with 30 runs, p90 is entry 26 (0.9 * 29,
// truncated) and min and max are the ends.
void report(const char *name, std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    const auto at = [&](double q) { return ms[size_t(q * double(ms.size() - 1))]; };
    std::printf("%-44s runs %4zu  median %8.2f ms  p90 %8.2f ms  min %8.2f ms  max %8.2f ms\n", name, ms.size(),
        at(0.5), at(0.9), at(0.0), at(1.0));
}

// Moves the object to the thread and runs setup there, blocking until it returns; the whole
// program exits if setup fails. The object must have no parent to be moved.
template<typename T>
T *onThread(QThread &thread, T *object, const std::function<bool(T *)> &setup)
{
    object->moveToThread(&thread);
    bool ok = false;
    QMetaObject::invokeMethod(
        object, [&] { ok = setup(object); }, Qt::BlockingQueuedConnection);
    if (!ok) {
        std::fprintf(stderr, "fake server did not start\n");
        std::exit(1);
    }
    return object;
}

void seed(FakeObsServer *obs, int inputs)
{
    for (int i = 0; i < inputs; ++i) {
        QJsonObject settings{
            {QStringLiteral("input"), QStringLiteral("srt://127.0.0.1:%1?streamid=s%1").arg(9100 + i)}};
        // The middle input (index 100 of 200, index 2 of 5) is replaced by the managed one with
        // kRead.
        if (i == inputs / 2)
            settings = QJsonObject{{QStringLiteral("input"), kRead}, {QStringLiteral("kestrap_managed"), true},
                {QStringLiteral("kestrap_applied_url"), kRead}};
        obs->addInput(QStringLiteral("Media %1").arg(i), QStringLiteral("ffmpeg_source"), settings);
    }
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // At least one run; 30 when no count is given.
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 30;
    QThread serverThread;
    serverThread.start();

    // 1. Classification with 200 media inputs.
    {
        auto *obs = onThread<FakeObsServer>(serverThread, new FakeObsServer, [](FakeObsServer *s) {
            seed(s, 200);
            return s->listen();
        });
        ObsClient client;
        if (!obsAwait(client.open(obs->url(), {}, {{QStringLiteral("rpcVersion"), 1}})).ok())
            return 1;
        std::vector<double> ms;
        for (int i = 0; i < runs; ++i) {
            QElapsedTimer t;
            t.start();
            // Each run waits up to 60 s; any result other than Ok ends the benchmark with status
            // 1.
            const auto out = obsAwait(classifyRelaySource(RelayObs(&client), Relay{kRead}, std::nullopt), 60000);
            ms.push_back(double(t.nsecsElapsed()) / 1e6);
            if (!out.ok() || out.value->kind != RelaySourceStatus::Kind::Ok) {
                std::fprintf(stderr, "classification failed\n");
                return 1;
            }
        }
        report("classify, 200 media inputs (201 requests)", ms);
        obsAwait(client.close());
        // Deleted on the server thread, where it lives.
        QMetaObject::invokeMethod(
            obs, [obs] { delete obs; }, Qt::BlockingQueuedConnection);
    }

    // 2. The card's refresh to "ready" with 5 media inputs (cloud call + 6 OBS requests).
    {
        auto *obs = onThread<FakeObsServer>(serverThread, new FakeObsServer, [](FakeObsServer *s) {
            seed(s, 5);
            return s->listen();
        });
        auto *cloud = onThread<FakeCloudServer>(serverThread, new FakeCloudServer, [](FakeCloudServer *s) {
            // The cloud answers kRead as the relay's read URL, the one that the managed seeded
            // input carries.
            s->setAnswer(FakeCloudServer::RelaySource,
                CloudAnswer::json({{QStringLiteral("relay"), QJsonObject{{QStringLiteral("readUrl"), kRead}}}}));
            return s->listen();
        });
        ObsClient client;
        if (!obsAwait(client.open(obs->url(), {}, {{QStringLiteral("rpcVersion"), 1}})).ok())
            return 1;
        CloudApi api(cloud->baseUrl());
        FakeClock clock;
        RemovedInputs removedInputs(client);
        // The credentials callback always gives the same fixed values.
        RelayCard card(client, removedInputs, api, clock, std::make_shared<NoStore>(),
            [] {
                return RelayCredentials{QStringLiteral("srv"), QStringLiteral("tok")};
            },
            QUrl(), {});
        QSignalSpy finished(&card, &RelayCard::refreshFinished);
        card.start(true, 0);
        // Its time is not recorded; the loop below measures only later refreshes.
        finished.wait(10000); // warm-up: the first connection to the cloud
        std::vector<double> ms;
        // Five times as many refreshes as classification runs, e.g. 150 by default.
        for (int i = 0; i < runs * 5; ++i) {
            // The count taken before tryAgain lets each iteration wait for its own refreshFinished
            // and not for an earlier one.
            const int before = int(finished.count());
            QElapsedTimer t;
            t.start();
            card.tryAgain();
            // Blocks in the event loop until the next signal arrives; there is no timeout here.
            while (finished.count() == before)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            ms.push_back(double(t.nsecsElapsed()) / 1e6);
            if (card.status() != RelayCard::Status::Ok) {
                std::fprintf(stderr, "refresh did not reach ready/ok\n");
                return 1;
            }
        }
        report("card refresh to \"ready\", 5 media inputs", ms);
        obsAwait(client.close());
        QMetaObject::invokeMethod(
            obs, [obs] { delete obs; }, Qt::BlockingQueuedConnection);
        QMetaObject::invokeMethod(
            cloud, [cloud] { delete cloud; }, Qt::BlockingQueuedConnection);
    }
    // Both fakes were deleted on this thread before it is stopped.
    serverThread.quit();
    serverThread.wait();
    return 0;
}
