#pragma once

#include <QByteArray>
#include <QString>

// minisign signatures, checked with libsodium. The public key and the signature arrive as the
// Base64 text of their minisign files (a public-key file: a comment line and the key line; a
// signature file: a comment, the signature line, the trusted comment and the global signature).
// Both kinds of signature are accepted: prehashed ("ED", over the BLAKE2b-512 of the data) and
// legacy ("Ed", over the data itself). Throws UpdateError with the text for the user. Answers the
// trusted comment, which the global signature covers.
QByteArray verifyMinisign(const QByteArray &data, const QString &publicKeyBase64, const QString &signatureBase64);

// The release version a trusted comment names, as scripts/release writes it:
// "kestrap-link <version> <platform> <archive name>" (leading "v"s dropped). Empty when the
// comment has another form.
QString signedReleaseVersion(const QByteArray &trustedComment);

// Strict standard Base64 with padding; throws UpdateError with the decoder's text.
QByteArray decodeBase64Strict(const QByteArray &text);
