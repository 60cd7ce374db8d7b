#pragma once

#include "clock/failure.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QMetaType>
#include <QObject>
#include <QSslConfiguration>
#include <QString>
#include <QUrl>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <utility>

// How the OBS client fails: a Failure of kind Obs. Its code is -1 for client-side and transport
// errors, the close code for a closed connection, the request status code for a refused request,
// and absent for the two plain errors "Not connected" and "Socket not identified".
inline Failure obsFailure(std::optional<int> code, QString text)
{
    return Failure(Failure::Kind::Obs, std::move(text), code);
}

// The obs-websocket 5 authentication string: Base64(SHA-256(Base64(SHA-256(password + salt)) +
// challenge)).
QString obsAuthenticationString(const QString &password, const QString &salt, const QString &challenge);

class Clock;

// The one obs-websocket 5 client (JSON encoding). It never reconnects by itself.
//
// What happens on the connection is reported as Qt signals, so a subscription ends with its
// receiver. For one socket they come in this order: opened(), hello(), identified(), any number of
// obsEvent(), then closed() exactly once, whatever ended the socket (a failed connect included);
// errorOccurred() may come before closed(). During closed() isIdentified() still tells whether
// the socket had been identified. Slots run synchronously and may destroy the client.
//
// The protocol's `connect` and `disconnect` are named open() and close() here, because those
// names would hide QObject::connect and QObject::disconnect inside this class and its users.
//
// The subprotocol: an empty choice and any choice but "obswebsocket.json" fail the attempt. Qt
// 6.4 already refuses, during the handshake, a server that picks a subprotocol we did not offer:
// the socket never opens, the attempt fails with Qt's error text and closed() follows. That check
// stays as Qt does it: nothing is ever sent on such a socket and the caller sees a failed attempt
// either way, while accepting the socket only to refuse it ourselves would mean writing a
// handshake of our own.
//
// Nothing waits for ever on a peer that stops talking: an attempt that has not reached Identified
// within HandshakeDeadline fails with TimeoutMessage and its socket is dropped, and a request left
// unanswered for RequestDeadline fails with the same text (the connection stays as it is).
//
// A request OBS refuses with 207 NotReady (OBS 30 still loading after it identified us) is asked
// again every NotReadyPause until OBS carries it out; after NotReadyAllowance the refusal is the
// answer.
class ObsClient : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds HandshakeDeadline{10000};
    static constexpr std::chrono::milliseconds RequestDeadline{30000};
    static constexpr std::chrono::milliseconds NotReadyPause{250};
    static constexpr std::chrono::milliseconds NotReadyAllowance{30000};
    static constexpr const char *TimeoutSource = QT_TRANSLATE_NOOP("ObsClient", "OBS did not answer in time");
    // The English text; what a failure carries is its translation.
    static inline const QString TimeoutMessage = QString::fromUtf8(TimeoutSource);

    explicit ObsClient(QObject *parent = nullptr);
    ~ObsClient() override;

    // Completes with Hello's data merged with Identified's; fails with obsFailure(). An open socket
    // is closed first.
    QCoro::Task<QJsonObject> open(
        QUrl url = QUrl(QStringLiteral("ws://127.0.0.1:4455")), QString password = {}, QJsonObject identification = {});
    // Completes once the close has been handled; at once when there is no open socket.
    QCoro::Task<> close();
    // Completes with responseData (undefined when the response carries none); fails with obsFailure().
    // Asks again while OBS answers NotReady (see above).
    QCoro::Task<QJsonValue> call(QString requestType, std::optional<QJsonObject> requestData = std::nullopt);
    QCoro::Task<QJsonArray> callBatch(QJsonArray requests, QJsonObject options = {});
    QCoro::Task<QJsonObject> reidentify(QJsonObject data);

    bool isIdentified() const;

    // TLS trust for wss:// test servers; the shipped program talks plain ws:// on loopback.
    void setSslConfiguration(const QSslConfiguration &config);
    // The clock that times the deadlines; Clock::system() unless set. Must outlive this.
    void setClock(Clock &clock);

    // Process-wide id source, shared by every client object and never reset.
    static quint64 peekNextRequestId();

signals:
    // The WebSocket has opened; the subprotocol has not been checked yet.
    void opened();
    // Hello arrived; Identify goes out right after.
    void hello(const QJsonObject &data);
    // Identified arrived and isIdentified() is already true.
    void identified(const QJsonObject &data);
    // An OBS event (op 5): its type and its eventData (undefined when it carries none).
    void obsEvent(const QString &type, const QJsonValue &data);
    // The transport reported an error: code -1 and its text (empty when the peer simply left).
    void errorOccurred(const Failure &error);
    // The socket closed, for any reason: its close code and reason.
    void closed(const Failure &error);

private:
    struct Private;
    std::unique_ptr<Private> d;
};
