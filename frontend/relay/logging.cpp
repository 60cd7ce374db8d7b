/*
 * Defines lcRelay, the category the relay code logs under.
 */
#include "relay/logging.h"

Q_LOGGING_CATEGORY(lcRelay, "kestrap.relay")
