#pragma once

// Runs one of the real tools the tests use as peers (openssl, minisign, tar, ...) to its end and
// keeps what it said. Two minutes at the most: a tool that hangs is killed and counts as failed.

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace fixtures {

struct Run
{
    int exitCode = -1; // -1 when it crashed or was killed
    QByteArray out;
    QByteArray err;
};

inline Run run(const QString &program, const QStringList &args, const QString &workDir = {})
{
    QProcess p;
    if (!workDir.isEmpty())
        p.setWorkingDirectory(workDir);
    p.start(program, args);
    p.closeWriteChannel();
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
        p.readAllStandardError()};
}

} // namespace fixtures
