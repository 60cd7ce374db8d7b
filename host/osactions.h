#pragma once

#include <QString>
#include <QStringList>

// The two operating-system actions. Each starts one child process through the search path,
// without a shell and without waiting for it.
class OsActions
{
public:
    struct Invocation
    {
        QString program;
        QStringList arguments;
    };

    // The exact child processes of this platform.
    static Invocation launchObsInvocation();
    static Invocation shutdownInvocation();
    // The macOS forms, exact whatever the platform we build on.
    static Invocation macLaunchObsInvocation();
    static Invocation macShutdownInvocation();

    // Null on success; otherwise the system's message followed by " (os error N)".
    QString launchObs() const;
    QString shutdownPc() const;

    // Starts program with arguments, detached. Null on success, else the error text.
    static QString spawnDetached(const Invocation &invocation);
};
