/*
 * Restarts the program into an update: runs the caller's step that frees the single-instance lock,
 * starts the successor through the launcher (a detached QProcess when none is given), and ends
 * only when that start succeeded.
 */
#include "host/desktop/processrestart.h"

#include "host/logging.h"

#include <QCoreApplication>
#include <QProcess>

ProcessRestart::ProcessRestart(std::function<void()> beforeRestart, Launcher launch)
    : m_beforeRestart(std::move(beforeRestart))
    , m_launch(launch ? std::move(launch) : Launcher([](const QString &program, const QStringList &arguments) {
        return QProcess::startDetached(program, arguments);
    }))
{
}

Result<void> ProcessRestart::operator()(const QString &program, const QStringList &arguments) const
{
    // The successor must find the single-instance lock free, so it goes first.
    if (m_beforeRestart)
        m_beforeRestart();
    if (!m_launch(program, arguments))
        return Result<void>::failure(QCoreApplication::translate("Updater", "could not start %1").arg(program));
    qCInfo(lcHost).noquote() << "quitting: restarting into the update," << program << "takes over";
    // This only asks the event loop to stop, so the success below still reaches the caller.
    QCoreApplication::exit(0);
    return Result<void>::success();
}
