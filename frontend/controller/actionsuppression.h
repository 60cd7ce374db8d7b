#pragma once

#include <QObject>

#include <chrono>

class Clock;

// Keeps crash alerts quiet while one of the user's ending actions ("Switch chat/profile",
// "Disconnect OBS + chat", "Forget setup") runs and for a second after it, so the OBS close that
// the action causes itself is not taken for a crash. Actions may overlap: the quiet ends a second
// after the last of them.
class ActionSuppression : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds After{1000};

    explicit ActionSuppression(Clock &clock, QObject *parent = nullptr);

    bool active() const { return m_active; }

    // An action begins; each begin is ended by exactly one endLater().
    void begin();
    void endLater();

signals:
    void activeChanged(bool active);

private:
    void setActive(bool active);

    Clock &m_clock;
    int m_running = 0; // actions whose quiet has not ended yet
    bool m_active = false;
};
