#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <functional>
#include <optional>

// The persisted record, six fields in file order.
struct Session
{
    QString obs_password;
    QString pairing_code;
    QString twitch_channel;
    std::optional<QString> server_id;
    std::optional<QString> link_token;
    std::optional<QString> platform;

    bool operator==(const Session &) const = default;

    QJsonObject toJson() const;
};

// Outcome of a store operation: a value, or an error text.
template<typename T>
struct StoreResult
{
    std::optional<T> value;
    QString error;
    bool ok() const { return error.isNull(); }
};

// session.json in the per-user application-data folder. The path is worked out anew on every
// call; only save creates the folder.
class SessionStore
{
public:
    // dataDir: the application-data folder; empty means the per-user folder named after the
    // application identifier.
    explicit SessionStore(QString identifier, QString dataDirOverride = {});

    QString sessionPath() const;

    // A stored session, std::nullopt (no file), or an error text.
    StoreResult<std::optional<Session>> load() const;
    QString save(const Session &session) const; // null on success, else the error text
    QString clear() const; // null on success, else the error text

    // Strict readers shared by the file and the command channel. On failure, error holds the text.
    static std::optional<Session> parseText(const QByteArray &utf8, QString *error);
    static std::optional<Session> fromJsonValue(const QJsonValue &value, QString *error);
    static QByteArray encode(const Session &session);

private:
    QString dataDirectory() const; // empty when it cannot be determined

    QString m_identifier;
    QString m_dataDirOverride;
};
