#pragma once

#include <QLoggingCategory>

// The host's logging categories, declared once for the whole library.
Q_DECLARE_LOGGING_CATEGORY(lcHost)
