#include "cloud/cloudapi.h"

#include "clock/clock.h"
#include "cloud/logging.h"

#include <QCoroNetworkReply>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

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
    if (m_reply)
        m_reply->abort();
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

CloudApi::CloudApi(QUrl baseUrl, QObject *parent)
    : QObject(parent)
    , m_baseUrl(std::move(baseUrl))
    , m_nam(new QNetworkAccessManager(this))
    , m_clock(&Clock::system())
{
}

CloudApi::~CloudApi()
{
    // Every request still in flight ends here as cancelled: aborting a reply finishes it at once,
    // so the coroutine waiting for it resumes and completes instead of staying suspended for
    // ever. Whoever awaited the call owns a liveness flag and touches nothing once it is gone.
    m_closing = true;
    const auto live = m_live;
    for (QNetworkReply *reply : live)
        reply->abort();
}

QString CloudApi::endpoint(const QString &path) const
{
    QString base = m_baseUrl.toString(QUrl::FullyEncoded);
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base + path;
}

QCoro::Task<CloudReply> CloudApi::post(QString path, std::optional<QByteArray> jsonBody, CloudCancel cancel)
{
    return send("POST", QUrl(endpoint(path)), std::move(jsonBody), std::move(cancel));
}

QCoro::Task<CloudReply> CloudApi::get(QString url, CloudCancel cancel)
{
    // Tolerant parsing keeps what was typed and encodes only what HTTP cannot carry (spaces,
    // non-ASCII, stray "%").
    return send("GET", QUrl(url, QUrl::TolerantMode), std::nullopt, std::move(cancel));
}

QCoro::Task<CloudReply> CloudApi::send(
    QByteArray verb, QUrl url, std::optional<QByteArray> jsonBody, CloudCancel cancel)
{
    if (cancel && cancel->cancelled())
        throw CloudCancelled();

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
    m_live.insert(reply);
    if (cancel)
        cancel->m_reply = reply;

    // Every byte that moves either way starts the allowance again; only silence expires it.
    const auto deadline =
        url.path().endsWith(QLatin1String("/api/link/commands")) ? LongPollStallDeadline : StallDeadline;
    auto stall = std::shared_ptr<ClockTimer>(m_clock->createTimer());
    auto stalled = std::make_shared<bool>(false);
    stall->setSingleShot(true);
    connect(stall.get(), &ClockTimer::timeout, reply, [reply, stalled] {
        *stalled = true;
        reply->abort();
    });
    const auto rearm = [stall, deadline] { stall->start(deadline); };
    connect(reply, &QNetworkReply::downloadProgress, stall.get(), rearm);
    connect(reply, &QNetworkReply::uploadProgress, stall.get(), rearm);
    connect(reply, &QNetworkReply::metaDataChanged, stall.get(), rearm);
    stall->start(deadline);

    QPointer<CloudApi> self(this);
    QPointer<QNetworkReply> guard(reply);
    co_await reply;
    stall->stop();

    if (!self || !guard)
        throw CloudCancelled();
    m_live.remove(reply);
    reply->deleteLater();

    if (m_closing || (cancel && cancel->cancelled()))
        throw CloudCancelled();
    if (*stalled)
        throw CloudError(StalledMessage);

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        throw CloudError(reply->errorString());
    co_return CloudReply{status.toInt(), reply->readAll()};
}
