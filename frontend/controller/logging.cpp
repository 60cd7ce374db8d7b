/*
 * Defines the controller library's logging category, declared in logging.h.
 */
#include "controller/logging.h"

Q_LOGGING_CATEGORY(lcController, "kestrap.controller")
