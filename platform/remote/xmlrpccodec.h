#pragma once

// XML-RPC, accepted on the same path for clients in other languages. Records are structs;
// a dataset is a struct of exactly the members "/dsfields" and "/dsrows"; an Error reply is
// a fault. Date-times carry whole seconds.

#include <string>
#include <string_view>

#include "platform/remote/limits.h"
#include "platform/remote/remotecall.h"
#include "platform/remote/value.h"

namespace tarvix::remote {

inline constexpr std::string_view kXmlContentType = "text/xml; charset=utf-8";

// True for an XML content type or a body that opens as XML.
bool looksLikeXmlRpc(std::string_view contentType, std::string_view body);

std::string encodeXmlRpcCall(const Call& call);
// contentType may name a charset; GBK, GB2312 and GB18030 bodies are converted to UTF-8 first.
Call decodeXmlRpcCall(std::string_view body, std::string_view contentType = {}, const DecodeLimits& limits = {});

std::string encodeXmlRpcResponse(const Value& value);
Value decodeXmlRpcResponse(std::string_view body, std::string_view contentType = {}, const DecodeLimits& limits = {});

} // namespace tarvix::remote
