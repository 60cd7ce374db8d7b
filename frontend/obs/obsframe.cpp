/*
 * Reads one text message from the server into an ObsFrame: op and data are filled only for a JSON
 * object with a numeric op and an object d; otherwise dropped says why, and op stays -1.
 */
#include "obs/obsframe.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>

ObsFrame readObsFrame(const QString &text)
{
    ObsFrame frame;
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject()) {
        frame.dropped = "dropped a frame that is not a JSON object";
        return frame;
    }
    const QJsonObject message = doc.object();
    const QJsonValue opValue = message.value(QLatin1String("op"));
    const QJsonValue dataValue = message.value(QLatin1String("d"));
    if (!opValue.isDouble() || !dataValue.isObject()) {
        frame.dropped = "dropped a message without op or d";
        return frame;
    }
    frame.op = opValue.toInt(-1);
    frame.data = dataValue.toObject();
    return frame;
}
