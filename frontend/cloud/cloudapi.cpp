#include "cloud/cloudapi.h"

#include "clock/clock.h"
#include "cloud/logging.h"
#include "cloud/rawget.h"

#include <QCoreApplication>
#include <QCoroNetworkReply>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <coroutine>

std::optional<QJsonObject> CloudReply::json() const
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}

std::optional<QJsonValue> CloudReply::jsonValue() const
{
    // Wrapped in an array, so a top-level text, number or literal parses as well; exactly one
    // element means the body was one JSON value.
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson('[' + body + ']', &error);
    if (error.error != QJsonParseError::NoError || doc.array().size() != 1)
        return std::nullopt;
    return doc.array().first();
}

QByteArray credentialsBody(const LinkCredentials &credentials)
{
    return orderedJsonObject(
        {{QStringLiteral("serverId"), credentials.serverId}, {QStringLiteral("linkToken"), credentials.linkToken}});
}

void CloudCancelHandle::cancel()
{
    m_cancelled = true;
    if (m_abort)
        m_abort();
}

static QByteArray jsonText(const QJsonValue &value)
{
    // A one-element array lets QJsonDocument do the escaping; strip its brackets.
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

QByteArray orderedJsonObject(const std::vector<std::pair<QString, QJsonValue>> &fields)
{
    QByteArray out = "{";
    for (const auto &[key, value] : fields) {
        if (out.size() > 1)
            out += ',';
        out += jsonText(key) + ':' + jsonText(value);
    }
    out += '}';
    return out;
}

namespace {
// The stall deadline of one request: it runs from the start and again from every byte that moves
// either way; only silence lets it expire, which aborts the request and marks it stalled.
struct StallWatch
{
    std::shared_ptr<ClockTimer> timer;
    std::shared_ptr<bool> stalled;
    std::function<void()> rearm;
};

StallWatch watchForStall(
    Clock &clock, QObject *request, std::chrono::milliseconds deadline, std::function<void()> abort)
{
    StallWatch watch{std::shared_ptr<ClockTimer>(clock.createTimer()), std::make_shared<bool>(false), {}};
    watch.timer->setSingleShot(true);
    QObject::connect(watch.timer.get(), &ClockTimer::timeout, request, [stalled = watch.stalled, abort] {
        *stalled = true;
        abort();
    });
    watch.rearm = [timer = watch.timer, deadline] { timer->start(deadline); };
    watch.timer->start(deadline);
    return watch;
}
// Waits for a RawGet to finish and resumes right inside finished(), not from a queued call: a
// CloudApi going away aborts its GETs and deletes them with itself, and the waiting coroutine
// must end then rather than stay suspended for ever.
struct RawGetFinished
{
    RawGet *get;
    bool await_ready() const { return get->isFinished(); }
    void await_suspend(std::coroutine_handle<> waiting)
    {
        QObject::connect(
            get, &RawGet::finished, get, [waiting] { waiting.resume(); }, Qt::SingleShotConnection);
    }
    void await_resume() const { }
};

// What differs between the two carriers of a request: what counts as traffic for the stall
// deadline, how their end is awaited and how their answer reads.
void rearmOnTraffic(QNetworkReply *reply, const StallWatch &stall)
{
    QObject::connect(reply, &QNetworkReply::downloadProgress, stall.timer.get(), stall.rearm);
    QObject::connect(reply, &QNetworkReply::uploadProgress, stall.timer.get(), stall.rearm);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, stall.timer.get(), stall.rearm);
}

void rearmOnTraffic(RawGet *get, const StallWatch &stall)
{
    QObject::connect(get, &RawGet::progress, stall.timer.get(), stall.rearm);
}

// QCoro awaits a QNetworkReply itself, until it has finished.
QNetworkReply *finished(QNetworkReply *reply)
{
    return reply;
}

RawGetFinished finished(RawGet *get)
{
    return RawGetFinished{get};
}

CloudReply answerOf(QNetworkReply *reply)
{
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        throw cloudFailure(reply->errorString());
    return CloudReply{status.toInt(), reply->readAll()};
}

CloudReply answerOf(RawGet *get)
{
    if (!get->errorString().isEmpty())
        throw cloudFailure(get->errorString());
    return CloudReply{get->status(), get->body()};
}
} // namespace

CloudApi::CloudApi(QUrl baseUrl, QObject *parent)
    : QObject(parent)
    , m_baseUrl(std::move(baseUrl))
    , m_nam(new QNetworkAccessManager(this))
    , m_clock(&Clock::system())
{
}

CloudApi::~CloudApi()
{
    // Every request still in flight ends here as cancelled: aborting it finishes it at once, so
    // the coroutine waiting for it resumes and completes instead of staying suspended for ever.
    // Whoever awaited the call watches its own lifetime and touches nothing once it is gone.
    m_lifetime.end();
    const auto live = m_live;
    for (const auto &abort : live)
        abort();
}

QString CloudApi::endpoint(const QString &path) const
{
    QString base = m_baseUrl.toString(QUrl::FullyEncoded);
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base + path;
}

template<typename Request>
QCoro::Task<CloudReply> CloudApi::awaitAnswer(
    Request *request, std::chrono::milliseconds stallDeadline, CloudCancel cancel)
{
    const auto abort = [guard = QPointer<Request>(request)] {
        if (guard)
            guard->abort();
    };
    m_live.insert(request, abort);
    if (cancel)
        cancel->m_abort = abort;
    const StallWatch stall = watchForStall(*m_clock, request, stallDeadline, abort);
    rearmOnTraffic(request, stall);

    const auto alive = m_lifetime.watch();
    const QPointer<Request> guard(request);
    co_await finished(request);
    stall.timer->stop();

    if (!alive || !guard)
        throw cloudCancelled();
    m_live.remove(request);
    request->deleteLater();

    if (cancel && cancel->cancelled())
        throw cloudCancelled();
    if (*stall.stalled)
        throw cloudFailure(QCoreApplication::translate("CloudApi", StalledSource));
    co_return answerOf(request);
}

QCoro::Task<CloudReply> CloudApi::post(QString path, std::optional<QByteArray> jsonBody, CloudCancel cancel)
{
    return send("POST", QUrl(endpoint(path)), std::move(jsonBody), std::move(cancel));
}

QCoro::Task<CloudReply> CloudApi::get(QString url, CloudCancel cancel)
{
    if (cancel && cancel->cancelled())
        throw cloudCancelled();
    std::optional<RawGetTarget> target = RawGetTarget::fromUrl(url);
    if (!target)
        throw cloudFailure(QCoreApplication::translate("CloudApi", "Invalid URL"));

    auto *get = new RawGet(std::move(*target), m_ssl, this);
    get->start(); // connects from the event loop, once the wait below has begun
    co_return co_await awaitAnswer(get, StallDeadline, std::move(cancel));
}

QCoro::Task<CloudReply> CloudApi::send(
    QByteArray verb, QUrl url, std::optional<QByteArray> jsonBody, CloudCancel cancel)
{
    if (cancel && cancel->cancelled())
        throw cloudCancelled();

    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    if (m_ssl)
        request.setSslConfiguration(*m_ssl);

    QNetworkReply *reply = nullptr;
    if (jsonBody) {
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        reply = m_nam->sendCustomRequest(request, verb, *jsonBody);
    } else {
        reply = m_nam->sendCustomRequest(request, verb);
    }
    const auto deadline =
        url.path().endsWith(QLatin1String("/api/link/commands")) ? LongPollStallDeadline : StallDeadline;
    co_return co_await awaitAnswer(reply, deadline, std::move(cancel));
}
