#include "clock/lifetime.h"
#include "fakeclock.h"

#include <QObject>
#include <QTest>

#include <stdexcept>

using namespace std::chrono_literals;

namespace {
// An owner whose coroutine waits on the clock and writes a member of its own afterwards.
class Waiter : public QObject
{
public:
    Waiter(Clock &clock, int &seen)
        : m_clock(clock)
        , m_seen(seen)
    {
    }
    ~Waiter() override { m_lifetime.end(); }

    QCoro::Task<> run()
    {
        const auto alive = m_lifetime.watch();
        co_await m_clock.sleep(10s);
        if (!alive)
            co_return;
        ++m_count;
        m_seen = m_count;
    }

private:
    Clock &m_clock;
    int &m_seen;
    int m_count = 0;
    Lifetime m_lifetime;
};

QCoro::Task<> failing()
{
    throw std::runtime_error("boom");
    co_return;
}

QCoro::Task<int> answer(Clock &clock)
{
    co_await clock.sleep(1s);
    co_return 42;
}
} // namespace

class TestLifetime : public QObject
{
    Q_OBJECT
private slots:
    void waitingWorkSeesItsOwnerAlive()
    {
        FakeClock clock;
        int seen = 0;
        Waiter waiter(clock, seen);
        detach(waiter.run());
        clock.advance(10s);
        QCOMPARE(seen, 1);
    }

    // The owner goes while the coroutine waits: it resumes later and touches nothing of the owner
    // (the sanitizer build reports a use after free otherwise).
    void waitingWorkOutlivesItsOwner()
    {
        FakeClock clock;
        int seen = 0;
        auto waiter = std::make_unique<Waiter>(clock, seen);
        detach(waiter->run());
        waiter.reset();
        clock.advance(10s);
        QCOMPARE(seen, 0);
    }

    void aFailureNobodyAwaitsIsLogged()
    {
        QTest::ignoreMessage(QtCriticalMsg, "A task that nobody awaited failed: boom");
        detach(failing());
    }

    void aResultNobodyReadsIsDropped()
    {
        FakeClock clock;
        detach(answer(clock));
        QCOMPARE(clock.activeTimers(), 1);
        clock.advance(1s);
        QCOMPARE(clock.activeTimers(), 0);
    }
};

QTEST_GUILESS_MAIN(TestLifetime)
#include "tst_lifetime.moc"
