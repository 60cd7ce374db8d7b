/*
 * Implements a minimal HTTP/1.1 GET over QTcpSocket or QSslSocket. RawGetTarget turns a URL or a
 * redirect Location into a host, port, Host header and escaped request target. HttpResponseReader
 * is a push parser that is fed socket bytes and moves from the head to a sized, chunked or
 * read-to-close body, with limits on head and body size. RawGet connects, writes one request with
 * Connection: close and feeds the reader; on a redirect status it starts over against the next
 * target, up to MaxRedirects. Every end goes through finishWith, which records the error (empty on
 * success), drops the socket and emits finished once.
 */
#include "cloud/rawget.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QSslSocket>
#include <QTcpSocket>

#include <cctype>

// Escapes each byte that cannot stand raw in a request line as %XX with uppercase hex: controls,
// space, DEL, every non-ASCII UTF-8 byte, and '#'. Existing %-escapes pass unchanged. Examples: "a
// b" gives "/a%20b", and "é" (C3 A9) gives "/%C3%A9".
QByteArray rawRequestTarget(QStringView pathAndQuery)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    const QByteArray utf8 = pathAndQuery.toUtf8();
    QByteArray out;
    out.reserve(utf8.size() + 1);
    // A target that does not start with '/', such as an empty one or a bare "?x=1", gets a leading
    // '/', giving "/" or "/?x=1".
    if (utf8.isEmpty() || utf8.front() != '/')
        out += '/';
    for (const char c : utf8) {
        const auto b = static_cast<unsigned char>(c);
        if (b <= 0x20 || b >= 0x7F || b == '#') {
            out += '%';
            out += hex[b >> 4];
            out += hex[b & 0xF];
        } else {
            out += c;
        }
    }
    return out;
}

std::optional<RawGetTarget> RawGetTarget::fromUrl(const QString &url)
{
    // A non-empty scheme must come before "://"; only http and https, in any case, are accepted.
    const qsizetype schemeEnd = url.indexOf(QLatin1String("://"));
    if (schemeEnd <= 0)
        return std::nullopt;
    const QString scheme = url.left(schemeEnd).toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return std::nullopt;
    qsizetype authorityEnd = schemeEnd + 3;
    // The authority runs to the first '/', '?' or '#', or to the end of the URL.
    while (authorityEnd < url.size() && !QStringView(u"/?#").contains(url.at(authorityEnd)))
        ++authorityEnd;

    // Only the scheme and authority go through QUrl in strict mode, which checks the host and
    // port; the rest is escaped by rawRequestTarget instead.
    const QUrl origin(url.left(authorityEnd), QUrl::StrictMode);
    const QString host = origin.host(QUrl::FullyEncoded);
    if (!origin.isValid() || host.isEmpty())
        return std::nullopt;

    RawGetTarget target;
    target.tls = scheme == QLatin1String("https");
    const int defaultPort = target.tls ? 443 : 80;
    target.host = host;
    target.port = quint16(origin.port(defaultPort));
    target.hostHeader = (host.contains(QLatin1Char(':')) ? '[' + host.toLatin1() + ']' : host.toLatin1());
    if (target.port != defaultPort)
        target.hostHeader += ':' + QByteArray::number(target.port);
    target.requestTarget = rawRequestTarget(QStringView(url).mid(authorityEnd));
    return target;
}

std::optional<RawGetTarget> RawGetTarget::redirectedTo(QByteArrayView location) const
{
    // The fragment of a Location is dropped first; if nothing is left, there is no redirect.
    QByteArray where = location.trimmed().toByteArray();
    if (const qsizetype hash = where.indexOf('#'); hash >= 0)
        where.truncate(hash);
    if (where.isEmpty())
        return std::nullopt;
    const QString text = QString::fromUtf8(where);

    // A scheme is letters, digits, "+", "-" and "." before the first ":", starting with a letter.
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    bool hasScheme = colon > 0 && text.at(0).isLetter() && text.at(0).unicode() < 0x80;
    for (qsizetype i = 1; hasScheme && i < colon; ++i) {
        const QChar c = text.at(i);
        hasScheme = c.unicode() < 0x80 && (c.isLetterOrNumber() || c == u'+' || c == u'-' || c == u'.');
    }
    if (hasScheme)
        return fromUrl(text);
    if (text.startsWith(QLatin1String("//")))
        return fromUrl((tls ? QLatin1String("https:") : QLatin1String("http:")) + text);

    RawGetTarget next = *this;
    // An absolute path keeps the host, port and TLS setting and replaces only the request target.
    if (text.startsWith(QLatin1Char('/'))) {
        next.requestTarget = rawRequestTarget(text);
        return next;
    }
    // A relative reference: resolved as URLs are, with its dot segments.
    const QUrl base(QStringLiteral("http://h") + QString::fromLatin1(requestTarget));
    const QUrl resolved = base.resolved(QUrl(text));
    if (!resolved.isValid())
        return std::nullopt;
    QString pathAndQuery = resolved.path(QUrl::FullyEncoded);
    if (resolved.hasQuery())
        pathAndQuery += QLatin1Char('?') + resolved.query(QUrl::FullyEncoded);
    next.requestTarget = rawRequestTarget(pathAndQuery);
    return next;
}

// --- HttpResponseReader ---

namespace {
// One line (without its LF and an optional CR) from the front of the buffer, if a whole one is
// there.
std::optional<QByteArray> takeLine(QByteArray &buffer)
{
    const qsizetype lf = buffer.indexOf('\n');
    if (lf < 0)
        return std::nullopt;
    QByteArray line = buffer.left(lf);
    buffer.remove(0, lf + 1);
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

// Translated where they are used: set before any translator is installed.
const char *const kUnreadable =
    QT_TRANSLATE_NOOP("RawGet", "The Kestrap service sent an answer that could not be read");
const char *const kCutShort = QT_TRANSLATE_NOOP("RawGet", "The connection closed before the whole answer arrived");
const char *const kTooLarge = QT_TRANSLATE_NOOP("RawGet", "The Kestrap service sent an answer that is too large");
} // namespace

// Clears buffered and partial body bytes. Failed is final: feed and finish return it unchanged
// from then on.
HttpResponseReader::State HttpResponseReader::fail(const QString &why)
{
    m_error = why;
    m_buffer.clear();
    m_body.clear();
    return m_state = State::Failed;
}

HttpResponseReader::State HttpResponseReader::feed(QByteArrayView bytes)
{
    // Once Done or Failed, further bytes are ignored and the same state is returned.
    if (m_state != State::NeedMore)
        return m_state;
    m_buffer.append(bytes);
    return step();
}

HttpResponseReader::State HttpResponseReader::finish()
{
    if (m_state != State::NeedMore)
        return m_state;
    // Only a read-to-close body ends well at the close; a close in any other stage, the head
    // included, means the answer was cut short.
    if (m_stage == Stage::ToClose)
        return m_state = State::Done;
    return fail(QCoreApplication::translate("RawGet", kCutShort));
}

HttpResponseReader::State HttpResponseReader::parseHead(QByteArrayView head)
{
    QList<QByteArray> lines = head.toByteArray().split('\n');
    for (QByteArray &line : lines)
        if (line.endsWith('\r'))
            line.chop(1);

    // "HTTP/1.1 200 OK"; the reason phrase may be empty or missing.
    const QByteArray &statusLine = lines.value(0);
    // Requires "HTTP/1." with a space at 8, three status characters at 9–11, and then either the
    // end of the line or a space. "HTTP/1.1 200" passes with no reason phrase; "HTTP/1.1 2000"
    // fails at position 12.
    if (!statusLine.startsWith("HTTP/1.") || statusLine.size() < 12 || statusLine.at(8) != ' ')
        return fail(QCoreApplication::translate("RawGet", kUnreadable));
    const QByteArray code = statusLine.mid(9, 3);
    if (statusLine.size() > 12 && statusLine.at(12) != ' ')
        return fail(QCoreApplication::translate("RawGet", kUnreadable));
    bool ok = false;
    const int status = code.toInt(&ok);
    // The status must be a number from 100 to 599 written in those three characters.
    if (!ok || status < 100 || status > 599 || code.front() == '+' || code.front() == '-')
        return fail(QCoreApplication::translate("RawGet", kUnreadable));

    std::optional<qint64> contentLength;
    bool chunked = false;
    bool otherCoding = false;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray &line = lines.at(i);
        const qsizetype colon = line.indexOf(':');
        // A line with no colon, or with a colon first, fails the whole answer.
        if (colon <= 0)
            return fail(QCoreApplication::translate("RawGet", kUnreadable));
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "content-length") {
            bool valid = !value.isEmpty();
            for (const char c : value)
                valid = valid && c >= '0' && c <= '9';
            // Content-Length must be plain digits, at most 18 of them so it fits qint64, and
            // repeats must agree: "12, 12" fails on its comma, two headers of 12 pass, and 12
            // followed by 13 fails.
            const qint64 length = valid && value.size() <= 18 ? value.toLongLong() : -1;
            if (length < 0 || (contentLength && *contentLength != length))
                return fail(QCoreApplication::translate("RawGet", kUnreadable));
            contentLength = length;
        } else if (name == "location") {
            m_location = value;
        } else if (name == "transfer-encoding") {
            // The last coding decides the framing; anything but chunked runs to the close.
            const QByteArray last = value.split(',').last().trimmed().toLower();
            chunked = last == "chunked";
            otherCoding = !chunked;
        }
    }

    // A 1xx head is skipped: its Location is dropped and the stage stays Head, so step() parses
    // the next head from the same buffer.
    if (status < 200) {
        m_location.clear();
        // 101 would hand the connection to another protocol: not an answer to a GET of ours.
        if (status == 101)
            return fail(QCoreApplication::translate("RawGet", kUnreadable));
        return m_state; // an interim answer; the real one follows
    }
    m_status = status;
    // 204 and 304 carry no body, whatever their headers say.
    if (status == 204 || status == 304)
        return m_state = State::Done;
    // Chunked framing wins over Content-Length; any other coding, or no length, reads until the
    // close.
    if (chunked) {
        m_stage = Stage::ChunkSize;
    } else if (otherCoding || !contentLength) {
        m_stage = Stage::ToClose;
    } else {
        // A declared length over MaxBodyBytes fails before any body is read.
        if (*contentLength > MaxBodyBytes)
            return fail(QCoreApplication::translate("RawGet", kTooLarge));
        m_remaining = *contentLength;
        m_stage = Stage::Sized;
        if (m_remaining == 0)
            return m_state = State::Done;
    }
    return m_state;
}

HttpResponseReader::State HttpResponseReader::step()
{
    while (m_state == State::NeedMore) {
        switch (m_stage) {
        case Stage::Head: {
            // The head ends at the first empty line.
            qsizetype end = -1;
            qsizetype after = 0;
            // Looks for an LF followed by LF or CRLF. For "\r\n\r\n", the head ends at the first
            // LF, and the CR before it stays on the last line for parseHead to strip.
            for (qsizetype lf = m_buffer.indexOf('\n'); lf >= 0; lf = m_buffer.indexOf('\n', lf + 1)) {
                if (lf + 1 < m_buffer.size() && m_buffer.at(lf + 1) == '\n') {
                    end = lf;
                    after = lf + 2;
                    break;
                }
                if (lf + 2 < m_buffer.size() && m_buffer.at(lf + 1) == '\r' && m_buffer.at(lf + 2) == '\n') {
                    end = lf;
                    after = lf + 3;
                    break;
                }
            }
            // Until the head is complete, the buffer may not grow past MaxHeaderBytes.
            if (end < 0) {
                if (m_buffer.size() > MaxHeaderBytes)
                    return fail(QCoreApplication::translate("RawGet", kTooLarge));
                return m_state;
            }
            if (end > MaxHeaderBytes)
                return fail(QCoreApplication::translate("RawGet", kTooLarge));
            const QByteArray head = m_buffer.left(end);
            m_buffer.remove(0, after);
            // After a 1xx the state is still NeedMore, so the loop goes round to read the real
            // head.
            if (parseHead(head) != State::NeedMore)
                return m_state;
            break;
        }
        case Stage::Sized: {
            // Takes at most the declared length; bytes past it stay in the buffer, and the state
            // turns Done without reading them.
            const qsizetype take = qsizetype(qMin<qint64>(m_remaining, m_buffer.size()));
            m_body.append(m_buffer.constData(), take);
            m_buffer.remove(0, take);
            m_remaining -= take;
            if (m_remaining == 0)
                return m_state = State::Done;
            return m_state;
        }
        case Stage::ChunkSize: {
            const std::optional<QByteArray> line = takeLine(m_buffer);
            if (!line) {
                // A size line that has not ended within 4096 bytes fails.
                if (m_buffer.size() > 4096)
                    return fail(QCoreApplication::translate("RawGet", kUnreadable));
                return m_state;
            }
            QByteArray size = *line;
            const qsizetype semicolon = size.indexOf(';');
            if (semicolon >= 0)
                size.truncate(semicolon);
            size = size.trimmed();
            // Extensions after ';' are dropped, and the size must be 1 to 15 hex digits, which
            // fits qint64. Example: "1A;name=v" gives 26 bytes.
            bool ok = !size.isEmpty() && size.size() <= 15;
            for (const char c : size)
                ok = ok && std::isxdigit(static_cast<unsigned char>(c));
            if (!ok)
                return fail(QCoreApplication::translate("RawGet", kUnreadable));
            m_remaining = size.toLongLong(nullptr, 16);
            if (m_remaining == 0) {
                m_stage = Stage::Trailer;
            } else {
                // The running body total, not each chunk alone, is checked against MaxBodyBytes.
                if (m_remaining > MaxBodyBytes - m_body.size())
                    return fail(QCoreApplication::translate("RawGet", kTooLarge));
                m_stage = Stage::ChunkData;
            }
            break;
        }
        case Stage::ChunkData: {
            const qsizetype take = qsizetype(qMin<qint64>(m_remaining, m_buffer.size()));
            m_body.append(m_buffer.constData(), take);
            m_buffer.remove(0, take);
            m_remaining -= take;
            if (m_remaining > 0)
                return m_state;
            m_stage = Stage::ChunkDataEnd;
            break;
        }
        case Stage::ChunkDataEnd: {
            // Each chunk's data must end with CRLF or LF; an empty buffer or a lone CR waits for
            // more bytes.
            if (m_buffer.startsWith("\r\n"))
                m_buffer.remove(0, 2);
            else if (m_buffer.startsWith('\n'))
                m_buffer.remove(0, 1);
            else if (m_buffer.isEmpty() || m_buffer == "\r")
                return m_state;
            else
                return fail(QCoreApplication::translate("RawGet", kUnreadable));
            m_stage = Stage::ChunkSize;
            break;
        }
        case Stage::Trailer: {
            const std::optional<QByteArray> line = takeLine(m_buffer);
            if (!line) {
                if (m_buffer.size() > MaxHeaderBytes)
                    return fail(QCoreApplication::translate("RawGet", kTooLarge));
                return m_state;
            }
            // Trailer lines are read and discarded; the first empty one ends the answer.
            if (line->isEmpty())
                return m_state = State::Done;
            break;
        }
        case Stage::ToClose: {
            // A read-to-close body is capped at MaxBodyBytes too; only finish() ends this stage.
            if (m_body.size() + m_buffer.size() > MaxBodyBytes)
                return fail(QCoreApplication::translate("RawGet", kTooLarge));
            m_body.append(m_buffer);
            m_buffer.clear();
            return m_state;
        }
        }
    }
    return m_state;
}

// --- RawGet ---

RawGet::RawGet(RawGetTarget target, std::optional<QSslConfiguration> ssl, QObject *parent)
    : QObject(parent)
    , m_target(std::move(target))
    , m_ssl(std::move(ssl))
{
}

// Disconnecting first keeps the abort from calling slots on this object while it is being
// destroyed.
RawGet::~RawGet()
{
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
    }
}

void RawGet::start()
{
    // The connection begins from the event loop, so whatever fails at once still reports after
    // the caller has begun to wait.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // An abort() before this queued call runs sets m_finished, and then no socket is
            // created.
            if (!m_finished)
                connectToTarget();
        },
        Qt::QueuedConnection);
}

void RawGet::connectToTarget()
{
    // For TLS the request is written on encrypted, after the handshake, rather than on connected;
    // m_ssl replaces the socket's configuration only when it is given.
    if (m_target.tls) {
        auto *socket = new QSslSocket(this);
        if (m_ssl)
            socket->setSslConfiguration(*m_ssl);
        connect(socket, &QSslSocket::encrypted, this, &RawGet::onConnected);
        m_socket = socket;
    } else {
        m_socket = new QTcpSocket(this);
        connect(m_socket, &QTcpSocket::connected, this, &RawGet::onConnected);
    }
    connect(m_socket, &QTcpSocket::readyRead, this, &RawGet::onReadyRead);
    // bytesWritten is forwarded as progress, so progress fires for writes as well as reads.
    connect(m_socket, &QTcpSocket::bytesWritten, this, &RawGet::progress);
    connect(m_socket, &QTcpSocket::disconnected, this, &RawGet::onDisconnected);
    connect(m_socket, &QTcpSocket::errorOccurred, this, &RawGet::onError);
    if (auto *socket = qobject_cast<QSslSocket *>(m_socket))
        socket->connectToHostEncrypted(m_target.host, m_target.port);
    else
        m_socket->connectToHost(m_target.host, m_target.port);
}

void RawGet::onAnswerRead()
{
    const int status = m_reader.status();
    // Only these five statuses follow Location; any other 3xx answer finishes as it is.
    const bool redirect = status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
    const std::optional<RawGetTarget> next =
        redirect ? m_target.redirectedTo(m_reader.location()) : std::optional<RawGetTarget>();
    if (!next)
        return finishWith({}); // an answer of its own, a redirect without a usable Location included
    // An https target may not redirect to http, while http to https is allowed.
    if (m_target.tls && !next->tls)
        return finishWith(QCoreApplication::translate("RawGet", "Insecure redirect"));
    // m_redirects counts the hops already followed; once it reaches MaxRedirects, the next
    // redirect ends the exchange.
    if (m_redirects == MaxRedirects)
        return finishWith(QCoreApplication::translate("RawGet", "Too many redirects"));
    ++m_redirects;
    m_target = *next;
    // Each hop gets a new reader and socket, so nothing of the previous answer carries over.
    m_reader = HttpResponseReader();
    dropSocket();
    connectToTarget();
}

void RawGet::abort()
{
    finishWith(QCoreApplication::translate("RawGet", "Operation canceled"));
}

void RawGet::onConnected()
{
    if (m_finished)
        return;
    // One fixed request; Connection: close lets a body without a length end at the close, as the
    // reader's ToClose stage expects.
    m_socket->write("GET " + m_target.requestTarget + " HTTP/1.1\r\nHost: " + m_target.hostHeader
        + "\r\nAccept: */*\r\nConnection: close\r\n\r\n");
    emit progress();
}

void RawGet::onReadyRead()
{
    if (m_finished)
        return;
    const QByteArray bytes = m_socket->readAll();
    emit progress();
    if (m_finished) // whoever watches the progress may have ended the exchange
        return;
    // Done goes to onAnswerRead, which finishes or follows a redirect; Failed finishes with the
    // reader's message.
    switch (m_reader.feed(bytes)) {
    case HttpResponseReader::State::Done:
        return onAnswerRead();
    case HttpResponseReader::State::Failed:
        return finishWith(m_reader.error());
    case HttpResponseReader::State::NeedMore:
        return;
    }
}

void RawGet::onDisconnected()
{
    if (m_finished)
        return;
    // Bytes still queued at the disconnect are fed in before finish(), so the last read is not
    // lost.
    if (m_socket->bytesAvailable() > 0)
        m_reader.feed(m_socket->readAll());
    // finish() gives Done when the reader already was Done or the body ran to the close; otherwise
    // the reader's error is used.
    if (m_reader.finish() == HttpResponseReader::State::Done)
        return onAnswerRead();
    finishWith(m_reader.error());
}

void RawGet::onError()
{
    if (m_finished)
        return;
    // The service closes its side after the answer; the disconnect that follows completes it.
    if (m_socket->error() == QAbstractSocket::RemoteHostClosedError)
        return onDisconnected();
    finishWith(m_socket->errorString());
}

// Runs only once, and an empty error means success. The socket is dropped before finished is
// emitted, so handlers never see a live socket.
void RawGet::finishWith(const QString &error)
{
    if (m_finished)
        return;
    m_finished = true;
    m_error = error;
    dropSocket();
    emit finished();
}

void RawGet::dropSocket()
{
    if (!m_socket)
        return;
    // The socket is deleted with deleteLater, because this can run inside one of the socket's own
    // signal handlers.
    m_socket->disconnect(this);
    m_socket->abort();
    m_socket->deleteLater();
    m_socket = nullptr;
}
