// The watch on OBS's port between two reconnect attempts, against a plain TCP listener that
// counts the connections it is offered: when it looks, what it reports, and when it is quiet.

#include "controller/obsportwatch.h"
#include "fakeclock.h"

#include <QHostAddress>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using namespace std::chrono_literals;

namespace {
// OBS's port: counts the connections offered to it and takes them (OBS answers the TCP connect
// before any WebSocket handshake).
struct Port
{
    QTcpServer server;
    quint16 number = 0;
    int offered = 0;

    Port()
    {
        QObject::connect(&server, &QTcpServer::newConnection, &server, [this] {
            while (QTcpSocket *socket = server.nextPendingConnection()) {
                ++offered;
                socket->deleteLater();
            }
        });
        open();
        number = server.serverPort();
    }
    bool open() { return server.listen(QHostAddress::LocalHost, number); }
    void close() { server.close(); }
};
} // namespace

class TestObsPortWatch : public QObject
{
    Q_OBJECT

private slots:
    void looksEveryPeriodWhileRunning();
    void reportsEachOpening();
    void answeringLearnedElsewhereIsNoOpening();
};

void TestObsPortWatch::looksEveryPeriodWhileRunning()
{
    FakeClock clock;
    Port port;
    auto watch = std::make_unique<ObsPortWatch>(clock, [&] {
        return ObsPortWatch::Target{QStringLiteral("127.0.0.1"), port.number};
    });
    QSignalSpy looks(watch.get(), &ObsPortWatch::looked);
    watch->setAnswering(true);
    QCOMPARE(clock.activeTimers(), 0); // not running until told

    watch->setRunning(true);
    clock.advance(ObsPortWatch::Period - 1ms);
    QCOMPARE(looks.size(), 0);
    clock.advance(1ms);
    QTRY_COMPARE(looks.size(), 1);
    QCOMPARE(looks.at(0).at(0).toBool(), true);
    QTRY_COMPARE(port.offered, 1);
    clock.advance(ObsPortWatch::Period);
    QTRY_COMPARE(looks.size(), 2);
    QTRY_COMPARE(port.offered, 2);

    // Stopped: no timer is left that could look again; running again waits a whole period.
    watch->setRunning(false);
    QCOMPARE(clock.activeTimers(), 0);
    watch->setRunning(true);
    clock.advance(ObsPortWatch::Period - 1ms);
    clock.advance(1ms);
    // Gone while its look is under way: nothing reaches the dead watch.
    watch.reset();
    QCOMPARE(clock.activeTimers(), 0);
    QCoreApplication::processEvents();
}

// The port goes away and comes back twice: each coming back is reported once, and a port that
// keeps answering is not reported again.
void TestObsPortWatch::reportsEachOpening()
{
    FakeClock clock;
    Port port;
    port.close();
    ObsPortWatch watch(clock, [&] { return ObsPortWatch::Target{QStringLiteral("127.0.0.1"), port.number}; });
    QSignalSpy opened(&watch, &ObsPortWatch::portOpened);
    QSignalSpy looks(&watch, &ObsPortWatch::looked);
    watch.setRunning(true);

    const auto look = [&](bool answering) {
        const qsizetype before = looks.size();
        clock.advance(ObsPortWatch::Period);
        if (!QTest::qWaitFor([&] { return looks.size() == before + 1; }, 5000))
            return false;
        return looks.last().at(0).toBool() == answering;
    };
    for (int round = 1; round <= 2; ++round) {
        QVERIFY(look(false));
        QVERIFY(look(false));
        QCOMPARE(opened.size(), round - 1);
        QVERIFY(port.open());
        QVERIFY(look(true));
        QCOMPARE(opened.size(), round);
        QVERIFY(look(true));
        QCOMPARE(opened.size(), round);
        port.close();
    }
}

// A WebSocket that opened on the port told the controller it answers: the next look that finds
// it answering is no opening. An attempt that found nothing there says the opposite.
void TestObsPortWatch::answeringLearnedElsewhereIsNoOpening()
{
    FakeClock clock;
    Port port;
    ObsPortWatch watch(clock, [&] { return ObsPortWatch::Target{QStringLiteral("127.0.0.1"), port.number}; });
    QSignalSpy opened(&watch, &ObsPortWatch::portOpened);
    QSignalSpy looks(&watch, &ObsPortWatch::looked);
    watch.setAnswering(true);
    watch.setRunning(true);
    clock.advance(ObsPortWatch::Period);
    QTRY_COMPARE(looks.size(), 1);
    QCOMPARE(opened.size(), 0);

    watch.setAnswering(false);
    clock.advance(ObsPortWatch::Period);
    QTRY_COMPARE(looks.size(), 2);
    QCOMPARE(opened.size(), 1);
}

QTEST_GUILESS_MAIN(TestObsPortWatch)
#include "tst_obsportwatch.moc"
