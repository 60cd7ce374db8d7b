#pragma once

#include "host/result.h"
#include "host/systemactions.h"

#include <QString>
#include <QStringList>

// The two operating-system actions. Each starts one child process through the search path,
// without a shell and without waiting for it.
class OsActions : public SystemActions
{
    Q_OBJECT
public:
    using SystemActions::SystemActions;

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

    // Linux: where Flatpak keeps its installations (the user's, then the system's), and whether
    // OBS Studio is installed in one of them with the flatpak tool to run it.
    static constexpr const char *kFlatpakObsId = "com.obsproject.Studio";
    static QStringList flatpakInstallations();
    static bool flatpakObsInstalled();

    // A failure to start carries the system's message followed by " (os error N)".
    Result<void> launchObs() override;
    Result<void> shutdownPc() override;

    // Starts program with arguments, detached.
    static Result<void> spawnDetached(const Invocation &invocation);
};
