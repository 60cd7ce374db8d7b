#pragma once

// The one logging category of this library ("kestrap.relay").

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcRelay)
