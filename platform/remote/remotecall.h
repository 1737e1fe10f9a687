#pragma once

// One remote call as it arrives from either encoding.

#include <string>

#include "platform/remote/value.h"

namespace tarvix::remote {

enum class Encoding { MsgPack, XmlRpc };

struct Call {
    std::string function;
    Record params; // parameters by name
    Array positional; // XML-RPC parameters given by position; named by the function group
    bool byPosition = false;
};

} // namespace tarvix::remote
