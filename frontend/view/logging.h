#pragma once

// The one logging category of this library ("kestrap.view").

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcView)
