// One install in a process of its own: update-install-child <executable> <archive>. Exits 0 when
// the new bundle is in place, 1 with the failure text on standard error otherwise.
#include "host/update/installer.h"
#include "host/update/manifest.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    QFile archive(QString::fromLocal8Bit(argv[2]));
    if (!archive.open(QIODevice::ReadOnly))
        return 2;
    try {
        installBundle(archive.readAll(), locateInstalledBundle(QString::fromLocal8Bit(argv[1])));
    } catch (const UpdateError &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
