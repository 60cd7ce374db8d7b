#pragma once

#include "host/result.h"

#include <QString>
#include <QStringList>

#include <functional>

// The host's one way to hand over to a successor (the restart into an update), handed to the
// update service as it is: lets go of what the successor must find free, starts `program` with
// `arguments` and ends this program with status 0. When the successor cannot be started the
// failure says so and this program runs on. Unset where nothing can restart the program.
using RestartEntry = std::function<Result<void>(const QString &program, const QStringList &arguments)>;
