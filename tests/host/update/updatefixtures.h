#pragma once

// Real peers for update tests: keys and signatures made by the `minisign` tool, archives packed
// by `tar`, and bundles on disk compared byte for byte. (The test CA for HTTPS is made beside the
// shared server, in rawhttpserver.h.)

#include "toolrun.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace fixtures {

inline QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool writeFile(const QString &path, const QByteArray &data, bool executable = false)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(data) != data.size())
        return false;
    f.close();
    if (executable)
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther);
    return true;
}

// A minisign key pair made by the tool itself.
struct MinisignKey
{
    QString dir;
    QString publicFile() const { return dir + QStringLiteral("/key.pub"); }
    QString secretFile() const { return dir + QStringLiteral("/key.sec"); }
    // The form the configuration holds: Base64 of the public-key file.
    QString publicKeyBase64() const { return QString::fromLatin1(readFile(publicFile()).toBase64()); }
};

inline MinisignKey makeMinisignKey(const QString &dir)
{
    QDir().mkpath(dir);
    MinisignKey key{dir};
    const Run r = run(QStringLiteral("minisign"),
        {QStringLiteral("-G"), QStringLiteral("-W"), QStringLiteral("-p"), key.publicFile(), QStringLiteral("-s"),
            key.secretFile()});
    if (r.exitCode != 0)
        qWarning() << "minisign -G failed:" << r.err;
    return key;
}

// Signs `file` and returns the Base64 of the signature file, as a manifest carries it. The
// trusted comment names the release as scripts/release writes it, for `version` unless `trusted`
// gives the whole comment.
inline QString minisignSign(const MinisignKey &key, const QString &file, bool legacy = false,
    const QString &version = QStringLiteral("0.6.0"), const QString &trusted = {})
{
    const QString sigFile = file + QStringLiteral(".minisig");
    const QString comment = !trusted.isEmpty()
        ? trusted
        : QStringLiteral("kestrap-link %1 linux-x86_64-portable %2").arg(version, QFileInfo(file).fileName());
    QStringList args{QStringLiteral("-S"), QStringLiteral("-s"), key.secretFile(), QStringLiteral("-m"), file,
        QStringLiteral("-x"), sigFile, QStringLiteral("-t"), comment};
    if (legacy)
        args << QStringLiteral("-l");
    const Run r = run(QStringLiteral("minisign"), args);
    if (r.exitCode != 0)
        qWarning() << "minisign -S failed:" << r.err;
    return QString::fromLatin1(readFile(sigFile).toBase64());
}

// `files` with the list of what it ships written anew: every file, the link to the icon that some
// tests add, and the list itself.
inline QMap<QString, QByteArray> withFileList(QMap<QString, QByteArray> files)
{
    files.remove(QStringLiteral("kestrap-link.files"));
    QByteArray list = "icon.png\nkestrap-link.files\n";
    for (auto it = files.begin(); it != files.end(); ++it)
        list += it.key().toUtf8() + '\n';
    files.insert(QStringLiteral("kestrap-link.files"), list);
    return files;
}

// A portable bundle: its executable (a shell script saying which version it is), the marker
// naming it, an icon, and the list of what it ships, as scripts/package writes it.
inline QMap<QString, QByteArray> portableBundleFiles(const QByteArray &version)
{
    QMap<QString, QByteArray> files{
        {QStringLiteral("kestrap-link"),
            QByteArrayLiteral("#!/bin/sh\necho ") + version + QByteArrayLiteral(" \"$@\" > \"$2\"\n")},
        {QStringLiteral("kestrap-link.portable"), QByteArrayLiteral("kestrap-link\n")},
        {QStringLiteral("icons/32x32.png"), QByteArray(512, 'i') + version},
        {QStringLiteral("kestrap-link.desktop"), QByteArrayLiteral("[Desktop Entry]\nName=Kestrap Link ") + version},
    };
    return withFileList(files);
}

inline bool writeBundle(const QString &root, const QMap<QString, QByteArray> &files)
{
    QDir(root).removeRecursively();
    QDir().mkpath(root);
    for (auto it = files.begin(); it != files.end(); ++it)
        if (!writeFile(root + QLatin1Char('/') + it.key(), it.value(), it.key() == QLatin1String("kestrap-link")))
            return false;
    return true;
}

// Packs `top` (a folder inside `parent`) into a .tar.gz with the real tar and returns the path.
inline QString packTar(const QString &parent, const QString &top, const QString &out, const QStringList &extra = {})
{
    QStringList args{QStringLiteral("-czf"), out};
    args << extra << QStringLiteral("-C") << parent << top;
    const Run r = run(QStringLiteral("tar"), args);
    if (r.exitCode != 0)
        qWarning() << "tar failed:" << r.err;
    return out;
}

inline QString linkText(const QString &path)
{
    char buffer[4096];
    const ssize_t n = ::readlink(path.toLocal8Bit().constData(), buffer, sizeof buffer);
    return n < 0 ? QString() : QString::fromLocal8Bit(buffer, n);
}

// Everything under `root`: files by content hash and executable bit, links by target.
inline QMap<QString, QString> snapshot(const QString &root)
{
    QMap<QString, QString> tree;
    QDirIterator it(
        root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        const QString rel = QDir(root).relativeFilePath(path);
        if (info.isSymLink())
            tree.insert(rel, QStringLiteral("link:") + linkText(path));
        else if (info.isDir())
            tree.insert(rel, QStringLiteral("dir"));
        else
            tree.insert(rel,
                QStringLiteral("file:%1:%2")
                    .arg(QString::fromLatin1(
                        QCryptographicHash::hash(readFile(path), QCryptographicHash::Sha256).toHex().left(16)))
                    .arg(info.isExecutable() ? QStringLiteral("x") : QStringLiteral("-")));
    }
    return tree;
}

} // namespace fixtures
