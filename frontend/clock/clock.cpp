/*
 * Implements the real clock, with QTimer for timers and the system wall clock for time, and the
 * two waiting helpers every Clock shares. singleShot and sleep both get their timer from
 * createTimer(), so a test clock's timers are driven the same way as the real ones.
 */
#include "clock/clock.h"

#include <QCoroSignal>
#include <QDateTime>
#include <QPointer>
#include <QTimer>

namespace {

class SystemTimer final : public ClockTimer
{
public:
    SystemTimer()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
            // Stops before emitting, so a single-shot timer reads inactive to every handler of
            // timeout(), even when setSingleShot came after start().
            if (isSingleShot())
                m_timer.stop();
            emit timeout();
        });
    }

    void start(std::chrono::milliseconds interval) override
    {
        // The single-shot flag is read at each start, so changing it takes effect from the next
        // start.
        m_timer.setSingleShot(isSingleShot());
        m_timer.start(interval);
    }
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
};

class SystemClock final : public Clock
{
public:
    qint64 nowMs() const override { return QDateTime::currentMSecsSinceEpoch(); }
    std::unique_ptr<ClockTimer> createTimer() override { return std::make_unique<SystemTimer>(); }
};

} // namespace

void Clock::singleShot(std::chrono::milliseconds delay, QObject *context, std::function<void()> fn)
{
    // The timer is parented to the context, so it dies with it and never calls into a dead object.
    ClockTimer *timer = createTimer().release();
    timer->setParent(context);
    timer->setSingleShot(true);
    // The timer is deleted later rather than here, because this lambda runs inside the timer's own
    // timeout emission.
    QObject::connect(timer, &ClockTimer::timeout, context, [timer, fn = std::move(fn)] {
        timer->deleteLater();
        fn();
    });
    timer->start(delay);
}

QCoro::Task<> Clock::sleep(std::chrono::milliseconds delay, QObject *context)
{
    std::unique_ptr<ClockTimer> timer = createTimer();
    timer->setSingleShot(true);
    if (context) {
        ClockTimer *t = timer.get();
        // A destroyed context fires the timeout at once, so the awaiting coroutine still resumes;
        // the connection lives on t, so it goes with the timer when the frame ends.
        QObject::connect(context, &QObject::destroyed, t, [t] {
            t->stop();
            emit t->timeout();
        });
    }
    timer->start(delay);
    co_await qCoro(timer.get(), &ClockTimer::timeout);
}

Clock &Clock::system()
{
    // Built on the first call and kept until the process exits.
    static SystemClock clock;
    return clock;
}
