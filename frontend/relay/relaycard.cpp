/*
 * Drives the relay card: OBS connection, the refresh tick, two timers, OBS events and the button
 * start refreshRelay, recheckTask or runAction. A refresh posts the account's serverId and
 * linkToken to the cloud and turns the answer into a State. For a relay with an SRT read URL it
 * hands over to reconcile, which classifies the sources in OBS, updates them itself when the
 * classification allows, and sets Ready. m_running lets one refresh or recheck run at a time;
 * requests made meanwhile are flagged and run afterwards by runPending. Actions hold m_busy and
 * end with a refresh.
 */
#include "relay/relaycard.h"

#include "relay/logging.h"

#include "clock/clock.h"
#include "cloud/cloudapi.h"
#include "obs/obsclient.h"

#include <algorithm>

namespace {
// Translated where they are shown: set before any translator is installed.
const char *const kUpdatedLog = QT_TRANSLATE_NOOP("RelayCard", "Relay address updated in OBS");
const char *const kActionFailedLog =
    QT_TRANSLATE_NOOP("RelayCard", "OBS didn't accept the change. Check OBS and try again.");
const QString kGetSceneList = QStringLiteral("GetSceneList");
const QString kRelaySourcePath = QStringLiteral("/api/link/relay-source");

// The events after which the sources in OBS may no longer be what the card last saw.
const QStringList kObsEvents{
    QStringLiteral("CurrentSceneCollectionChanged"),
    QStringLiteral("InputRemoved"),
    QStringLiteral("InputCreated"),
};

// Built outside the coroutines: GCC 12 miscompiles brace lists in their bodies.
QByteArray relaySourceBody(const RelayCredentials &credentials)
{
    // The request body: the account's serverId and linkToken under those keys.
    return orderedJsonObject(
        {{QStringLiteral("serverId"), credentials.serverId}, {QStringLiteral("linkToken"), credentials.linkToken}});
}

// The first non-empty of the preview scene, the program scene and the first listed name.
QString preferredScene(const QJsonObject &list, const QStringList &names)
{
    // Example: a preview name of "" and a program name of "Main" give "Main"; with neither set and
    // no names, the result is empty and the Add button stays disabled.
    for (const QString &key : {QStringLiteral("currentPreviewSceneName"), QStringLiteral("currentProgramSceneName")}) {
        const QJsonValue candidate = list.value(key);
        if (candidate.isString() && !candidate.toString().isEmpty())
            return candidate.toString();
    }
    return names.isEmpty() ? QString() : names.first();
}

QString quoted(const QString &name)
{
    // Wraps a name in curly quotes for log lines and messages.
    return QStringLiteral("“") + name + QStringLiteral("”");
}

// The address itself stays out of the log: an SRT URL may carry the stream's passphrase.
void logUpdated(const QList<RelaySourceRef> &sources, const char *how)
{
    QStringList names;
    for (const RelaySourceRef &source : sources)
        names << quoted(source.inputName);
    // Example: sources A and B with how "on request" give: relay source “A”, “B” updated to the
    // relay's current address on request.
    qCInfo(lcRelay).noquote() << "relay source" << names.join(QStringLiteral(", "))
                              << "updated to the relay's current address" << how;
}
} // namespace

RelayCard::RelayCard(ObsClient &obs, const RemovedInputs &removedInputs, CloudApi &api, Clock &clock,
    std::shared_ptr<KnownInputStore> store, CredentialsSource credentials, QUrl dashboardBaseUrl, UrlOpener openUrl,
    QObject *parent)
    : QObject(parent)
    , m_obs(obs)
    , m_removedInputs(removedInputs)
    , m_api(api)
    , m_clock(clock)
    , m_store(std::move(store))
    , m_credentials(std::move(credentials))
    , m_dashboardBaseUrl(std::move(dashboardBaseUrl))
    , m_openUrl(std::move(openUrl))
    , m_retryTimer(clock.createTimer())
    , m_periodicTimer(clock.createTimer())
{
    // Single-shot: it is armed again only when another refresh gets a retry answer.
    m_retryTimer->setSingleShot(true);
    // Both timers lead to the same refresh, which returns at once when OBS is not connected.
    connect(m_retryTimer.get(), &ClockTimer::timeout, this, &RelayCard::requestRefresh);
    connect(m_periodicTimer.get(), &ClockTimer::timeout, this, &RelayCard::requestRefresh);
}

RelayCard::~RelayCard()
{
    // A dropped card sends nothing more: refreshes and actions still running stop before their
    // next request, and the cloud call in flight is aborted.
    m_lifetime.end();
    // m_cancel is non-null only between sending the cloud request and its answer.
    if (m_cancel)
        m_cancel->cancel();
    m_retryTimer->stop();
    m_periodicTimer->stop();
    unsubscribeObsEvents();
}

void RelayCard::start(bool obsConnected, quint64 relayRefreshTick)
{
    // subscribeObsEvents connects once; a second start keeps the one connection.
    subscribeObsEvents();
    m_tick = relayRefreshTick;
    // start(false, 0) changes nothing here, since m_obsConnected starts false, and asks for no
    // refresh; start(true, 3) asks twice, and refreshRelay folds a request made while one runs
    // into m_pending.
    setObsConnected(obsConnected);
    if (m_tick > 0)
        requestRefresh();
}

// The one place that listens to OBS.
void RelayCard::subscribeObsEvents()
{
    // An empty Connection converts to false, so a second call does not connect the slot twice.
    if (!m_obsSubscription)
        m_obsSubscription = connect(&m_obs, &ObsClient::obsEvent, this, &RelayCard::onObsEvent);
}

void RelayCard::unsubscribeObsEvents()
{
    disconnect(m_obsSubscription);
    m_obsSubscription = {};
}

void RelayCard::onObsEvent(const QString &type, const QJsonValue &data)
{
    // The card is about to fall back to offering the relay again; the streamer learns why.
    if (type == QLatin1String("InputRemoved")) {
        // Checked against the sources of the card's last look, before the refresh below can
        // replace them.
        const RelaySourceRef removed = RelaySourceRef::of(data.toObject());
        if (showsInput(removed.inputUuid)) {
            qCInfo(lcRelay).noquote() << "relay source" << quoted(removed.inputName) << "removed in OBS";
            emit logEntry(tr("“%1” was removed in OBS").arg(removed.inputName), Activity::Kind::Info);
        }
    }
    // These three lead to a full refresh from the cloud; other events go through the checks below,
    // which do not ask the cloud, or are ignored.
    if (kObsEvents.contains(type))
        requestRefresh();
    // Sent from obs-websocket 5.4 on, for every input; the relay has not moved for it.
    else if (type == QLatin1String("InputSettingsChanged") && showsInput(RelaySourceRef::of(data.toObject()).inputUuid))
        recheck();
    // A source left at the old address because it was showing video is updated once it stops.
    // OBS 30's media source reports itself playing for a moment after each change of its settings,
    // even when nothing answers at its address, and then ends: the card's look may have fallen
    // on that moment.
    else if (type == QLatin1String("MediaInputPlaybackEnded") && waitsForPlaybackToEnd()
        && showsInput(RelaySourceRef::of(data.toObject()).inputUuid))
        recheck();
}

// The relay moved, and the source was not updated because it was showing video.
bool RelayCard::waitsForPlaybackToEnd() const
{
    return m_state == State::Ready && m_status.kind == RelaySourceStatus::Kind::NeedsUpdate
        && m_status.reason == RelaySourceStatus::Reason::RelayMoved;
}

// Whether the card's last look at OBS counted this input as the relay's source.
bool RelayCard::showsInput(const QString &inputId) const
{
    // An empty id never matches, so an event carrying no inputUuid cannot match a source whose
    // uuid is also empty.
    if (m_state != State::Ready || inputId.isEmpty())
        return false;
    return std::any_of(m_status.sources.begin(), m_status.sources.end(),
        [&inputId](const RelaySourceRef &ref) { return ref.inputUuid == inputId; });
}

void RelayCard::setObsConnected(bool connected)
{
    // Only a change acts: repeated calls with the same flag neither restart the hourly timer nor
    // refresh.
    if (m_obsConnected == connected)
        return;
    m_obsConnected = connected;
    emit changed();
    if (connected) {
        m_periodicTimer->start(kPeriodicRefresh);
        requestRefresh();
    } else {
        // The retry timer keeps running; when it fires, refreshRelay returns at once because OBS
        // is not connected.
        m_periodicTimer->stop();
    }
}

void RelayCard::setRelayRefreshTick(quint64 tick)
{
    if (m_tick == tick)
        return;
    m_tick = tick;
    // A tick of 0 asks for nothing; each new non-zero tick asks for one refresh.
    if (tick > 0)
        requestRefresh();
}

void RelayCard::requestRefresh()
{
    // Callers that need the refresh's end use refreshRelay or the refreshFinished signal.
    detach(refreshRelay());
}

// --- state ------------------------------------------------------------------------------------

void RelayCard::setState(State state)
{
    // Emits even when the state is unchanged: reconcile sets Ready again after replacing m_status,
    // and the view must see the new status.
    m_state = state;
    emit changed();
}

void RelayCard::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit changed();
}

RelayCard::Status RelayCard::status() const
{
    // Any State but Ready gives NoStatus, which hides the button unless the state is None or
    // Error.
    if (m_state != State::Ready)
        return Status::NoStatus;
    switch (m_status.kind) {
    case RelaySourceStatus::Kind::Ok:
        return Status::Ok;
    case RelaySourceStatus::Kind::NeedsUpdate:
        return Status::NeedsUpdate;
    case RelaySourceStatus::Kind::Adoptable:
        return Status::Adoptable;
    case RelaySourceStatus::Kind::Missing:
        break;
    }
    // Reached for Kind::Missing and for any value outside the switch's cases.
    return Status::Missing;
}

bool RelayCard::live() const
{
    // True only for a Ready card whose source is Ok.
    return status() == Status::Ok;
}

QString RelayCard::message() const
{
    switch (m_state) {
    case State::Loading:
        return tr("Checking your relay…");
    case State::None:
        return tr("This account has no relay. With a relay, Kestrap Link adds it to OBS for you and "
                  "keeps it working when the relay changes.");
    case State::Retry:
        return tr("Your relay isn't ready yet (it's starting or moving). Link checks again in a minute.");
    case State::Error:
        return tr("Couldn't load your relay right now.");
    case State::Ready:
        break;
    }
    // With no sources the name is empty, and %1 in the messages below is filled with nothing.
    const QString first = m_status.sources.isEmpty() ? QString() : m_status.sources.first().inputName;
    switch (m_status.kind) {
    case RelaySourceStatus::Kind::Ok:
        return tr("In OBS as “%1”. Link keeps its address up to date.").arg(first);
    case RelaySourceStatus::Kind::Missing:
        return tr("Add your relay to OBS as a Media Source, fitted to the canvas.");
    case RelaySourceStatus::Kind::Adoptable:
        return tr(
            "Your relay is already in OBS as “%1”. Let Link keep its address up to date? Your own settings stay as "
            "they are.")
            .arg(first);
    case RelaySourceStatus::Kind::NeedsUpdate:
        break;
    }
    // NeedsUpdate has two texts: one for EditedElsewhere, and the video-playing text for any other
    // reason.
    if (m_status.reason == RelaySourceStatus::Reason::EditedElsewhere)
        return tr("“%1” points at a different address than your relay. Updating it briefly cuts the picture from "
                  "this source.")
            .arg(first);
    return tr("“%1” needs your relay's current address, and it's showing video right now. Updating it briefly cuts "
              "the picture from this source.")
        .arg(first);
}

QString RelayCard::actionText() const
{
    // Checked before status(), which is NoStatus outside Ready; Loading and Retry, like Ok, get no
    // text and so no button.
    if (m_state == State::None)
        return tr("See plans");
    if (m_state == State::Error)
        return tr("Try again");
    switch (status()) {
    case Status::Missing:
        // While busy the label turns into an in-progress text; Adoptable keeps its label.
        return m_busy ? tr("Adding…") : tr("Add my relay to OBS");
    case Status::Adoptable:
        return tr("Keep it up to date");
    case Status::NeedsUpdate:
        return m_busy ? tr("Updating…") : tr("Update now");
    case Status::Ok:
    case Status::NoStatus:
        break;
    }
    return {};
}

RelayCard::ActionKind RelayCard::actionKind() const
{
    // Loading, Retry and Ready all get Primary; whether a button shows at all is decided by
    // actionVisible.
    if (m_state == State::None)
        return ActionKind::Link;
    if (m_state == State::Error)
        return ActionKind::Secondary;
    return ActionKind::Primary;
}

bool RelayCard::actionEnabled() const
{
    // See plans stays pressable while busy, since it only opens a page.
    if (m_state == State::None)
        return true;
    if (m_busy || !actionVisible())
        return false;
    // Add needs a scene: with an empty selection, for instance when OBS reports no scene at all,
    // the button is disabled.
    if (status() == Status::Missing)
        return !m_selectedScene.isEmpty();
    return true;
}

bool RelayCard::sceneChoiceVisible() const
{
    // Shown only for Missing and only when loadSceneChoice found names; a failed load clears them.
    return status() == Status::Missing && !m_sceneNames.isEmpty();
}

void RelayCard::selectScene(const QString &scene)
{
    if (m_selectedScene == scene)
        return;
    // Set from the view through the selectedScene property; a later scene reload keeps it while
    // the scene still exists.
    m_selectedScene = scene;
    emit changed();
}

std::optional<QString> RelayCard::knownInputId(const QString &serverId) const
{
    // Without a store there is no known id, and classification goes on without one.
    return m_store ? m_store->read(serverId) : std::nullopt;
}

void RelayCard::storeKnownInputId(const QString &inputId)
{
    // The id is filed under the serverId of the credentials at the time of the write; with no
    // credentials or no store it is dropped.
    const auto credentials = m_credentials ? m_credentials() : std::nullopt;
    if (credentials && m_store)
        m_store->write(credentials->serverId, inputId);
}

// --- buttons ----------------------------------------------------------------------------------

void RelayCard::activate()
{
    // The same order as actionText, so the press does what the label says; Loading, Retry and Ok
    // do nothing.
    if (m_state == State::None)
        seePlans();
    else if (m_state == State::Error)
        tryAgain();
    else if (status() == Status::Missing)
        addToObs();
    else if (status() == Status::Adoptable)
        keepUpToDate();
    else if (status() == Status::NeedsUpdate)
        updateNow();
}

void RelayCard::seePlans()
{
    if (!m_openUrl)
        return;
    // Example: a base ending in "//" loses both slashes, so one slash precedes "pricing".
    QString base = m_dashboardBaseUrl.toString(QUrl::FullyEncoded);
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    m_openUrl(QUrl(base + QStringLiteral("/pricing")));
}

void RelayCard::tryAgain()
{
    // Ignored while an action runs; that action refreshes when it ends.
    if (!m_busy)
        requestRefresh();
}

void RelayCard::addToObs()
{
    // The action's progress and end reach the view through busy and logEntry.
    detach(addToObsTask());
}

void RelayCard::keepUpToDate()
{
    detach(keepUpToDateTask());
}

void RelayCard::updateNow()
{
    detach(updateNowTask());
}

QCoro::Task<> RelayCard::addToObsTask()
{
    return runAction(Action::Add);
}

QCoro::Task<> RelayCard::keepUpToDateTask()
{
    return runAction(Action::Adopt);
}

QCoro::Task<> RelayCard::updateNowTask()
{
    return runAction(Action::Update);
}

QCoro::Task<> RelayCard::runAction(Action action)
{
    // Busy disables every action button, so only one action runs at a time.
    if (m_busy)
        co_return;
    const auto alive = m_lifetime.watch();
    // Copies taken before the first await: a refresh finishing during the action may replace
    // m_relay, m_status and m_selectedScene, and the action keeps working on what the user saw
    // when pressing.
    const RelayObs obs = this->obs();
    const Relay relay = m_relay;
    const RelaySourceStatus status = m_status;
    const QString scene = m_selectedScene;
    // Set before the first await, so a second press during the action returns at the check above.
    setBusy(true);
    try {
        switch (action) {
        case Action::Add: {
            // No scene selected: nothing is created, but busy is cleared and a refresh still runs
            // below.
            if (scene.isEmpty())
                break;
            const RelaySourceRef created = co_await createRelaySource(obs, relay, scene);
            if (!alive)
                co_return;
            // The stored id is what reconcile passes to classifyRelaySource as the known input.
            storeKnownInputId(created.inputUuid);
            qCInfo(lcRelay).noquote() << "relay source" << quoted(created.inputName) << "added to scene"
                                      << quoted(scene);
            emit logEntry(tr("Added \"%1\" to scene %2").arg(created.inputName, scene), Activity::Kind::Success);
            break;
        }
        case Action::Adopt: {
            co_await adoptRelaySources(obs, relay, status.sources);
            if (!alive)
                co_return;
            // With no sources the adopt call still runs, but nothing is stored or logged.
            if (!status.sources.isEmpty()) {
                storeKnownInputId(status.sources.first().inputUuid);
                qCInfo(lcRelay).noquote() << "relay source" << quoted(status.sources.first().inputName)
                                          << "adopted: Link keeps its address up to date";
                emit logEntry(tr("Link now keeps \"%1\" up to date").arg(status.sources.first().inputName),
                    Activity::Kind::Success);
            }
            break;
        }
        case Action::Update:
            co_await updateRelaySources(obs, relay, status.sources);
            if (!alive)
                co_return;
            logUpdated(status.sources, "on request");
            emit logEntry(tr(kUpdatedLog), Activity::Kind::Success);
            break;
        }
    } catch (const std::exception &e) {
        // A card that has gone is not touched, even to log.
        if (!alive)
            co_return;
        // Only the debug log gets the exception's text; the user gets the fixed failure message.
        qCDebug(lcRelay) << "relay action failed:" << e.what();
        emit logEntry(tr(kActionFailedLog), Activity::Kind::Error);
    }
    if (!alive)
        co_return;
    // Busy ends before the closing refresh; if a refresh is already running, this one only sets
    // m_pending and the running one's runPending carries it out.
    setBusy(false);
    co_await refreshRelay();
}

// --- refresh ----------------------------------------------------------------------------------

QCoro::Task<> RelayCard::refreshRelay()
{
    const auto credentials = m_credentials ? m_credentials() : std::nullopt;
    // Without credentials or OBS there is nothing to reconcile, and the request is dropped, not
    // kept pending.
    if (!credentials || !m_obsConnected)
        co_return;
    if (m_running) {
        // Remembered once: several requests during one run still give a single extra refresh.
        m_pending = true;
        co_return;
    }
    const auto alive = m_lifetime.watch();
    m_running = true;
    // Any refresh replaces a retry already scheduled; only a new retry answer arms it again.
    m_retryTimer->stop();

    try {
        // A fresh handle per request, held in m_cancel so the destructor can abort the call in
        // flight.
        m_cancel = std::make_shared<CloudCancelHandle>();
        const QByteArray body = relaySourceBody(*credentials);
        const CloudReply reply = co_await m_api.post(kRelaySourcePath, body, m_cancel);
        if (!alive)
            co_return;
        m_cancel.reset();
        // On 403 the state is left as it was, for example Loading on the very first refresh.
        if (reply.status == 403) {
            // The link has ended; the liveness check deals with that. The card stays as it is.
        } else if (!reply.ok() || !reply.json()) {
            setState(State::Error);
        } else {
            const QJsonObject answer = *reply.json();
            const QJsonValue relay = answer.value(QStringLiteral("relay"));
            if (!relay.isObject()) {
                // Only the JSON boolean true counts: "true" as a string or the number 1 give None.
                if (answer.value(QStringLiteral("retry")) == QJsonValue(true)) {
                    setState(State::Retry);
                    m_retryTimer->start(kRetryDelay);
                } else {
                    setState(State::None);
                }
            } else {
                const QJsonValue readUrl = relay.toObject().value(QStringLiteral("readUrl"));
                // A relay without a usable SRT address would write garbage over the user's source.
                if (!parseSrtUrl(readUrl)) {
                    qCWarning(lcRelay) << "relay answer carries no SRT read URL";
                    setState(State::Error);
                } else {
                    Relay relay;
                    relay.readUrl = readUrl.toString();
                    const QString serverId = credentials->serverId;
                    co_await reconcile(relay, serverId);
                    if (!alive)
                        co_return;
                }
            }
        }
    } catch (const std::exception &e) {
        if (!alive)
            co_return; // the card has gone, and cancelled the request on its way
        qCDebug(lcRelay) << "relay refresh failed:" << e.what();
        setState(State::Error);
    }
    if (!alive)
        co_return;
    // m_running is cleared before refreshFinished and runPending, so the waiting request can
    // start.
    m_cancel.reset();
    m_running = false;
    emit refreshFinished();
    co_await runPending();
}

void RelayCard::recheck()
{
    detach(recheckTask());
}

QCoro::Task<> RelayCard::recheckTask()
{
    // A running action refreshes when it ends.
    if (m_state != State::Ready || !m_obsConnected || m_busy)
        co_return;
    const auto credentials = m_credentials ? m_credentials() : std::nullopt;
    if (!credentials)
        co_return;
    if (m_running) {
        // Remembered like m_pending; runPending skips it when a refresh was also asked for.
        m_recheckPending = true;
        co_return;
    }
    const auto alive = m_lifetime.watch();
    m_running = true;
    try {
        const Relay relay = m_relay;
        const QString serverId = credentials->serverId;
        co_await reconcile(relay, serverId);
        if (!alive)
            co_return;
    } catch (const std::exception &e) {
        if (!alive)
            co_return;
        qCDebug(lcRelay) << "relay recheck failed:" << e.what();
        setState(State::Error);
    }
    // Cleared before recheckFinished and runPending, as at the end of a refresh.
    m_running = false;
    emit recheckFinished();
    co_await runPending();
}

// What was asked for while a refresh or recheck ran; a refresh classifies OBS again too.
QCoro::Task<> RelayCard::runPending()
{
    // Both flags are cleared at once; when both were set, only the refresh runs.
    const bool refresh = std::exchange(m_pending, false);
    const bool recheck = std::exchange(m_recheckPending, false);
    if (refresh)
        co_await refreshRelay();
    else if (recheck)
        co_await recheckTask();
}

// Steps that fail with an OBS error end the refresh in the Error state (the caller catches it).
QCoro::Task<> RelayCard::reconcile(Relay relay, QString serverId)
{
    // relay and serverId are taken by value, so they live in the coroutine frame across its
    // awaits.
    const auto alive = m_lifetime.watch();
    const RelayObs obs = this->obs();
    const std::optional<QString> known = knownInputId(serverId);
    RelaySourceStatus status = co_await classifyRelaySource(obs, relay, known, m_removedInputs.ids());
    if (!alive)
        co_return;
    // Only an update the classification marks automatic is made without asking; any other
    // NeedsUpdate waits for the button.
    if (status.kind == RelaySourceStatus::Kind::NeedsUpdate && status.automatic) {
        co_await updateRelaySources(obs, relay, status.sources);
        if (!alive)
            co_return;
        logUpdated(status.sources, "by itself");
        emit logEntry(tr(kUpdatedLog), Activity::Kind::Success);
        // Read again instead of reusing known, so a write to the store made while the update was
        // awaited is seen.
        const std::optional<QString> knownNow = knownInputId(serverId);
        status = co_await classifyRelaySource(obs, relay, knownNow, m_removedInputs.ids());
        if (!alive)
            co_return;
    }
    // An Ok source is filed as the known input for this serverId and passed to the next
    // classification.
    if (status.kind == RelaySourceStatus::Kind::Ok && !status.sources.isEmpty() && m_store)
        m_store->write(serverId, status.sources.first().inputUuid);
    // m_relay and m_status are both set before setState emits changed, so the view sees them
    // together.
    m_relay = relay;
    m_status = status;
    setState(State::Ready);
    // The scene list is loaded only for Missing, after the card already shows Ready; a second
    // changed follows when it arrives.
    if (status.kind == RelaySourceStatus::Kind::Missing)
        co_await loadSceneChoice();
}

QCoro::Task<> RelayCard::loadSceneChoice()
{
    const auto alive = m_lifetime.watch();
    try {
        const QJsonObject list = (co_await obs().call(kGetSceneList)).toObject();
        if (!alive)
            co_return;
        QStringList names;
        const QJsonArray scenes = list.value(QStringLiteral("scenes")).toArray();
        // Walks the array from its last entry, so [A, B, C] gives the names C, B, A.
        for (qsizetype i = scenes.size() - 1; i >= 0; --i)
            names << scenes.at(i).toObject().value(QStringLiteral("sceneName")).toString();
        m_sceneNames = names;
        // A selection still among the names survives the reload; otherwise preferredScene picks
        // one.
        if (!names.contains(m_selectedScene))
            m_selectedScene = preferredScene(list, names);
    } catch (const std::exception &e) {
        if (!alive)
            co_return;
        qCDebug(lcRelay) << "scene list not loaded:" << e.what();
        // Without names the scene choice hides; m_selectedScene is kept as it was.
        m_sceneNames.clear();
    }
    // Emitted after a failed load too, so the view drops the scene choice.
    emit changed();
}
