/*
 * Defines the logging category that the command diagnostics lines are written to.
 */
#include "commands/logging.h"

Q_LOGGING_CATEGORY(lcCommands, "kestrap.commands")
