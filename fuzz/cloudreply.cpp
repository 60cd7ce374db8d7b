// An answer body from the cloud service, read as a JSON object.
#include "common.h"

#include "cloud/cloudapi.h"

#include <QJsonArray>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    kestrapFuzzQuiet();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    CloudReply reply;
    reply.status = 200;
    reply.body = fuzzBytes(data, size);
    const std::optional<QJsonObject> object = reply.json();
    FUZZ_CHECK(reply.jsonOrEmpty() == object.value_or(QJsonObject{}));
    if (!object)
        return 0;
    // The members the link's readers take from an answer.
    for (const QJsonValue &command : object->value(QLatin1String("commands")).toArray())
        (void)command.toString();
    (void)object->value(QLatin1String("expiresAt")).toVariant();
    (void)object->value(QLatin1String("intervalMs")).toDouble();
    (void)object->value(QLatin1String("error")).toString();
    return 0;
}
