/*
 * Builds the readable text of an operating-system error number.
 */
#include "host/result.h"

#include <cstring>

QString osErrorText(int code)
{
    return QString::fromLocal8Bit(std::strerror(code)) + QStringLiteral(" (os error %1)").arg(code);
}
