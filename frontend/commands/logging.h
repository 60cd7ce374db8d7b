#pragma once

// The one logging category of this library ("kestrap.commands").

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcCommands)
