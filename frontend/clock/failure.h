#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QString>

#include <exception>
#include <optional>
#include <utility>

// How every front-end operation that waits fails: one exception type, thrown through co_await and
// caught where the failure becomes state, a log entry or nothing. Its kind says which peer failed
// (or that the wait was called off), so a catch site tells failures apart by value, never by the
// exception's class.
class Failure : public std::exception
{
public:
    enum class Kind {
        Obs, // the OBS WebSocket connection or one of its requests
        Cloud, // the cloud service: no usable HTTP answer
        Update, // the update service: check, download, verification or install
        Cancelled, // the work was called off on purpose; nothing to show
    };

    // The code of an Update failure whose install the service declined so that nothing of the
    // user's is lost: its text says what to do instead, and restarting would not help.
    static constexpr int UpdateRefused = 1;

    // text may be empty: the caller then shows its own fallback. code is OBS's for an Obs failure:
    // -1 for client-side and transport errors, the close code for a closed connection, the request
    // status for a refused request; UpdateRefused or nothing for an Update failure; absent where
    // there is none.
    Failure(Kind kind, QString text, std::optional<int> code = std::nullopt)
        : m_kind(kind)
        , m_text(std::move(text))
        , m_code(code)
        , m_what(m_text.toUtf8())
    {
    }

    Kind kind() const { return m_kind; }
    const QString &text() const { return m_text; }
    std::optional<int> code() const { return m_code; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    Kind m_kind;
    QString m_text;
    std::optional<int> m_code;
    QByteArray m_what;
};

Q_DECLARE_METATYPE(Failure)
