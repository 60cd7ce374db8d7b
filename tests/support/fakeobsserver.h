#pragma once

// FakeObsServer: an obs-websocket 5 server (JSON) on 127.0.0.1 that answers as OBS Studio does.
//
//   FakeObsServer obs;
//   obs.setPassword("secret");            // empty (the default): Hello asks for no authentication
//   QVERIFY(obs.listen());                // port 0; obs.url() is ws://127.0.0.1:<port>
//   ObsClient client;
//   auto connected = obsAwait(client.open(obs.url(), "secret", {{"rpcVersion", 1}}));
//   QVERIFY(connected.ok());
//   auto pending = client.call("GetSceneList");     // tasks start at once ...
//   auto answer = obsAwait(std::move(pending));     // ... obsAwait runs the loop until they end
//   QCOMPARE(answer.error->code(), ...);            // (QCoro::waitFor hangs on a failed task)
//
// Model (tests/obs/tst_realobs compares it with real OBS Studio 29 and 30):
// - scenes in OBS's UI order, top first (scenes(), addScene()); program scene; preview scene only
//   in studio mode. CreateScene puts the scene at the bottom (OBS 29), or from 5.3 (OBS 30) just
//   below the program scene. GetSceneList answers like OBS: `scenes` is the UI list reversed (bottom first)
//   with `sceneIndex` 0, 1, ...; `currentPreviewSceneName` is null outside studio mode.
//   SetCurrentProgramScene emits CurrentProgramSceneChanged.
// - stream output: StartStream answers at once (OBS accepts the request before its output has
//   tried the server), then StreamStateChanged STARTING (outputActive false) and STARTED (true).
//   setStreamStart() chooses what the output does: Live (the default), Unreachable (STARTING then
//   STOPPED, as OBS does when no stream server answers; setStreamCanConnect(false) says the same),
//   or Stalls (STARTING and nothing more, a server that never answers). StopStream: STOPPING
//   (false) then STOPPED (false); setStreamStopStalls(true) leaves it at STOPPING with the output
//   still active (a stream delay that outlasts the wait). setStreamReportsFirst(true) sends these
//   events before the request's answer, as OBS may when its UI thread is quicker than its
//   WebSocket thread. Starting a running stream fails with 500, stopping a stopped one with 501
//   (no comment).
// - inputs with inputUuid, as obs-websocket 5.3+ has (setInputUuids(false) models 5.1.0, which
//   has none); addInput() to seed them. GetInputList (optional inputKind filter), Get/
//   SetInputSettings (`overlay`, default true, merges; false replaces), GetMediaInputStatus
//   (setMediaState(); new inputs report OBS_MEDIA_STATE_PLAYING, real OBS says
//   OBS_MEDIA_STATE_NONE for a media source whose URL does not answer), CreateInput (answers
//   `inputUuid` and `sceneItemId`, emits InputCreated), RemoveInput (emits InputRemoved),
//   InputSettingsChanged after SetInputSettings only from obs-websocket 5.4 on (OBS 30.1; older
//   versions send nothing when settings change; setObsWebSocketVersion()),
//   GetVideoSettings (setVideoSettings()), GetSceneItemList, Get/SetSceneItemTransform
//   (sceneItems() shows them), CreateScene, GetVersion, GetStreamStatus.
// - removed inputs linger as OBS 29 and later keep them while something still holds them: after
//   RemoveInput (and its InputRemoved) the input is still listed by GetInputList, answers
//   Get/SetInputSettings and GetMediaInputStatus (OBS_MEDIA_STATE_ENDED), keeps its scene items
//   and its name (CreateInput with it fails with 601), and a second RemoveInput answers ok with
//   no event. Input::removed marks them; releaseRemovedInputs() lets them go (the holder let
//   go), setKeepsRemovedInputs(false) makes RemoveInput drop them at once.
// - refusals carry OBS's codes and comments: 600 "No source was found by the name of `X`.",
//   300 "Your request is missing the `X` field.", 204 "Your request type is not valid.", ...
// - from obs-websocket 5.5 (OBS 30.2, setObsWebSocketVersion("5.5.2")) scenes have a sceneUuid:
//   in GetSceneList (with currentProgramSceneUuid, currentPreviewSceneUuid) and CreateScene's
//   answer; a request without sceneName is refused with 300 "Your request must contain at least
//   one of the following fields: `sceneName` or `sceneUuid`.".
//   Authentication closes with 4009 and kAuthFailed / kAuthMissing, OBS's own reasons.
//
// Injection: emitEvent(), switchSceneCollection() (CurrentSceneCollectionChanging/Changed),
// failNext() (the next request of a type is refused with a code and optional comment),
// setLoading() (every request refused with 207 while OBS loads),
// closeAll() (close frame with code and reason), dropAll() (TCP gone without a close frame),
// sendRaw() (malformed frames), holdResponses() + releaseHeld() / releaseHeldInReverse()
// (late or out-of-order answers), clientConnected() (fires before Hello; dropAll() there ends the
// connection during the opening handshake).
// Record: requests() (type, data, id of every request), requestReceived() per request,
// batchRequestIds(), identifyMessages() (the `d` of every Identify, to check `authentication`),
// connectionCount(), identifiedCount().
// setSubprotocolMode() before listen(): None accepts the WebSocket without selecting a
// subprotocol; Wrong answers the handshake with "obswebsocket.msgpack" (a handshake written by
// hand, which Qt's server cannot do).

#include "obs/obsclient.h"

#include <QDebug>
#include <QEventLoop>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QUrl>

#include <memory>
#include <optional>
#include <type_traits>
#include <variant>

class QTcpServer;
class QTcpSocket;
class QWebSocket;
class QWebSocketServer;

class FakeObsServer : public QObject
{
    Q_OBJECT
public:
    enum class SubprotocolMode { Json, None, Wrong };

    struct Request
    {
        QString requestType;
        QJsonObject requestData;
        bool hasRequestData = false;
        QString requestId;
    };

    struct Input
    {
        QString name;
        QString uuid;
        QString kind;
        QJsonObject settings;
        QString mediaState = QStringLiteral("OBS_MEDIA_STATE_PLAYING");
        bool removed = false; // removed, but still held and listed
    };

    struct SceneItem
    {
        int id = 0;
        QString sourceName;
        bool enabled = true;
        QJsonObject transform;
    };

    static inline const QString kAuthFailed = QStringLiteral("Authentication failed.");
    static const QString kAuthMissing;

    explicit FakeObsServer(QObject *parent = nullptr);
    ~FakeObsServer() override;

    // Configuration (before the client connects).
    void setPassword(const QString &password) { m_password = password; }
    void setSubprotocolMode(SubprotocolMode mode) { m_subprotocolMode = mode; } // before listen()
    void setObsWebSocketVersion(const QString &version) { m_obsWebSocketVersion = version; }
    void setInputUuids(bool on) { m_inputUuids = on; }
    void setKeepsRemovedInputs(bool on) { m_keepsRemovedInputs = on; }
    enum class StreamStart { Live, Unreachable, Stalls };
    void setStreamStart(StreamStart start) { m_streamStart = start; }
    void setStreamCanConnect(bool on) { m_streamStart = on ? StreamStart::Live : StreamStart::Unreachable; }
    void setStreamStopStalls(bool on) { m_streamStopStalls = on; }
    void setStreamReportsFirst(bool on) { m_streamReportsFirst = on; }
    void setVideoSettings(int baseWidth, int baseHeight);
    void setStudioMode(bool on);

    bool listen();
    QUrl url() const;
    quint16 port() const;
    // OBS not running: new connections are refused until resumeListening() takes the same port
    // again. Open connections stay; dropAll() ends them.
    void stopListening();
    bool resumeListening();

    // Model.
    QStringList scenes() const { return m_scenes; } // OBS's UI order, top first
    void addScene(const QString &name);
    QString programScene() const { return m_programScene; }
    QString previewScene() const { return m_previewScene; }
    bool streamActive() const { return m_streamActive; }
    void setStreamActive(bool active) { m_streamActive = active; }
    QList<Input> inputs() const { return m_inputs; }
    std::optional<Input> input(const QString &nameOrUuid) const;
    // Adds an input (and a scene item for it when sceneName is given); returns its uuid.
    QString addInput(
        const QString &name, const QString &kind, const QJsonObject &settings = {}, const QString &sceneName = {});
    // Emits MediaInputPlaybackStarted or ...Ended when the state becomes PLAYING or ENDED.
    void setMediaState(const QString &nameOrUuid, const QString &state);
    // The removed inputs that were still listed go for good, with their scene items.
    void releaseRemovedInputs();
    QList<SceneItem> sceneItems(const QString &sceneName) const { return m_sceneItems.value(sceneName); }

    // Injection.
    void emitEvent(const QString &eventType, const QJsonValue &eventData = QJsonValue::Undefined);
    void switchSceneCollection(const QString &name); // CurrentSceneCollectionChanging, ...Changed
    void failNext(const QString &requestType, int code, std::optional<QString> comment = std::nullopt);
    // OBS still loading: as OBS 30 does for a second or two after its port opens, Identify
    // succeeds and every request is refused with 207 "OBS is not ready to perform the request."
    void setLoading(bool loading) { m_loading = loading; }
    void closeAll(int code, const QString &reason);
    void dropAll();
    void sendRaw(const QString &text);
    void holdResponses(bool hold) { m_hold = hold; }
    // A server that stops talking part-way through the opening: accepts the WebSocket and never
    // sends Hello, or takes Identify and never answers it.
    enum class Silence { None, NoHello, NoIdentified };
    void setSilence(Silence silence) { m_silence = silence; }
    // OBS on its way out: it still takes a connection and Identify, then closes with 1001.
    void setGoingAway(bool goingAway) { m_goingAway = goingAway; }
    void releaseHeld();
    void releaseHeldInReverse();
    int heldCount() const { return int(m_held.size()); }

    // Record.
    QList<Request> requests() const { return m_requests; } // batched ones too, with their own ids
    QStringList messages() const { return m_messages; } // every text frame from a client, as it came
    QStringList requestIds() const; // of single requests (op 6)
    QStringList batchRequestIds() const { return m_batchIds; } // of request batches (op 8)
    void clearRequests() { m_requests.clear(); }
    QList<QJsonObject> identifyMessages() const { return m_identifies; }
    int connectionCount() const; // open WebSockets
    int identifiedCount() const;

signals:
    void clientConnected(); // before Hello; dropAll() here drops the client before it sees Hello
    void clientIdentified();
    void clientDisconnected();
    void requestReceived(const FakeObsServer::Request &request);

private:
    struct Client
    {
        QPointer<QWebSocket> ws;
        bool identified = false;
        QString challenge;
        QString salt;
    };
    struct Result
    {
        int code = 100;
        std::optional<QString> comment;
        std::optional<QJsonObject> data;
    };
    struct Held
    {
        QPointer<QWebSocket> ws;
        QString text;
    };

    void onNewConnection();
    void onRawConnection();
    void onMessage(QWebSocket *ws, const QString &text);
    void send(QWebSocket *ws, int op, const QJsonObject &d);
    void sendResponse(QWebSocket *ws, int op, const QJsonObject &d);
    Client *clientFor(QWebSocket *ws);
    QJsonObject handleRequest(const QJsonObject &request, bool inBatch);
    Result dispatch(const QString &type, const QJsonObject &data, bool hasData);
    Input *findInput(const QJsonObject &data, Result &error);
    bool requireScene(const QJsonObject &data, QString &sceneName, Result &error);
    QJsonObject inputJson(const Input &input) const;
    void startStream();
    void stopStream();
    void streamState(bool active, const QString &state);
    bool sendsSettingsChanged() const;
    bool knowsSceneUuids() const;
    QString sceneUuid(const QString &scene);

    QWebSocketServer *m_server = nullptr;
    QTcpServer *m_rawServer = nullptr;
    quint16 m_stoppedPort = 0;
    QList<Client> m_clients;
    SubprotocolMode m_subprotocolMode = SubprotocolMode::Json;
    QString m_password;
    QString m_obsWebSocketVersion = QStringLiteral("5.1.0");
    bool m_inputUuids = true;
    bool m_keepsRemovedInputs = true;
    StreamStart m_streamStart = StreamStart::Live;
    bool m_streamStopStalls = false;
    bool m_streamReportsFirst = false;
    bool m_streamActive = false;
    bool m_studioMode = false;
    int m_baseWidth = 1920;
    int m_baseHeight = 1080;

    QStringList m_scenes{QStringLiteral("Scene")};
    QHash<QString, QString> m_sceneUuids; // made when first shown
    bool m_loading = false;
    QString m_programScene = QStringLiteral("Scene");
    QString m_previewScene;
    QList<Input> m_inputs;
    QHash<QString, QList<SceneItem>> m_sceneItems;
    QHash<QString, int> m_nextSceneItemId;

    QHash<QString, QList<Result>> m_failures;
    bool m_hold = false;
    Silence m_silence = Silence::None;
    bool m_goingAway = false;
    QList<Held> m_held;

    QList<Request> m_requests;
    QStringList m_messages;
    QList<QJsonObject> m_identifies;
    QStringList m_batchIds;
};

// Runs an ObsClient task to its end in a nested event loop and reports how it ended.
// (QCoro::waitFor never returns when the task fails.) A task already started keeps running
// until now: `auto pending = client.call(...); ...; auto out = obsAwait(std::move(pending));`
template<typename T>
struct ObsOutcome
{
    using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;
    std::optional<Value> value;
    std::optional<Failure> error;
    bool finished = false;
    bool ok() const { return finished && value.has_value(); }
};

namespace fakeobs_detail {
template<typename T>
struct AwaitState
{
    ObsOutcome<T> outcome;
    QEventLoop *loop = nullptr;
};

template<typename T>
QCoro::Task<> drive(QCoro::Task<T> task, std::shared_ptr<AwaitState<T>> state)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await task;
            state->outcome.value = std::monostate{};
        } else {
            state->outcome.value = co_await task;
        }
    } catch (const Failure &e) {
        state->outcome.error = e;
    }
    state->outcome.finished = true;
    if (state->loop)
        state->loop->quit();
}
} // namespace fakeobs_detail

template<typename T>
ObsOutcome<T> obsAwait(QCoro::Task<T> task, int timeoutMs = 5000)
{
    auto state = std::make_shared<fakeobs_detail::AwaitState<T>>();
    fakeobs_detail::drive(std::move(task), state);
    if (!state->outcome.finished) {
        QEventLoop loop;
        state->loop = &loop;
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        loop.exec();
        state->loop = nullptr;
    }
    return state->outcome;
}

// Opens the client on a server (identifying with rpcVersion 1, as the program does) and waits for
// the outcome; a failure is printed and gives false.
inline bool obsConnect(ObsClient &client, const QUrl &url, const QString &password = {})
{
    const auto out = obsAwait(client.open(url, password, QJsonObject{{QStringLiteral("rpcVersion"), 1}}));
    if (out.error)
        qWarning() << "OBS connect failed:" << out.error->code().value_or(0) << out.error->text();
    return out.ok() && client.isIdentified();
}
