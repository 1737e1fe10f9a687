#pragma once

// Our own encoding (Content-Type application/x-msgpack): MessagePack inside the body framing.
// Value kinds map to MessagePack types; DateTime, Array, Error and Currency are ext types 1-4.

#include <string>
#include <string_view>
#include <vector>

#include "platform/remote/framing.h"
#include "platform/remote/limits.h"
#include "platform/remote/remotecall.h"
#include "platform/remote/value.h"

namespace tarvix::remote {

inline constexpr std::string_view kMsgPackContentType = "application/x-msgpack";

class DataSetSink;

enum class ExtType : std::int8_t { DateTime = 1, Array = 2, Error = 3, Currency = 4 };

std::string encodeMsgPackValue(const Value& value);
// The same bytes; a dataset's rows are given back piece by piece as they are written, so a large
// reply is not held twice, encoded and compressed.
std::string encodeMsgPackValue(Value&& value, Compression compression = Compression::FromThreshold);
// The same bytes in pieces to be sent one after the other: uncompressed, a dataset's rows as
// they were written (EncodedDataSet) are moved in, not copied into one string.
std::vector<std::string> encodeMsgPackPieces(Value&& value, Compression compression);
// With rows, every dataset's rows go to it as they are decoded and the value's datasets keep
// their fields alone; should decoding fail, what the sink received is to be thrown away.
Value decodeMsgPackValue(std::string_view body, const DecodeLimits& limits = {}, DataSetSink* rows = nullptr);

std::string encodeMsgPackCall(const Call& call);
Call decodeMsgPackCall(std::string_view body, const DecodeLimits& limits = {});

} // namespace tarvix::remote
