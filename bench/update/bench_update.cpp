// bench_update verify <archive> <public-key file> <signature file>
//   reads the archive and checks its minisign signature, as the update service does after a
//   download; exits 0 when it holds.
// bench_update install <archive> <executable in a portable bundle>
//   installs the archive over the bundle from memory (the downloaded body) and prints the
//   peak resident memory above the figure before the archive was read.
#include "host/update/installer.h"
#include "host/update/manifest.h"
#include "host/update/minisign.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <cstring>

namespace {
long statusKiB(const char *field)
{
    FILE *f = std::fopen("/proc/self/status", "r");
    if (!f)
        return -1;
    char line[256];
    long value = -1;
    const size_t n = std::strlen(field);
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, field, n) == 0 && line[n] == ':')
            value = std::atol(line + n + 1);
    std::fclose(f);
    return value;
}

QByteArray readAll(const char *path)
{
    QFile f(QString::fromLocal8Bit(path));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 5 && std::strcmp(argv[1], "verify") == 0) {
        // Mapped rather than copied: the service checks a body already in memory, and the tool
        // reads the file as it hashes it.
        QFile file(QString::fromLocal8Bit(argv[2]));
        if (!file.open(QIODevice::ReadOnly))
            return 2;
        const uchar *mapped = file.map(0, file.size());
        if (!mapped)
            return 2;
        const QByteArray archive = QByteArray::fromRawData(reinterpret_cast<const char *>(mapped), file.size());
        const QString key = QString::fromLatin1(readAll(argv[3]).toBase64());
        const QString signature = QString::fromLatin1(readAll(argv[4]).toBase64());
        try {
            verifyMinisign(archive, key, signature);
        } catch (const UpdateError &e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 1;
        }
        return 0;
    }
    if (argc == 4 && std::strcmp(argv[1], "install") == 0) {
        const long idleRss = statusKiB("VmRSS");
        const long idleHwm = statusKiB("VmHWM");
        try {
            const QByteArray archive = readAll(argv[2]);
            installBundle(archive, locateInstalledBundle(QString::fromLocal8Bit(argv[3])));
        } catch (const UpdateError &e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 1;
        }
        const long peak = statusKiB("VmHWM");
        std::printf("idle-rss-kib %ld\nidle-hwm-kib %ld\npeak-kib %ld\nabove-idle-kib %ld\n", idleRss, idleHwm, peak,
            peak - idleRss);
        return 0;
    }
    std::fprintf(stderr, "usage: bench_update verify <archive> <key> <sig> | install <archive> <executable>\n");
    return 2;
}
