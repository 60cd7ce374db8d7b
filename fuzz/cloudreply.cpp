// An answer body from the cloud service, read as a JSON object, and what pairing reads from it.
#include "common.h"

#include "cloud/cloudapi.h"
#include "cloud/pairing.h"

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
    (void)Pairing::readDeadline(object->value(QLatin1String("expiresAt")));
    const int interval = Pairing::signInInterval(object->value(QLatin1String("intervalMs")));
    FUZZ_CHECK(interval >= Pairing::SignInIntervalFloorMs);
    const PairingResult grant = Pairing::readGrant(*object);
    FUZZ_CHECK(grant.grant.has_value() != grant.failure.has_value());
    return 0;
}
