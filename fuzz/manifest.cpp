// The update endpoint's answer: the manifest, the version inside it and its date.
#include "common.h"

#include "host/update/manifest.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    kestrapFuzzQuiet();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body = fuzzBytes(data, size);
    static const QStringList keys = {QStringLiteral("linux-x86_64-portable"), QStringLiteral("linux-x86_64")};
    try {
        const UpdateRelease release = parseUpdateManifest(body, keys);
        // An offered release names a version that reads back as itself and a place to fetch;
        // an empty signature is left to the signature check, which refuses it.
        const std::optional<SemVer> version = SemVer::parse(release.version);
        FUZZ_CHECK(version.has_value());
        FUZZ_CHECK(release.url.isValid());
        FUZZ_CHECK(release.platformKey.isEmpty() || keys.contains(release.platformKey));
    } catch (const UpdateError &error) {
        FUZZ_CHECK(!error.text().isEmpty());
    }
    // The pieces on their own, for text that never gets past the manifest's shape.
    const QString text = QString::fromUtf8(body);
    QString why;
    if (!SemVer::parse(text, &why))
        FUZZ_CHECK(!why.isEmpty());
    (void)rfc3339Error(text);
    return 0;
}
