#pragma once

// The one logging category of this library ("kestrap.update").

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcUpdate)
