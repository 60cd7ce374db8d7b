/*
 * Unpacks a gzip-compressed tar archive held in memory into a destination folder, treating every
 * entry as hostile. Unpacker reads the entries in order: safeComponents splits each path, inside
 * checks and strips the single top-level folder, and ensureFolders creates the folders on the way
 * while refusing any link or file there. Folders, regular files, relative symbolic links and hard
 * links to files already unpacked are written. Any other entry, a byte total over the limit or too
 * many entries throws UpdateError and stops the unpacking.
 */
#include "host/update/archive.h"

#include "host/update/manifest.h"

#include <QCoreApplication>
#include <QStringList>

#include <archive.h>
#include <archive_entry.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Same form as osErrorText: the system's message followed by " (os error N)".
QString systemError(int error)
{
    return QStringLiteral("%1 (os error %2)").arg(QString::fromLocal8Bit(std::strerror(error))).arg(error);
}

// libarchive leaves its text empty for some damage (a gzip stream cut before its trailer), and a
// failure must never reach the user without words.
QString archiveError(archive *a)
{
    const char *text = archive_error_string(a);
    if (text && *text)
        return QString::fromUtf8(text);
    return QCoreApplication::translate("Updater", "The update archive is damaged or incomplete");
}

// Always throws, so each caller can treat the call as the end of the path it is on.
[[noreturn]] void unsafe(const QString &path, const QString &why)
{
    throw UpdateError(
        QCoreApplication::translate("Updater", "The update archive holds an unsafe entry \"%1\": %2").arg(path, why));
}

// Splits an archive path into its components, refusing what could leave the destination.
QStringList safeComponents(const QString &path)
{
    // A leading backslash is refused as well as a slash; a backslash anywhere else stays part of a
    // name.
    if (path.startsWith(QLatin1Char('/')) || path.startsWith(QLatin1Char('\\')))
        unsafe(path, QStringLiteral("absolute path"));
    // Empty and "." components drop out, so "top//./bin/x" gives top, bin, x.
    QStringList parts;
    for (const QString &part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String(".."))
            unsafe(path, QStringLiteral("a \"..\" component"));
        if (part.contains(QLatin1Char('\0')))
            unsafe(path, QStringLiteral("a NUL character"));
        parts << part;
    }
    return parts;
}

// Frees the reader on every exit, the exceptions thrown by extract included.
struct ReadArchive
{
    archive *a = archive_read_new();
    ~ReadArchive() { archive_read_free(a); }
};

class Unpacker
{
public:
    Unpacker(QString destination, qint64 maxBytes)
        : m_root(std::move(destination))
        , m_maxBytes(maxBytes)
    {
    }

    void run(const QByteArray &data)
    {
        ReadArchive reader;
        archive *a = reader.a;
        archive_read_support_filter_gzip(a);
        archive_read_support_format_tar(a);
        // The archive is read straight from `data`, which must stay alive for the whole loop.
        if (archive_read_open_memory(a, data.constData(), size_t(data.size())) != ARCHIVE_OK)
            throw UpdateError(archiveError(a));
        archive_entry *entry = nullptr;
        for (;;) {
            const int r = archive_read_next_header(a, &entry);
            if (r == ARCHIVE_EOF)
                break;
            // An entry with only a warning is still extracted; a failed or fatal header stops the
            // unpacking.
            if (r < ARCHIVE_WARN)
                throw UpdateError(archiveError(a));
            extract(a, entry);
        }
    }

private:
    // The entry's path inside the bundle, its first component checked against the others.
    QStringList inside(const QString &path)
    {
        QStringList parts = safeComponents(path);
        if (parts.isEmpty())
            unsafe(path, QStringLiteral("an empty path"));
        // The first entry's first component becomes the one top-level folder, and every later
        // entry and hard-link target must start with it. Example: after "app/bin/x", "app/lib"
        // gives lib, while "other/y" is refused.
        if (m_top.isEmpty())
            m_top = parts.first();
        else if (parts.first() != m_top)
            unsafe(path, QStringLiteral("outside the one top-level folder \"%1\"").arg(m_top));
        // The top-level folder itself maps to the destination, so it is dropped; an entry that
        // names only that folder yields no parts.
        parts.removeFirst();
        return parts;
    }

    QString hostPath(const QStringList &parts) const
    {
        // With no parts, this is the destination followed by a slash.
        return m_root + QLatin1Char('/') + parts.join(QLatin1Char('/'));
    }

    // Creates the folders leading to `parts` (all of them when `includeLast`), never passing
    // through a link.
    void ensureFolders(const QStringList &parts, bool includeLast, const QString &shown)
    {
        QString path = m_root;
        const qsizetype count = includeLast ? parts.size() : parts.size() - 1;
        for (qsizetype i = 0; i < count; ++i) {
            path += QLatin1Char('/') + parts.at(i);
            const QByteArray native = path.toLocal8Bit();
            struct stat st;
            // lstat, not stat, so an existing link is seen as a link instead of being followed; an
            // existing folder is used as it is.
            if (::lstat(native.constData(), &st) == 0) {
                if (S_ISLNK(st.st_mode))
                    unsafe(shown, QStringLiteral("its path passes through a link"));
                if (!S_ISDIR(st.st_mode))
                    unsafe(shown, QStringLiteral("its path passes through a file"));
                continue;
            }
            // New folders are made with 0755, less the umask; a folder's own entry sets its
            // permissions later.
            if (::mkdir(native.constData(), 0755) != 0)
                throw UpdateError(systemError(errno));
        }
    }

    void count(qint64 bytes, const QString &shown)
    {
        // A running total over the whole archive, not over one entry.
        m_total += bytes;
        if (m_total > m_maxBytes)
            unsafe(shown, QStringLiteral("the archive unpacks to more than %1 bytes").arg(m_maxBytes));
    }

    void extract(archive *a, archive_entry *entry)
    {
        const char *rawPath = archive_entry_pathname(entry);
        const QString shown = rawPath ? QString::fromUtf8(rawPath) : QString();
        const QStringList parts = inside(shown);
        // At most a million entries, whatever their sizes.
        if (++m_entries > 1000000)
            unsafe(shown, QStringLiteral("too many entries"));

        // A hard link may only point at a regular file unpacked earlier in the archive; the file's
        // size is added to the total as if it were written again.
        if (const char *hardlink = archive_entry_hardlink(entry)) {
            const QStringList target = inside(QString::fromUtf8(hardlink));
            // Neither end of the link may be the top-level folder itself.
            if (parts.isEmpty() || target.isEmpty())
                unsafe(shown, QStringLiteral("a hard link to the top-level folder"));
            ensureFolders(target, false, shown);
            ensureFolders(parts, false, shown);
            struct stat st;
            const QByteArray from = hostPath(target).toLocal8Bit();
            if (::lstat(from.constData(), &st) != 0 || !S_ISREG(st.st_mode))
                unsafe(shown, QStringLiteral("a hard link to something that is not a file of the bundle"));
            count(st.st_size, shown);
            if (::link(from.constData(), hostPath(parts).toLocal8Bit().constData()) != 0)
                throw UpdateError(systemError(errno));
            return;
        }

        const mode_t type = archive_entry_filetype(entry);
        // Never writable by group or others, whatever the archive says: the run path loads code
        // from the bundle's lib/, so a writable folder there would let another user's code in.
        const mode_t mode = archive_entry_perm(entry) & 0755;
        if (type == AE_IFDIR) {
            ensureFolders(parts, true, shown);
            // The top-level folder keeps the destination's own permissions. Other folders take the
            // archive's permissions, with the owner always able to enter and write so that later
            // entries can go in: 0555 becomes 0755, and 0777 also becomes 0755.
            if (!parts.isEmpty())
                ::chmod(hostPath(parts).toLocal8Bit().constData(), mode | 0700);
            return;
        }
        // Only a folder entry may stand for the top-level folder itself.
        if (parts.isEmpty())
            unsafe(shown, QStringLiteral("the top-level entry is not a folder"));
        ensureFolders(parts, false, shown);
        const QByteArray path = hostPath(parts).toLocal8Bit();

        if (type == AE_IFLNK) {
            const char *rawTarget = archive_entry_symlink(entry);
            const QString target = rawTarget ? QString::fromUtf8(rawTarget) : QString();
            // Relative and without "..": a link then resolves inside the bundle whatever the
            // other links are.
            if (target.isEmpty() || target.startsWith(QLatin1Char('/')))
                unsafe(shown, QStringLiteral("a link to an absolute path"));
            // Example: "lib/libx.so.1" is accepted, while "../etc" and "a/../../b" are refused.
            if (target.split(QLatin1Char('/')).contains(QStringLiteral("..")))
                unsafe(shown, QStringLiteral("a link that leaves its folder"));
            // The link is created with its target exactly as the archive gives it.
            if (::symlink(rawTarget, path.constData()) != 0)
                throw UpdateError(systemError(errno));
            return;
        }
        // Hard links, folders and symbolic links have already returned above, so only regular
        // files get past this check.
        if (type != AE_IFREG)
            unsafe(shown, QStringLiteral("a device, FIFO or socket"));

        // A declared size that would push the total over the limit is refused before the file is
        // created; the bytes actually read are counted again below.
        if (archive_entry_size_is_set(entry) && m_total + archive_entry_size(entry) > m_maxBytes)
            count(archive_entry_size(entry), shown);
        // O_EXCL makes a second entry for the same path fail with EEXIST, and O_NOFOLLOW refuses a
        // link left at that name; the owner can write while the data goes in.
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode | 0600);
        if (fd < 0)
            throw UpdateError(errno == EEXIST
                    ? QCoreApplication::translate("Updater", "The update archive holds \"%1\" twice").arg(shown)
                    : systemError(errno));
        // Closes the file on every exit, exceptions included.
        struct Closer
        {
            int fd;
            ~Closer() { ::close(fd); }
        } closer{fd};
        char buffer[64 * 1024];
        for (;;) {
            const la_ssize_t n = archive_read_data(a, buffer, sizeof buffer);
            if (n < 0)
                throw UpdateError(archiveError(a));
            if (n == 0)
                break;
            count(n, shown);
            // write may take fewer bytes than asked, so the rest of the chunk is written until it
            // is done, and an interrupted call is tried again.
            for (la_ssize_t done = 0; done < n;) {
                const ssize_t w = ::write(fd, buffer + done, size_t(n - done));
                if (w < 0) {
                    if (errno == EINTR)
                        continue;
                    throw UpdateError(systemError(errno));
                }
                done += w;
            }
        }
        ::fchmod(fd, mode | 0600);
        // On the disk before the bundle is swapped in: a power cut after the swap must not leave
        // the new bundle with empty files.
        if (::fsync(fd) != 0)
            throw UpdateError(systemError(errno));
    }

    // The destination, put in front of every host path.
    QString m_root;
    qint64 m_maxBytes;
    qint64 m_total = 0;
    qint64 m_entries = 0;
    // Empty until the first entry names the top-level folder.
    QString m_top;
};

} // namespace

// Entries go under `destination`, which must already exist, because ensureFolders creates only the
// folders below it.
void unpackArchive(const QByteArray &archive, const QString &destination, qint64 maxBytes)
{
    Unpacker(destination, maxBytes).run(archive);
}
