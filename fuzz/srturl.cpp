// SRT read URLs from OBS input settings and from the cloud: the input is "<new URL>\n<old URL>".
#include "common.h"

#include "relay/srturl.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    kestrapFuzzQuiet();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString input = QString::fromUtf8(fuzzBytes(data, size));
    const qsizetype split = input.indexOf(QLatin1Char('\n'));
    const QString a = split < 0 ? input : input.left(split);
    const QString b = split < 0 ? QString() : input.mid(split + 1);

    const std::optional<SrtAddress> parsed = parseSrtUrl(QJsonValue(a));
    if (parsed) {
        FUZZ_CHECK(parsed->host == parsed->host.toLower());
        // Every address with a stream id is the same relay and stream as itself.
        if (!parsed->streamid.isEmpty()) {
            FUZZ_CHECK(isSameRelay(QJsonValue(a), QJsonValue(a)));
            FUZZ_CHECK(isSameStream(QJsonValue(a), QJsonValue(a)));
        }
    }
    (void)isSameRelay(QJsonValue(a), QJsonValue(b));
    (void)isSameStream(QJsonValue(a), QJsonValue(b));
    const QString merged = mergeRelayUrl(a, QJsonValue(b));
    // The new URL's own stream survives the merge.
    if (parsed && !parsed->streamid.isEmpty()) {
        const std::optional<SrtAddress> after = parseSrtUrl(QJsonValue(merged));
        if (!after || after->streamid != parsed->streamid)
            std::fprintf(stderr, "new: %s\nmerged: %s\nstream id before: %s\nafter: %s\n", qPrintable(a),
                qPrintable(merged), qPrintable(parsed->streamid), after ? qPrintable(after->streamid) : "(none)");
        FUZZ_CHECK(after && after->streamid == parsed->streamid);
    }
    return 0;
}
