#pragma once

// The one logging category of this library ("kestrap.obs").

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcObs)
