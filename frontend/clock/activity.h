#pragma once

// What kind of line an entry of the activity log is. Every part of the front end that reports to
// the log says it with one of these, and the view colours the line by it.

#include <QObject>

namespace Activity {
Q_NAMESPACE
enum class Kind { Info, Success, Error, Incoming };
Q_ENUM_NS(Kind)
} // namespace Activity
