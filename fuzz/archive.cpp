// An update archive, unpacked into a fresh folder: whatever it holds, nothing lands beside that
// folder.
#include "common.h"

#include "host/update/archive.h"
#include "host/update/manifest.h"

#include <QDir>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    kestrapFuzzQuiet();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir root;
    FUZZ_CHECK(root.isValid());
    const QString destination = root.filePath(QStringLiteral("unpacked"));
    QDir(destination).removeRecursively();
    FUZZ_CHECK(QDir().mkdir(destination));
    // Small cap: an archive that inflates beyond it is refused, so memory stays bounded.
    try {
        unpackArchive(fuzzBytes(data, size), destination, 1 << 20);
    } catch (const UpdateError &error) {
        FUZZ_CHECK(!error.text().isEmpty());
    }
    const QStringList beside =
        QDir(root.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    FUZZ_CHECK(beside == QStringList{QStringLiteral("unpacked")});
    QDir(destination).removeRecursively();
    return 0;
}
