#pragma once

#include <QCoroTask>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QString>
#include <QUrl>

#include <exception>
#include <functional>
#include <optional>
#include <variant>

// The error value of the OBS client. `code` is -1 for client-side and transport errors, the close
// code for a closed connection, the request status code for a refused request, and absent for the
// two plain errors "Not connected" and "Socket not identified".
class ObsError : public std::exception
{
public:
    ObsError() = default;
    ObsError(std::optional<int> code, QString message)
        : m_code(code)
        , m_message(std::move(message))
        , m_what(m_message.toUtf8())
    {
    }

    std::optional<int> code() const { return m_code; }
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    std::optional<int> m_code;
    QString m_message;
    QByteArray m_what;
};

// What a listener receives: nothing ("ConnectionOpened"), JSON data (OBS events, "Hello",
// "Identified"; an OBS event without data gives an undefined value) or an ObsError
// ("ConnectionError", "ConnectionClosed").
using ObsPayload = std::variant<std::monostate, QJsonValue, ObsError>;
using ObsListener = std::function<void(const ObsPayload &)>;
using ObsListenerHandle = quint64;

QJsonObject obsPayloadObject(const ObsPayload &payload); // {} unless it holds a JSON object
const ObsError *obsPayloadError(const ObsPayload &payload); // nullptr unless it holds an error

// The obs-websocket 5 authentication string: Base64(SHA-256(Base64(SHA-256(password + salt)) +
// challenge)).
QString obsAuthenticationString(const QString &password, const QString &salt, const QString &challenge);

// The one obs-websocket 5 client (JSON encoding). It never reconnects by itself.
class ObsClient : public QObject
{
    Q_OBJECT
public:
    explicit ObsClient(QObject *parent = nullptr);
    ~ObsClient() override;

    // Completes with Hello's data merged with Identified's; fails with ObsError.
    QCoro::Task<QJsonObject> connect(
        QUrl url = QUrl(QStringLiteral("ws://127.0.0.1:4455")), QString password = {}, QJsonObject identification = {});
    // Completes once the close has been handled; at once when there is no open socket.
    QCoro::Task<> disconnect();
    // Completes with responseData (undefined when the response carries none); fails with ObsError.
    QCoro::Task<QJsonValue> call(QString requestType, std::optional<QJsonObject> requestData = std::nullopt);
    QCoro::Task<QJsonArray> callBatch(QJsonArray requests, QJsonObject options = {});
    QCoro::Task<QJsonObject> reidentify(QJsonObject data);

    bool identified() const;

    ObsListenerHandle on(const QString &eventName, ObsListener listener);
    void off(ObsListenerHandle handle);

    // TLS trust for wss:// test servers; the shipped program talks plain ws:// on loopback.
    void setSslConfiguration(const QSslConfiguration &config);

    // Process-wide id source, shared by every client object and never reset.
    static quint64 peekNextRequestId();

private:
    struct Private;
    std::unique_ptr<Private> d;
};
