#include "cloud/cloudapi.h"

#include <QCoroNetworkReply>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

Q_LOGGING_CATEGORY(lcCloud, "kestrap.cloud")

std::optional<QJsonObject> CloudReply::json() const
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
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
{
}

CloudApi::~CloudApi()
{
    // Waiters on these replies belong to coroutines that outlive us only as leaked frames; cut
    // the connections first so none of them resumes into a half-destroyed front end.
    const auto live = m_live;
    for (QNetworkReply *reply : live) {
        reply->disconnect();
        reply->abort();
        delete reply;
    }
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

    QPointer<CloudApi> self(this);
    QPointer<QNetworkReply> guard(reply);
    co_await reply;

    if (!self || !guard)
        throw CloudCancelled();
    m_live.remove(reply);
    reply->deleteLater();

    if (cancel && cancel->cancelled())
        throw CloudCancelled();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        throw CloudError(reply->errorString());
    co_return CloudReply{status.toInt(), reply->readAll()};
}
