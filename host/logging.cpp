/*
 * Supplies the one definition behind the logging category that logging.h declares.
 */
#include "host/logging.h"

Q_LOGGING_CATEGORY(lcHost, "kestrap.host")
