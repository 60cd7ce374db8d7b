#pragma once

#include "relay/relaysource.h"

#include <QObject>

class ObsClient;

// The inputs OBS said it removed on the connection it has now. OBS goes on listing a removed
// input while something still holds it, so its own list cannot tell that a relay source has gone;
// only a new input by that id (a name, on obs-websocket 5.1) is back. It listens for as long as it
// lives, so a relay card made afresh on the same connection knows what went before it.
class RemovedInputs : public QObject
{
    Q_OBJECT
public:
    // obs outlives it.
    explicit RemovedInputs(ObsClient &obs, QObject *parent = nullptr);

    const RemovedInputIds &ids() const { return m_ids; }

private:
    void onObsEvent(const QString &type, const QJsonValue &data);

    RemovedInputIds m_ids;
};
