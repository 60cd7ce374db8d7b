#pragma once

// The one logging category of this library ("kestrap.clock").

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcClock)
