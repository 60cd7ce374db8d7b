#pragma once

// The relay's media source in OBS: listing the media inputs, classifying them against the relay,
// and creating, adopting or updating the source. Every operation sends its OBS requests one at a
// time and fails with the first request that failed, except where noted.
//
// obs-websocket 5.1 (OBS 29) lists inputs without `inputUuid`. Such an input is addressed by its
// name, and its name serves as its id (also as the stored known input id).

#include "clock/lifetime.h"
#include "obs/obsclient.h"
#include "relay/srturl.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QLoggingCategory>
#include <QObject>
#include <QSet>
#include <QString>

#include <optional>

namespace relay {
inline const QString kInputKind = QStringLiteral("ffmpeg_source");
inline const QString kBaseName = QStringLiteral("Kestrap Relay");
inline const QString kManagedKey = QStringLiteral("kestrap_managed");
inline const QString kAppliedUrlKey = QStringLiteral("kestrap_applied_url");
} // namespace relay

struct Relay
{
    QString readUrl;
};

// One OBS input. With obs-websocket 5.1 `inputUuid` holds the name and `byName` is set.
struct RelaySourceRef
{
    QString inputName;
    QString inputUuid;
    bool byName = false;

    // The input as GetInputList lists it or an Inputs event names it (`inputName`, and
    // `inputUuid` from 5.3 on).
    static RelaySourceRef of(const QJsonObject &input);

    // The request fields that name this input: `inputUuid`, or `inputName` on 5.1.
    QJsonObject address() const;
    bool operator==(const RelaySourceRef &) const = default;
};

struct MediaInputInfo
{
    RelaySourceRef ref;
    QJsonObject settings;
};

struct RelaySourceStatus
{
    Q_GADGET
public:
    enum class Kind { Ok, NeedsUpdate, Adoptable, Missing };
    Q_ENUM(Kind)
    // Why a source needs an update: the relay moved since Link last wrote the source's address, or
    // someone pointed the source at another address since.
    enum class Reason { RelayMoved, EditedElsewhere };
    Q_ENUM(Reason)

    Kind kind = Kind::Missing;
    QList<RelaySourceRef> sources;
    bool automatic = false; // needs-update only
    std::optional<Reason> reason; // needs-update only
};

// The way the relay code reaches OBS. A handle that watches its owner fails every request once
// the owner has gone, before it is sent, so an operation whose owner was dropped sends nothing
// more. The client is not null and outlives the operations (the card's owner drops the card
// before the client).
class RelayObs
{
public:
    explicit RelayObs(ObsClient *obs);
    RelayObs(ObsClient *obs, Lifetime::Watch owner);

    QCoro::Task<QJsonValue> call(QString requestType, std::optional<QJsonObject> requestData = std::nullopt) const;

private:
    ObsClient *m_obs;
    std::optional<Lifetime::Watch> m_owner;
};

// The ids of inputs that OBS still lists after it said they were removed (it keeps them while
// something holds them); the relay code treats them as gone.
using RemovedInputIds = QSet<QString>;

QCoro::Task<QList<MediaInputInfo>> listMediaInputs(RelayObs obs, RemovedInputIds removed = {});
// A failed status request counts as not playing.
QCoro::Task<bool> isInputPlaying(RelayObs obs, RelaySourceRef input);

QCoro::Task<RelaySourceStatus> classifyRelaySource(
    RelayObs obs, Relay relay, std::optional<QString> knownInputId, RemovedInputIds removed = {});
QCoro::Task<> updateRelaySources(RelayObs obs, Relay relay, QList<RelaySourceRef> sources);
QCoro::Task<> adoptRelaySources(RelayObs obs, Relay relay, QList<RelaySourceRef> sources);
// A failed fit to the canvas is ignored.
QCoro::Task<RelaySourceRef> createRelaySource(RelayObs obs, Relay relay, QString sceneName);
