#pragma once

#include "host/result.h"

#include <QDateTime>
#include <QFile>
#include <QMutex>
#include <QString>

// The program's diagnostics (every Qt message) kept in a file in the user's state folder for the
// application, besides standard error. The file is capped: past maxBytes it becomes "<name>.1" (replacing the
// older one) and a new file starts, so at most twice the cap is ever kept. Secrets never reach it:
// values of password and token fields are masked before a line is written.
class LogFile
{
public:
    static constexpr qint64 kDefaultMaxBytes = qint64{512} * 1024;
    static QString fileName() { return QStringLiteral("kestrap-link.log"); }

    // Where logs belong: $XDG_STATE_HOME/<identifier> (~/.local/state by default) on Linux,
    // ~/Library/Logs/<identifier> on macOS.
    static QString defaultFolder(const QString &identifier);

    // Moves the log an earlier version kept in another folder (and its ".1") into this one,
    // content and all, unless this folder has a log of its own already. The old folder goes
    // when nothing else is left in it. Answers how many files moved.
    static Result<int> moveFrom(const QString &oldFolder, const QString &folder);

    explicit LogFile(QString path, qint64 maxBytes = kDefaultMaxBytes);
    ~LogFile();

    QString path() const { return m_path; }

    // Appends one line (a trailing line break is added), rotating first when the file is full.
    void write(const QString &line);

    // Routes every Qt message here as well as to the previous handler (standard error). One log
    // file at a time; the destructor restores the previous handler.
    void install();

    // Masks secrets in a line: the values of password and token fields, in JSON, in key=value
    // form and in URL queries.
    static QString redact(QString line);

    // How a line is stamped: the local time with milliseconds and its offset from UTC
    // ("2026-12-13T14:06:17.123+01:00"), so whoever reads the file sees the streamer's own clock and
    // can still line it up with a server's.
    static QString timestamp(const QDateTime &moment);

    // The installed log file, if any.
    static LogFile *active();

private:
    void rotate();
    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &message);

    QString m_path;
    qint64 m_maxBytes;
    QFile m_file;
    QMutex m_mutex;
    bool m_installed = false;
};
