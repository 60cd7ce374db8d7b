#pragma once

#include "host/result.h"
#include "host/session.h"
#include "host/sessionstorage.h"

#include <QString>

#include <optional>

// session.json in the per-user application-data folder. The path is worked out anew on every
// call; only save creates the folder.
class SessionStore : public SessionStorage
{
public:
    // dataDirOverride: the application-data folder; empty means the per-user folder named
    // after the application identifier. The store starts by removing what killed saves left.
    explicit SessionStore(QString identifier, QString dataDirOverride = {});

    QString sessionPath() const;

    // The stored session, or std::nullopt when there is none. A file that cannot be read or is
    // not a session is a failure, and logged as a warning.
    Result<std::optional<Session>> load() const override;
    // Refuses, and leaves the file alone, a Session whose values could not be read back exactly.
    Result<void> save(const Session &session) override;
    Result<void> clear() override;

    // Deletes temporary files of saves that were killed part-way; they hold the password and the
    // token of the record they were writing. Answers how many were deleted.
    int removeStaleTemporaries() const;

    // A file larger than this is not a session this program wrote, and is not read.
    static constexpr qint64 kMaxFileSize = 1024 * 1024;

private:
    QString dataDirectory() const; // empty when it cannot be determined

    QString m_identifier;
    QString m_dataDirOverride;
};
