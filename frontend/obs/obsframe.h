#pragma once

#include <QJsonObject>
#include <QString>

// One message of the server as the client reads it, before anyone acts on it: a JSON object with
// a number "op" and an object "d". Kept apart from the client so the reading of untrusted text
// can be exercised with no socket and no event loop.
struct ObsFrame
{
    int op = -1;
    QJsonObject data;
    // Why the text was dropped (for the debug log); null when op and data were read.
    const char *dropped = nullptr;
};

ObsFrame readObsFrame(const QString &text);
