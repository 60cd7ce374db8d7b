#include "obs/obsclient.h"

#include "clock/clock.h"
#include "clock/lifetime.h"
#include "obs/logging.h"
#include "obs/obsframe.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QHash>
#include <QJsonDocument>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketHandshakeOptions>

#include <algorithm>
#include <coroutine>
#include <memory>
#include <utility>
#include <vector>

namespace {

const QString kSubprotocol = QStringLiteral("obswebsocket.json");

// RFC 6455's code for a connection that ended without a close frame; a browser reports the same.
constexpr int kAbnormalClosure = 1006;

// How long a close handshake may take before the socket is dropped, so that close() always
// completes even against a peer that never answers the close frame.
constexpr int kCloseHandshakeTimeoutMs = 5000;

Failure destroyedError()
{
    return obsFailure(-1, QStringLiteral("OBS client destroyed"));
}

// One-shot wait for one incoming signal. It is registered before the thing it waits for can
// happen, fires at most once and then resumes its coroutine directly, so state that the firing
// side sets up (for example `identified`) is visible before the next frame is looked at.
struct WaitState
{
    enum class Kind { Open, Close, Op, Response, Pause };
    Kind kind = Kind::Op;
    int op = -1; // Op: the op code awaited; Response: the op code of the answer (7 or 9)
    bool attempt = false; // part of a connect attempt, which a transport error with text ends
    bool done = false;
    QJsonObject value;
    std::optional<Failure> error;
    std::coroutine_handle<> handle;

    void finish()
    {
        done = true;
        if (auto h = std::exchange(handle, {}))
            h.resume();
    }
    void succeed(QJsonObject data)
    {
        if (done)
            return;
        value = std::move(data);
        finish();
    }
    void fail(const Failure &e)
    {
        if (done)
            return;
        error = e;
        finish();
    }
};

// obs-websocket's status for a request that came while OBS was still loading.
constexpr int kNotReady = 207;

// The awaiter is a plain pointer while the coroutine keeps the shared state in a named local:
// GCC 12 destroys a temporary awaiter that owns something twice, and copies awaiters that are
// handed over by reference, so neither may own or hold the state itself.
struct WaitOn
{
    WaitState *s;
    bool await_ready() const noexcept { return s->done; }
    void await_suspend(std::coroutine_handle<> h) const noexcept { s->handle = h; }
    QJsonObject await_resume() const
    {
        if (s->error)
            throw *s->error;
        return s->value;
    }
};
using Waiter = std::shared_ptr<WaitState>;

// A deadline's timer may fire the wait it guards, which can end the coroutine that owns the timer
// while the timer is still inside its own signal: it is deleted later, not there and then.
std::shared_ptr<ClockTimer> deadlineTimer(Clock &clock, std::chrono::milliseconds after)
{
    std::shared_ptr<ClockTimer> timer(clock.createTimer().release(), [](ClockTimer *t) {
        t->stop();
        t->deleteLater();
    });
    timer->setSingleShot(true);
    timer->start(after);
    return timer;
}

// Appends text as a JSON string, byte for byte as QJsonDocument writes it. Request types, ids and
// most names are plain printable ASCII, copied as they are; anything else goes through Qt's own
// writer.
void appendJsonString(QByteArray &out, QStringView text)
{
    const bool plain = std::all_of(text.begin(), text.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return u >= 0x20 && u < 0x7f && u != u'"' && u != u'\\';
    });
    if (plain) {
        out += '"';
        out += text.toLatin1();
        out += '"';
        return;
    }
    const QByteArray array = QJsonDocument(QJsonArray{text.toString()}).toJson(QJsonDocument::Compact);
    out += QByteArrayView(array).sliced(1, array.size() - 2);
}

// The `d` of a request (op 6): what QJsonDocument makes of the object {requestType, requestId,
// requestData}, with the keys in the order it sorts them. Written directly, because building and
// serialising that object cost more than the rest of the way from a chat command to OBS.
QByteArray requestBody(const QString &type, const QString &id, const std::optional<QJsonObject> &data)
{
    QByteArray body;
    body.reserve(96);
    body += '{';
    if (data) {
        body += "\"requestData\":";
        body += QJsonDocument(*data).toJson(QJsonDocument::Compact);
        body += ',';
    }
    body += "\"requestId\":";
    appendJsonString(body, id);
    body += ",\"requestType\":";
    appendJsonString(body, type);
    body += '}';
    return body;
}

} // namespace

QString obsAuthenticationString(const QString &password, const QString &salt, const QString &challenge)
{
    const QByteArray secret =
        QCryptographicHash::hash((password + salt).toUtf8(), QCryptographicHash::Sha256).toBase64();
    return QString::fromLatin1(
        QCryptographicHash::hash(secret + challenge.toUtf8(), QCryptographicHash::Sha256).toBase64());
}

struct ObsClient::Private
{
    ObsClient *q = nullptr;
    // The client may be destroyed while its coroutines wait, and by any slot of its signals.
    Lifetime lifetime;

    QWebSocket *socket = nullptr;
    bool sawCloseFrame = false; // the current socket went through a close handshake
    bool identified = false;

    QHash<QString, Waiter> responseWaiters;
    std::vector<Waiter> waiters; // open, close and op-code waiters

    std::optional<QSslConfiguration> sslConfiguration;
    Clock *clock = &Clock::system();

    static inline quint64 requestCounter = 1;

    static QString takeRequestId() { return QString::number(requestCounter++); }

    Waiter addWaiter(WaitState::Kind kind, int op = -1, bool attempt = false)
    {
        auto w = std::make_shared<WaitState>();
        w->kind = kind;
        w->op = op;
        w->attempt = attempt;
        waiters.push_back(w);
        return w;
    }

    Waiter addResponseWaiter(const QString &requestId, int answerOp)
    {
        auto w = std::make_shared<WaitState>();
        w->kind = WaitState::Kind::Response;
        w->op = answerOp;
        responseWaiters.insert(requestId, w);
        return w;
    }

    template<typename Pred>
    std::vector<Waiter> takeWaiters(Pred pred)
    {
        std::vector<Waiter> taken;
        std::vector<Waiter> kept;
        for (auto &w : waiters)
            (pred(*w) ? taken : kept).push_back(w);
        waiters = std::move(kept);
        return taken;
    }

    void send(int op, const QJsonObject &data) { send(op, QJsonDocument(data).toJson(QJsonDocument::Compact)); }

    // Sends a message whose `d` is already JSON text.
    void send(int op, const QByteArray &data)
    {
        if (!socket)
            throw obsFailure(std::nullopt, QCoreApplication::translate("ObsClient", "Not connected"));
        if (!identified && op != 1)
            throw obsFailure(std::nullopt, QCoreApplication::translate("ObsClient", "Socket not identified"));
        // Written by hand so that `op` comes before `d`; QJsonObject would sort the keys.
        const QByteArray text =
            QByteArrayLiteral("{\"op\":") + QByteArray::number(op) + QByteArrayLiteral(",\"d\":") + data + '}';
        qCDebug(lcObs).noquote() << "send" << text;
        socket->sendTextMessage(QString::fromUtf8(text));
        // Out now, not when the event loop next gets to the socket: on a busy chat it first
        // reads the frames that arrived meanwhile, and the command waits behind them.
        socket->flush();
    }

    QWebSocket *openSocket(const QUrl &url)
    {
        auto *ws = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, q);
        if (sslConfiguration)
            ws->setSslConfiguration(*sslConfiguration);
        socket = ws;
        sawCloseFrame = false;
        QObject::connect(ws, &QWebSocket::connected, q, [this, ws] { onConnected(ws); });
        QObject::connect(
            ws, &QWebSocket::textMessageReceived, q, [this, ws](const QString &text) { onText(ws, text); });
        QObject::connect(ws, &QWebSocket::aboutToClose, q, [this, ws] {
            if (ws == socket)
                sawCloseFrame = true;
        });
        QObject::connect(ws, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), q,
            [this, ws](QAbstractSocket::SocketError e) { onError(ws, e); });
        // Qt announces the end of a connection before the error that caused it (a refused
        // connection: `disconnected`, then the error), and some failures only show as a state
        // change. The close is handled a turn later, so an error with its text comes first and
        // ends a connect attempt with that text, as in a browser. Every road leads to the one
        // close handler, which runs once per socket.
        const auto closeSoon = [this, guard = QPointer<QWebSocket>(ws)] {
            QTimer::singleShot(0, q, [this, guard] {
                if (guard)
                    onClosed(guard);
            });
        };
        QObject::connect(ws, &QWebSocket::disconnected, q, closeSoon);
        QObject::connect(ws, &QWebSocket::stateChanged, q, [closeSoon](QAbstractSocket::SocketState s) {
            if (s == QAbstractSocket::UnconnectedState)
                closeSoon();
        });
        QWebSocketHandshakeOptions options;
        options.setSubprotocols({kSubprotocol});
        ws->open(url, options);
        return ws;
    }

    void onConnected(QWebSocket *ws)
    {
        if (ws != socket)
            return;
        for (auto &w : takeWaiters([](const WaitState &s) { return s.kind == WaitState::Kind::Open; }))
            w->succeed({});
    }

    void onText(QWebSocket *ws, const QString &text)
    {
        if (ws != socket)
            return;
        qCDebug(lcObs).noquote() << "recv" << text;
        const ObsFrame frame = readObsFrame(text);
        if (frame.dropped) {
            qCDebug(lcObs) << frame.dropped;
            return;
        }
        const int op = frame.op;
        const QJsonObject &data = frame.data;
        switch (op) {
        case 5: {
            const QJsonValue type = data.value(QLatin1String("eventType"));
            if (type.isString())
                emit q->obsEvent(type.toString(), data.value(QLatin1String("eventData")));
            return;
        }
        case 7:
        case 9: {
            const QString id = data.value(QLatin1String("requestId")).toString();
            const auto it = responseWaiters.find(id);
            if (it == responseWaiters.end() || it.value()->op != op) {
                qCDebug(lcObs) << "dropped a response nobody waits for:" << id;
                return;
            }
            const Waiter w = it.value();
            responseWaiters.erase(it);
            w->succeed(data);
            return;
        }
        default:
            for (auto &w :
                takeWaiters([op](const WaitState &s) { return s.kind == WaitState::Kind::Op && s.op == op; }))
                w->succeed(data);
        }
    }

    void onError(QWebSocket *ws, QAbstractSocket::SocketError error)
    {
        if (ws != socket)
            return;
        // The peer ending the connection is not a failure of its own: the close that follows
        // reports it with its code and reason, so it travels as an error without text.
        const QString text = error == QAbstractSocket::RemoteHostClosedError ? QString() : ws->errorString();
        const Failure e = obsFailure(-1, text);
        const auto alive = lifetime.watch();
        emit q->errorOccurred(e);
        if (!alive || text.isEmpty())
            return;
        for (auto &w : takeWaiters([](const WaitState &s) { return s.attempt; }))
            w->fail(e);
    }

    void onClosed(QWebSocket *ws)
    {
        if (ws != socket)
            return;
        const Failure e = sawCloseFrame ? obsFailure(int(ws->closeCode()), ws->closeReason())
                                        : obsFailure(kAbnormalClosure, QString());
        // The socket is forgotten and its waiters taken before the slots run, so a slot
        // that connects again starts from a clean slate and this runs once per socket.
        QObject::disconnect(ws, nullptr, q, nullptr);
        // Not a child any more: a slot may destroy the client while the socket is still
        // inside its own signal.
        ws->setParent(nullptr);
        ws->deleteLater();
        socket = nullptr;
        sawCloseFrame = false;
        std::vector<Waiter> taken = std::move(waiters);
        waiters.clear();
        QHash<QString, Waiter> responses = std::move(responseWaiters);
        responseWaiters.clear();

        const auto alive = lifetime.watch();
        // `identified` still holds its value from before the close while the slots look.
        emit q->closed(e);
        if (!alive)
            return wakeAll(taken, responses, e);
        identified = false;
        wakeAll(taken, responses, e);
    }

    static void wakeAll(std::vector<Waiter> &taken, QHash<QString, Waiter> &responses, const Failure &e)
    {
        // A request still waiting gets no answer any more; failing it with the close keeps its
        // caller from waiting for ever.
        for (auto &w : taken) {
            if (w->kind == WaitState::Kind::Close)
                w->succeed({});
            else
                w->fail(e);
        }
        for (auto &w : responses)
            w->fail(e);
    }

    // Fails the request if no answer has come when the deadline passes; a late answer is then
    // dropped as one nobody waits for.
    std::shared_ptr<ClockTimer> requestDeadline(const QString &id, const Waiter &waiter)
    {
        auto timer = deadlineTimer(*clock, RequestDeadline);
        QObject::connect(timer.get(), &ClockTimer::timeout, q, [this, id, w = std::weak_ptr<WaitState>(waiter)] {
            const Waiter waiting = w.lock();
            if (!waiting || waiting->done)
                return;
            if (responseWaiters.value(id) == waiting)
                responseWaiters.remove(id);
            waiting->fail(obsFailure(-1, QCoreApplication::translate("ObsClient", TimeoutSource)));
        });
        return timer;
    }

    // Sends a request (op 6, or 8 for a batch) whose `d` carries requestId `id` and waits for its
    // answer (op 7 or 9). It fails when it cannot be sent, when RequestDeadline passes first, when
    // the socket closes and when the client goes away.
    QCoro::Task<QJsonObject> request(int op, QString id, QByteArray data)
    {
        const Waiter waiter = addResponseWaiter(id, op + 1);
        try {
            send(op, data);
        } catch (...) {
            responseWaiters.remove(id);
            throw;
        }
        const auto deadline = requestDeadline(id, waiter);
        co_return co_await WaitOn{waiter.get()};
    }

    // Completes after `after` on the clock. The close of the socket ends it early with the close's
    // error, as it does a request, and so does the client going away.
    QCoro::Task<> pause(std::chrono::milliseconds after)
    {
        const Waiter waiter = addWaiter(WaitState::Kind::Pause);
        const auto timer = deadlineTimer(*clock, after);
        QObject::connect(timer.get(), &ClockTimer::timeout, q, [this, w = std::weak_ptr<WaitState>(waiter)] {
            const Waiter waiting = w.lock();
            if (!waiting || waiting->done)
                return;
            takeWaiters([&waiting](const WaitState &s) { return &s == waiting.get(); });
            waiting->succeed({});
        });
        co_await WaitOn{waiter.get()};
    }

    // Ends the socket without a close handshake and makes sure its close is handled even when
    // the socket emits nothing (one that never got past opening).
    void dropSocket(QWebSocket *ws)
    {
        ws->abort();
        if (ws == socket && ws->state() == QAbstractSocket::UnconnectedState)
            onClosed(ws);
    }
};

ObsClient::ObsClient(QObject *parent)
    : QObject(parent)
    , d(std::make_unique<Private>())
{
    d->q = this;
    qRegisterMetaType<Failure>();
}

ObsClient::~ObsClient()
{
    d->lifetime.end();
    if (QWebSocket *ws = std::exchange(d->socket, nullptr)) {
        QObject::disconnect(ws, nullptr, this, nullptr);
        // The destructor may run inside one of the socket's own signals.
        ws->setParent(nullptr);
        ws->abort();
        ws->deleteLater();
    }
    // Wake every coroutine still waiting on this client; their watch reads false and they touch
    // nothing of it any more.
    std::vector<Waiter> taken = std::move(d->waiters);
    QHash<QString, Waiter> responses = std::move(d->responseWaiters);
    Private::wakeAll(taken, responses, destroyedError());
}

QCoro::Task<QJsonObject> ObsClient::open(QUrl url, QString password, QJsonObject identification)
{
    const auto alive = d->lifetime.watch();
    while (d->socket) {
        co_await close();
        if (!alive)
            throw destroyedError();
    }

    auto openWaiter = d->addWaiter(WaitState::Kind::Open, -1, true);
    auto helloWaiter = d->addWaiter(WaitState::Kind::Op, 0, true);
    QWebSocket *ws = d->openSocket(url);
    QPointer<QWebSocket> guard(ws);

    // The whole way to Identified gets one allowance. When it runs out, whichever step the
    // attempt is waiting at fails; the socket is dropped below, without a close handshake that a
    // silent peer would not answer either.
    bool timedOut = false;
    const auto deadline = deadlineTimer(*d->clock, HandshakeDeadline);
    QObject::connect(deadline.get(), &ClockTimer::timeout, this, [this, ws, &timedOut, alive] {
        if (!alive || ws != d->socket)
            return;
        timedOut = true;
        const Failure e = obsFailure(-1, QCoreApplication::translate("ObsClient", TimeoutSource));
        for (auto &w : d->takeWaiters([](const WaitState &s) { return s.attempt; }))
            w->fail(e);
    });

    std::optional<Failure> failure;
    try {
        co_await WaitOn{openWaiter.get()};
        if (!alive)
            throw destroyedError();
        emit opened();
        if (!alive)
            throw destroyedError();
        const QString subprotocol = guard ? guard->subprotocol() : QString();
        if (subprotocol.isEmpty())
            throw obsFailure(-1, QCoreApplication::translate("ObsClient", "Server sent no subprotocol"));
        if (subprotocol != kSubprotocol)
            throw obsFailure(-1, QCoreApplication::translate("ObsClient", "Server sent an invalid subprotocol"));

        const QJsonObject hello = co_await WaitOn{helloWaiter.get()};
        if (!alive)
            throw destroyedError();
        emit this->hello(hello);
        if (!alive)
            throw destroyedError();

        QJsonObject identify;
        identify.insert(QStringLiteral("rpcVersion"), hello.value(QLatin1String("rpcVersion")));
        for (auto it = identification.constBegin(); it != identification.constEnd(); ++it)
            identify.insert(it.key(), it.value());
        const QJsonValue auth = hello.value(QLatin1String("authentication"));
        if (auth.isObject() && !password.isEmpty()) {
            const QJsonObject a = auth.toObject();
            identify.insert(QStringLiteral("authentication"),
                obsAuthenticationString(password, a.value(QLatin1String("salt")).toString(),
                    a.value(QLatin1String("challenge")).toString()));
        }

        auto identifiedWaiter = d->addWaiter(WaitState::Kind::Op, 2, true);
        d->send(1, identify);
        const QJsonObject identified = co_await WaitOn{identifiedWaiter.get()};
        if (!alive)
            throw destroyedError();

        deadline->stop();
        d->identified = true;
        emit this->identified(identified);

        QJsonObject merged = hello;
        for (auto it = identified.constBegin(); it != identified.constEnd(); ++it)
            merged.insert(it.key(), it.value());
        co_return merged;
    } catch (const Failure &e) {
        failure = e;
    }

    deadline->stop();
    // Close what is left of this attempt's socket (not a newer one that replaced it), so the
    // client is ready for the next attempt when the failure reaches the caller.
    if (alive && ws == d->socket) {
        if (timedOut) {
            ws->abort();
            if (alive && ws == d->socket)
                d->onClosed(ws);
        } else {
            co_await close();
        }
    }
    throw *failure;
}

QCoro::Task<> ObsClient::close()
{
    QWebSocket *ws = d->socket;
    if (!ws)
        co_return;
    if (ws->state() == QAbstractSocket::UnconnectedState) {
        // Already gone without having told us; handle its close now so it is reported once.
        d->onClosed(ws);
        co_return;
    }
    auto closeWaiter = d->addWaiter(WaitState::Kind::Close);
    if (ws->state() == QAbstractSocket::ConnectedState) {
        ws->close();
        if (!closeWaiter->done) {
            QTimer::singleShot(kCloseHandshakeTimeoutMs, ws, [this, ws, alive = d->lifetime.watch()] {
                if (alive)
                    d->dropSocket(ws);
            });
        }
    } else {
        d->dropSocket(ws);
    }
    co_await WaitOn{closeWaiter.get()};
}

QCoro::Task<QJsonValue> ObsClient::call(QString requestType, std::optional<QJsonObject> requestData)
{
    const auto alive = d->lifetime.watch();
    // OBS 30 identifies clients before it has finished loading and then refuses every request
    // with NotReady for a moment; the program connects as soon as OBS's port opens, so it meets
    // that. The request is asked again until OBS answers it, so that callers see the real answer.
    // The close of the connection ends the wait with its usual failure.
    const qint64 givesUpAt = d->clock->nowMs() + NotReadyAllowance.count();
    for (;;) {
        const QString id = Private::takeRequestId();
        // Named, not a temporary in the co_await: GCC 12 may destroy such a temporary twice.
        const QByteArray body = requestBody(requestType, id, requestData);
        const QJsonObject response = co_await d->request(6, id, body);
        if (!alive)
            throw destroyedError();
        const QJsonObject status = response.value(QLatin1String("requestStatus")).toObject();
        if (status.value(QLatin1String("result")).toBool())
            co_return response.value(QLatin1String("responseData"));
        const int code = status.value(QLatin1String("code")).toInt();
        const Failure refused = obsFailure(code, status.value(QLatin1String("comment")).toString());
        if (code != kNotReady || d->clock->nowMs() >= givesUpAt)
            throw refused;
        qCDebug(lcObs).noquote() << requestType << "refused while OBS loads; asking again";
        co_await d->pause(NotReadyPause);
        if (!alive)
            throw destroyedError();
    }
}

QCoro::Task<QJsonArray> ObsClient::callBatch(QJsonArray requests, QJsonObject options)
{
    QJsonObject data = options;
    data.insert(QStringLiteral("requests"), requests);
    const QString id = Private::takeRequestId();
    data.insert(QStringLiteral("requestId"), id);
    const QByteArray body = QJsonDocument(data).toJson(QJsonDocument::Compact);
    const QJsonObject response = co_await d->request(8, id, body);
    co_return response.value(QLatin1String("results")).toArray();
}

QCoro::Task<QJsonObject> ObsClient::reidentify(QJsonObject data)
{
    auto waiter = d->addWaiter(WaitState::Kind::Op, 2);
    try {
        d->send(3, data);
    } catch (...) {
        d->takeWaiters([&](const WaitState &s) { return &s == waiter.get(); });
        throw;
    }
    co_return co_await WaitOn{waiter.get()};
}

bool ObsClient::isIdentified() const
{
    return d->identified;
}

void ObsClient::setClock(Clock &clock)
{
    d->clock = &clock;
}

void ObsClient::setSslConfiguration(const QSslConfiguration &config)
{
    d->sslConfiguration = config;
}

quint64 ObsClient::peekNextRequestId()
{
    return Private::requestCounter;
}
