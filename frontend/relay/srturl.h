#pragma once

// SRT read URLs as the relay code sees them: a host, a port as written and the `streamid`.
// Pure functions; nothing here needs an event loop.

#include <QJsonValue>
#include <QString>

#include <optional>

struct SrtAddress
{
    QString host; // lower-cased; an IPv6 address keeps its brackets
    QString port; // the digits as written, or empty
    QString streamid; // decoded, or empty

    bool operator==(const SrtAddress &) const = default;
};

// Nothing unless the value is text that begins "srt://host[:port][/][?query]". A path after the
// "/" ends the match, so such a URL has no stream id.
std::optional<SrtAddress> parseSrtUrl(const QJsonValue &value);

// Same host, port and stream id (a's stream id not empty); other query parameters do not matter.
bool isSameRelay(const QJsonValue &a, const QJsonValue &b);
// Same stream id (a's not empty), wherever it is served.
bool isSameStream(const QJsonValue &a, const QJsonValue &b);

// The new read URL, carrying over the query pieces of the old URL whose keys the new one lacks
// (a latency the user added, for example), in their order and exactly as written.
QString mergeRelayUrl(const QString &newUrl, const QJsonValue &oldUrl);
