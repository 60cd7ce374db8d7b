// An HTTP answer as it comes off a connection, read whole and cut in two at a point the input
// picks: both must read the same, and nothing may grow past the caps. Its Location, where there
// is one, is followed from an http and an https request: a redirect never leaves TLS by a path,
// and its request target is always one a request line can carry.
#include "common.h"

#include "cloud/rawget.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    kestrapFuzzQuiet();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const size_t cut = (size_t(data[0]) << 8 | data[1]) % (size - 1);
    const QByteArray answer = fuzzBytes(data + 2, size - 2);

    HttpResponseReader whole;
    whole.feed(answer);
    whole.finish();
    HttpResponseReader split;
    split.feed(QByteArrayView(answer).first(qsizetype(cut)));
    split.feed(QByteArrayView(answer).sliced(qsizetype(cut)));
    split.finish();

    FUZZ_CHECK(whole.state() != HttpResponseReader::State::NeedMore);
    FUZZ_CHECK(split.state() == whole.state());
    FUZZ_CHECK(split.status() == whole.status());
    FUZZ_CHECK(split.body() == whole.body());
    FUZZ_CHECK(split.error() == whole.error());
    FUZZ_CHECK(whole.body().size() <= HttpResponseReader::MaxBodyBytes);
    FUZZ_CHECK(whole.state() != HttpResponseReader::State::Done || (whole.status() >= 200 && whole.status() <= 599));
    FUZZ_CHECK((whole.state() == HttpResponseReader::State::Failed) == !whole.error().isEmpty());
    FUZZ_CHECK(split.location() == whole.location());

    if (!whole.location().isEmpty()) {
        for (const char *from : {"http://127.0.0.1:8080/api/link/init?code=1", "https://127.0.0.1/a/b?c"}) {
            const std::optional<RawGetTarget> here = RawGetTarget::fromUrl(QString::fromLatin1(from));
            FUZZ_CHECK(here.has_value());
            const std::optional<RawGetTarget> next = here->redirectedTo(whole.location());
            if (!next)
                continue;
            FUZZ_CHECK(next->requestTarget.startsWith('/'));
            for (const char c : next->requestTarget)
                FUZZ_CHECK(static_cast<unsigned char>(c) > 0x20 && static_cast<unsigned char>(c) < 0x7F && c != '#');
            FUZZ_CHECK(!next->host.isEmpty());
            if (!whole.location().trimmed().startsWith("//") && whole.location().trimmed().startsWith('/'))
                FUZZ_CHECK(next->tls == here->tls && next->host == here->host && next->port == here->port);
        }
    }
    return 0;
}
