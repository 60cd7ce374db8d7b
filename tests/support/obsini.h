#pragma once

#include <QByteArray>
#include <QString>

// How OBS 29 stores a value in its ini files (seen in what it writes): the backslash, line feed
// and carriage return escaped, everything else as it is.
inline QByteArray obsIniEscaped(const QString &value)
{
    QByteArray out;
    for (const char c : value.toUtf8()) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}
