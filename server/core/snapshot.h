#pragma once

#include "platform/remote/dataset.h"

#include <string>

namespace tarvix::server {

// A dataset as the JSON of a deletion snapshot: {"/dsfields": [{"name", "type", "size" when set,
// "req" when set}, ...], "/dsrows": [{field: value, ...}, ...]}, members in field order.
// Date-times are "yyyy-mm-dd hh:nn:ss" (".zzz" with milliseconds), currency a number, bytes
// base64, Null null.
std::string SnapshotJson(const remote::DataSet& data);

} // namespace tarvix::server
