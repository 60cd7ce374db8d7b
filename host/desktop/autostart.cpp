#include "host/desktop/autostart.h"

#include "host/atomicfile.h"
#include "host/logging.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>

#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// No autostart entry comes near this; a larger file is not one to trust.
constexpr qint64 kMaxEntrySize = qint64{64} * 1024;

// The keys of the [Desktop Entry] group, values as written (string escapes not yet undone).
// Blanks around '=' do not count; the first of equal keys wins.
std::optional<QHash<QString, QString>> readEntry(const QString &path)
{
    // Anything but a file (a FIFO would block the open, and start-up with it) is no entry of ours.
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.read(kMaxEntrySize + 1);
    if (bytes.size() > kMaxEntrySize || file.error() != QFileDevice::NoError)
        return std::nullopt;
    QHash<QString, QString> keys;
    bool inGroup = false;
    const QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const QString text = line.trimmed();
        if (text.isEmpty() || text.startsWith(QLatin1Char('#')))
            continue;
        if (text.startsWith(QLatin1Char('['))) {
            inGroup = text == QLatin1String("[Desktop Entry]");
            continue;
        }
        const qsizetype equals = text.indexOf(QLatin1Char('='));
        if (!inGroup || equals <= 0)
            continue;
        const QString key = text.left(equals).trimmed();
        if (!keys.contains(key))
            keys.insert(key, text.mid(equals + 1).trimmed());
    }
    return keys;
}

// What the desktop does with an entry the user switched off in its settings.
bool switchedOff(const QHash<QString, QString> &keys)
{
    return keys.value(QStringLiteral("Hidden")) == QLatin1String("true")
        || keys.value(QStringLiteral("X-GNOME-Autostart-enabled")) == QLatin1String("false");
}

// The escapes of a desktop entry's string values, undone.
QString unescapeString(const QString &value)
{
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c != QLatin1Char('\\') || i + 1 == value.size()) {
            out += c;
            continue;
        }
        const QChar next = value.at(++i);
        switch (next.unicode()) {
        case 's':
            out += QLatin1Char(' ');
            break;
        case 'n':
            out += QLatin1Char('\n');
            break;
        case 't':
            out += QLatin1Char('\t');
            break;
        case 'r':
            out += QLatin1Char('\r');
            break;
        default:
            out += next;
        }
    }
    return out;
}

QString escapeString(const QString &value)
{
    QString out;
    for (const QChar c : value) {
        switch (c.unicode()) {
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\t':
            out += QLatin1String("\\t");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        default:
            out += c;
        }
    }
    return out;
}

QString configHome()
{
    QString configured = qEnvironmentVariable("XDG_CONFIG_HOME");
    // The base directory specification ignores a relative path.
    if (!configured.isEmpty() && QDir::isAbsolutePath(configured))
        return configured;
    return QDir::homePath() + QStringLiteral("/.config");
}

// Why a login entry must not start `executable`, or nothing when it may. The entry outlives this
// run: a path that a folder on the way lets another user write to (/tmp, sticky or not) could
// hold that user's program by the next login, and a path that cannot be read would start nothing.
} // namespace

std::optional<QString> DesktopAutostart::unsafeToStart(const QString &executable)
{
    if (executable.isEmpty() || !QDir::isAbsolutePath(executable)
        || QFile::decodeName(QFile::encodeName(executable)) != executable)
        return QStringLiteral("the running program's path cannot be read");
    QStringList paths{QDir::cleanPath(executable)};
    const QString canonical = QFileInfo(executable).canonicalFilePath();
    if (!canonical.isEmpty() && canonical != paths.first())
        paths << canonical;
    for (const QString &path : paths) {
        for (QString at = path; !at.isEmpty(); at = at == QLatin1String("/") ? QString() : QFileInfo(at).path()) {
            struct stat st;
            if (::stat(QFile::encodeName(at).constData(), &st) != 0)
                continue; // not there (yet): what exists above it decides
            const bool otherOwner = st.st_uid != 0 && st.st_uid != ::geteuid();
            const bool othersWrite =
                (st.st_mode & S_IWOTH) != 0 || ((st.st_mode & S_IWGRP) && st.st_gid != ::getegid());
            if (otherOwner || othersWrite)
                return QStringLiteral("%1 is in %2, which other users can change").arg(executable, at);
        }
    }
    return std::nullopt;
}

namespace {

// Whether the program an entry starts is still there: a path, or a name found on the search path.
bool programExists(const QString &program)
{
    if (QDir::isAbsolutePath(program))
        return QFileInfo::exists(program);
    return !QStandardPaths::findExecutable(program).isEmpty();
}

} // namespace

bool Autostart::toggle()
{
    const bool wanted = !isEnabled();
    const Result<void> done = setEnabled(wanted);
    if (!done.ok)
        qCWarning(lcHost).noquote() << (wanted ? "cannot turn on starting at login:"
                                               : "cannot turn off starting at login:")
                                    << done.error;
    else
        qCInfo(lcHost) << (wanted ? "start at login turned on" : "start at login turned off");
    return isEnabled();
}

std::unique_ptr<Autostart> Autostart::createForPlatform(const QString &identifier, const QString &displayName)
{
#if defined(Q_OS_MACOS)
    Q_UNUSED(identifier);
    Q_UNUSED(displayName);
    return createLoginItemAutostart();
#elif defined(Q_OS_UNIX)
    return std::make_unique<DesktopAutostart>(DesktopAutostart::defaultEntryPath(identifier),
        QCoreApplication::applicationFilePath(), displayName, identifier);
#else
    Q_UNUSED(identifier);
    Q_UNUSED(displayName);
    return nullptr;
#endif
}

DesktopAutostart::DesktopAutostart(QString entryPath, QString executable, QString displayName, QString iconName)
    : m_entryPath(std::move(entryPath))
    , m_executable(std::move(executable))
    , m_displayName(std::move(displayName))
    , m_iconName(std::move(iconName))
{
}

QString DesktopAutostart::defaultEntryPath(const QString &identifier)
{
    return configHome() + QStringLiteral("/autostart/") + identifier + QStringLiteral(".desktop");
}

bool DesktopAutostart::isEnabled() const
{
    const std::optional<QHash<QString, QString>> keys = readEntry(m_entryPath);
    return keys && !switchedOff(*keys);
}

Result<void> DesktopAutostart::setEnabled(bool enabled)
{
    if (!enabled) {
        QFile entry(m_entryPath);
        if (!entry.exists() || entry.remove())
            return Result<void>::success();
        return Result<void>::failure(QStringLiteral("%1: %2").arg(m_entryPath, entry.errorString()));
    }
    if (const std::optional<QString> why = unsafeToStart(m_executable))
        return Result<void>::failure(*why);
    const QString folder = QFileInfo(m_entryPath).absolutePath();
    if (!QDir().mkpath(folder))
        return Result<void>::failure(QStringLiteral("cannot create the folder %1").arg(folder));
    return AtomicFile(m_entryPath).write(entryText());
}

Result<bool> DesktopAutostart::followExecutable()
{
    if (!QFileInfo::exists(m_entryPath))
        return Result<bool>::success(false);
    const std::optional<QHash<QString, QString>> keys = readEntry(m_entryPath);
    if (!keys)
        return Result<bool>::failure(QStringLiteral("%1 cannot be read").arg(m_entryPath));
    // Switched off by the user: the desktop ignores it, and so does this.
    const QString program = programOf(keys->value(QStringLiteral("Exec")));
    if (switchedOff(*keys) || program == m_executable)
        return Result<bool>::success(false);
    // Only an entry whose program has gone (the bundle was moved) follows the running copy: one
    // the user pointed elsewhere, or that starts another installed copy, stays as it is.
    if (program.isEmpty() || programExists(program))
        return Result<bool>::success(false);
    const Result<void> written = setEnabled(true);
    if (!written.ok)
        return written.failedAs<bool>();
    return Result<bool>::success(true);
}

QByteArray DesktopAutostart::entryText() const
{
    const QString text =
        QStringLiteral("[Desktop Entry]\n"
                       "Type=Application\n"
                       "Name=%1\n"
                       "Comment=%2\n"
                       "Exec=%3\n"
                       "Icon=%4\n"
                       "Terminal=false\n")
            .arg(escapeString(m_displayName),
                escapeString(QCoreApplication::translate("Autostart", "Starts %1 in the tray when you log in")
                                 .arg(m_displayName)),
                execValue(m_executable), escapeString(m_iconName));
    return text.toUtf8();
}

QString DesktopAutostart::execValue(const QString &executable)
{
    // Inside double quotes only ", `, $ and \ need a backslash; a percent sign is doubled
    // everywhere, since it would start a field code. (GLib looks for the program before it undoes
    // "%%", so GNOME does not start a program whose path holds a percent sign; there is no
    // other spelling for it.)
    QString quoted = QStringLiteral("\"");
    for (const QChar c : executable) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%');
        quoted += c;
    }
    quoted += QStringLiteral("\" --hidden");
    // The value is a string first: its own escapes go on top of the quoting.
    return escapeString(quoted);
}

QString DesktopAutostart::programOf(const QString &execValue)
{
    const QString value = unescapeString(execValue);
    QString program;
    if (value.startsWith(QLatin1Char('"'))) {
        bool closed = false;
        for (qsizetype i = 1; i < value.size(); ++i) {
            QChar c = value.at(i);
            if (c == QLatin1Char('"')) {
                closed = true;
                break;
            }
            if (c == QLatin1Char('\\') && i + 1 < value.size())
                c = value.at(++i);
            program += c;
        }
        if (!closed)
            return {};
    } else {
        program = value.section(QLatin1Char(' '), 0, 0);
    }
    return program.replace(QStringLiteral("%%"), QStringLiteral("%"));
}
