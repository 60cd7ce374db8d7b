// ObsClient against FakeObsServer on loopback, the server on a thread of its own:
//  1. sequential `call` round trips (one outstanding at a time),
//  2. the same with 1,000 calls outstanding at once,
//  3. incoming events dispatched to one listener.

#include "fakeobsserver.h"
#include "obs/obsclient.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
// With these counts the concurrent run gives each of the 1,000 chains 100 calls (100000 / 1000),
// so both runs make the same 100,000 calls.
constexpr int kCalls = 100000;
constexpr int kOutstanding = 1000;
constexpr int kEvents = 100000;
const QString kRequest = QStringLiteral("GetStreamStatus");

// Shared by every chain of one runChains call: pending counts the chains still running, and the
// last one to finish quits loop.
struct Run
{
    std::vector<qint64> latenciesNs;
    qint64 totalNs = 0;
    int failures = 0;
    int pending = 0;
    QEventLoop *loop = nullptr;
};

// Latencies are sorted and a quantile q is read at index q * (n - 1), so with 100,000 calls p99 is
// entry 98,999 and at(1.0) is the maximum; the rate divides by the run's wall time, not by the sum
// of latencies.
void report(const char *name, Run &run)
{
    std::sort(run.latenciesNs.begin(), run.latenciesNs.end());
    const auto at = [&](double q) { return run.latenciesNs[size_t(q * double(run.latenciesNs.size() - 1))] / 1000.0; };
    std::printf("%-34s %8zu calls  %9.0f calls/s  p50 %8.1f us  p99 %8.1f us  max %9.1f us  failures %d\n", name,
        run.latenciesNs.size(), double(run.latenciesNs.size()) / (double(run.totalNs) / 1e9), at(0.5), at(0.99),
        at(1.0), run.failures);
}

// One chain of calls, each started when the previous one has its answer.
QCoro::Task<> chain(ObsClient *client, int count, Run *run)
{
    // Restarted before each call, so every entry is one round trip; a call that failed still
    // records its time.
    QElapsedTimer t;
    for (int i = 0; i < count; ++i) {
        t.start();
        try {
            co_await client->call(kRequest);
        } catch (const Failure &) {
            ++run->failures;
        }
        run->latenciesNs.push_back(t.nsecsElapsed());
    }
    // loop is checked because a chain may finish before runChains has set it.
    if (--run->pending == 0 && run->loop)
        run->loop->quit();
}

Run runChains(ObsClient &client, int chains, int callsPerChain)
{
    Run run;
    run.latenciesNs.reserve(size_t(chains) * size_t(callsPerChain));
    run.pending = chains;
    QEventLoop loop;
    run.loop = &loop;
    QElapsedTimer total;
    total.start();
    // The chains are only started here; their answers arrive while the loop below runs.
    for (int i = 0; i < chains; ++i)
        chain(&client, callsPerChain, &run);
    // If every chain already finished, nothing would quit the loop, so exec is skipped.
    if (run.pending > 0)
        loop.exec();
    run.totalNs = total.nsecsElapsed();
    return run;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);

    QThread serverThread;
    serverThread.start();
    // Unparented so it can move to the server thread; the blocking queued call runs listen there
    // and makes main wait for its result.
    auto *server = new FakeObsServer;
    server->moveToThread(&serverThread);
    bool listening = false;
    QMetaObject::invokeMethod(
        server, [&] { listening = server->listen(); }, Qt::BlockingQueuedConnection);
    if (!listening) {
        std::fprintf(stderr, "fake server did not listen\n");
        return 1;
    }

    ObsClient client;
    const auto connected = obsAwait(client.open(server->url(), QString(), {{QStringLiteral("rpcVersion"), 1}}));
    if (!connected.ok()) {
        std::fprintf(stderr, "connect failed\n");
        return 1;
    }

    // Warm-up, so that allocations and the socket buffers have settled.
    runChains(client, 1, 2000);
    // Run on the server's thread, and finished before the next run starts.
    QMetaObject::invokeMethod(
        server, [server] { server->clearRequests(); }, Qt::BlockingQueuedConnection);

    Run sequential = runChains(client, 1, kCalls);
    report("sequential call round trips", sequential);
    QMetaObject::invokeMethod(
        server, [server] { server->clearRequests(); }, Qt::BlockingQueuedConnection);

    Run concurrent = runChains(client, kOutstanding, kCalls / kOutstanding);
    report("1,000 calls outstanding at once", concurrent);

    // Events: the server writes a ready-made frame kEvents times; the clock runs from the first
    // write until the listener has seen the last one.
    int received = 0;
    QEventLoop eventLoop;
    // Only StreamStateChanged events with outputActive true count, and the loop quits at exactly
    // kEvents of them.
    QObject::connect(&client, &ObsClient::obsEvent, &eventLoop, [&](const QString &type, const QJsonValue &data) {
        if (type == QLatin1String("StreamStateChanged")
            && data.toObject().value(QLatin1String("outputActive")).toBool())
            ++received;
        if (received == kEvents)
            eventLoop.quit();
    });
    const QString frame = QStringLiteral(
        R"({"op":5,"d":{"eventType":"StreamStateChanged","eventIntent":64,"eventData":{"outputActive":true,"outputState":"OBS_WEBSOCKET_OUTPUT_STARTED"}}})");
    QElapsedTimer events;
    events.start();
    // Queued without blocking, so main enters eventLoop while the server thread is still writing
    // frames.
    QMetaObject::invokeMethod(server, [server, frame] {
        for (int i = 0; i < kEvents; ++i)
            server->sendRaw(frame);
    });
    eventLoop.exec();
    const double seconds = double(events.nsecsElapsed()) / 1e9;
    std::printf("%-34s %8d events %9.0f events/s  (%.3f s)\n", "events to one listener", received,
        double(received) / seconds, seconds);

    // Deleted on the thread it lives on, before that thread stops.
    QMetaObject::invokeMethod(
        server, [server] { delete server; }, Qt::BlockingQueuedConnection);
    serverThread.quit();
    serverThread.wait();
    // Non-zero if any call failed or fewer events than kEvents arrived.
    return sequential.failures + concurrent.failures == 0 && received == kEvents ? 0 : 1;
}
