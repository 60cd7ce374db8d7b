// A message from the OBS server, read as the client reads it before acting on it.
#include "common.h"

#include "obs/obsframe.h"

#include <QJsonValue>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    kestrapFuzzQuiet();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const ObsFrame frame = readObsFrame(QString::fromUtf8(fuzzBytes(data, size)));
    if (frame.dropped) {
        FUZZ_CHECK(frame.op == -1 && frame.data.isEmpty());
        return 0;
    }
    // What the client looks at next in each kind of message.
    (void)frame.data.value(QLatin1String("eventType")).toString();
    (void)frame.data.value(QLatin1String("eventData"));
    (void)frame.data.value(QLatin1String("requestId")).toString();
    (void)frame.data.value(QLatin1String("requestStatus")).toObject().value(QLatin1String("code")).toInt();
    (void)frame.data.value(QLatin1String("authentication")).toObject().value(QLatin1String("salt")).toString();
    return 0;
}
