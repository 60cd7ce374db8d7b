/*
 * Defines the category declared in logging.h, once for the program.
 */
#include "view/logging.h"

Q_LOGGING_CATEGORY(lcView, "kestrap.view")
