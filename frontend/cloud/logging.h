#pragma once

// The one logging category of this library ("kestrap.cloud").

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcCloud)
