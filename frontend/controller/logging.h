#pragma once

// The one logging category of this library ("kestrap.controller").

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcController)
