#pragma once

// System actions that start nothing: each call is recorded by name ("launch_obs",
// "shutdown_pc"), and fails with a given text while told to.

#include "host/systemactions.h"

#include <QString>
#include <QStringList>

#include <optional>

class FakeSystemActions : public SystemActions
{
    Q_OBJECT
public:
    using SystemActions::SystemActions;

    QStringList calls;
    std::optional<QString> launchFailure;
    std::optional<QString> shutdownFailure;

    Result<void> launchObs() override { return answer(QStringLiteral("launch_obs"), launchFailure); }
    Result<void> shutdownPc() override { return answer(QStringLiteral("shutdown_pc"), shutdownFailure); }

private:
    Result<void> answer(const QString &name, const std::optional<QString> &failure)
    {
        calls.append(name);
        return failure ? Result<void>::failure(*failure) : Result<void>::success();
    }
};
