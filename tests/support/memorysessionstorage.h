#pragma once

// A session storage held in memory, for tests that watch what the front end stores: it keeps
// the one stored Session, records every save, and fails a load, save or clear with a given text
// while told to.

#include "host/sessionstorage.h"

#include <QList>
#include <QString>

#include <optional>

class MemorySessionStorage : public SessionStorage
{
public:
    std::optional<Session> stored;
    QList<Session> saves; // every save asked for, the refused ones too, in order
    int clears = 0;
    std::optional<QString> loadFailure;
    std::optional<QString> saveFailure;
    std::optional<QString> clearFailure;

    Result<std::optional<Session>> load() const override
    {
        if (loadFailure)
            return Result<std::optional<Session>>::failure(*loadFailure);
        return Result<std::optional<Session>>::success(stored);
    }

    Result<void> save(const Session &session) override
    {
        saves.append(session);
        if (saveFailure)
            return Result<void>::failure(*saveFailure);
        stored = session;
        return Result<void>::success();
    }

    Result<void> clear() override
    {
        ++clears;
        if (clearFailure)
            return Result<void>::failure(*clearFailure);
        stored.reset();
        return Result<void>::success();
    }
};
