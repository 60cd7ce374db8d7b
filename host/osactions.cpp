#include "host/osactions.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <csignal>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <thread>
#include <vector>

#ifdef Q_OS_MACOS
// macOS declares the environment nowhere; glibc does in <unistd.h>.
extern char **environ;
#endif

OsActions::Invocation OsActions::macLaunchObsInvocation()
{
    return {QStringLiteral("open"), {QStringLiteral("-a"), QStringLiteral("OBS")}};
}

OsActions::Invocation OsActions::macShutdownInvocation()
{
    return {
        QStringLiteral("osascript"), {QStringLiteral("-e"), QStringLiteral("tell app \"System Events\" to shut down")}};
}

// The one place where the platform decides which tools run.
OsActions::Invocation OsActions::launchObsInvocation()
{
#ifdef Q_OS_MACOS
    return macLaunchObsInvocation();
#else
    // OBS from the distribution (or built by hand) comes first; the Flatpak build otherwise.
    if (QStandardPaths::findExecutable(QStringLiteral("obs")).isEmpty() && flatpakObsInstalled())
        return {QStringLiteral("flatpak"), {QStringLiteral("run"), QString::fromLatin1(kFlatpakObsId)}};
    return {QStringLiteral("obs"), {}};
#endif
}

QStringList OsActions::flatpakInstallations()
{
    QStringList folders;
    const QString user = qEnvironmentVariable("FLATPAK_USER_DIR");
    folders << (user.isEmpty()
            ? QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/flatpak")
            : user);
    const QString system = qEnvironmentVariable("FLATPAK_SYSTEM_DIR");
    folders << (system.isEmpty() ? QStringLiteral("/var/lib/flatpak") : system);
    return folders;
}

bool OsActions::flatpakObsInstalled()
{
    if (QStandardPaths::findExecutable(QStringLiteral("flatpak")).isEmpty())
        return false;
    for (const QString &folder : flatpakInstallations())
        if (QFileInfo(folder + QStringLiteral("/app/") + QLatin1String(kFlatpakObsId)).isDir())
            return true;
    return false;
}

OsActions::Invocation OsActions::shutdownInvocation()
{
#ifdef Q_OS_MACOS
    return macShutdownInvocation();
#else
    return {QStringLiteral("systemctl"), {QStringLiteral("poweroff")}};
#endif
}

Result<void> OsActions::launchObs()
{
    const Invocation invocation = launchObsInvocation();
    Result<void> started = spawnDetached(invocation);
#ifndef Q_OS_MACOS
    // Not found on either road: say both places that were looked at, keeping the system's text.
    if (!started.ok && invocation.program == QLatin1String("obs") && started.error == osErrorText(ENOENT))
        return Result<void>::failure(QCoreApplication::translate(
            "OsActions", "OBS Studio was found neither as obs on the search path nor as the Flatpak %1: %2")
                                         .arg(QLatin1String(kFlatpakObsId), started.error));
#endif
    return started;
}

Result<void> OsActions::shutdownPc()
{
    return spawnDetached(shutdownInvocation());
}

Result<void> OsActions::spawnDetached(const Invocation &invocation)
{
    std::vector<QByteArray> storage;
    storage.reserve(size_t(invocation.arguments.size()) + 1);
    storage.push_back(QFile::encodeName(invocation.program));
    for (const QString &argument : invocation.arguments)
        storage.push_back(QFile::encodeName(argument));
    std::vector<char *> argv;
    argv.reserve(storage.size() + 1);
    for (QByteArray &item : storage)
        argv.push_back(item.data());
    argv.push_back(nullptr);

    // The child keeps the host's environment, folder and standard streams, but not a signal
    // mask or an ignored SIGPIPE that some thread of ours may have set up.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = 0;
    const int error = posix_spawnp(&pid, argv[0], nullptr, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    if (error != 0)
        return Result<void>::failure(osErrorText(error));

    // Nobody looks at the child's result, but it must not linger as a zombie.
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
    }).detach();
    return Result<void>::success();
}
