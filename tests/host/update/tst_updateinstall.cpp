// Installs into temporary portable bundles: a good archive replaces the bundle and leaves
// nothing beside it; hostile archives and copies that are not portable installs change nothing;
// an install killed at any moment leaves a complete old or new bundle.
#include "host/update/installer.h"
#include "host/update/manifest.h"
#include "loglines.h"
#include "updatefixtures.h"

#include <QRandomGenerator>
#include <QtTest>

#include <chrono>
#include <csignal>
#include <sys/stat.h>
#include <sys/types.h>
#include <thread>

using namespace fixtures;

// Each test starts from the old bundle that init() rewrites under one temporary folder. The
// archives and the two expected trees are built once, in initTestCase().
class TestUpdateInstall : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // The bundle lives at apps/Kestrap Link, so its parent apps/ is the folder besideBundle()
    // lists. Anything an install leaves next to the bundle shows up there.
    QString m_bundle; // <tmp>/apps/Kestrap Link
    // Built once from portableBundleFiles("old"), with the same inner icon link that init() puts
    // into the installed bundle.
    QString m_oldArchive;
    // Holds 300 extra 8192-byte files under lib/, which makes this archive large enough to be
    // refused by the 100000-byte cap in the oversize row.
    QString m_newArchive;
    // Snapshot of the installed old bundle, icon link included. Every refused install must leave
    // exactly this tree.
    QMap<QString, QString> m_oldTree;
    // Snapshot of the new files written to expect-new with the same icon link. A successful
    // install of m_newArchive must equal it.
    QMap<QString, QString> m_newTree;

    QString path(const QString &rel) const { return m_dir.filePath(rel); }
    QString executable() const { return m_bundle + QStringLiteral("/kestrap-link"); }

    // Packs a bundle's files under a top-level folder with the real tar.
    QString archiveOf(const QString &name, const QMap<QString, QByteArray> &files, bool withInnerLink = true)
    {
        const QString src = path(QStringLiteral("src-") + name);
        const QString top = QStringLiteral("kestrap-link-") + name + QStringLiteral("-linux-x86_64");
        writeBundle(src + QLatin1Char('/') + top, files);
        // The relative link icon.png → icons/32x32.png stays inside the bundle, so the installer
        // has to accept it. Without it, the installed tree would not match the snapshots, which
        // both include the link.
        if (withInnerLink)
            QFile::link(QStringLiteral("icons/32x32.png"), src + QLatin1Char('/') + top + QStringLiteral("/icon.png"));
        return packTar(src, top, path(name + QStringLiteral(".tar.gz")));
    }

    // Returns an empty string when the install goes through and the UpdateError text when it
    // fails. Exceptions of any other type pass through to the test.
    QString installFailure(const QByteArray &archive, const InstallOptions &options = {})
    {
        // The bundle is located from executable() each time, so a removed portable marker makes
        // the location step itself fail inside this try.
        try {
            installBundle(archive, locateInstalledBundle(executable()), options);
        } catch (const UpdateError &e) {
            return e.text();
        }
        return {};
    }

    // Lists apps/ including hidden and system entries, so a dot-named backup or staging folder
    // left by an install is counted. A clean result is the single name "Kestrap Link".
    QStringList besideBundle() const
    {
        return QDir(QFileInfo(m_bundle).absolutePath())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

    // A hand-made tree packed with tar, for archives no release would hold.
    QString hostileArchive(const QString &name, const std::function<void(const QString &work)> &make,
        const QStringList &members, const QStringList &extra = {})
    {
        // Each hostile archive gets its own work folder under hostile-<name>, so rows never share
        // files.
        const QString work = path(QStringLiteral("hostile-") + name + QStringLiteral("/w"));
        QDir().mkpath(work);
        make(work);
        const QString out = path(QStringLiteral("hostile-") + name + QStringLiteral(".tar.gz"));
        QStringList args{QStringLiteral("-czf"), out};
        // The extra flags come before the member list; the traversal and absolute rows pass -P
        // there so that tar keeps ".." and leading-slash names as written.
        args << extra << members;
        const Run r = run(QStringLiteral("tar"), args, work);
        // A tar failure is only logged. The row then gets an archive path that may not exist, and
        // the test feeds fallback bytes instead.
        if (r.exitCode != 0)
            qWarning() << r.err;
        return out;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_bundle = path(QStringLiteral("apps/Kestrap Link"));
        auto newFiles = portableBundleFiles("new");
        // Enough files for an install to take a while, so kills land in every step.
        for (int i = 0; i < 300; ++i)
            newFiles.insert(QStringLiteral("lib/part%1.bin").arg(i), QByteArray(8192, char('a' + i % 26)));
        // The file list is added after the extra parts, so the list covers them too.
        newFiles = withFileList(newFiles);
        m_oldArchive = archiveOf(QStringLiteral("old"), portableBundleFiles("old"));
        m_newArchive = archiveOf(QStringLiteral("new"), newFiles);

        // The old bundle is written here only to take m_oldTree. init() rewrites it before each
        // test.
        QVERIFY(writeBundle(m_bundle, portableBundleFiles("old")));
        QFile::link(QStringLiteral("icons/32x32.png"), m_bundle + QStringLiteral("/icon.png"));
        m_oldTree = snapshot(m_bundle);
        QVERIFY(writeBundle(path(QStringLiteral("expect-new")), newFiles));
        QFile::link(QStringLiteral("icons/32x32.png"), path(QStringLiteral("expect-new/icon.png")));
        m_newTree = snapshot(path(QStringLiteral("expect-new")));
        // Guards against both trees being equal, which would let any install pass the comparisons
        // of the killed-install and leftover tests.
        QVERIFY(m_oldTree != m_newTree);
    }

    // Runs before every test, restoring the old bundle. The comparison fails if files left by an
    // earlier test survive the rewrite.
    void init()
    {
        QVERIFY(writeBundle(m_bundle, portableBundleFiles("old")));
        QFile::link(QStringLiteral("icons/32x32.png"), m_bundle + QStringLiteral("/icon.png"));
        QCOMPARE(snapshot(m_bundle), m_oldTree);
    }

    void successReplacesTheBundleAndLeavesNothingBeside()
    {
        // An empty text means the install returned normally.
        QCOMPARE(installFailure(readFile(m_newArchive)), QString());
        QCOMPARE(snapshot(m_bundle), m_newTree);
        QCOMPARE(besideBundle(), QStringList{QStringLiteral("Kestrap Link")});
        // Checks that the executable bit came through the unpack and swap.
        QVERIFY(QFileInfo(executable()).isExecutable());
    }

    void locatesOnlyPortableBundles()
    {
        const InstalledBundle found = locateInstalledBundle(executable());
        // The marker file kestrap-link.portable is what makes this a Portable bundle; the next
        // step removes it.
        QCOMPARE(found.kind, InstalledBundle::Kind::Portable);
        QCOMPARE(found.path, m_bundle);
        QCOMPARE(found.executable, executable());

        // A build tree or a system package: no marker, no install, nothing touched.
        QVERIFY(QFile::remove(m_bundle + QStringLiteral("/kestrap-link.portable")));
        const auto before = snapshot(m_bundle);
        // Without the marker, the install is refused with a text pointing to the original
        // installer. The snapshot check then shows nothing in the folder was touched.
        const QString text = installFailure(readFile(m_newArchive));
        QVERIFY2(text.contains(QStringLiteral("Update it the way you installed it")), qPrintable(text));
        QCOMPARE(snapshot(m_bundle), before);
        try {
            // A path under /usr/bin is refused at once, with a text naming the package manager.
            locateInstalledBundle(QStringLiteral("/usr/bin/kestrap-link"));
            QFAIL("a system path is not a portable bundle");
        } catch (const UpdateError &e) {
            QVERIFY(e.text().contains(QStringLiteral("package manager")));
        }
    }

    void hostileArchivesInstallNothing_data()
    {
        QTest::addColumn<QString>("archive");
        QTest::addColumn<QString>("text");
        // Passed as InstallOptions::maxUnpackedBytes. Only the oversize row sets a nonzero value.
        QTest::addColumn<qint64>("cap");
        const QString top = QStringLiteral("kestrap-link-bad");
        // Every hostile archive holds an otherwise complete bundle under one top folder. The
        // failure must therefore come from the single bad entry each row adds.
        auto bundleIn = [top](const QString &work) {
            writeBundle(work + QLatin1Char('/') + top, portableBundleFiles("bad"));
        };

        // With -P, tar stores top/../evil as written, so the archive holds a member that climbs
        // out of its top folder.
        QTest::newRow("traversal") << hostileArchive(QStringLiteral("traversal"),
            [&](const QString &w) {
                bundleIn(w);
                writeFile(w + QStringLiteral("/evil"), "owned");
            },
            {top, top + QStringLiteral("/../evil")}, {QStringLiteral("-P")})
                                   << QStringLiteral("a \"..\" component") << qint64(0);
        // The member is given as an absolute path inside the work folder; -P keeps the leading
        // slash in the archive.
        QTest::newRow("absolute") << hostileArchive(QStringLiteral("absolute"), [&](const QString &w) { bundleIn(w); },
            {top, path(QStringLiteral("hostile-absolute/w/") + top + QStringLiteral("/kestrap-link"))},
            {QStringLiteral("-P")})
                                  << QStringLiteral("absolute path") << qint64(0);
        // An absolute symlink target is refused even though the link itself sits inside the
        // bundle.
        QTest::newRow("symlink out") << hostileArchive(QStringLiteral("symlink"),
            [&](const QString &w) {
                bundleIn(w);
                QFile::link(QStringLiteral("/etc"), w + QLatin1Char('/') + top + QStringLiteral("/etc"));
            },
            {top}) << QStringLiteral("a link to an absolute path")
                                     << qint64(0);
        // A relative link of three ".." steps leaves the bundle folder, unlike the icon link,
        // which stays inside.
        QTest::newRow("symlink up") << hostileArchive(QStringLiteral("symlinkup"),
            [&](const QString &w) {
                bundleIn(w);
                QFile::link(QStringLiteral("../../.."), w + QLatin1Char('/') + top + QStringLiteral("/up"));
            },
            {top}) << QStringLiteral("a link that leaves its folder")
                                    << qint64(0);
        // The file hl inside the bundle is replaced by a hard link to outside. Because outside is
        // archived first, tar records hl as a hard link to a name beyond the top folder.
        QTest::newRow("hard link out") << hostileArchive(QStringLiteral("hardlink"),
            [&](const QString &w) {
                bundleIn(w);
                writeFile(w + QStringLiteral("/outside"), "x");
                QFile::remove(w + QLatin1Char('/') + top + QStringLiteral("/hl"));
                ::link((w + QStringLiteral("/outside")).toLocal8Bit().constData(),
                    (w + QLatin1Char('/') + top + QStringLiteral("/hl")).toLocal8Bit().constData());
            },
            {QStringLiteral("outside"), top})
                                       << QStringLiteral("unsafe entry") << qint64(0);
        // A FIFO is a member type that is neither a file, a folder nor a link; the installer must
        // refuse it.
        QTest::newRow("fifo") << hostileArchive(QStringLiteral("fifo"),
            [&](const QString &w) {
                bundleIn(w);
                ::mkfifo((w + QLatin1Char('/') + top + QStringLiteral("/pipe")).toLocal8Bit().constData(), 0644);
            },
            {top}) << QStringLiteral("a device, FIFO or socket")
                              << qint64(0);
        // A second top-level folder, other/, holds its own kestrap-link, so the archive no longer
        // has exactly one top.
        QTest::newRow("two top-level folders") << hostileArchive(QStringLiteral("twotop"),
            [&](const QString &w) {
                bundleIn(w);
                writeFile(w + QStringLiteral("/other/kestrap-link"), "x");
            },
            {top, QStringLiteral("other")}) << QStringLiteral("outside the one top-level folder")
                                               << qint64(0);
        // The real new archive, which alone is valid, fails only because of the 100000-byte cap.
        // Its lib parts alone unpack to 2,457,600 bytes.
        QTest::newRow("oversize") << m_newArchive << QStringLiteral("the archive unpacks to more than 100000 bytes")
                                  << qint64(100000);
        // Removing the executable leaves a bundle that is otherwise complete, and that is still
        // refused.
        QTest::newRow("no executable") << hostileArchive(QStringLiteral("noexe"),
            [&](const QString &w) {
                bundleIn(w);
                QFile::remove(w + QLatin1Char('/') + top + QStringLiteral("/kestrap-link"));
            },
            {top}) << QStringLiteral("does not hold a complete Kestrap Link bundle")
                                       << qint64(0);
        // This path is never created, so the test feeds the bytes "not a tar.gz at all". The empty
        // expected text matches any message, so the row checks only that the install fails and
        // changes nothing.
        QTest::newRow("not an archive") << m_dir.filePath(QStringLiteral("old.tar.gz.minisig-missing"))
                                        << QStringLiteral("") << qint64(0);
        // Cut before the gzip trailer: libarchive fails without a text of its own.
        writeFile(m_dir.filePath(QStringLiteral("cut-short.tar.gz")), readFile(m_oldArchive).chopped(8));
        QTest::newRow("cut short") << m_dir.filePath(QStringLiteral("cut-short.tar.gz"))
                                   << QStringLiteral("The update archive is damaged or incomplete") << qint64(0);
    }
    void hostileArchivesInstallNothing()
    {
        QFETCH(QString, archive);
        QFETCH(QString, text);
        QFETCH(qint64, cap);
        // Falls back to fixed non-archive bytes when the row's file is missing.
        const QByteArray data = QFileInfo::exists(archive) ? readFile(archive) : QByteArray("not a tar.gz at all");
        InstallOptions options;
        options.maxUnpackedBytes = cap;
        const QString failure = installFailure(data, options);
        QVERIFY2(!failure.isEmpty(), "the install went through");
        QVERIFY2(failure.contains(text), qPrintable(failure));
        // The old tree is unchanged and nothing sits beside it: a refused archive must be refused
        // before anything is moved.
        QCOMPARE(snapshot(m_bundle), m_oldTree);
        QCOMPARE(besideBundle(), QStringList{QStringLiteral("Kestrap Link")});
        // Both possible landing places of the traversal member are checked, one beside the bundle
        // and one at the temporary root.
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("apps/evil"))));
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("evil"))));
    }

    // The swap replaces the whole folder: one that also holds what the bundle never shipped (it
    // was unpacked into a folder shared with other files) is left as it was, the window says so,
    // and the log names what is in the way. A bundle from before the lists is held to the list of
    // the new archive.
    void aFolderHoldingOtherFilesIsNotReplaced_data()
    {
        QTest::addColumn<QStringList>("added"); // made in the installed bundle's folder
        QTest::addColumn<bool>("ownList"); // the installed bundle carries its list
        QTest::addColumn<QString>("logged"); // empty: the install goes through
        QTest::newRow("a note beside the program")
            << QStringList{QStringLiteral("notes.txt")} << true << QStringLiteral("notes.txt");
        QTest::newRow("a folder of the user's")
            << QStringList{QStringLiteral("projects/plan.txt")} << true << QStringLiteral("projects");
        QTest::newRow("a file inside a shipped folder")
            << QStringList{QStringLiteral("icons/mine.png")} << true << QStringLiteral("icons/mine.png");
        QTest::newRow("a hidden file") << QStringList{QStringLiteral(".profile")} << true << QStringLiteral(".profile");
        QTest::newRow("older bundle, only what the update ships") << QStringList{} << false << QString();
        QTest::newRow("older bundle with a note")
            << QStringList{QStringLiteral("notes.txt")} << false << QStringLiteral("notes.txt");
    }
    void aFolderHoldingOtherFilesIsNotReplaced()
    {
        QFETCH(QStringList, added);
        QFETCH(bool, ownList);
        QFETCH(QString, logged);
        // Each added name is written inside the installed bundle, so it is not in the bundle's own
        // file list.
        for (const QString &rel : added)
            QVERIFY(writeFile(m_bundle + QLatin1Char('/') + rel, "the user's own"));
        // Without kestrap-link.files, the old bundle is judged against the list in the new
        // archive.
        if (!ownList)
            QVERIFY(QFile::remove(m_bundle + QStringLiteral("/kestrap-link.files")));
        const auto before = snapshot(m_bundle);
        // Captures warnings of the kestrap.update category while the install runs.
        const LogLines log("kestrap.update", QtWarningMsg);
        InstalledBundle bundle = locateInstalledBundle(executable());
        try {
            installBundle(readFile(m_newArchive), bundle);
            // The install went through, which is correct only for rows with an empty logged value.
            // The bundle must then match the new tree.
            QVERIFY2(logged.isEmpty(), "the folder was replaced");
            QCOMPARE(snapshot(m_bundle), m_newTree);
        } catch (const UpdateError &e) {
            // A refusal, unlike other failures, is flagged by refused(). Here the folder is left
            // exactly as it was before, and one warning names the entry in the way.
            QVERIFY2(e.refused(), qPrintable(e.text()));
            QVERIFY2(!logged.isEmpty(), qPrintable(e.text()));
            QCOMPARE(e.text(),
                QStringLiteral("Kestrap Link's folder also holds other files, so it cannot be replaced safely. "
                               "Download the new version and unpack it into a folder of its own."));
            QCOMPARE(snapshot(m_bundle), before);
            // One warning line is expected even when several entries are foreign, such as a folder
            // holding a file; the line names only the top entry, for example projects.
            QCOMPARE(log.lines.size(), 1);
            QVERIFY2(log.lines.first().contains(logged), qPrintable(log.lines.first()));
        }
        // Checked on both paths: neither a swap nor a refusal may leave anything beside the
        // bundle.
        QCOMPARE(besideBundle(), QStringList{QStringLiteral("Kestrap Link")});
    }

    void theHomeFolderIsNotReplaced()
    {
        const QByteArray home = qgetenv("HOME");
        // Pointing HOME at the bundle turns the bundle into the home folder.
        qputenv("HOME", QFile::encodeName(m_bundle));
        const LogLines log("kestrap.update", QtWarningMsg);
        const QString failure = installFailure(readFile(m_newArchive));
        // HOME is restored before any check, so a failing check cannot leave the process with the
        // changed value.
        qputenv("HOME", home);
        QVERIFY2(
            failure.startsWith(QStringLiteral("Kestrap Link's folder also holds other files")), qPrintable(failure));
        QCOMPARE(snapshot(m_bundle), m_oldTree);
        QCOMPARE(besideBundle(), QStringList{QStringLiteral("Kestrap Link")});
        QCOMPARE(log.lines.size(), 1);
        QVERIFY2(log.lines.first().contains(QStringLiteral("home folder or a system folder")),
            qPrintable(log.lines.first()));
    }

    void homeAndSystemFolders_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("shared");
        const QString home = QDir::homePath();
        QTest::newRow("root") << QStringLiteral("/") << true;
        QTest::newRow("/opt") << QStringLiteral("/opt") << true;
        QTest::newRow("/usr/local/bin") << QStringLiteral("/usr/local/bin") << true;
        QTest::newRow("home") << home << true;
        QTest::newRow("home, written with a slash") << home + QLatin1Char('/') << true;
        QTest::newRow("~/.local/bin") << home + QStringLiteral("/.local/bin") << true;
        // The parent of home is refused too, just like home itself.
        QTest::newRow("above home") << QFileInfo(home).absolutePath() << true;
        // Folders below a system folder or below home are allowed. Only the listed folders
        // themselves and their ancestors are shared.
        QTest::newRow("a folder in /opt") << QStringLiteral("/opt/kestrap-link") << false;
        QTest::newRow("a folder in home") << home + QStringLiteral("/Apps/Kestrap Link") << false;
    }
    void homeAndSystemFolders()
    {
        QFETCH(QString, folder);
        QFETCH(bool, shared);
        QCOMPARE(isHomeOrSystemFolder(folder), shared);
    }

    // Whatever modes the archive carries, nothing of the new bundle is writable by group or
    // others: its lib/ is where the program loads code from.
    void groupAndOtherWriteAreDropped()
    {
        const QString src = path(QStringLiteral("src-modes"));
        const QString top = QStringLiteral("kestrap-link-modes");
        QVERIFY(writeBundle(src + QLatin1Char('/') + top, withFileList([] {
            auto files = portableBundleFiles("modes");
            files.insert(QStringLiteral("lib/libexample.so.1"), "code");
            return files;
        }())));
        // The archive carries a world-writable lib/ folder (0777), a world-writable library (0666)
        // and a group-writable executable (0775).
        QCOMPARE(
            ::chmod(QFile::encodeName(src + QLatin1Char('/') + top + QStringLiteral("/lib")).constData(), 0777), 0);
        QCOMPARE(
            ::chmod(
                QFile::encodeName(src + QLatin1Char('/') + top + QStringLiteral("/lib/libexample.so.1")).constData(),
                0666),
            0);
        QCOMPARE(::chmod(QFile::encodeName(src + QLatin1Char('/') + top + QStringLiteral("/kestrap-link")).constData(),
                     0775),
            0);
        const QString archive = packTar(src, top, path(QStringLiteral("modes.tar.gz")));
        QCOMPARE(installFailure(readFile(archive)), QString());
        // Symlinks are skipped: only the modes of real files and folders are checked.
        QDirIterator it(m_bundle, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks,
            QDirIterator::Subdirectories);
        QStringList checked;
        while (it.hasNext()) {
            const QString entry = it.next();
            struct stat st;
            QCOMPARE(::lstat(QFile::encodeName(entry).constData(), &st), 0);
            // 022 covers the group-write and other-write bits; any of them left set fails the
            // check and names the entry.
            QVERIFY2((st.st_mode & 022) == 0, qPrintable(entry));
            checked << QDir(m_bundle).relativeFilePath(entry);
        }
        // Proves the walk reached the world-writable library rather than passing over an empty
        // folder.
        QVERIFY(checked.contains(QStringLiteral("lib/libexample.so.1")));
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(executable()).constData(), &st), 0);
        // 0775 without group write becomes 0755: the read and execute bits are kept, only the
        // write bits are dropped.
        QCOMPARE(st.st_mode & 0777, mode_t(0755));
    }

    void leftoversOfAnInterruptedInstallGo()
    {
        // Stopped after the swap: the old bundle still sits beside the new one.
        InstallOptions options;
        // onStep is called with a name for each stage. Throwing at "swapped" stops the install
        // right after the new bundle takes the old one's place.
        options.onStep = [](const char *step) {
            if (qstrcmp(step, "swapped") == 0)
                throw UpdateError(QStringLiteral("stopped"));
        };
        QCOMPARE(installFailure(readFile(m_newArchive), options), QStringLiteral("stopped"));
        QCOMPARE(snapshot(m_bundle), m_newTree);
        // The two entries are the new bundle and the old one still parked beside it.
        QCOMPARE(besideBundle().size(), 2);
        // The next install clears them first.
        QCOMPARE(installFailure(readFile(m_oldArchive)), QString());
        QCOMPARE(snapshot(m_bundle), m_oldTree);
        QCOMPARE(besideBundle(), QStringList{QStringLiteral("Kestrap Link")});
    }

    void aBundleLeftOnlyInItsBackupComesBack()
    {
        // What the two-move path leaves when it is stopped between its moves.
        const QString backup = path(QStringLiteral("apps/.Kestrap Link.old-abc123"));
        QVERIFY(QDir().mkpath(backup));
        // The bundle now exists only as current_app inside a dot-named backup folder, and m_bundle
        // is gone.
        QVERIFY(QDir().rename(m_bundle, backup + QStringLiteral("/current_app")));
        // Cleanup moves current_app back to m_bundle and removes the backup folder, rather than
        // deleting it as a leftover.
        removeInstallLeftovers(m_bundle);
        QCOMPARE(snapshot(m_bundle), m_oldTree);
        QCOMPARE(besideBundle(), QStringList{QStringLiteral("Kestrap Link")});
    }

    // Kill the installing process at random moments: the bundle is always the complete old or
    // the complete new one, whatever the moment.
    void killedInstallsLeaveACompleteBundle()
    {
        // INSTALL_CHILD is a helper program given the executable and an archive path. Its process
        // is what gets killed.
        const QString child = QStringLiteral(INSTALL_CHILD);
        const QString archives[2] = {m_newArchive, m_oldArchive};
        // Index 0 is the new tree and index 1 the old, matching archives[].
        const QMap<QString, QString> trees[2] = {m_newTree, m_oldTree};

        // How long one whole install takes here, to spread the kills over it.
        auto startInstall = [&](int which) {
            // Each call makes a new QProcess; the caller takes ownership through unique_ptr.
            auto *p = new QProcess;
            p->start(child, {executable(), archives[which]});
            return p;
        };
        QElapsedTimer timer;
        timer.start();
        {
            std::unique_ptr<QProcess> p(startInstall(0));
            QVERIFY(p->waitForFinished(60000));
            QCOMPARE(p->exitCode(), 0);
        }
        // Whole microseconds, at least 1000. For example, a 40 ms install gives fullUs = 40000 and
        // kills spread over 0 to 48000 µs.
        const qint64 fullUs = std::max<qint64>(timer.nsecsElapsed() / 1000, 1000);
        QCOMPARE(snapshot(m_bundle), m_newTree);

        // After the timed run, the bundle holds the new tree, index 0.
        int current = 0; // the tree the bundle holds now
        int killed = 0, completed = 0;
        auto *random = QRandomGenerator::global();
        for (int i = 0; i < 200; ++i) {
            // Each round installs the other tree, so every round is a real swap whether the
            // previous one finished or not.
            const int target = 1 - current;
            std::unique_ptr<QProcess> p(startInstall(target));
            QVERIFY(p->waitForStarted(10000));
            // The delay goes up to 1.2 times a full install, so some kills land after the child
            // has exited; those count as completed.
            std::this_thread::sleep_for(std::chrono::microseconds(random->bounded(fullUs + fullUs / 5)));
            ::kill(pid_t(p->processId()), SIGKILL);
            QVERIFY(p->waitForFinished(60000));
            if (p->exitStatus() == QProcess::CrashExit)
                ++killed;
            else
                ++completed;
            const auto tree = snapshot(m_bundle);
            QVERIFY2(tree == trees[0] || tree == trees[1],
                qPrintable(QStringLiteral("kill %1 left a broken bundle").arg(i)));
            // Whichever tree survived becomes the starting point of the next round.
            current = tree == trees[0] ? 0 : 1;
        }
        qInfo("200 installs: %d killed part-way, %d ran to the end", killed, completed);
        // At least one kill must have landed mid-install, or the loop proved nothing about
        // interruption.
        QVERIFY(killed > 0);
    }
};

QTEST_GUILESS_MAIN(TestUpdateInstall)
#include "tst_updateinstall.moc"
