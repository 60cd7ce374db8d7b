#pragma once

#include "host/update/semver.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>
#include <stdexcept>

// How the update service fails inside the host: the text that may reach the user, and whether the
// service declined an install so that nothing of the user's is lost (its text then tells the user
// what to do instead, and stands on its own in the window). The front end turns it into its own
// Failure where it calls the service.
class UpdateError : public std::runtime_error
{
public:
    enum class Reason { Failed, Refused };

    explicit UpdateError(const QString &text, Reason reason = Reason::Failed)
        : std::runtime_error(text.toStdString())
        , m_text(text)
        , m_reason(reason)
    {
    }
    QString text() const { return m_text; }
    Reason reason() const { return m_reason; }
    bool refused() const { return m_reason == Reason::Refused; }

private:
    QString m_text;
    Reason m_reason;
};

// One offered update for this platform: what the check found and what the download needs.
struct UpdateRelease
{
    QString version; // as read, without the leading "v"s
    SemVer semver;
    QString notes;
    QString pubDate;
    QString platformKey; // the `platforms` key used, empty for a top-level url/signature
    QUrl url;
    QString signature; // Base64 of the minisign signature file
};

// The platform keys to look up, most specific first: operating system, architecture and bundle
// kind ("darwin-aarch64-app", "darwin-aarch64"; "linux-x86_64-portable", "linux-x86_64").
QStringList buildPlatformKeys();

// Reads the endpoint's body as an update manifest and picks the entry for one of `platformKeys`.
// Throws UpdateError with the text for the user on every failure.
UpdateRelease parseUpdateManifest(const QByteArray &body, const QStringList &platformKeys);

// Strict RFC 3339 date-time check; returns the reason when the text is not one.
std::optional<QString> rfc3339Error(const QString &text);
