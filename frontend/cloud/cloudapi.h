#pragma once

#include "clock/failure.h"
#include "clock/lifetime.h"

#include <QByteArray>
#include <QCoroTask>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QSslConfiguration>
#include <QString>
#include <QUrl>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class Clock;
class ClockTimer;
class QNetworkAccessManager;
class QNetworkReply;
class RawGet;

// How a cloud call fails: a Failure of kind Cloud when it got no HTTP answer at all (refused,
// reset, aborted) or one that could not be used. The text may be empty; callers pick their own
// fallback text then.
inline Failure cloudFailure(QString text = {})
{
    return Failure(Failure::Kind::Cloud, std::move(text));
}

// The request was cancelled through its CloudCancel handle: a Failure of kind Cancelled.
inline Failure cloudCancelled()
{
    return Failure(Failure::Kind::Cancelled, QStringLiteral("Request cancelled"));
}

// Any HTTP answer, whatever its status.
struct CloudReply
{
    int status = 0;
    QByteArray body;

    bool ok() const { return status >= 200 && status <= 299; }
    // The body as a JSON object; nullopt when it is not one.
    std::optional<QJsonObject> json() const;
    // The body as any JSON value (object, array, text, number, true, false or null); nullopt when
    // it is not JSON.
    std::optional<QJsonValue> jsonValue() const;
    // The body as a JSON object, or an empty one when it cannot be read.
    QJsonObject jsonOrEmpty() const { return json().value_or(QJsonObject{}); }
};

// Cancels one request in flight (aborting it) and every later request made with the same handle.
class CloudCancelHandle
{
public:
    void cancel();
    bool cancelled() const { return m_cancelled; }

private:
    friend class CloudApi;
    std::function<void()> m_abort; // ends the request in flight, if there is one
    bool m_cancelled = false;
};
using CloudCancel = std::shared_ptr<CloudCancelHandle>;

// A JSON object written with its keys in the given order: the service reads credentials as
// serverId, linkToken (then eventId), and QJsonDocument would sort them.
QByteArray orderedJsonObject(const std::vector<std::pair<QString, QJsonValue>> &fields);

// What pairing issues and the controller holds while linked; sent as the body of every call made
// for the link.
struct LinkCredentials
{
    QString serverId;
    QString linkToken;

    bool operator==(const LinkCredentials &) const = default;
};

// {"serverId":...,"linkToken":...}, in that order.
QByteArray credentialsBody(const LinkCredentials &credentials);

// The calls to the Kestrap cloud service. No call sends an authorization header or keeps cookies;
// credentials travel only in the JSON body.
//
// A request that receives nothing for a while fails with StalledMessage: a silent service must
// not hold a poll, a heartbeat or a crash alert (and one of Qt's few connections to the host) for
// ever. The command queue's long-poll legitimately stays quiet for up to a minute, so it gets the
// longer allowance.
class CloudApi : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds StallDeadline{20000};
    static constexpr std::chrono::milliseconds LongPollStallDeadline{90000};
    static constexpr const char *StalledSource =
        QT_TRANSLATE_NOOP("CloudApi", "The Kestrap service did not answer in time");
    // The English text; what is thrown is its translation.
    static inline const QString StalledMessage = QString::fromUtf8(StalledSource);

    explicit CloudApi(QUrl baseUrl, QObject *parent = nullptr);
    ~CloudApi() override;

    QUrl baseUrl() const { return m_baseUrl; }
    // Base URL followed by the path, as text (the base may or may not end in "/").
    QString endpoint(const QString &path) const;

    // POST; with a body it goes out as JSON with "Content-Type" "application/json", without one
    // the request carries neither header nor body. Throws cloudFailure() when nothing answered,
    // cloudCancelled() once cancelled.
    QCoro::Task<CloudReply> post(QString path, std::optional<QByteArray> jsonBody, CloudCancel cancel = {});
    // GET of a URL given as text. Its path and query go out byte for byte as written, except what
    // a request line cannot carry (see rawRequestTarget): QUrl would normalise them, and the
    // service compares what was typed. Only for http(s) URLs; nothing else is supported.
    QCoro::Task<CloudReply> get(QString url, CloudCancel cancel = {});

    void setSslConfiguration(const QSslConfiguration &config) { m_ssl = config; }
    // The clock that times the stall deadlines; Clock::system() unless set. Must outlive this.
    void setClock(Clock &clock) { m_clock = &clock; }
    // Requests sent and not yet finished.
    int requestsInFlight() const { return int(m_live.size()); }

private:
    QCoro::Task<CloudReply> send(QByteArray verb, QUrl url, std::optional<QByteArray> jsonBody, CloudCancel cancel);
    // The rest of a request once it is on its way, whichever carries it (a QNetworkReply or a
    // RawGet): the stall deadline, the cancel handle, the wait for its end, and every way it can
    // fail turned into a Failure.
    template<typename Request>
    QCoro::Task<CloudReply> awaitAnswer(Request *request, std::chrono::milliseconds stallDeadline, CloudCancel cancel);

    QUrl m_baseUrl;
    QNetworkAccessManager *m_nam;
    std::optional<QSslConfiguration> m_ssl;
    Clock *m_clock;
    // Each request in flight and how to abort it.
    QHash<QObject *, std::function<void()>> m_live;
    Lifetime m_lifetime;
};
