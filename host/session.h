#pragma once

#include "host/result.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

// The persisted record that lets the program pick up where it left off, and its one codec:
// the six keys and their shapes are written down here and nowhere else. Inside the program it
// travels as this type; the file is written and read through toFileText/fromFileText, and
// toJson/fromJson give the same record as a JSON value.
struct Session
{
    QString obs_password;
    QString pairing_code;
    QString twitch_channel;
    std::optional<QString> server_id;
    std::optional<QString> link_token;
    std::optional<QString> platform;

    bool operator==(const Session &) const = default;

    // Nobody types a text this long; a value beyond it is refused rather than stored.
    static constexpr qsizetype kMaxTextLength = 8192;

    // The record kept when the link is reset: only the OBS password survives.
    static Session unlinked(QString obsPassword);
    // Only a record with a chat channel, a server id and a link token can be restored.
    bool holdsLink() const;

    // All six keys, an absent optional field as null.
    QJsonObject toJson() const;
    // The three texts must be present and texts, the three others texts, null or missing; any
    // other key is ignored.
    static Result<Session> fromJson(const QJsonValue &value);

    // The file's exact form: eight lines, two-space indent, six members in order, no final
    // line break.
    QByteArray toFileText() const;
    // Strict: one object, no key twice, nothing after it. The failure names the problem and its
    // line and column.
    static Result<Session> fromFileText(const QByteArray &utf8);

    // Whether every value can be stored and read back exactly: valid Unicode, of human length.
    Result<void> checkStorable() const;
};
