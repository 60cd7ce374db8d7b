#include "host/obssettings.h"

#include "host/jsonreader.h"
#include "host/logging.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// OBS 30's configuration folder names its WebSocket file this way.
QString configJsonPath(const QString &folder)
{
    return folder + QStringLiteral("/plugin_config/obs-websocket/config.json");
}

QString globalIniPath(const QString &folder)
{
    return folder + QStringLiteral("/global.ini");
}

void fail(QString *problem, const QString &text)
{
    if (problem)
        *problem = text;
}

std::optional<int> portFrom(double value)
{
    if (!(value >= 1 && value <= 65535) || std::floor(value) != value)
        return std::nullopt;
    return int(value);
}

// ---- global.ini (OBS 28 and 29) ----

// OBS writes its ini files itself: a value runs from the first '=' to the end of the line, kept
// exactly (spaces, quotes, '=', ';' and '%' included), with only the backslash, the line feed and
// the carriage return escaped as \\, \n and \r. Any other backslash stands for itself.
QString unescapeIniValue(const QString &raw)
{
    QString value;
    value.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw.at(i);
        if (c == QLatin1Char('\\') && i + 1 < raw.size()) {
            const QChar next = raw.at(i + 1);
            if (next == QLatin1Char('\\') || next == QLatin1Char('n') || next == QLatin1Char('r')) {
                value += next == QLatin1Char('n') ? QChar(QLatin1Char('\n'))
                    : next == QLatin1Char('r')    ? QChar(QLatin1Char('\r'))
                                                  : c;
                ++i;
                continue;
            }
        }
        value += c;
    }
    return value;
}

// The keys of every [OBSWebSocket] section, the first of equal keys winning, as OBS reads them.
// A key is the text before the first '=' of a line whose leading blanks are dropped; the name
// is not trimmed further, so "ServerPort =" is another key to OBS.
std::optional<QHash<QString, QString>> webSocketSection(const QString &text)
{
    QHash<QString, QString> keys;
    bool found = false;
    bool inSection = false;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        qsizetype start = 0;
        while (start < line.size() && (line.at(start) == QLatin1Char(' ') || line.at(start) == QLatin1Char('\t')))
            ++start;
        line = line.mid(start);
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            const qsizetype end = line.indexOf(QLatin1Char(']'));
            inSection = end > 0 && line.mid(1, end - 1) == QLatin1String("OBSWebSocket");
            found = found || inSection;
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (!inSection || equals <= 0)
            continue;
        const QString key = line.left(equals);
        if (!keys.contains(key))
            keys.insert(key, line.mid(equals + 1));
    }
    if (!found)
        return std::nullopt;
    return keys;
}

// OBS takes "true" in any case, or a number that is not zero.
std::optional<bool> iniBool(const QString &raw)
{
    const QString text = raw.trimmed();
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    const qlonglong number = text.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return number != 0;
}

struct Found
{
    ObsWebSocketSettings settings;
    QString path;
    QDateTime modified;
};

// Whether anything at all is at `path` (a link that leads nowhere included).
bool somethingAt(const QString &path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// One settings file: std::nullopt when it is missing or cannot be used, said on a debug line
// that never carries the password.
std::optional<Found> readFile(
    const QString &path, std::optional<ObsWebSocketSettings> (*parse)(const QByteArray &, QString *))
{
    if (!somethingAt(path))
        return std::nullopt;
    const auto passOver = [&path](const QString &why) {
        qCDebug(lcHost).noquote() << "OBS settings in" << path << "not used:" << why;
        return std::nullopt;
    };
    // Opened without blocking and then asked what it is: a FIFO put there after any earlier look
    // would otherwise hold start-up until something wrote to it.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return passOver(QString::fromLocal8Bit(std::strerror(errno)));
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return passOver(file.errorString());
    }
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return passOver(QString::fromLocal8Bit(std::strerror(errno)));
    if (!S_ISREG(st.st_mode))
        return passOver(QStringLiteral("not a file"));
    if (st.st_size > ObsSettingsFiles::kMaxFileSize)
        return passOver(QStringLiteral("larger than %1 bytes").arg(ObsSettingsFiles::kMaxFileSize));
    // The file may grow while it is read: no more than the cap is taken in.
    const QByteArray bytes = file.read(ObsSettingsFiles::kMaxFileSize + 1);
    if (bytes.size() > ObsSettingsFiles::kMaxFileSize)
        return passOver(QStringLiteral("larger than %1 bytes").arg(ObsSettingsFiles::kMaxFileSize));
    if (file.error() != QFileDevice::NoError)
        return passOver(file.errorString());
    QString problem;
    const std::optional<ObsWebSocketSettings> settings = parse(bytes, &problem);
    if (!settings)
        return passOver(problem);
    return Found{*settings, path,
        QDateTime::fromMSecsSinceEpoch(qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000, Qt::UTC)};
}

} // namespace

ObsSettingsFiles::ObsSettingsFiles(QStringList folders)
    : m_folders(std::move(folders))
{
}

// ---- config.json (OBS 30 and later) ----

std::optional<ObsWebSocketSettings> ObsSettingsFiles::fromConfigJson(const QByteArray &text, QString *problem)
{
    const Result<JsonObjectText> object = JsonReader::readObject(text);
    if (!object.ok) {
        fail(problem, object.error);
        return std::nullopt;
    }
    // What OBS assumes for a key it does not find.
    ObsWebSocketSettings settings;
    QString password;
    for (const JsonMember &member : object.value.members) {
        const QJsonValue &value = member.value;
        if (member.key == QLatin1String("server_enabled") || member.key == QLatin1String("auth_required")) {
            if (!value.isBool()) {
                fail(problem, member.position.describe(member.key + QStringLiteral(" is not true or false")));
                return std::nullopt;
            }
            if (member.key == QLatin1String("server_enabled"))
                settings.serverEnabled = value.toBool();
            else
                settings.authRequired = value.toBool();
        } else if (member.key == QLatin1String("server_port")) {
            const std::optional<int> port = value.isDouble() ? portFrom(value.toDouble()) : std::nullopt;
            if (!port) {
                fail(problem, member.position.describe(QStringLiteral("server_port is not a port number")));
                return std::nullopt;
            }
            settings.port = *port;
        } else if (member.key == QLatin1String("server_password")) {
            if (!value.isString()) {
                fail(problem, member.position.describe(QStringLiteral("server_password is not a text")));
                return std::nullopt;
            }
            password = value.toString();
        }
    }
    if (settings.authRequired)
        settings.password = password;
    return settings;
}

// ---- global.ini (OBS 28 and 29) ----

std::optional<ObsWebSocketSettings> ObsSettingsFiles::fromGlobalIni(const QByteArray &bytes, QString *problem)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        fail(problem, QStringLiteral("the file is not UTF-8 text"));
        return std::nullopt;
    }
    // The byte order mark some editors write, which OBS reads past.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    const std::optional<QHash<QString, QString>> keys = webSocketSection(text);
    if (!keys) {
        fail(problem, QStringLiteral("there is no [OBSWebSocket] section"));
        return std::nullopt;
    }
    ObsWebSocketSettings settings;
    const auto readBool = [&](const QString &key, bool &target) {
        if (!keys->contains(key))
            return true;
        const std::optional<bool> value = iniBool(keys->value(key));
        if (!value) {
            fail(problem, key + QStringLiteral(" is not true or false"));
            return false;
        }
        target = *value;
        return true;
    };
    if (!readBool(QStringLiteral("ServerEnabled"), settings.serverEnabled)
        || !readBool(QStringLiteral("AuthRequired"), settings.authRequired))
        return std::nullopt;
    if (keys->contains(QStringLiteral("ServerPort"))) {
        bool ok = false;
        const qlonglong number = keys->value(QStringLiteral("ServerPort")).trimmed().toLongLong(&ok);
        const std::optional<int> port = ok ? portFrom(double(number)) : std::nullopt;
        if (!port) {
            fail(problem, QStringLiteral("ServerPort is not a port number"));
            return std::nullopt;
        }
        settings.port = *port;
    }
    if (settings.authRequired)
        settings.password = unescapeIniValue(keys->value(QStringLiteral("ServerPassword")));
    return settings;
}

std::optional<ObsWebSocketSettings> ObsSettingsFiles::read() const
{
    std::optional<Found> best;
    for (const QString &folder : m_folders) {
        if (folder.isEmpty())
            continue;
        // Whenever config.json is there it decides, also when it is damaged: global.ini then holds
        // only what OBS 30 migrated from, an old password and port.
        const QString json = configJsonPath(folder);
        std::optional<Found> found = somethingAt(json)
            ? readFile(json, &ObsSettingsFiles::fromConfigJson)
            : readFile(globalIniPath(folder), &ObsSettingsFiles::fromGlobalIni);
        // On equal times the folder listed first stays.
        if (found && (!best || found->modified > best->modified))
            best = std::move(found);
    }
    if (!best) {
        qCDebug(lcHost) << "no OBS WebSocket settings found";
        return std::nullopt;
    }
    const ObsWebSocketSettings &s = best->settings;
    qCDebug(lcHost).noquote() << QStringLiteral("OBS WebSocket settings from %1: server %2, port %3, authentication %4")
                                     .arg(best->path, s.serverEnabled ? QStringLiteral("on") : QStringLiteral("off"))
                                     .arg(s.port)
                                     .arg(s.authRequired ? QStringLiteral("on") : QStringLiteral("off"));
    return s;
}

QStringList ObsSettingsFiles::defaultFolders()
{
    const QString home = QDir::homePath();
#ifdef Q_OS_MACOS
    return {home + QStringLiteral("/Library/Application Support/obs-studio")};
#else
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    // The base directory specification ignores a relative path, which would read OBS's settings
    // from whatever folder the program was started in.
    if (config.isEmpty() || !QDir::isAbsolutePath(config))
        config = home + QStringLiteral("/.config");
    return {config + QStringLiteral("/obs-studio"),
        home + QStringLiteral("/.var/app/com.obsproject.Studio/config/obs-studio")};
#endif
}
