#include "obs/logging.h"

Q_LOGGING_CATEGORY(lcObs, "kestrap.obs", QtInfoMsg) // traffic tracing is debug level: off unless asked for
