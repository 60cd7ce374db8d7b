#pragma once

#include <QObject>

#include <chrono>
#include <memory>

class Clock;
class ClockTimer;

// The countdown of the "connected" screen while it waits for OBS: 30, 29, ... 1, then an attempt
// is due and it reads 30 again. It runs exactly while it is told that the screen waits; an
// attempt still under way when the next one falls due is the caller's to skip.
class ReconnectCountdown : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds Tick{1000};
    static constexpr int Ticks = 30; // ticks between two automatic attempts

    explicit ReconnectCountdown(Clock &clock, QObject *parent = nullptr);
    ~ReconnectCountdown() override;

    // Starts the countdown at 30 when waiting begins; stops it when it ends.
    void setWaiting(bool waiting);
    // Whole seconds, or -1 while the countdown does not run.
    int value() const { return m_value; }

signals:
    void valueChanged();
    void attemptDue();

private:
    void tick();
    void setValue(int value);

    std::unique_ptr<ClockTimer> m_timer;
    int m_value = -1;
};
