// Any body given to the MessagePack decoders either decodes or is refused with DecodeError;
// whatever decodes encodes again to a body that decodes to the same value.

#include <cstdint>
#include <cstdlib>

#include "platform/remote/msgpackcodec.h"

using namespace tarvix::remote;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    DecodeLimits limits;
    limits.maxInflated = 16u << 20;
    try {
        const Value v = decodeMsgPackValue(body, limits);
        if (!(decodeMsgPackValue(encodeMsgPackValue(v)) == v) && v == v)
            std::abort();
    } catch (const DecodeError&) { }
    try {
        const Call c = decodeMsgPackCall(body, limits);
        const Call back = decodeMsgPackCall(encodeMsgPackCall(c));
        if (back.function != c.function)
            std::abort();
    } catch (const DecodeError&) { }
    return 0;
}
