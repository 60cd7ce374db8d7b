/*
 * Replaces a running program's bundle folder with a new one unpacked from an update archive.
 * locateInstalledBundle finds the bundle and its executable from the running executable's path.
 * installBundle first refuses a home, system or shared folder and clears what an earlier
 * interrupted install left. It then unpacks into a hidden ".<name>.update-" folder beside the
 * bundle, checks the result can start, and flushes it to disk. Finally it swaps the new folder in:
 * by one atomic exchange where the system has one, otherwise by two renames through a
 * ".<name>.old-" backup, or through an administrator script when permission is denied. Those
 * hidden folders are the state removeInstallLeftovers restores or deletes on a later run.
 */
#include "host/update/installer.h"

#include "host/update/logging.h"

#include "host/update/archive.h"
#include "host/update/manifest.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QXmlStreamReader>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(Q_OS_LINUX)
#include <sys/syscall.h>
#include <linux/fs.h>
#endif

namespace {

// The most of a file list read; a bundle's list is a few hundred lines.
constexpr qint64 kMaxFileListBytes = qint64(4) * 1024 * 1024;

// Translated where they are thrown: these are set before any translator is installed.
const char *const kNotUpdatable = QT_TRANSLATE_NOOP("Updater",
    "This copy of Kestrap Link was not installed from its portable archive, so it cannot replace itself. "
    "Update it the way you installed it (for example with your package manager).");
const char *const kAdminFailed = QT_TRANSLATE_NOOP("Updater", "Failed to move the new app into place");

// Formats an errno value as the system's message followed by the number, so the number stays
// readable when the message is localised.
QString systemError(int error)
{
    return QStringLiteral("%1 (os error %2)").arg(QString::fromLocal8Bit(std::strerror(error))).arg(error);
}

// onStep is optional; when it is set, it runs synchronously at each named stage, so a callback
// that throws stops the install right there.
void step(const InstallOptions &options, const char *name)
{
    if (options.onStep)
        options.onStep(name);
}

void removeTree(const QString &path)
{
    if (!path.isEmpty())
        QDir(path).removeRecursively();
}

// Wraps text in single quotes for a POSIX shell; an embedded quote becomes '\'' (close, escaped
// quote, reopen), so it's becomes 'it'\''s'.
QString shellQuoted(const QString &text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// mkdtemp replaces the trailing XXXXXX with random characters and creates the folder with mode
// 0700; e.g. parent "/opt" and prefix ".app.update-" give something like
// "/opt/.app.update-k3Zq9a". Returns empty with errno kept from mkdtemp on failure.
QString uniqueFolderBeside(const QString &parent, const QString &prefix)
{
    QByteArray pattern = (parent + QLatin1Char('/') + prefix + QStringLiteral("XXXXXX")).toLocal8Bit();
    if (!::mkdtemp(pattern.data()))
        return {};
    return QString::fromLocal8Bit(pattern);
}

// Swaps two paths in one step where the system can; false with errno set otherwise.
bool exchangePaths(const QString &a, const QString &b)
{
    // RENAME_EXCHANGE and RENAME_SWAP need both paths to exist. Where a file system lacks support,
    // the call fails and installBundle falls back to two moves; other systems report ENOSYS for
    // the same reason.
    const QByteArray x = a.toLocal8Bit(), y = b.toLocal8Bit();
#if defined(Q_OS_LINUX) && defined(SYS_renameat2)
    return ::syscall(SYS_renameat2, AT_FDCWD, x.constData(), AT_FDCWD, y.constData(), RENAME_EXCHANGE) == 0;
#elif defined(Q_OS_MACOS)
    return ::renamex_np(x.constData(), y.constData(), RENAME_SWAP) == 0;
#else
    errno = ENOSYS;
    return false;
#endif
}

// rename works only within one file system; errno is left for the caller to read.
bool movePath(const QString &from, const QString &to)
{
    return ::rename(from.toLocal8Bit().constData(), to.toLocal8Bit().constData()) == 0;
}

// Sets the path's modification time to now; any failure is ignored.
void touchPath(const QString &path)
{
#if defined(Q_OS_MACOS)
    QProcess::execute(QStringLiteral("touch"), {path});
#else
    ::utimensat(AT_FDCWD, path.toLocal8Bit().constData(), nullptr, 0);
#endif
}

// Flushes a folder's entries to the disk (the names of what was created or renamed in it).
bool syncFolder(const QString &path)
{
    // O_DIRECTORY makes the open fail on anything but a folder. errno is saved across close so the
    // caller sees fsync's error, not close's.
    const int fd = ::open(path.toLocal8Bit().constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    const int error = errno;
    ::close(fd);
    errno = error;
    return ok;
}

// Every folder of an unpacked tree, the tree itself included (its files were flushed as they
// were written). False with errno set at the first that fails.
bool syncFolders(const QString &root)
{
    // NoSymLinks keeps links to folders elsewhere from being flushed as part of the tree; Hidden
    // includes dot folders. The root goes last, after everything below it.
    QDirIterator it(
        root, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext())
        if (!syncFolder(it.next()))
            return false;
    return syncFolder(root);
}

// Both codes mean the process may not write there; these are what send installBundle to the
// administrator fall-back.
bool isPermissionError(int error)
{
    return error == EACCES || error == EPERM;
}

// A new bundle must be startable before it takes the old one's place.
bool isCompleteBundle(const QString &path, InstalledBundle::Kind kind)
{
    // Reads the executable name the same way locateInstalledBundle does, but from the unpacked
    // tree. The name must resolve to a regular, executable file that is not a link.
    QString executable;
    if (kind == InstalledBundle::Kind::MacApp) {
        QFile plist(path + QStringLiteral("/Contents/Info.plist"));
        if (!plist.open(QIODevice::ReadOnly))
            return false;
        const QString name = plistBundleExecutable(plist.readAll());
        if (name.isEmpty())
            return false;
        executable = path + QStringLiteral("/Contents/MacOS/") + name;
    } else {
        QFile marker(path + QLatin1Char('/') + QLatin1String(kPortableMarker));
        if (!marker.open(QIODevice::ReadOnly))
            return false;
        const QString name = markerExecutable(marker.readAll());
        if (name.isEmpty())
            return false;
        executable = path + QLatin1Char('/') + name;
    }
    const QFileInfo info(executable);
    return info.isFile() && !info.isSymLink() && info.isExecutable();
}

} // namespace

// Reads at most kMaxFileListBytes, cleans each line, and drops empty entries, ".", absolute paths
// and any that climb out of the bundle; e.g. "lib/./x.so" becomes "lib/x.so", and "a/../../etc"
// cleans to "../etc" and is dropped.
QStringList readBundleFileList(const QString &bundlePath)
{
    const QString path = bundlePath + QLatin1Char('/') + QLatin1String(kBundleFileList);
    if (!QFileInfo(path).isFile())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList paths;
    const QList<QByteArray> lines = file.read(kMaxFileListBytes).split('\n');
    for (const QByteArray &line : lines) {
        const QString entry = QDir::cleanPath(QString::fromUtf8(line));
        if (!entry.isEmpty() && entry != QLatin1String(".") && !entry.startsWith(QLatin1Char('/'))
            && !entry.startsWith(QLatin1String("../")) && entry != QLatin1String(".."))
            paths << entry;
    }
    return paths;
}

// Each listed path also marks every folder above it as shipped: "lib/qt/x.so" adds "lib" and
// "lib/qt". The test slash > 0 skips a leading slash. The walk is breadth first and enters only
// shipped folders.
QStringList entriesNotShipped(const QString &bundlePath, const QStringList &shipped)
{
    QSet<QString> files(shipped.begin(), shipped.end());
    QSet<QString> folders;
    for (const QString &entry : shipped) {
        for (qsizetype slash = entry.indexOf(QLatin1Char('/')); slash > 0;
             slash = entry.indexOf(QLatin1Char('/'), slash + 1))
            folders.insert(entry.left(slash));
    }
    QStringList stray;
    const QDir root(bundlePath);
    // The empty relative path stands for the bundle folder itself.
    QStringList pending{QString()};
    while (!pending.isEmpty()) {
        const QString folder = pending.takeFirst();
        const QDir dir(folder.isEmpty() ? bundlePath : bundlePath + QLatin1Char('/') + folder);
        const QFileInfoList entries =
            dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        for (const QFileInfo &entry : entries) {
            // Relative paths take the "lib/x.so" form the list uses, so they can be looked up
            // directly.
            const QString rel = root.relativeFilePath(entry.absoluteFilePath());
            // A shipped folder is entered even when the list names it alone (it shipped empty):
            // what the user put into it is not the bundle's either.
            if ((folders.contains(rel) || files.contains(rel)) && entry.isDir() && !entry.isSymLink())
                pending << rel;
            else if (!files.contains(rel))
                stray << rel;
        }
    }
    return stray;
}

// Tests both the cleaned absolute path and its resolved form, so a link pointing at a protected
// folder is refused. canonical is empty when the path does not exist, and that candidate is
// skipped.
bool isHomeOrSystemFolder(const QString &path)
{
    const QString folder = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    const QString home = QDir::cleanPath(QDir::homePath());
    // Built once, on the first call; the personal list depends on the home and the user's standard
    // locations, so it is rebuilt each call.
    static const QStringList system{QStringLiteral("/usr/bin"), QStringLiteral("/usr/sbin"), QStringLiteral("/usr/lib"),
        QStringLiteral("/usr/lib64"), QStringLiteral("/usr/libexec"), QStringLiteral("/usr/share"),
        QStringLiteral("/usr/local"), QStringLiteral("/usr/local/bin"), QStringLiteral("/usr/local/sbin"),
        QStringLiteral("/usr/local/lib"), QStringLiteral("/usr/local/share"), QStringLiteral("/usr/games"),
        QStringLiteral("/usr/local/games"), QStringLiteral("/var/lib"), QStringLiteral("/var/tmp")};
    QStringList personal{home, home + QStringLiteral("/bin"), home + QStringLiteral("/.local"),
        home + QStringLiteral("/.local/bin"), home + QStringLiteral("/.local/lib"),
        home + QStringLiteral("/.local/share"), home + QStringLiteral("/.config")};
    // The user's standard folders; a location the platform does not report comes back empty and is
    // left out.
    for (const auto location : {QStandardPaths::DesktopLocation, QStandardPaths::DocumentsLocation,
             QStandardPaths::DownloadLocation, QStandardPaths::MusicLocation, QStandardPaths::MoviesLocation,
             QStandardPaths::PicturesLocation, QStandardPaths::ApplicationsLocation}) {
        const QString standard = QStandardPaths::writableLocation(location);
        if (!standard.isEmpty())
            personal << QDir::cleanPath(standard);
    }
    for (const QString &candidate : {folder, canonical}) {
        if (candidate.isEmpty())
            continue;
        // The root, a folder directly under it (/opt, /home, /Applications), and every folder
        // above the home hold far more than one program.
        if (candidate.count(QLatin1Char('/')) <= 1 || home == candidate
            || home.startsWith(candidate + QLatin1Char('/')))
            return true;
        if (system.contains(candidate) || personal.contains(candidate))
            return true;
    }
    return false;
}

// E.g. "/Applications/X.app/Contents/MacOS/X" gives "/Applications/X.app". The test looks for
// "Contents/MacOS" anywhere in the folder's path; otherwise the executable's own folder is the
// bundle.
QString bundlePathForExecutable(const QString &executablePath)
{
    const QString folder = QFileInfo(executablePath).absolutePath();
    if (folder.contains(QStringLiteral("Contents/MacOS")))
        return QDir::cleanPath(folder + QStringLiteral("/../.."));
    return QDir::cleanPath(folder);
}

// Only a key directly in the outermost dict counts, and its value must be the very next element.
// E.g. <dict><key>CFBundleExecutable</key><string> App </string> gives "App".
QString plistBundleExecutable(const QByteArray &plist)
{
    QXmlStreamReader xml(plist);
    int dictDepth = 0;
    bool wantValue = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const auto name = xml.name();
            if (name == QLatin1String("dict")) {
                ++dictDepth;
                // Entering a dict clears the wait, so a key whose value is a dict cannot match
                // that dict's first element.
                wantValue = false;
            } else if (name == QLatin1String("key")) {
                // readElementText consumes up to </key>, so the next start element seen is the
                // key's value.
                const QString key = xml.readElementText();
                wantValue = dictDepth == 1 && key == QLatin1String("CFBundleExecutable");
            } else if (wantValue) {
                if (name == QLatin1String("string"))
                    return xml.readElementText().trimmed();
                // The value is some other element (e.g. <integer>): the answer is empty instead of
                // searching on.
                return {};
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("dict")) {
            --dictDepth;
        }
    }
    return {};
}

// Takes the first line, trimmed, so "app\nnotes" gives "app". Names with separators, NUL, "." or
// ".." are rejected so the result names a file directly in the bundle folder.
QString markerExecutable(const QByteArray &marker)
{
    const QString name = QString::fromUtf8(marker.split('\n').value(0)).trimmed();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.contains(QLatin1Char('/'))
        || name.contains(QLatin1Char('\\')) || name.contains(QChar(0)))
        return {};
    return name;
}

InstalledBundle locateInstalledBundle(const QString &executablePath)
{
    InstalledBundle bundle;
    bundle.path = bundlePathForExecutable(executablePath);
    const QString folder = QDir::cleanPath(QFileInfo(executablePath).absolutePath());
    // The two paths differ only when bundlePathForExecutable stepped up out of "Contents/MacOS",
    // which marks a macOS app.
    if (bundle.path != folder) {
        bundle.kind = InstalledBundle::Kind::MacApp;
        QFile plist(bundle.path + QStringLiteral("/Contents/Info.plist"));
        const QString name = plist.open(QIODevice::ReadOnly) ? plistBundleExecutable(plist.readAll()) : QString();
        if (name.isEmpty())
            throw UpdateError(QCoreApplication::translate(
                "Updater", "The application bundle has no CFBundleExecutable in its Info.plist"));
        bundle.executable = bundle.path + QStringLiteral("/Contents/MacOS/") + name;
        return bundle;
    }
    bundle.kind = InstalledBundle::Kind::Portable;
    QFile marker(bundle.path + QLatin1Char('/') + QLatin1String(kPortableMarker));
    // A marker at the file system root is not accepted, so "/" is never taken as a bundle.
    if (bundle.path == QLatin1String("/") || !marker.open(QIODevice::ReadOnly))
        throw UpdateError(QCoreApplication::translate("Updater", kNotUpdatable));
    const QString name = markerExecutable(marker.readAll());
    // Here the named file only has to exist; isCompleteBundle additionally requires it to be
    // executable.
    if (name.isEmpty() || !QFileInfo(bundle.path + QLatin1Char('/') + name).isFile())
        throw UpdateError(QCoreApplication::translate("Updater", kNotUpdatable));
    bundle.executable = bundle.path + QLatin1Char('/') + name;
    return bundle;
}

QString adminMoveCommand(const QString &bundlePath, const QString &extractedPath)
{
    // The && runs the move only after removing the old bundle has succeeded; -f keeps mv from
    // prompting.
    return QStringLiteral("rm -rf ") + shellQuoted(bundlePath) + QStringLiteral(" && mv -f ")
        + shellQuoted(extractedPath) + QLatin1Char(' ') + shellQuoted(bundlePath);
}

QString adminAppleScript(const QString &shellCommand)
{
    // Escapes for an AppleScript string literal. Backslashes go first so those added for quotes
    // are not doubled: a"b becomes a\"b, not a\\"b.
    QString escaped = shellCommand;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return QStringLiteral("do shell script \"%1\" with administrator privileges").arg(escaped);
}

// The prefixes match the staging and backup names installBundle makes beside the bundle. The entry
// list is read once, before any move.
void removeInstallLeftovers(const QString &bundlePath)
{
    const QFileInfo info(bundlePath);
    const QDir parent = info.dir();
    const QString updatePrefix = QLatin1Char('.') + info.fileName() + QStringLiteral(".update-");
    const QString oldPrefix = QLatin1Char('.') + info.fileName() + QStringLiteral(".old-");
    const QFileInfoList entries =
        parent.entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    // An install stopped between its two moves leaves the old bundle only in its backup: it goes
    // back before anything is deleted.
    if (!QFileInfo::exists(bundlePath)) {
        for (const QFileInfo &entry : entries) {
            // installBundle keeps the old bundle under this fixed name inside its backup folder.
            const QString kept = entry.absoluteFilePath() + QStringLiteral("/current_app");
            if (entry.fileName().startsWith(oldPrefix) && QFileInfo(kept).isDir() && movePath(kept, bundlePath))
                break;
        }
    }
    // With no bundle and nothing restorable, every leftover is kept, since a backup may hold the
    // only copy.
    if (!QFileInfo::exists(bundlePath))
        return;
    for (const QFileInfo &entry : entries) {
        if (entry.fileName().startsWith(updatePrefix) || entry.fileName().startsWith(oldPrefix))
            removeTree(entry.absoluteFilePath());
    }
}

namespace {

// The text the window shows when the bundle's folder is not the bundle's alone.
QString sharedFolderText()
{
    return QCoreApplication::translate("Updater",
        "Kestrap Link's folder also holds other files, so it cannot be replaced safely. Download the new version "
        "and unpack it into a folder of its own.");
}

// The log gets the specific reason; the user sees only the general text, and the Refused reason
// tells callers the install was declined, not failed.
void refuseSharedFolder(const QString &bundlePath, const QString &why)
{
    qCWarning(lcUpdate).noquote() << "not replacing" << bundlePath << "because" << why;
    throw UpdateError(sharedFolderText(), UpdateError::Reason::Refused);
}

// The swap replaces the whole folder, so it must hold nothing the bundle did not ship. Without a
// list of its own (made before bundles carried one) the old bundle is held to the new archive's
// list, which came signed: what either lists is the program's, anything else the user's.
void checkFolderIsTheBundles(const InstalledBundle &bundle, const QString &unpacked)
{
    // Only portable bundles are checked; a macOS app returns at once.
    if (bundle.kind != InstalledBundle::Kind::Portable)
        return;
    QStringList shipped = readBundleFileList(bundle.path);
    const bool ownList = !shipped.isEmpty();
    if (!ownList)
        shipped = readBundleFileList(unpacked);
    if (shipped.isEmpty())
        refuseSharedFolder(
            bundle.path, QStringLiteral("neither it nor the update carries a list of the bundle's files"));
    const QStringList stray = entriesNotShipped(bundle.path, shipped);
    if (stray.isEmpty())
        return;
    // At most 20 names reach the log; e.g. 23 stray entries give 20 names followed by " and 3
    // more".
    constexpr qsizetype shown = 20;
    QString list = stray.mid(0, shown).join(QStringLiteral(", "));
    if (stray.size() > shown)
        list += QStringLiteral(" and %1 more").arg(stray.size() - shown);
    refuseSharedFolder(bundle.path,
        QStringLiteral("it holds what the bundle %1 does not list: %2")
            .arg(ownList ? QStringLiteral("installed") : QStringLiteral("of the update"), list));
}

} // namespace

void installBundle(const QByteArray &archive, const InstalledBundle &bundle, const InstallOptions &options)
{
    step(options, "start");
    const QFileInfo info(bundle.path);
    const QString parent = info.absolutePath();
    const QString name = info.fileName();
    // Checked before anything on disk is touched.
    if (isHomeOrSystemFolder(bundle.path))
        refuseSharedFolder(bundle.path, QStringLiteral("it is the home folder or a system folder"));
    // Runs before staging so a backup left by an interrupted install is moved back into place
    // first.
    removeInstallLeftovers(bundle.path);

    // Unpacked beside the bundle, on the same file system, so the swap is one rename.
    QString staging = uniqueFolderBeside(parent, QLatin1Char('.') + name + QStringLiteral(".update-"));
    // An empty result with a permission error falls back to the temporary folder only when an
    // administrator runner exists; any other failure throws.
    if (staging.isEmpty()) {
        const int error = errno;
        if (!(isPermissionError(error) && options.runAdminScript))
            throw UpdateError(systemError(error));
        // Not writable without an administrator: unpack in the temporary folder instead.
        staging = uniqueFolderBeside(QDir::tempPath(), name + QStringLiteral(".update-"));
        if (staging.isEmpty())
            throw UpdateError(systemError(errno));
    }
    try {
        // A cap of zero or below means the default of 2 GiB.
        unpackArchive(
            archive, staging, options.maxUnpackedBytes > 0 ? options.maxUnpackedBytes : kDefaultMaxUnpackedBytes);
    } catch (...) {
        removeTree(staging);
        throw;
    }
    // Checked before the old bundle is touched, so a broken archive leaves the installed program
    // as it was.
    if (!isCompleteBundle(staging, bundle.kind)) {
        removeTree(staging);
        throw UpdateError(
            QCoreApplication::translate("Updater", "The update archive does not hold a complete Kestrap Link bundle"));
    }
    try {
        // Runs after unpacking because an old bundle without its own list is judged by the list
        // the new archive carries.
        checkFolderIsTheBundles(bundle, staging);
    } catch (...) {
        removeTree(staging);
        throw;
    }
    // mkdtemp made the staging folder 0700, so the old bundle's mode is copied, masked with 07755
    // to drop group and other write: 0775 becomes 0755. If stat fails, 0700 stays.
    struct stat st;
    if (::stat(bundle.path.toLocal8Bit().constData(), &st) == 0)
        ::chmod(staging.toLocal8Bit().constData(), st.st_mode & 07755);
    // Every folder's entries are flushed before the swap, so a crash after it cannot leave a
    // bundle whose names never reached the disk.
    if (!syncFolders(staging)) {
        const int error = errno;
        removeTree(staging);
        throw UpdateError(systemError(error));
    }
    step(options, "unpacked");

    // Without a permission error, or with no runner set, it cleans up and throws. On success the
    // script's mv has moved the staging folder away, so nothing is removed. Callers return its
    // result, since it is void.
    auto adminFallback = [&](int error) {
        if (!(isPermissionError(error) && options.runAdminScript)) {
            removeTree(staging);
            throw UpdateError(systemError(error));
        }
        if (!options.runAdminScript(adminAppleScript(adminMoveCommand(bundle.path, staging)))) {
            removeTree(staging);
            throw UpdateError(QCoreApplication::translate("Updater", kAdminFailed));
        }
        touchPath(bundle.path);
    };

    // On success the staging path holds the old bundle, so removing it clears the old version.
    if (exchangePaths(staging, bundle.path)) {
        // The staging path now holds the old bundle.
        syncFolder(parent); // the swap itself; it has happened either way
        step(options, "swapped");
        removeTree(staging);
        touchPath(bundle.path);
        step(options, "done");
        return;
    }
    // errno is read at once, before any later call can overwrite it.
    const int exchangeError = errno;
    if (isPermissionError(exchangeError))
        return adminFallback(exchangeError);
    // EINVAL, ENOSYS and ENOTSUP mean the system cannot exchange here, so the two moves are tried;
    // any other error ends the install.
    if (exchangeError != EINVAL && exchangeError != ENOSYS && exchangeError != ENOTSUP) {
        removeTree(staging);
        throw UpdateError(systemError(exchangeError));
    }

    // No atomic exchange here: move the old bundle aside, then the new one in, and put the old
    // one back when the second move fails.
    const QString backup = uniqueFolderBeside(parent, QLatin1Char('.') + name + QStringLiteral(".old-"));
    // When no backup folder can be made, adminFallback throws unless the error was a permission
    // error.
    if (backup.isEmpty()) {
        const int error = errno;
        return adminFallback(error);
    }
    // A fixed name inside the backup lets removeInstallLeftovers find and restore the old bundle
    // if the process stops before the second move.
    const QString kept = backup + QStringLiteral("/current_app");
    if (!movePath(bundle.path, kept)) {
        const int error = errno;
        removeTree(backup);
        return adminFallback(error);
    }
    step(options, "moved-aside");
    // If the second move fails, the old bundle is moved back to its path before both temporary
    // folders are removed.
    if (!movePath(staging, bundle.path)) {
        const int error = errno;
        movePath(kept, bundle.path);
        removeTree(staging);
        removeTree(backup);
        throw UpdateError(systemError(error));
    }
    // Flushes the parent so both renames are on disk before the backup, the only other copy of the
    // old bundle, is removed.
    syncFolder(parent);
    step(options, "swapped");
    removeTree(backup);
    touchPath(bundle.path);
    step(options, "done");
}
