/*
 * Defines lcCloud, the logging category for the cloud code's messages.
 */
#include "cloud/logging.h"

Q_LOGGING_CATEGORY(lcCloud, "kestrap.cloud")
