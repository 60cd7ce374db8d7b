#include "host/sessionstore.h"

#include "host/atomicfile.h"
#include "host/logging.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char *const kNoDataFolder = QT_TRANSLATE_NOOP("SessionStore", "the application-data folder cannot be determined");

// mkdir -p with the failing call's error number (0 on success). An existing folder is fine.
int createDirectories(const QByteArray &path)
{
    if (path.isEmpty() || ::mkdir(path.constData(), 0777) == 0)
        return 0;
    int error = errno;
    if (error == ENOENT) {
        const qsizetype slash = path.lastIndexOf('/');
        if (slash > 0) {
            if (const int parentError = createDirectories(path.left(slash)))
                return parentError;
            if (::mkdir(path.constData(), 0777) == 0)
                return 0;
            error = errno;
        }
    }
    struct stat st = {};
    if (::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode))
        return 0;
    return error;
}

// The whole file, read only when it is a regular file of sane size: a FIFO or a device (a link
// to /dev/zero) in its place would otherwise block or fill memory for ever.
Result<QByteArray> readSessionFile(const QByteArray &path)
{
    // Non-blocking, so that opening a FIFO with no writer returns at once.
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return Result<QByteArray>::failure(osErrorText(errno));
    auto failed = [fd](const QString &text) {
        ::close(fd);
        return Result<QByteArray>::failure(text);
    };
    struct stat st = {};
    if (::fstat(fd, &st) != 0)
        return failed(osErrorText(errno));
    if (S_ISDIR(st.st_mode))
        return failed(osErrorText(EISDIR));
    if (!S_ISREG(st.st_mode))
        return failed(QStringLiteral("session.json is not a regular file"));
    const QString tooLarge = QStringLiteral("session.json is larger than %1 bytes").arg(SessionStore::kMaxFileSize);
    if (st.st_size > SessionStore::kMaxFileSize)
        return failed(tooLarge);

    QByteArray bytes;
    std::array<char, 16384> buffer{};
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return failed(osErrorText(errno));
        }
        bytes.append(buffer.data(), n);
        // The file may grow while it is read.
        if (bytes.size() > SessionStore::kMaxFileSize)
            return failed(tooLarge);
    }
    ::close(fd);
    return Result<QByteArray>::success(bytes);
}

} // namespace

SessionStore::SessionStore(QString identifier, QString dataDirOverride)
    : m_identifier(std::move(identifier))
    , m_dataDirOverride(std::move(dataDirOverride))
{
    removeStaleTemporaries();
}

QString SessionStore::dataDirectory() const
{
    if (!m_dataDirOverride.isEmpty())
        return QDir::cleanPath(m_dataDirOverride);
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty() || m_identifier.isEmpty())
        return {};
    return QDir::cleanPath(base + QLatin1Char('/') + m_identifier);
}

QString SessionStore::sessionPath() const
{
    const QString dir = dataDirectory();
    return dir.isEmpty() ? QString() : dir + QStringLiteral("/session.json");
}

int SessionStore::removeStaleTemporaries() const
{
    const QString path = sessionPath();
    return path.isEmpty() ? 0 : AtomicFile(path).removeStaleTemporaries();
}

Result<std::optional<Session>> SessionStore::load() const
{
    using Answer = Result<std::optional<Session>>;
    const QString path = sessionPath();
    if (path.isEmpty())
        return Answer::failure(QCoreApplication::translate("SessionStore", kNoDataFolder));
    const QByteArray nativePath = QFile::encodeName(path);

    struct stat st = {};
    if (::stat(nativePath.constData(), &st) != 0)
        return Answer::success(std::nullopt);

    // A file that is there but unusable is left alone, and the program carries on as if there
    // were none; the log keeps why (never what the file holds), or a lost link would go unexplained.
    const auto unusable = [&path](const QString &why) {
        qCWarning(lcHost).noquote() << QStringLiteral("%1 was not loaded: %2").arg(path, why);
        return Answer::failure(why);
    };
    const Result<QByteArray> bytes = readSessionFile(nativePath);
    if (!bytes.ok)
        return unusable(bytes.error);
    const Result<Session> session = Session::fromFileText(bytes.value);
    if (!session.ok)
        return unusable(session.error);
    return Answer::success(session.value);
}

Result<void> SessionStore::save(const Session &session)
{
    const QString dir = dataDirectory();
    if (dir.isEmpty())
        return Result<void>::failure(QCoreApplication::translate("SessionStore", kNoDataFolder));

    // Stored values must come back exactly as given, and be of a size a person types.
    if (Result<void> storable = session.checkStorable(); !storable.ok)
        return storable;

    if (const int error = createDirectories(QFile::encodeName(dir)))
        return Result<void>::failure(osErrorText(error));
    return AtomicFile(dir + QStringLiteral("/session.json")).write(session.toFileText());
}

Result<void> SessionStore::clear()
{
    const QString path = sessionPath();
    if (path.isEmpty())
        return Result<void>::failure(QCoreApplication::translate("SessionStore", kNoDataFolder));
    if (::unlink(QFile::encodeName(path).constData()) != 0) {
        const int error = errno;
        // Nothing at that path (or no folder at all): already cleared.
        if (error == ENOENT || error == ENOTDIR)
            return Result<void>::success();
        return Result<void>::failure(osErrorText(error));
    }
    return Result<void>::success();
}
