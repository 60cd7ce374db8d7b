#include "host/shell.h"

#include "host/logging.h"

#include <QCoreApplication>
#include <array>

namespace {

// Compared with the start of the URL, letters in any case.
constexpr std::array<QLatin1String, 4> kAllowedPrefixes = {
    QLatin1String("mailto:"), QLatin1String("tel:"), QLatin1String("http://"), QLatin1String("https://")};

bool hasAllowedPrefix(const QString &text)
{
    for (const QLatin1String prefix : kAllowedPrefixes) {
        if (text.startsWith(prefix, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

Result<void> refuse(const QString &reason)
{
    qCWarning(lcHost).noquote() << QStringLiteral("refused to open a URL: ") + reason;
    return Result<void>::failure(reason);
}

} // namespace

Shell::Shell(const AppConfig &config, QObject *parent)
    : QObject(parent)
    , m_version(config.version)
    , m_displayName(config.displayName)
{
}

Result<void> Shell::openUrl(const QString &text) const
{
    const QUrl url(text, QUrl::StrictMode);
    // Both the text as given and the URL as parsed must have an allowed start, so no
    // normalisation can turn a refused URL into an accepted one.
    if (!url.isValid() || !hasAllowedPrefix(url.toString(QUrl::FullyEncoded)) || !hasAllowedPrefix(text))
        return refuse(
            QCoreApplication::translate("Shell", "the URL opener accepts only mailto, tel, http and https URLs: %1")
                .arg(text));
    // "http://" alone has the allowed start, but a browser has nothing to open there.
    const QString scheme = url.scheme().toLower();
    if ((scheme == QLatin1String("http") || scheme == QLatin1String("https")) && url.host().isEmpty())
        return refuse(
            QCoreApplication::translate("Shell", "the URL opener needs a host in an http or https URL: %1").arg(text));
    if (!m_opener || !m_opener(url))
        return Result<void>::failure(QCoreApplication::translate("Shell", "the URL could not be opened: %1").arg(text));
    return Result<void>::success();
}

void Shell::hideWindow()
{
    if (m_hideWindow)
        m_hideWindow();
}
