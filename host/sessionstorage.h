#pragma once

#include "host/result.h"
#include "host/session.h"

#include <optional>

// Where the front end keeps its Session between runs. The host hands one to the front end at
// construction; the front end reaches the session file only through it.
class SessionStorage
{
public:
    virtual ~SessionStorage() = default;

    // The stored Session, or std::nullopt when there is none.
    virtual Result<std::optional<Session>> load() const = 0;
    // Replaces the stored Session; on failure the one stored before stays.
    virtual Result<void> save(const Session &session) = 0;
    // Deletes the stored Session; nothing stored is not a failure.
    virtual Result<void> clear() = 0;
};
