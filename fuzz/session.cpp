// The session file: read strictly, and a record that was read and may be stored reads back as
// itself.
#include "common.h"

#include "host/jsonreader.h"
#include "host/session.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    kestrapFuzzQuiet();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray text = fuzzBytes(data, size);
    const Result<JsonObjectText> object = JsonReader::readObject(text);
    const Result<Session> session = Session::fromFileText(text);
    // The session reader is the object reader plus checks of the six keys.
    if (!object.ok)
        FUZZ_CHECK(!session.ok);
    if (!session.ok) {
        FUZZ_CHECK(!session.error.isEmpty());
        return 0;
    }
    if (!session.value.checkStorable().ok)
        return 0;
    const Result<Session> again = Session::fromFileText(session.value.toFileText());
    FUZZ_CHECK(again.ok);
    FUZZ_CHECK(again.value == session.value);
    const Result<Session> fromJson = Session::fromJson(session.value.toJson());
    FUZZ_CHECK(fromJson.ok && fromJson.value == session.value);
    return 0;
}
