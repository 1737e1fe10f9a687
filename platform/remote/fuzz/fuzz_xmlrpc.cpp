// Any body given to the XML-RPC decoders either decodes or is refused with DecodeError.

#include <cstdint>

#include "platform/remote/xmlrpccodec.h"

using namespace tarvix::remote;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    try {
        const Call c = decodeXmlRpcCall(body);
        decodeXmlRpcCall(encodeXmlRpcCall(c));
    } catch (const DecodeError&) { }
    try {
        const Value v = decodeXmlRpcResponse(body);
        decodeXmlRpcResponse(encodeXmlRpcResponse(v));
    } catch (const DecodeError&) { }
    return 0;
}
