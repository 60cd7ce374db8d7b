#pragma once

#include <QByteArray>
#include <QString>

// Unpacks a gzip-compressed tar held in memory into `destination` (an existing, empty folder),
// dropping the first path component of every entry. Only plain files, folders and links that
// stay inside the destination are written; an absolute path, a ".." component, a link that
// points outside or through "..", a device, a FIFO, entries under more than one top-level
// folder, or more than `maxBytes` of content fail the whole unpack with an UpdateError. The
// caller removes the destination on failure. Group and other write bits are dropped from every
// mode the archive carries.
void unpackArchive(const QByteArray &archive, const QString &destination, qint64 maxBytes);

// The most an update may unpack to by default.
constexpr qint64 kDefaultMaxUnpackedBytes = qint64(2) * 1024 * 1024 * 1024;
