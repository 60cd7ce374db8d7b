#pragma once

#include "host/result.h"

#include <QByteArray>
#include <QString>

// Replaces a file's whole content through a synced temporary file beside it and a rename, so
// that a crash, a kill or a full disk leaves either the old content or the new one, never a torn
// or empty file. The file is readable by its owner only: it may hold secrets.
//
// A writer holds a lock on its temporary file for as long as it writes; a killed writer's lock
// dies with it, which is how removeStaleTemporaries tells a leftover from a save in progress.
class AtomicFile
{
public:
    explicit AtomicFile(QString path);

    QString path() const { return m_path; }

    // The folder must exist.
    Result<void> write(const QByteArray &bytes) const;

    // Deletes the temporary files that killed writers of this file left behind (they may hold
    // the secrets of the content they were writing). Only names this class makes are touched,
    // and only when no running writer holds them. Answers how many were deleted.
    int removeStaleTemporaries() const;

    // Whether a file name is one of this file's temporaries.
    bool isTemporaryName(const QString &fileName) const;

private:
    QString m_path;
    QString m_dir;
    QString m_name;
};
