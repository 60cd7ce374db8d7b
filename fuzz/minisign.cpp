// minisign key and signature texts, as they come from the build and from the update manifest:
// the input is "<public key Base64>\n<signature Base64>\n<data>".
#include "common.h"

#include "host/update/manifest.h"
#include "host/update/minisign.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    kestrapFuzzQuiet();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = fuzzBytes(data, size);
    const qsizetype first = input.indexOf('\n');
    const qsizetype second = first < 0 ? -1 : input.indexOf('\n', first + 1);
    const QByteArray key = first < 0 ? input : input.left(first);
    const QByteArray signature = second < 0 ? input.mid(first + 1) : input.mid(first + 1, second - first - 1);
    const QByteArray signedData = second < 0 ? QByteArray() : input.mid(second + 1);
    try {
        verifyMinisign(signedData, QString::fromLatin1(key), QString::fromLatin1(signature));
    } catch (const UpdateError &error) {
        FUZZ_CHECK(!error.text().isEmpty());
    }
    try {
        const QByteArray decoded = decodeBase64Strict(input);
        // Strict Base64 has one spelling per value.
        FUZZ_CHECK(decoded.toBase64() == input);
    } catch (const UpdateError &error) {
        FUZZ_CHECK(!error.text().isEmpty());
    }
    return 0;
}
