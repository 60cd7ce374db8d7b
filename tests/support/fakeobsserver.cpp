/*
 * Imitates an obs-websocket server on a loopback port so tests can drive a client against scenes,
 * inputs, scene items and a stream held in memory. onNewConnection greets each socket with op 0,
 * and onMessage accepts op 1 identification (checking a challenge answer when a password is set),
 * then routes op 6 requests and op 8 batches through handleRequest. That method records each
 * request and applies an injected failure or the loading state, or else calls dispatch to read or
 * change the model. emitEvent announces changes with op 5, only to identified clients. The
 * subprotocol mode is read only by listen(), so it must be set before that call.
 */
#include "fakeobsserver.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUuid>
#include <QVersionNumber>
#include <QWebSocket>
#include <QWebSocketServer>

#include <algorithm>

// Close reason sent with code 4009 when a password is set and the Identify message carries no
// authentication string.
const QString FakeObsServer::kAuthMissing =
    QStringLiteral("Your payload's data is missing an `authentication` string, however authentication is required.");

namespace {
QString randomBase64()
{
    // 32 random bytes, filled as eight 32-bit words, give a 44-character base64 string used as a
    // per-client challenge or salt.
    QByteArray bytes(32, Qt::Uninitialized);
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
    return QString::fromLatin1(bytes.toBase64());
}

QString expectedAuthentication(const QString &password, const QString &salt, const QString &challenge)
{
    // The client must answer base64(SHA-256(base64(SHA-256(password + salt)) + challenge)); this
    // computes that value for the comparison in onMessage.
    const QByteArray secret =
        QCryptographicHash::hash((password + salt).toUtf8(), QCryptographicHash::Sha256).toBase64();
    return QString::fromLatin1(
        QCryptographicHash::hash(secret + challenge.toUtf8(), QCryptographicHash::Sha256).toBase64());
}

QString missingField(const QString &field)
{
    return QStringLiteral("Your request is missing the `%1` field.").arg(field);
}

QString noSource(const QString &name)
{
    return QStringLiteral("No source was found by the name of `%1`.").arg(name);
}
} // namespace

FakeObsServer::FakeObsServer(QObject *parent)
    : QObject(parent)
{
}

FakeObsServer::~FakeObsServer()
{
    // Each socket's connections to this object are cut first, so aborting it cannot run the
    // disconnected handler, which edits m_clients during this loop and emits signals from an
    // object being destroyed.
    for (auto &c : m_clients) {
        if (c.ws) {
            c.ws->disconnect(this);
            c.ws->abort();
            delete c.ws;
        }
    }
}

bool FakeObsServer::listen()
{
    // Wrong mode uses a plain TCP server with the hand-written handshake in onRawConnection;
    // stopListening then does nothing and resumeListening returns false.
    if (m_subprotocolMode == SubprotocolMode::Wrong) {
        m_rawServer = new QTcpServer(this);
        connect(m_rawServer, &QTcpServer::newConnection, this, &FakeObsServer::onRawConnection);
        return m_rawServer->listen(QHostAddress::LocalHost, 0);
    }
    m_server = new QWebSocketServer(QStringLiteral("fake-obs"), QWebSocketServer::NonSecureMode, this);
    // Only Json mode gives the server a list of supported subprotocols.
    if (m_subprotocolMode == SubprotocolMode::Json)
        m_server->setSupportedSubprotocols(
            {QStringLiteral("obswebsocket.json"), QStringLiteral("obswebsocket.msgpack")});
    connect(m_server, &QWebSocketServer::newConnection, this, &FakeObsServer::onNewConnection);
    return m_server->listen(QHostAddress::LocalHost, 0);
}

void FakeObsServer::stopListening()
{
    if (m_server && m_server->isListening()) {
        // The port is saved so resumeListening comes back on the same URL.
        m_stoppedPort = m_server->serverPort();
        m_server->close();
    }
}

bool FakeObsServer::resumeListening()
{
    // Returns true when already listening and false without a WebSocket server; otherwise listens
    // again on the saved port, which fails if another socket took it meanwhile.
    if (!m_server || m_server->isListening())
        return m_server != nullptr;
    return m_server->listen(QHostAddress::LocalHost, m_stoppedPort);
}

quint16 FakeObsServer::port() const
{
    if (m_rawServer)
        return m_rawServer->serverPort();
    // While stopped, the saved port is reported so url() stays the same across a stop and resume.
    if (m_server && !m_server->isListening())
        return m_stoppedPort;
    return m_server ? m_server->serverPort() : 0;
}

QUrl FakeObsServer::url() const
{
    return QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(port()));
}

void FakeObsServer::setVideoSettings(int baseWidth, int baseHeight)
{
    m_baseWidth = baseWidth;
    m_baseHeight = baseHeight;
}

void FakeObsServer::setStudioMode(bool on)
{
    m_studioMode = on;
    // Turning studio mode on starts the preview at the current program scene; turning it off
    // clears it, and GetSceneList then reports the preview as null.
    m_previewScene = on ? m_programScene : QString();
}

void FakeObsServer::addScene(const QString &name)
{
    if (!m_scenes.contains(name))
        m_scenes.append(name);
}

std::optional<FakeObsServer::Input> FakeObsServer::input(const QString &nameOrUuid) const
{
    // Matches either name or UUID and returns a copy, inputs marked removed included.
    for (const auto &i : m_inputs) {
        if (i.name == nameOrUuid || i.uuid == nameOrUuid)
            return i;
    }
    return std::nullopt;
}

QString FakeObsServer::addInput(
    const QString &name, const QString &kind, const QJsonObject &settings, const QString &sceneName)
{
    Input in;
    in.name = name;
    in.uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    in.kind = kind;
    in.settings = settings;
    m_inputs.append(in);
    // An empty scene name adds the input without placing it in any scene.
    if (!sceneName.isEmpty()) {
        SceneItem item;
        // Item ids count up per scene from 1 and are never reused: the first input added to a
        // scene gets 1, the next 2, even if the first has been removed.
        item.id = ++m_nextSceneItemId[sceneName];
        item.sourceName = name;
        m_sceneItems[sceneName].append(item);
    }
    return in.uuid;
}

void FakeObsServer::releaseRemovedInputs()
{
    // Completes removals deferred by m_keepsRemovedInputs: scene items whose source name matches a
    // removed input go first, then the inputs themselves.
    for (const Input &gone : m_inputs) {
        if (!gone.removed)
            continue;
        for (auto &items : m_sceneItems)
            items.removeIf([&](const SceneItem &item) { return item.sourceName == gone.name; });
    }
    m_inputs.removeIf([](const Input &i) { return i.removed; });
}

void FakeObsServer::setMediaState(const QString &nameOrUuid, const QString &state)
{
    for (auto &i : m_inputs) {
        // Every input whose name or UUID matches is updated, not just the first.
        if (i.name != nameOrUuid && i.uuid != nameOrUuid)
            continue;
        const bool changed = i.mediaState != state;
        i.mediaState = state;
        // OBS tells when a media input starts and stops playing.
        const char *event = state == QLatin1String("OBS_MEDIA_STATE_PLAYING") ? "MediaInputPlaybackStarted"
            : state == QLatin1String("OBS_MEDIA_STATE_ENDED")                 ? "MediaInputPlaybackEnded"
                                                                              : nullptr;
        // Events go out only on a real change into the playing or ended state; other states are
        // stored silently.
        if (changed && event) {
            QJsonObject data{{QStringLiteral("inputName"), i.name}};
            if (m_inputUuids)
                data.insert(QStringLiteral("inputUuid"), i.uuid);
            emitEvent(QString::fromLatin1(event), data);
        }
    }
}

// ---- connections ----

void FakeObsServer::onNewConnection()
{
    while (QWebSocket *ws = m_server->nextPendingConnection()) {
        // Parenting to this server keeps the socket alive after nextPendingConnection and deletes
        // it along with the server.
        ws->setParent(this);
        Client c;
        c.ws = ws;
        m_clients.append(c);
        connect(ws, &QWebSocket::textMessageReceived, this, [this, ws](const QString &text) { onMessage(ws, text); });
        connect(ws, &QWebSocket::disconnected, this, [this, ws] {
            // Also sweeps out any entries whose socket pointer has become null.
            m_clients.removeIf([ws](const Client &c) { return c.ws == ws || !c.ws; });
            ws->deleteLater();
            emit clientDisconnected();
        });
        // A slot on clientConnected may close or delete the socket, so the guard and state check
        // keep the hello from going to a dead connection.
        QPointer<QWebSocket> guard(ws);
        emit clientConnected();
        // NoHello leaves the client connected but never greeted.
        if (!guard || guard->state() != QAbstractSocket::ConnectedState || m_silence == Silence::NoHello)
            continue;

        QJsonObject hello{
            {QStringLiteral("obsWebSocketVersion"), m_obsWebSocketVersion}, {QStringLiteral("rpcVersion"), 1}};
        if (!m_password.isEmpty()) {
            // Each connection gets its own challenge and salt, stored on its record so its
            // Identify can be checked against them.
            Client *client = clientFor(ws);
            client->challenge = randomBase64();
            client->salt = randomBase64();
            hello.insert(QStringLiteral("authentication"),
                QJsonObject{{QStringLiteral("challenge"), client->challenge}, {QStringLiteral("salt"), client->salt}});
        }
        send(ws, 0, hello);
    }
}

// Answers the opening handshake by hand, selecting a subprotocol that the client never offered,
// then ends the connection at the first frame the client sends.
void FakeObsServer::onRawConnection()
{
    while (QTcpSocket *socket = m_rawServer->nextPendingConnection()) {
        socket->setParent(this);
        // Shared pointers let each socket's lambda keep its own handshake buffer and upgraded flag
        // across readyRead calls.
        auto buffer = std::make_shared<QByteArray>();
        auto upgraded = std::make_shared<bool>(false);
        connect(socket, &QTcpSocket::readyRead, this, [socket, buffer, upgraded] {
            // Once the upgrade reply is out, any further data from the client aborts the
            // connection.
            if (*upgraded) {
                socket->abort();
                return;
            }
            buffer->append(socket->readAll());
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            // Waits for the blank line that ends the request headers; partial headers stay in the
            // buffer.
            if (end < 0)
                return;
            QByteArray key;
            for (const QByteArray &line : buffer->left(end).split('\n')) {
                const QByteArray l = line.trimmed();
                // The header name is matched case-insensitively and the value after the colon is
                // trimmed.
                if (l.toLower().startsWith("sec-websocket-key:"))
                    key = l.mid(int(qstrlen("sec-websocket-key:"))).trimmed();
            }
            // The accept value is base64 of SHA-1 over the key joined with the fixed GUID the
            // WebSocket handshake defines, so only the selected subprotocol differs from a normal
            // upgrade.
            const QByteArray accept =
                QCryptographicHash::hash(key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11", QCryptographicHash::Sha1)
                    .toBase64();
            socket->write("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                          "Sec-WebSocket-Accept: "
                + accept + "\r\nSec-WebSocket-Protocol: obswebsocket.msgpack\r\n\r\n");
            *upgraded = true;
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

FakeObsServer::Client *FakeObsServer::clientFor(QWebSocket *ws)
{
    // The returned pointer points into m_clients and holds only until that list changes, as it
    // does when a client disconnects.
    for (auto &c : m_clients) {
        if (c.ws == ws)
            return &c;
    }
    return nullptr;
}

int FakeObsServer::connectionCount() const
{
    // Entries with a null socket pointer are not counted.
    return int(std::count_if(m_clients.begin(), m_clients.end(), [](const Client &c) { return c.ws; }));
}

int FakeObsServer::identifiedCount() const
{
    return int(std::count_if(m_clients.begin(), m_clients.end(), [](const Client &c) { return c.ws && c.identified; }));
}

void FakeObsServer::send(QWebSocket *ws, int op, const QJsonObject &d)
{
    if (!ws)
        return;
    // Every message is a compact JSON envelope of op and d.
    ws->sendTextMessage(QString::fromUtf8(QJsonDocument(
        QJsonObject{{QStringLiteral("op"), op},
            {QStringLiteral("d"), d}}).toJson(QJsonDocument::Compact)));
}

void FakeObsServer::sendResponse(QWebSocket *ws, int op, const QJsonObject &d)
{
    // While m_hold is set, op 7 and op 9 responses are serialized now and queued instead of sent;
    // events and op 2 replies still go out at once.
    if (m_hold) {
        m_held.append({ws,
            QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("op"), op}, {QStringLiteral("d"), d}})
                                  .toJson(QJsonDocument::Compact))});
        return;
    }
    send(ws, op, d);
}

void FakeObsServer::onMessage(QWebSocket *ws, const QString &text)
{
    Client *client = clientFor(ws);
    // Messages from sockets no longer in m_clients are ignored.
    if (!client)
        return;
    // Every message from a known client is logged, including ones sent before identifying and ones
    // that fail to parse.
    m_messages.append(text);
    const QJsonObject message = QJsonDocument::fromJson(text.toUtf8()).object();
    // Text that is not a JSON object yields an empty object and op -1, which matches no branch
    // below.
    const int op = message.value(QLatin1String("op")).toInt(-1);
    const QJsonObject d = message.value(QLatin1String("d")).toObject();

    if (op == 1) {
        m_identifies.append(d);
        // NoIdentified records the Identify but never replies, leaving the client waiting.
        if (m_silence == Silence::NoIdentified)
            return;
        // Going away is checked before the password, so even a correct Identify is closed with a
        // going-away code.
        if (m_goingAway) {
            ws->close(QWebSocketProtocol::CloseCodeGoingAway, QStringLiteral("Server stopping."));
            return;
        }
        if (!m_password.isEmpty()) {
            const QJsonValue auth = d.value(QLatin1String("authentication"));
            if (!auth.isString()) {
                // Close code 4009 serves both a missing authentication string and one that does
                // not match.
                ws->close(QWebSocketProtocol::CloseCode(4009), kAuthMissing);
                return;
            }
            if (auth.toString() != expectedAuthentication(m_password, client->salt, client->challenge)) {
                ws->close(QWebSocketProtocol::CloseCode(4009), kAuthFailed);
                return;
            }
        }
        client->identified = true;
        send(ws, 2, {{QStringLiteral("negotiatedRpcVersion"), 1}});
        emit clientIdentified();
        return;
    }
    // Until identification succeeds, every other op is ignored without a reply.
    if (!client->identified)
        return;
    if (op == 3) {
        // op 3 gets the same op 2 reply as identification, with no new check.
        send(ws, 2, {{QStringLiteral("negotiatedRpcVersion"), 1}});
    } else if (op == 6) {
        sendResponse(ws, 7, handleRequest(d, false));
    } else if (op == 8) {
        // The batch's own id is recorded apart from the ids of the requests inside it.
        m_batchIds.append(d.value(QLatin1String("requestId")).toString());
        QJsonArray results;
        // Batch entries are handled in order, each recorded and able to fail on its own, and
        // answered together in one op 9 message.
        for (const QJsonValue &r : d.value(QLatin1String("requests")).toArray())
            results.append(handleRequest(r.toObject(), true));
        sendResponse(ws, 9,
            {{QStringLiteral("requestId"), d.value(QLatin1String("requestId"))}, {QStringLiteral("results"), results}});
    }
}

QJsonObject FakeObsServer::handleRequest(const QJsonObject &request, bool inBatch)
{
    Request r;
    r.requestType = request.value(QLatin1String("requestType")).toString();
    // hasRequestData tells an absent requestData apart from an empty object.
    r.hasRequestData = request.contains(QLatin1String("requestData"));
    r.requestData = request.value(QLatin1String("requestData")).toObject();
    r.requestId = request.value(QLatin1String("requestId")).toString();
    // Every request is recorded and signalled before it is answered, failures included.
    m_requests.append(r);
    emit requestReceived(r);

    Result result;
    auto failure = m_failures.find(r.requestType);
    // An injected failure is used once and wins over both loading and normal handling, so dispatch
    // and its side effects are skipped for that request.
    if (failure != m_failures.end() && !failure->isEmpty()) {
        result = failure->takeFirst();
    } else if (m_loading) {
        // While m_loading is set, every request without an injected failure gets code 207 and the
        // model stays unchanged.
        result = {207, QStringLiteral("OBS is not ready to perform the request."), std::nullopt};
    } else {
        result = dispatch(r.requestType, r.requestData, r.hasRequestData);
    }

    // result is true only for code 100; a 600, for example, gives result false, code 600 and its
    // comment.
    QJsonObject status{{QStringLiteral("result"), result.code == 100}, {QStringLiteral("code"), result.code}};
    if (result.comment)
        status.insert(QStringLiteral("comment"), *result.comment);
    QJsonObject response{{QStringLiteral("requestType"), r.requestType}, {QStringLiteral("requestStatus"), status}};
    // A single request always echoes requestId, empty if it sent none; a batch entry echoes it
    // only if it carried one.
    if (!inBatch || request.contains(QLatin1String("requestId")))
        response.insert(QStringLiteral("requestId"), r.requestId);
    if (result.data)
        response.insert(QStringLiteral("responseData"), *result.data);
    return response;
}

// ---- the requests, answered as OBS Studio 29 does ----

FakeObsServer::Input *FakeObsServer::findInput(const QJsonObject &data, Result &error)
{
    // A UUID is read only when the server reports input UUIDs; when present it decides the lookup
    // and the name is ignored.
    const QString uuid = m_inputUuids ? data.value(QLatin1String("inputUuid")).toString() : QString();
    const QString name = data.value(QLatin1String("inputName")).toString();
    if (uuid.isEmpty() && name.isEmpty()) {
        // With neither field present the error names inputName only.
        error = {300, missingField(QStringLiteral("inputName")), std::nullopt};
        return nullptr;
    }
    for (auto &i : m_inputs) {
        if (uuid.isEmpty() ? i.name == name : i.uuid == uuid)
            return &i;
    }
    error = {600,
        uuid.isEmpty() ? noSource(name) : QStringLiteral("No source was found by the UUID of `%1`.").arg(uuid),
        std::nullopt};
    return nullptr;
}

bool FakeObsServer::requireScene(const QJsonObject &data, QString &sceneName, Result &error)
{
    // A missing sceneName gives code 300 with wording that depends on knowsSceneUuids; a name not
    // in m_scenes gives 600.
    sceneName = data.value(QLatin1String("sceneName")).toString();
    if (!data.contains(QLatin1String("sceneName"))) {
        // 5.5 takes a scene by name or by UUID, and says so.
        error = {300,
            knowsSceneUuids()
                ? QStringLiteral("Your request must contain at least one of the following fields: `sceneName` or "
                                 "`sceneUuid`.")
                : missingField(QStringLiteral("sceneName")),
            std::nullopt};
        return false;
    }
    if (!m_scenes.contains(sceneName)) {
        error = {600, noSource(sceneName), std::nullopt};
        return false;
    }
    return true;
}

QJsonObject FakeObsServer::inputJson(const Input &input) const
{
    QJsonObject o{{QStringLiteral("inputName"), input.name}, {QStringLiteral("inputKind"), input.kind},
        {QStringLiteral("unversionedInputKind"), input.kind}};
    if (m_inputUuids)
        o.insert(QStringLiteral("inputUuid"), input.uuid);
    return o;
}

FakeObsServer::Result FakeObsServer::dispatch(const QString &type, const QJsonObject &data, bool hasData)
{
    Result error;
    // ok carries response data, while okEmpty leaves responseData out entirely rather than sending
    // an empty object.
    auto ok = [](QJsonObject d = {}) { return Result{100, std::nullopt, std::move(d)}; };
    auto okEmpty = [] { return Result{100, std::nullopt, std::nullopt}; };
    const QJsonValue nullValue(QJsonValue::Null);

    if (type == QLatin1String("GetVersion")) {
        return ok({{QStringLiteral("obsVersion"), QStringLiteral("29.0.2")},
            {QStringLiteral("obsWebSocketVersion"), m_obsWebSocketVersion}, {QStringLiteral("rpcVersion"), 1},
            {QStringLiteral("platform"), QStringLiteral("linux")}});
    }
    if (type == QLatin1String("GetSceneList")) {
        // OBS lists the scenes bottom first, with sceneIndex counting from there.
        QJsonArray scenes;
        // Walks m_scenes from the end: with scenes A, B, C the reply lists C at index 0, B at 1
        // and A at 2.
        for (int i = int(m_scenes.size()) - 1, index = 0; i >= 0; --i, ++index) {
            QJsonObject scene{{QStringLiteral("sceneName"), m_scenes.at(i)}, {QStringLiteral("sceneIndex"), index}};
            if (knowsSceneUuids())
                scene.insert(QStringLiteral("sceneUuid"), sceneUuid(m_scenes.at(i)));
            scenes.append(scene);
        }
        QJsonObject list{{QStringLiteral("currentProgramSceneName"), m_programScene},
            {QStringLiteral("currentPreviewSceneName"), m_studioMode ? QJsonValue(m_previewScene) : nullValue},
            {QStringLiteral("scenes"), scenes}};
        if (knowsSceneUuids()) {
            list.insert(QStringLiteral("currentProgramSceneUuid"), sceneUuid(m_programScene));
            list.insert(QStringLiteral("currentPreviewSceneUuid"),
                m_studioMode ? QJsonValue(sceneUuid(m_previewScene)) : nullValue);
        }
        return ok(list);
    }
    if (type == QLatin1String("GetCurrentProgramScene"))
        return ok({{QStringLiteral("currentProgramSceneName"), m_programScene}});
    if (type == QLatin1String("SetCurrentProgramScene")) {
        QString scene;
        if (!requireScene(data, scene, error))
            return error;
        m_programScene = scene;
        // The event is posted to a later event-loop turn so the response, sent when dispatch
        // returns, reaches clients first unless responses are held.
        QTimer::singleShot(0, this, [this, scene] {
            emitEvent(QStringLiteral("CurrentProgramSceneChanged"), QJsonObject{{QStringLiteral("sceneName"), scene}});
        });
        return okEmpty();
    }
    if (type == QLatin1String("CreateScene")) {
        const QString scene = data.value(QLatin1String("sceneName")).toString();
        if (scene.isEmpty())
            return {300, missingField(QStringLiteral("sceneName")), std::nullopt};
        if (m_scenes.contains(scene))
            return {601, QStringLiteral("A source already exists by that scene name."), std::nullopt};
        // OBS 30 (obs-websocket 5.3 and later) puts a new scene just below the selected one, the
        // program scene here; OBS 29 puts it at the bottom.
        if (QVersionNumber::fromString(m_obsWebSocketVersion) >= QVersionNumber(5, 3))
            m_scenes.insert(m_scenes.indexOf(m_programScene) + 1, scene);
        else
            m_scenes.append(scene);
        // SceneCreated goes out at once, before the response that follows dispatch.
        emitEvent(QStringLiteral("SceneCreated"),
            QJsonObject{{QStringLiteral("sceneName"), scene}, {QStringLiteral("isGroup"), false}});
        if (knowsSceneUuids())
            return ok({{QStringLiteral("sceneUuid"), sceneUuid(scene)}});
        return okEmpty();
    }
    if (type == QLatin1String("GetStreamStatus")) {
        return ok({{QStringLiteral("outputActive"), m_streamActive}, {QStringLiteral("outputReconnecting"), false},
            {QStringLiteral("outputTimecode"), QStringLiteral("00:00:00.000")}, {QStringLiteral("outputDuration"), 0},
            {QStringLiteral("outputCongestion"), 0}, {QStringLiteral("outputBytes"), 0},
            {QStringLiteral("outputSkippedFrames"), 0}, {QStringLiteral("outputTotalFrames"), 0}});
    }
    if (type == QLatin1String("StartStream")) {
        // StartStream while live fails with 500 and no comment, as StopStream while inactive fails
        // with 501.
        if (m_streamActive)
            return {500, std::nullopt, std::nullopt};
        // With m_streamReportsFirst the state events go out before the response; otherwise
        // startStream runs on a later event-loop turn, after it.
        if (m_streamReportsFirst)
            startStream();
        else
            QTimer::singleShot(0, this, &FakeObsServer::startStream);
        return okEmpty();
    }
    if (type == QLatin1String("StopStream")) {
        if (!m_streamActive)
            return {501, std::nullopt, std::nullopt};
        if (m_streamReportsFirst)
            stopStream();
        else
            QTimer::singleShot(0, this, &FakeObsServer::stopStream);
        return okEmpty();
    }
    if (type == QLatin1String("GetInputList")) {
        const QString kind = data.value(QLatin1String("inputKind")).toString();
        QJsonArray list;
        for (const auto &i : m_inputs) {
            // An empty or absent inputKind lists every input, including ones kept after removal.
            if (kind.isEmpty() || i.kind == kind)
                list.append(inputJson(i));
        }
        return ok({{QStringLiteral("inputs"), list}});
    }
    if (type == QLatin1String("GetInputSettings")) {
        Input *in = findInput(data, error);
        if (!in)
            return error;
        return ok({{QStringLiteral("inputSettings"), in->settings}, {QStringLiteral("inputKind"), in->kind}});
    }
    if (type == QLatin1String("SetInputSettings")) {
        Input *in = findInput(data, error);
        if (!in)
            return error;
        if (!data.value(QLatin1String("inputSettings")).isObject())
            return {300, missingField(QStringLiteral("inputSettings")), std::nullopt};
        const QJsonObject settings = data.value(QLatin1String("inputSettings")).toObject();
        // overlay defaults to true, merging the given keys into the current settings; overlay
        // false replaces them wholesale.
        if (data.value(QLatin1String("overlay")).toBool(true)) {
            for (auto it = settings.begin(); it != settings.end(); ++it)
                in->settings.insert(it.key(), it.value());
        } else {
            in->settings = settings;
        }
        // Only versions 5.4 and later announce the change, and they send the full merged settings.
        if (sendsSettingsChanged()) {
            QJsonObject event{{QStringLiteral("inputName"), in->name}, {QStringLiteral("inputSettings"), in->settings}};
            if (m_inputUuids)
                event.insert(QStringLiteral("inputUuid"), in->uuid);
            emitEvent(QStringLiteral("InputSettingsChanged"), event);
        }
        return okEmpty();
    }
    if (type == QLatin1String("GetMediaInputStatus")) {
        Input *in = findInput(data, error);
        if (!in)
            return error;
        return ok({{QStringLiteral("mediaState"), in->mediaState}, {QStringLiteral("mediaDuration"), nullValue},
            {QStringLiteral("mediaCursor"), nullValue}});
    }
    if (type == QLatin1String("CreateInput")) {
        QString scene;
        // The scene is checked before name and kind, so a missing scene is the error reported
        // first.
        if (!requireScene(data, scene, error))
            return error;
        const QString name = data.value(QLatin1String("inputName")).toString();
        const QString kind = data.value(QLatin1String("inputKind")).toString();
        if (name.isEmpty())
            return {300, missingField(QStringLiteral("inputName")), std::nullopt};
        if (kind.isEmpty())
            return {300, missingField(QStringLiteral("inputKind")), std::nullopt};
        // Inputs and scenes share one namespace, and a removed input kept by m_keepsRemovedInputs
        // still blocks its name.
        if (input(name) || m_scenes.contains(name))
            return {601, QStringLiteral("A source already exists by that input name."), std::nullopt};
        const QString uuid = addInput(name, kind, data.value(QLatin1String("inputSettings")).toObject(), scene);
        auto &items = m_sceneItems[scene];
        // addInput just appended this item, so last() is it; sceneItemEnabled defaults to true.
        items.last().enabled = data.value(QLatin1String("sceneItemEnabled")).toBool(true);
        const int itemId = items.last().id;
        QJsonObject created = inputJson(*input(uuid));
        created.insert(QStringLiteral("inputSettings"), input(uuid)->settings);
        created.insert(QStringLiteral("defaultInputSettings"), QJsonObject{});
        // InputCreated is broadcast before the response is sent.
        emitEvent(QStringLiteral("InputCreated"), created);
        QJsonObject response{{QStringLiteral("sceneItemId"), itemId}};
        if (m_inputUuids)
            response.insert(QStringLiteral("inputUuid"), uuid);
        return ok(response);
    }
    if (type == QLatin1String("RemoveInput")) {
        Input *in = findInput(data, error);
        if (!in)
            return error;
        // Removing an input already marked removed succeeds again without a second event.
        if (in->removed)
            return okEmpty(); // OBS signals a removal once
        // The copy keeps name and UUID for the event, since the input may be erased below.
        const Input removed = *in;
        // With m_keepsRemovedInputs the input and its scene items stay, marked removed with media
        // ended and no media event, until releaseRemovedInputs.
        if (m_keepsRemovedInputs) {
            in->removed = true;
            in->mediaState = QStringLiteral("OBS_MEDIA_STATE_ENDED");
        } else {
            // Otherwise the input goes at once, along with every scene item that shows it by name.
            m_inputs.removeIf([&](const Input &i) { return i.uuid == removed.uuid; });
            for (auto &items : m_sceneItems)
                items.removeIf([&](const SceneItem &item) { return item.sourceName == removed.name; });
        }
        QJsonObject event{{QStringLiteral("inputName"), removed.name}};
        if (m_inputUuids)
            event.insert(QStringLiteral("inputUuid"), removed.uuid);
        emitEvent(QStringLiteral("InputRemoved"), event);
        return okEmpty();
    }
    if (type == QLatin1String("GetVideoSettings")) {
        return ok({{QStringLiteral("fpsNumerator"), 30}, {QStringLiteral("fpsDenominator"), 1},
            {QStringLiteral("baseWidth"), m_baseWidth}, {QStringLiteral("baseHeight"), m_baseHeight},
            {QStringLiteral("outputWidth"), m_baseWidth}, {QStringLiteral("outputHeight"), m_baseHeight}});
    }
    if (type == QLatin1String("GetSceneItemList")) {
        QString scene;
        if (!requireScene(data, scene, error))
            return error;
        QJsonArray list;
        int index = 0;
        // sceneItemIndex is the item's position in the scene's list, counting from 0.
        for (const auto &item : m_sceneItems.value(scene)) {
            list.append(
                QJsonObject{{QStringLiteral("sceneItemId"), item.id}, {QStringLiteral("sceneItemIndex"), index++},
                    {QStringLiteral("sourceName"), item.sourceName}, {QStringLiteral("sceneItemEnabled"), item.enabled},
                    {QStringLiteral("sceneItemTransform"), item.transform}});
        }
        return ok({{QStringLiteral("sceneItems"), list}});
    }
    if (type == QLatin1String("SetSceneItemTransform") || type == QLatin1String("GetSceneItemTransform")) {
        QString scene;
        if (!requireScene(data, scene, error))
            return error;
        if (!data.contains(QLatin1String("sceneItemId")))
            return {300, missingField(QStringLiteral("sceneItemId")), std::nullopt};
        // A non-numeric sceneItemId reads as 0, which matches no item because ids start at 1.
        const int id = data.value(QLatin1String("sceneItemId")).toInt();
        auto &items = m_sceneItems[scene];
        auto it = std::find_if(items.begin(), items.end(), [id](const SceneItem &i) { return i.id == id; });
        if (it == items.end())
            return {600, QStringLiteral("No scene items were found in scene `%1` with the ID `%2`.").arg(scene).arg(id),
                std::nullopt};
        if (type == QLatin1String("GetSceneItemTransform"))
            return ok({{QStringLiteral("sceneItemTransform"), it->transform}});
        if (!data.value(QLatin1String("sceneItemTransform")).isObject())
            return {300, missingField(QStringLiteral("sceneItemTransform")), std::nullopt};
        const QJsonObject t = data.value(QLatin1String("sceneItemTransform")).toObject();
        // Set merges the given keys into the stored transform and leaves the other keys as they
        // were.
        for (auto k = t.begin(); k != t.end(); ++k)
            it->transform.insert(k.key(), k.value());
        return okEmpty();
    }
    Q_UNUSED(hasData);
    // Any request type not handled above gets code 204.
    return {204, QStringLiteral("Your request type is not valid."), std::nullopt};
}

// obs-websocket 5.5.0 (OBS 30.2) gave scenes a UUID: GetSceneList lists it, CreateScene answers it,
// and a request may name a scene by either.
bool FakeObsServer::knowsSceneUuids() const
{
    // Compares version numbers numerically: "5.5.0" qualifies and "5.4.1" does not.
    return QVersionNumber::fromString(m_obsWebSocketVersion) >= QVersionNumber(5, 5);
}

QString FakeObsServer::sceneUuid(const QString &scene)
{
    // UUIDs are made on first use and kept per name, so repeated scene lists and the CreateScene
    // reply agree.
    auto it = m_sceneUuids.find(scene);
    if (it == m_sceneUuids.end())
        it = m_sceneUuids.insert(scene, QUuid::createUuid().toString(QUuid::WithoutBraces));
    return *it;
}

// obs-websocket added the event in 5.4.0 (OBS 30.1).
bool FakeObsServer::sendsSettingsChanged() const
{
    return QVersionNumber::fromString(m_obsWebSocketVersion) >= QVersionNumber(5, 4);
}

void FakeObsServer::streamState(bool active, const QString &state)
{
    emitEvent(QStringLiteral("StreamStateChanged"),
        QJsonObject{{QStringLiteral("outputActive"), active}, {QStringLiteral("outputState"), state}});
}

void FakeObsServer::startStream()
{
    // STARTING always goes out first, with outputActive still false.
    streamState(false, QStringLiteral("OBS_WEBSOCKET_OUTPUT_STARTING"));
    const auto outcome = [this] {
        // Live turns the stream on and reports STARTED; Unreachable reports STOPPED and leaves it
        // off; Stalls reports nothing more, so GetStreamStatus keeps saying inactive.
        switch (m_streamStart) {
        case StreamStart::Live:
            m_streamActive = true;
            streamState(true, QStringLiteral("OBS_WEBSOCKET_OUTPUT_STARTED"));
            break;
        case StreamStart::Unreachable:
            streamState(false, QStringLiteral("OBS_WEBSOCKET_OUTPUT_STOPPED"));
            break;
        case StreamStart::Stalls:
            break;
        }
    };
    // Unless m_streamReportsFirst is set, the outcome arrives on a later event-loop turn, separate
    // from STARTING.
    if (m_streamReportsFirst)
        outcome();
    else
        QTimer::singleShot(0, this, outcome);
}

void FakeObsServer::stopStream()
{
    streamState(false, QStringLiteral("OBS_WEBSOCKET_OUTPUT_STOPPING"));
    // A stalled stop sends only STOPPING and leaves the stream active.
    if (m_streamStopStalls)
        return;
    const auto outcome = [this] {
        m_streamActive = false;
        streamState(false, QStringLiteral("OBS_WEBSOCKET_OUTPUT_STOPPED"));
    };
    if (m_streamReportsFirst)
        outcome();
    else
        QTimer::singleShot(0, this, outcome);
}

// ---- injection ----

void FakeObsServer::emitEvent(const QString &eventType, const QJsonValue &eventData)
{
    QJsonObject d{{QStringLiteral("eventType"), eventType}, {QStringLiteral("eventIntent"), 1}};
    // Undefined eventData leaves the field out, and eventIntent is always 1.
    if (!eventData.isUndefined())
        d.insert(QStringLiteral("eventData"), eventData);
    // Only identified clients get events; greeted but unidentified ones see none.
    for (const auto &c : m_clients) {
        if (c.ws && c.identified)
            send(c.ws, 5, d);
    }
}

void FakeObsServer::switchSceneCollection(const QString &name)
{
    // Sends the changing and changed events back to back without touching scenes or inputs.
    emitEvent(
        QStringLiteral("CurrentSceneCollectionChanging"), QJsonObject{{QStringLiteral("sceneCollectionName"), name}});
    emitEvent(
        QStringLiteral("CurrentSceneCollectionChanged"), QJsonObject{{QStringLiteral("sceneCollectionName"), name}});
}

void FakeObsServer::failNext(const QString &requestType, int code, std::optional<QString> comment)
{
    // Failures queue per request type and handleRequest uses one per request, oldest first; a null
    // comment leaves the comment field out.
    m_failures[requestType].append(Result{code, std::move(comment), std::nullopt});
}

void FakeObsServer::closeAll(int code, const QString &reason)
{
    for (const auto &c : m_clients) {
        // Each client gets a close handshake with this code and reason; its entry leaves m_clients
        // when disconnected fires.
        if (c.ws)
            c.ws->close(QWebSocketProtocol::CloseCode(code), reason);
    }
}

void FakeObsServer::dropAll()
{
    // Walks a copy because abort() can emit disconnected at once, and that handler removes entries
    // from m_clients.
    const auto clients = m_clients;
    for (const auto &c : clients) {
        if (c.ws)
            c.ws->abort();
    }
}

void FakeObsServer::sendRaw(const QString &text)
{
    // Sent as is to every connected client, identified or not, so tests can feed malformed or
    // unexpected messages.
    for (const auto &c : m_clients) {
        if (c.ws)
            c.ws->sendTextMessage(text);
    }
}

void FakeObsServer::releaseHeld()
{
    // The list is emptied before sending, so any later hold starts a new list; entries with a null
    // socket are skipped.
    const auto held = std::exchange(m_held, {});
    for (const auto &h : held) {
        if (h.ws)
            h.ws->sendTextMessage(h.text);
    }
}

void FakeObsServer::releaseHeldInReverse()
{
    // The same as releaseHeld, but newest first, so clients receive responses in reverse order.
    auto held = std::exchange(m_held, {});
    std::reverse(held.begin(), held.end());
    for (const auto &h : held) {
        if (h.ws)
            h.ws->sendTextMessage(h.text);
    }
}

QStringList FakeObsServer::requestIds() const
{
    // Ids in arrival order, batch members included, skipping requests that carried none.
    QStringList ids;
    for (const auto &r : m_requests) {
        if (!r.requestId.isEmpty())
            ids.append(r.requestId);
    }
    return ids;
}
