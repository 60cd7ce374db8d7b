#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Where the running program lives and how to start it again.
struct InstalledBundle
{
    enum class Kind { MacApp, Portable };
    Kind kind = Kind::Portable;
    QString path; // the bundle folder: the ".app" on macOS, the portable folder on Linux
    QString executable; // the program to start after an install, inside `path`
};

// The marker a portable Linux install carries beside its executable; it names the executable,
// as Info.plist does on macOS.
inline constexpr char kPortableMarker[] = "kestrap-link.portable";

// Beside the marker: every path the portable bundle shipped, one a line, relative to the bundle
// (folders holding a listed path count as shipped). An install replaces the bundle folder only
// when it holds nothing else.
inline constexpr char kBundleFileList[] = "kestrap-link.files";

// The paths a bundle file list names, without empty lines; empty when there is no list.
QStringList readBundleFileList(const QString &bundlePath);

// What in `bundlePath` (files, links, folders; relative paths) is neither in `shipped` nor a
// folder on the way to something in it. Folders that are not shipped are named, not entered.
QStringList entriesNotShipped(const QString &bundlePath, const QStringList &shipped);

// The user's home, a folder above it, the root or a folder directly under it, or a folder the
// system keeps programs or settings in: never a bundle's own folder.
bool isHomeOrSystemFolder(const QString &path);

// The bundle folder for a running executable: its folder, or two levels above it when that
// folder's path holds "Contents/MacOS".
QString bundlePathForExecutable(const QString &executablePath);

// CFBundleExecutable of an Info.plist (XML form); empty when it is not there.
QString plistBundleExecutable(const QByteArray &plist);

// The first line of a portable marker: a bare file name, or empty when it is not one.
QString markerExecutable(const QByteArray &marker);

// Finds the bundle that an install would replace. Throws UpdateError when the program does not
// run from one (a system package, a build tree): it must then be updated the way it was installed.
InstalledBundle locateInstalledBundle(const QString &executablePath);

// The shell command that the administrator fall-back runs, and the AppleScript that runs it.
QString adminMoveCommand(const QString &bundlePath, const QString &extractedPath);
QString adminAppleScript(const QString &shellCommand);

struct InstallOptions
{
    qint64 maxUnpackedBytes = 0; // 0: the default cap
    // Runs an AppleScript with administrator privileges; false when it failed or the user
    // cancelled. Unset where the system has no such prompt.
    std::function<bool(const QString &script)> runAdminScript;
    // Called between the steps of an install, by name; tests stop an install there.
    std::function<void(const char *step)> onStep;
};

// Replaces the bundle with the archive's content (first component dropped) without a moment
// where neither a complete old nor a complete new bundle is at its path. Throws UpdateError.
// A portable bundle folder that is the home or a system folder, or that holds anything its file
// list does not name, is left as it is: a refused UpdateError, with the entries in the log. A
// bundle made before bundles carried a list is held to the list of the new, signed archive.
void installBundle(const QByteArray &archive, const InstalledBundle &bundle, const InstallOptions &options = {});

// Removes what an interrupted install left beside the bundle.
void removeInstallLeftovers(const QString &bundlePath);
