#include "host/desktop/logfile.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>
#include <QRegularExpression>

#include <cstdio>
#include <cstdlib>

namespace {

LogFile *s_active = nullptr;
QtMessageHandler s_previous = nullptr;

const char *typeName(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return "debug";
    case QtInfoMsg:
        return "info";
    case QtWarningMsg:
        return "warning";
    case QtCriticalMsg:
        return "critical";
    case QtFatalMsg:
        return "fatal";
    }
    return "message";
}

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// The log's folder and any missing folder above it, readable by their owner only from the start
// (0700, as the base directory specification asks), so no other user ever sees into them.
bool makeOwnerOnlyPath(const QString &folder)
{
    const QString path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    qsizetype slash = 0;
    do {
        slash = path.indexOf(QLatin1Char('/'), slash + 1);
        const QString prefix = slash < 0 ? path : path.left(slash);
        if (!QFileInfo(prefix).isDir() && !QDir().mkdir(prefix, kOwnerOnly | QFileDevice::ExeOwner)
            && !QFileInfo(prefix).isDir())
            return false;
    } while (slash >= 0);
    return true;
}

} // namespace

QString LogFile::defaultFolder(const QString &identifier)
{
#ifdef Q_OS_MACOS
    return QDir::homePath() + QStringLiteral("/Library/Logs/") + identifier;
#else
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    // The base directory specification ignores a relative path.
    if (state.isEmpty() || !QDir::isAbsolutePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return state + QLatin1Char('/') + identifier;
#endif
}

Result<int> LogFile::moveFrom(const QString &oldFolder, const QString &folder)
{
    const QString current = folder + QLatin1Char('/') + fileName();
    const QString old = oldFolder + QLatin1Char('/') + fileName();
    const QString suffixes[] = {QString(), QStringLiteral(".1")};
    // Logs of two eras are not mixed: a folder with a log of its own keeps only its own.
    for (const QString &suffix : suffixes) {
        if (QFileInfo::exists(current + suffix))
            return Result<int>::success(0);
    }
    int moved = 0;
    for (const QString &suffix : suffixes) {
        if (!QFileInfo::exists(old + suffix))
            continue;
        if (!makeOwnerOnlyPath(folder))
            return Result<int>::failure(QStringLiteral("cannot create the folder %1").arg(folder));
        // A rename where it can, a copy and a removal across file systems.
        QFile file(old + suffix);
        if (!file.rename(current + suffix))
            return Result<int>::failure(QStringLiteral("%1: %2").arg(old + suffix, file.errorString()));
        QFile::setPermissions(current + suffix, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        ++moved;
    }
    // Earlier versions made the folder for the log alone; fails harmlessly when more is in it.
    if (moved > 0)
        QDir().rmdir(oldFolder);
    return Result<int>::success(moved);
}

LogFile::LogFile(QString path, qint64 maxBytes)
    : m_path(std::move(path))
    , m_maxBytes(maxBytes)
{
    m_file.setFileName(m_path);
}

LogFile::~LogFile()
{
    if (m_installed && s_active == this) {
        qInstallMessageHandler(s_previous);
        s_active = nullptr;
    }
}

QString LogFile::redact(QString line)
{
    // A field whose name mentions a password, passphrase (SRT addresses carry one), token, secret
    // or authentication string, and the codes of pairing and of the device flow.
    static const QString secretName = QString::fromLatin1(
        R"re((?:[A-Za-z_\-]*(?:password|passwd|passphrase|token|secret|authentication|authorization|setupcode|setup_code)[A-Za-z_\-]*|(?:user_?|device_?)?code))re");
    const auto pattern = [](const char *text) {
        return QRegularExpression(QString::fromLatin1(text).arg(secretName), QRegularExpression::CaseInsensitiveOption);
    };
    // "name": "value" as JSON, and the same quoted once more by qDebug (\"name\":\"value\"), where
    // a quote inside the value reads \\\" and a backslash \\\\.
    static const QRegularExpression jsonField = pattern(R"re(("%1"\s*:\s*")(?:[^"\\]|\\.)*")re");
    static const QRegularExpression quotedJsonField =
        pattern(R"re((\\"%1\\"\s*:\s*\\")(?:\\\\\\"|\\\\\\\\|(?!\\").)*\\")re");
    // name="value" and name: "value" in plain text, quotes inside escaped.
    static const QRegularExpression quotedPair = pattern(R"re((\b%1\s*[=:]\s*")(?:[^"\\]|\\.)*")re");
    // name=value, as in URL queries and plain text: a value of several words runs up to the next
    // name=, a separator or a quote.
    static const QRegularExpression equalsPair =
        pattern(R"re((\b%1\s*=\s*)(?![\\"])[^\s"&,;)}\]]+(?:[ \t]+(?![A-Za-z_][\w.\-]*\s*[=:])[^\s"&,;)}\]]+)*)re");
    // name: value in plain text: one word, as the rest is often prose.
    static const QRegularExpression colonPair = pattern(R"re((\b%1\s*:\s*)(?![\\"])[^\s"&,;)}\]]+)re");
    static const QRegularExpression bearer(
        QString::fromLatin1(R"re((\bBearer\s+)[A-Za-z0-9._~+/=\-]+)re"), QRegularExpression::CaseInsensitiveOption);
    line.replace(bearer, QString::fromLatin1(R"re(\1[hidden])re"));
    line.replace(quotedJsonField, QString::fromLatin1(R"re(\1[hidden]\")re"));
    line.replace(jsonField, QString::fromLatin1(R"re(\1[hidden]")re"));
    line.replace(quotedPair, QString::fromLatin1(R"re(\1[hidden]")re"));
    line.replace(equalsPair, QString::fromLatin1(R"re(\1[hidden])re"));
    line.replace(colonPair, QString::fromLatin1(R"re(\1[hidden])re"));
    return line;
}
void LogFile::rotate()
{
    m_file.close();
    const QString older = m_path + QStringLiteral(".1");
    QFile::remove(older);
    QFile::rename(m_path, older);
}

void LogFile::write(const QString &line)
{
    const QByteArray bytes = (redact(line) + QLatin1Char('\n')).toUtf8();
    QMutexLocker lock(&m_mutex);
    if (!m_file.isOpen()) {
        makeOwnerOnlyPath(QFileInfo(m_path).absolutePath());
        // Created readable by its owner only, so not even for a moment by anyone else.
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text, kOwnerOnly))
            return;
        // Only its owner reads the diagnostics.
        m_file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    if (m_file.size() > 0 && m_file.size() + bytes.size() > m_maxBytes) {
        rotate();
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text, kOwnerOnly))
            return;
        m_file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    m_file.write(bytes);
    m_file.flush();
}

QString LogFile::timestamp(const QDateTime &moment)
{
    // Written out by hand: Qt's ISO form says "Z" for a zero offset and nothing at all for some
    // local times, and a reader comparing lines wants the same shape every time.
    const int offsetMinutes = moment.offsetFromUtc() / 60;
    const int magnitude = std::abs(offsetMinutes);
    return moment.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char(offsetMinutes < 0 ? '-' : '+')
        + QStringLiteral("%1:%2")
              .arg(magnitude / 60, 2, 10, QLatin1Char('0'))
              .arg(magnitude % 60, 2, 10, QLatin1Char('0'));
}

void LogFile::handler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (LogFile *log = s_active) {
        const QString category = context.category && qstrcmp(context.category, "default") != 0
            ? QString::fromLatin1(context.category) + QStringLiteral(": ")
            : QString();
        log->write(
            QStringLiteral("%1 %2 %3%4")
                .arg(timestamp(QDateTime::currentDateTime()), QString::fromLatin1(typeName(type)), category, message));
    }
    if (s_previous)
        s_previous(type, context, redact(message));
    else
        std::fprintf(stderr, "%s\n", qPrintable(redact(message)));
}

LogFile *LogFile::active()
{
    return s_active;
}

void LogFile::install()
{
    if (m_installed)
        return;
    m_installed = true;
    s_active = this;
    s_previous = qInstallMessageHandler(&LogFile::handler);
}
