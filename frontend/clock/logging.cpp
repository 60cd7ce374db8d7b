/*
 * Defines the logging category that the library's header declares.
 */
#include "clock/logging.h"

Q_LOGGING_CATEGORY(lcClock, "kestrap.clock")
