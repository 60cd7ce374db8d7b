/*
 * Keeps the ids of the inputs OBS reported removed on the current connection, and clears them
 * whenever the client identifies anew or the connection closes.
 */
#include "relay/removedinputs.h"

#include "obs/obsclient.h"

#include <QJsonObject>

RemovedInputs::RemovedInputs(ObsClient &obs, QObject *parent)
    : QObject(parent)
{
    connect(&obs, &ObsClient::obsEvent, this, &RemovedInputs::onObsEvent);
    // What OBS said it removed holds for the connection it said it on.
    const auto forget = [this] { m_ids.clear(); };
    connect(&obs, &ObsClient::identified, this, forget);
    connect(&obs, &ObsClient::closed, this, forget);
}

void RemovedInputs::onObsEvent(const QString &type, const QJsonValue &data)
{
    const QString inputId = RelaySourceRef::of(data.toObject()).inputUuid;
    // Only a non-empty id is recorded. A later InputCreated with the same id, a name on
    // obs-websocket 5.1, takes it off the list again, and other events are ignored.
    if (type == QLatin1String("InputRemoved") && !inputId.isEmpty())
        m_ids.insert(inputId);
    else if (type == QLatin1String("InputCreated"))
        m_ids.remove(inputId);
}
