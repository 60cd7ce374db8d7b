#pragma once

#include "host/restart.h"

#include <functional>

// The restart into an update as the desktop program does it, handed to the front end as its
// RestartEntry: lets go of what the successor must find free (the lock that keeps the program to
// one running copy), starts the successor as a process of its own and ends this program with
// status 0. When the successor cannot be started the failure says so and this program runs on.
class ProcessRestart
{
public:
    // Who starts the successor (a detached process); tests record instead.
    using Launcher = std::function<bool(const QString &program, const QStringList &arguments)>;

    explicit ProcessRestart(std::function<void()> beforeRestart, Launcher launch = {});

    Result<void> operator()(const QString &program, const QStringList &arguments) const;

private:
    std::function<void()> m_beforeRestart;
    Launcher m_launch;
};
