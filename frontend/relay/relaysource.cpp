/*
 * Finds, classifies, creates, adopts and updates the relay's media source in OBS through
 * obs-websocket requests sent over a RelayObs handle, each awaited before the next is sent.
 * Request bodies are built by plain helpers in the anonymous namespace and handed to the
 * coroutines. listMediaInputs feeds classifyRelaySource, which splits the media inputs into
 * managed ones (flagged with relay::kManagedKey or matching the known id) and the rest, and
 * compares their `input` URLs with the relay's read URL using the SRT URL functions.
 * updateRelaySources, adoptRelaySources and createRelaySource write the managed flag and the
 * applied URL into the settings, and the next classification reads them back.
 */
#include "relay/relaysource.h"

#include "relay/logging.h"

#include "obs/obsclient.h"

#include <QJsonArray>
#include <QSet>

namespace {
// GCC 12 cannot take a string literal inside a co_await expression, hence the named texts.
const QString kGetInputList = QStringLiteral("GetInputList");
const QString kGetInputSettings = QStringLiteral("GetInputSettings");
const QString kSetInputSettings = QStringLiteral("SetInputSettings");
const QString kGetMediaInputStatus = QStringLiteral("GetMediaInputStatus");
const QString kGetSceneList = QStringLiteral("GetSceneList");
const QString kCreateInput = QStringLiteral("CreateInput");
const QString kGetVideoSettings = QStringLiteral("GetVideoSettings");
const QString kSetSceneItemTransform = QStringLiteral("SetSceneItemTransform");
// Both states count as playing for isInputPlaying; any other state, or a missing one, does not.
const QString kPlaying = QStringLiteral("OBS_MEDIA_STATE_PLAYING");
const QString kBuffering = QStringLiteral("OBS_MEDIA_STATE_BUFFERING");

// Copies the input's address fields into the request body; QJsonObject::insert replaces an
// existing key, so the address wins over a same-named field in data.
QJsonObject withAddress(const RelaySourceRef &ref, QJsonObject data)
{
    const QJsonObject address = ref.address();
    for (auto it = address.begin(); it != address.end(); ++it)
        data.insert(it.key(), it.value());
    return data;
}

// Request data is built outside the coroutines: GCC 12 miscompiles brace lists in their bodies.
QJsonObject mediaKindFilter()
{
    // Limits GetInputList to inputs of the relay's kind, so listMediaInputs sees only those.
    return {{QStringLiteral("inputKind"), relay::kInputKind}};
}

QJsonObject setSettingsData(const RelaySourceRef &ref, const QJsonObject &written)
{
    // With overlay set, OBS merges these settings into the input's current ones instead of
    // replacing them, so fields the user set, such as the reconnect delay, survive.
    return withAddress(ref, {{QStringLiteral("inputSettings"), written}, {QStringLiteral("overlay"), true}});
}

QJsonObject updatedSettings(const QString &url)
{
    // Writes the URL both as the live `input` and as the applied copy; classifyRelaySource later
    // compares the two to tell a moved relay from an edit made elsewhere.
    return {{QStringLiteral("input"), url}, {relay::kAppliedUrlKey, url}, {relay::kManagedKey, true}};
}

QJsonObject adoptedSettings(const QJsonValue &url)
{
    // Leaves `input` untouched and records its current value as applied. A non-string value is
    // recorded as empty text, which parses as no SRT URL, so such a source later counts as edited
    // elsewhere.
    return {{relay::kManagedKey, true}, {relay::kAppliedUrlKey, url.isString() ? url.toString() : QString()}};
}

QJsonObject createInputData(const QString &sceneName, const QString &name, const QString &readUrl)
{
    const QJsonObject settings{
        {QStringLiteral("input"), readUrl},
        {QStringLiteral("is_local_file"), false},
        {QStringLiteral("reconnect_delay_sec"), 1},
        {QStringLiteral("restart_on_activate"), false},
        {QStringLiteral("close_when_inactive"), false},
        {relay::kManagedKey, true},
        {relay::kAppliedUrlKey, readUrl},
    };
    return {{QStringLiteral("sceneName"), sceneName}, {QStringLiteral("inputName"), name},
        {QStringLiteral("inputKind"), relay::kInputKind}, {QStringLiteral("inputSettings"), settings},
        {QStringLiteral("sceneItemEnabled"), true}};
}

// Anchored at the top-left corner (alignment left 1 + top 4) and scaled to fit inside the
// canvas, keeping its aspect ratio, centred within the bounds.
QJsonObject fitToCanvasData(const QString &sceneName, const QJsonValue &sceneItemId, const QJsonObject &video)
{
    const QJsonObject transform{{QStringLiteral("positionX"), 0}, {QStringLiteral("positionY"), 0},
        {QStringLiteral("alignment"), 5}, {QStringLiteral("boundsType"), QStringLiteral("OBS_BOUNDS_SCALE_INNER")},
        {QStringLiteral("boundsAlignment"), 0},
        {QStringLiteral("boundsWidth"), video.value(QStringLiteral("baseWidth"))},
        {QStringLiteral("boundsHeight"), video.value(QStringLiteral("baseHeight"))}};
    return {{QStringLiteral("sceneName"), sceneName}, {QStringLiteral("sceneItemId"), sceneItemId},
        {QStringLiteral("sceneItemTransform"), transform}};
}

// A failed request throws out of this task; an answer without `inputSettings` yields an empty
// object.
QCoro::Task<QJsonObject> inputSettings(RelayObs obs, RelaySourceRef ref)
{
    const QJsonValue answer = co_await obs.call(kGetInputSettings, ref.address());
    co_return answer.toObject().value(QStringLiteral("inputSettings")).toObject();
}
} // namespace

RelaySourceRef RelaySourceRef::of(const QJsonObject &input)
{
    RelaySourceRef ref;
    ref.inputName = input.value(QStringLiteral("inputName")).toString();
    const QJsonValue uuid = input.value(QStringLiteral("inputUuid"));
    if (uuid.isString() && !uuid.toString().isEmpty()) {
        ref.inputUuid = uuid.toString();
    } else {
        ref.inputUuid = ref.inputName;
        ref.byName = true;
    }
    return ref;
}

QJsonObject RelaySourceRef::address() const
{
    return byName ? QJsonObject{{QStringLiteral("inputName"), inputName}}
                  : QJsonObject{{QStringLiteral("inputUuid"), inputUuid}};
}

RelayObs::RelayObs(ObsClient *obs)
    : m_obs(obs)
{
}

RelayObs::RelayObs(ObsClient *obs, Lifetime::Watch owner)
    : m_obs(obs)
    , m_owner(std::move(owner))
{
}

QCoro::Task<QJsonValue> RelayObs::call(QString requestType, std::optional<QJsonObject> requestData) const
{
    // Once the owner watch has fired, every later call fails before anything is sent, so a
    // coroutine still running when its owner goes stops at its next request. A handle made without
    // an owner never stops this way.
    if (m_owner && !*m_owner)
        throw obsFailure(-1, QStringLiteral("Stopped"));
    co_return co_await m_obs->call(std::move(requestType), std::move(requestData));
}

QCoro::Task<QList<MediaInputInfo>> listMediaInputs(RelayObs obs, RemovedInputIds removed)
{
    const QJsonObject filter = mediaKindFilter();
    const QJsonValue listed = co_await obs.call(kGetInputList, filter);
    QList<MediaInputInfo> inputs;
    const QJsonArray array = listed.toObject().value(QStringLiteral("inputs")).toArray();
    for (const QJsonValue entry : array) {
        MediaInputInfo info;
        info.ref = RelaySourceRef::of(entry.toObject());
        // Compared by inputUuid, which holds the name on obs-websocket 5.1, the same form
        // RemovedInputs stores. Removed inputs are skipped before their settings are fetched.
        if (removed.contains(info.ref.inputUuid))
            continue;
        // One settings request per input, in list order; the first failure ends the whole listing.
        info.settings = co_await inputSettings(obs, info.ref);
        inputs << info;
    }
    co_return inputs;
}

QCoro::Task<bool> isInputPlaying(RelayObs obs, RelaySourceRef input)
{
    try {
        const QJsonValue answer = co_await obs.call(kGetMediaInputStatus, input.address());
        const QString state = answer.toObject().value(QStringLiteral("mediaState")).toString();
        co_return state == kPlaying || state == kBuffering;
    } catch (const Failure &e) {
        qCDebug(lcRelay) << "media status of" << input.inputName << "unknown:" << e.text();
        co_return false;
    }
}

QCoro::Task<RelaySourceStatus> classifyRelaySource(
    RelayObs obs, Relay relay, std::optional<QString> knownInputId, RemovedInputIds removed)
{
    const QList<MediaInputInfo> inputs = co_await listMediaInputs(obs, std::move(removed));
    const QJsonValue readUrl(relay.readUrl);

    QList<MediaInputInfo> managed;
    for (const MediaInputInfo &input : inputs) {
        // Only a JSON true counts; a string or a number under the key does not flag the input.
        const bool flagged = input.settings.value(relay::kManagedKey) == QJsonValue(true);
        // An empty known id matches nothing, so it cannot pick up an input whose id is empty.
        const bool known = knownInputId && !knownInputId->isEmpty() && input.ref.inputUuid == *knownInputId;
        if (flagged || known)
            managed << input;
    }

    RelaySourceStatus status;
    if (!managed.isEmpty()) {
        QList<RelaySourceRef> stale;
        bool editedElsewhere = false;
        for (const MediaInputInfo &input : managed) {
            const QJsonValue url = input.settings.value(QStringLiteral("input"));
            if (isSameRelay(url, readUrl))
                continue;
            stale << input.ref;
            if (!isSameRelay(url, input.settings.value(relay::kAppliedUrlKey)))
                editedElsewhere = true;
        }
        // Every managed input matches, so all of them are reported, not only the first.
        if (stale.isEmpty()) {
            status.kind = RelaySourceStatus::Kind::Ok;
            for (const MediaInputInfo &input : managed)
                status.sources << input.ref;
            co_return status;
        }
        // An update is automatic only when no stale source was edited elsewhere and none is
        // playing. The status checks stop at the first playing source and are skipped entirely
        // after an edit elsewhere.
        bool automatic = !editedElsewhere;
        for (const RelaySourceRef &ref : stale) {
            if (!automatic)
                break;
            if (co_await isInputPlaying(obs, ref))
                automatic = false;
        }
        status.kind = RelaySourceStatus::Kind::NeedsUpdate;
        // Only the stale inputs are returned, so an update leaves alone the managed inputs that
        // already match.
        status.sources = stale;
        status.automatic = automatic;
        status.reason =
            editedElsewhere ? RelaySourceStatus::Reason::EditedElsewhere : RelaySourceStatus::Reason::RelayMoved;
        co_return status;
    }

    // With no managed input, any media input carrying the relay's stream id is a candidate for
    // adoption, whatever host or port it names.
    for (const MediaInputInfo &input : inputs) {
        if (isSameStream(input.settings.value(QStringLiteral("input")), readUrl))
            status.sources << input.ref;
    }
    status.kind = status.sources.isEmpty() ? RelaySourceStatus::Kind::Missing : RelaySourceStatus::Kind::Adoptable;
    co_return status;
}

QCoro::Task<> updateRelaySources(RelayObs obs, Relay relay, QList<RelaySourceRef> sources)
{
    for (const RelaySourceRef &ref : sources) {
        const QJsonObject settings = co_await inputSettings(obs, ref);
        const QString url = mergeRelayUrl(relay.readUrl, settings.value(QStringLiteral("input")));
        const QJsonObject data = setSettingsData(ref, updatedSettings(url));
        co_await obs.call(kSetInputSettings, data);
    }
}

QCoro::Task<> adoptRelaySources(RelayObs obs, Relay relay, QList<RelaySourceRef> sources)
{
    Q_UNUSED(relay);
    // Only the flag and the applied URL change; the input keeps reading what it read, which is why
    // `relay` goes unused.
    for (const RelaySourceRef &ref : sources) {
        const QJsonObject settings = co_await inputSettings(obs, ref);
        const QJsonValue url = settings.value(QStringLiteral("input"));
        const QJsonObject data = setSettingsData(ref, adoptedSettings(url));
        co_await obs.call(kSetInputSettings, data);
    }
}

QCoro::Task<RelaySourceRef> createRelaySource(RelayObs obs, Relay relay, QString sceneName)
{
    // Every listed name is taken, also that of a removed input OBS still holds: it refuses to
    // create another input by that name.
    QSet<QString> taken;
    // Unfiltered here, so a name held by an input of any kind blocks the new one.
    const QJsonValue inputs = co_await obs.call(kGetInputList);
    const QJsonArray inputList = inputs.toObject().value(QStringLiteral("inputs")).toArray();
    for (const QJsonValue input : inputList)
        taken.insert(input.toObject().value(QStringLiteral("inputName")).toString());
    const QJsonValue scenes = co_await obs.call(kGetSceneList);
    const QJsonArray sceneList = scenes.toObject().value(QStringLiteral("scenes")).toArray();
    // Scene names count as taken too, since scenes are sources in OBS and share their names.
    for (const QJsonValue scene : sceneList)
        taken.insert(scene.toObject().value(QStringLiteral("sceneName")).toString());

    QString name = relay::kBaseName;
    // Tries the base name, then the base name with " 2", " 3" and so on appended. With the plain
    // name and " 2" taken, " 3" is used.
    for (int n = 2; taken.contains(name); ++n)
        name = relay::kBaseName + QLatin1Char(' ') + QString::number(n);

    const QJsonObject createData = createInputData(sceneName, name, relay.readUrl);
    // The new input is marked managed with the read URL as applied, so the next classification
    // reports it as Ok, as long as that URL carries a stream id.
    const QJsonObject created = (co_await obs.call(kCreateInput, createData)).toObject();
    RelaySourceRef ref;
    ref.inputName = name;
    const QJsonValue uuid = created.value(QStringLiteral("inputUuid"));
    if (uuid.isString() && !uuid.toString().isEmpty()) {
        ref.inputUuid = uuid.toString();
    } else {
        ref.inputUuid = name; // obs-websocket 5.1 answers with the scene item only
        ref.byName = true;
    }
    // Used only to address the canvas fit below.
    const QJsonValue sceneItemId = created.value(QStringLiteral("sceneItemId"));

    // Failures while fitting, a Stopped handle included, are only logged. The input already
    // exists, so its ref is returned either way.
    try {
        const QJsonObject video = (co_await obs.call(kGetVideoSettings)).toObject();
        const QJsonObject data = fitToCanvasData(sceneName, sceneItemId, video);
        co_await obs.call(kSetSceneItemTransform, data);
    } catch (const Failure &e) {
        qCDebug(lcRelay) << "new relay source left as OBS placed it:" << e.text();
    }
    co_return ref;
}
