/*
 * Defines the update library's logging category, declared in its header.
 */
#include "host/update/logging.h"

Q_LOGGING_CATEGORY(lcUpdate, "kestrap.update")
