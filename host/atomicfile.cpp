#include "host/atomicfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int writeAll(int fd, const QByteArray &bytes)
{
    const char *p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        p += n;
        left -= n;
    }
    return 0;
}

// Whether the name still leads to the file open as fd. A sweep may delete a temporary between
// its creation and its writer's lock; the writer then starts again under another name.
bool stillNamed(int fd, const QByteArray &path)
{
    struct stat opened = {};
    struct stat named = {};
    return ::fstat(fd, &opened) == 0 && ::lstat(path.constData(), &named) == 0 && opened.st_dev == named.st_dev
        && opened.st_ino == named.st_ino;
}

} // namespace

AtomicFile::AtomicFile(QString path)
    : m_path(std::move(path))
{
    const QFileInfo info(m_path);
    m_dir = info.path();
    m_name = info.fileName();
}

bool AtomicFile::isTemporaryName(const QString &fileName) const
{
    const QString prefix = QLatin1Char('.') + m_name + QLatin1Char('.');
    if (!fileName.startsWith(prefix) || !fileName.endsWith(QLatin1String(".tmp")))
        return false;
    const QStringView middle = QStringView(fileName).mid(prefix.size(), fileName.size() - prefix.size() - 4);
    if (middle.isEmpty())
        return false;
    for (const QChar c : middle) {
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))))
            return false;
    }
    return true;
}

Result<void> AtomicFile::write(const QByteArray &bytes) const
{
    const QByteArray dir = QFile::encodeName(m_dir);
    QByteArray temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = dir + "/." + QFile::encodeName(m_name) + '.'
            + QByteArray::number(QRandomGenerator::global()->generate(), 16) + ".tmp";
        fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            if (errno != EEXIST)
                return Result<void>::failure(osErrorText(errno));
            continue;
        }
        if (::flock(fd, LOCK_EX) != 0 || !stillNamed(fd, temp)) {
            ::close(fd);
            fd = -1;
        }
    }
    if (fd < 0)
        return Result<void>::failure(osErrorText(EEXIST));

    int error = 0;
    if (::fchmod(fd, 0600) != 0)
        error = errno;
    if (error == 0)
        error = writeAll(fd, bytes);
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    if (error == 0 && ::rename(temp.constData(), QFile::encodeName(m_path).constData()) != 0)
        error = errno;
    if (error != 0)
        ::unlink(temp.constData());
    // Closing releases the lock, after the rename: until then a sweep leaves the file alone.
    // The fsync above has already reported any failure to store the bytes.
    ::close(fd);
    if (error != 0)
        return Result<void>::failure(osErrorText(error));

    // Make the rename itself durable; the new content is in place either way.
    const int dirFd = ::open(dir.constData(), O_RDONLY | O_CLOEXEC | O_DIRECTORY);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return Result<void>::success();
}

int AtomicFile::removeStaleTemporaries() const
{
    int removed = 0;
    const QStringList names = QDir(m_dir).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        if (!isTemporaryName(name))
            continue;
        const QByteArray path = QFile::encodeName(m_dir + QLatin1Char('/') + name);
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0)
            continue;
        struct stat st = {};
        // Only our own regular files, and only when no writer holds them.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid()
            && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && stillNamed(fd, path) && ::unlink(path.constData()) == 0)
            ++removed;
        ::close(fd);
    }
    return removed;
}
