#pragma once

// An HTTP/1.1 GET whose request target goes out as written. QNetworkAccessManager sends a URL
// only in QUrl's normalised form, which re-encodes characters the service compares byte for byte
// ("%zz" becomes "%25zz", "|" becomes "%7C"); a setup code has to reach the service as the user
// typed it. Only what a request line cannot carry at all is percent-encoded (see
// rawRequestTarget). One request per connection ("Connection: close"); redirects are followed as
// QNetworkAccessManager does by default (never from https to http); no cookies, no compression.

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QString>
#include <QStringView>
#include <QUrl>

#include <optional>

class QTcpSocket;

// The request target for the part of a URL after its authority ("/path?query"), byte for byte as
// given, except: control characters, space and DEL, bytes of non-ASCII characters (as UTF-8), and
// "#" are percent-encoded. The first three cannot travel in a request line; a "#" would end the
// target for the server and silently drop the rest of what was typed. An empty path becomes "/".
QByteArray rawRequestTarget(QStringView pathAndQuery);

// Where a URL given as text goes: its origin (scheme, host, port) read by QUrl, and the rest
// taken as written. nullopt for anything but a usable http(s) URL.
struct RawGetTarget
{
    bool tls = false;
    QString host;
    quint16 port = 0;
    QByteArray hostHeader; // host[:port], IPv6 in brackets, the port only when not the default
    QByteArray requestTarget;

    static std::optional<RawGetTarget> fromUrl(const QString &url);
    // Where the Location of a redirect leads from here: an http(s) URL, one without a scheme
    // ("//host/path"), an absolute path, or a path relative to this one. The fragment is dropped;
    // an absolute URL or path keeps its bytes as written. nullopt when it leads nowhere usable.
    std::optional<RawGetTarget> redirectedTo(QByteArrayView location) const;
};

// Reads one HTTP/1.x response from the bytes of a connection: the status line, the headers and a
// body framed by Content-Length, chunked transfer coding or the end of the connection. Interim
// 1xx answers are skipped. Sizes are capped, so a hostile peer cannot make it hold more than
// MaxHeaderBytes + MaxBodyBytes.
class HttpResponseReader
{
public:
    static constexpr qsizetype MaxHeaderBytes = 64 * 1024;
    static constexpr qsizetype MaxBodyBytes = 8 * 1024 * 1024;

    enum class State {
        NeedMore,
        Done,
        Failed,
    };

    // Takes the next bytes of the connection.
    State feed(QByteArrayView bytes);
    // The connection has ended: completes a body that runs to the end of the connection, and
    // fails a response cut short.
    State finish();

    State state() const { return m_state; }
    int status() const { return m_status; }
    const QByteArray &body() const { return m_body; }
    // The Location header of the answer, empty when there is none.
    const QByteArray &location() const { return m_location; }
    // Why the response could not be read (when Failed).
    const QString &error() const { return m_error; }

private:
    enum class Stage {
        Head,
        Sized,
        ChunkSize,
        ChunkData,
        ChunkDataEnd,
        Trailer,
        ToClose,
    };
    State fail(const QString &why);
    State parseHead(QByteArrayView head);
    State step();

    State m_state = State::NeedMore;
    Stage m_stage = Stage::Head;
    QByteArray m_buffer;
    QByteArray m_body;
    qint64 m_remaining = 0;
    int m_status = 0;
    QByteArray m_location;
    QString m_error;
};

// One GET over its own connection (TCP, or TLS for https). Emits finished() exactly once, never
// from inside start(); then either reply() holds the answer or errorString() says why there is
// none. progress() fires whenever bytes move, for a stall deadline kept by the caller.
class RawGet : public QObject
{
    Q_OBJECT
public:
    // As many as QNetworkAccessManager follows by default.
    static constexpr int MaxRedirects = 50;

    RawGet(RawGetTarget target, std::optional<QSslConfiguration> ssl, QObject *parent = nullptr);
    ~RawGet() override;

    void start();
    // Ends the exchange now (emitting finished() before returning, unless it had finished); the
    // error text is "Operation canceled".
    void abort();

    bool isFinished() const { return m_finished; }
    int status() const { return m_reader.status(); }
    QByteArray body() const { return m_reader.body(); }
    // Empty when a response was read.
    QString errorString() const { return m_error; }

signals:
    void progress();
    void finished();

private:
    void connectToTarget();
    void onAnswerRead();
    void onConnected();
    void onReadyRead();
    void onDisconnected();
    void onError();
    void finishWith(const QString &error);
    void dropSocket();

    RawGetTarget m_target;
    std::optional<QSslConfiguration> m_ssl;
    QTcpSocket *m_socket = nullptr;
    HttpResponseReader m_reader;
    QString m_error;
    int m_redirects = 0;
    bool m_finished = false;
};
