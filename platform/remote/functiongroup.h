#pragma once

// The table of remote functions a server publishes: name -> parameter names and handler.
// Whatever a handler does, a call ends in exactly one value.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/remote/remotecall.h"
#include "platform/remote/value.h"

namespace tarvix::remote {

// What the HTTP layer knows about the caller, for handlers that want it.
struct CallContext {
    Encoding encoding = Encoding::MsgPack;
    std::string remoteAddress;
    std::string session; // the caller's session token (header or cookie), "" when it sent none
    std::string sessionUser; // set by the gate: whose session it is
    std::string replySession; // set by a handler to hand the caller a session
    bool endSession = false; // set by a handler: the caller is to forget its session
};

// The parameters of one call. A missing or Null parameter reads as "", 0, False or an empty
// byte stream or dataset; a parameter of a kind that cannot stand for the one asked throws.
class Params {
public:
    explicit Params(const Record& record)
        : record_(record)
    { }

    const Value& value(std::string_view name) const { return record_[name]; }
    std::string text(std::string_view name) const;
    std::int64_t integer(std::string_view name) const;
    bool boolean(std::string_view name) const;
    Bytes bytes(std::string_view name) const;
    DataSet dataSet(std::string_view name) const;
    const Record& record() const { return record_; }

private:
    const Record& record_;
};

using Handler = std::function<Value(const Params&, CallContext&)>;
// Asked before any call runs, with the function's name as the caller wrote it: a value answered
// here is the call's reply and nothing of the call runs.
using Gate = std::function<std::optional<Value>(std::string_view function, CallContext&)>;

class FunctionGroup {
public:
    // paramNames give the order of positional XML-RPC parameters.
    void add(std::string name, std::vector<std::string> paramNames, Handler handler);
    bool contains(std::string_view name) const { return find(name) != nullptr; }
    // Set before the group serves calls.
    void setGate(Gate gate) { gate_ = std::move(gate); }
    const Gate& gate() const { return gate_; }

    // Never throws: a refusal of the gate, an unknown name, bad parameters or a handler's exception
    // become an Error value.
    Value execute(const Call& call, CallContext& context) const;

private:
    struct Entry {
        std::string name;
        std::vector<std::string> paramNames;
        Handler handler;
    };
    const Entry* find(std::string_view name) const;

    std::vector<Entry> entries_;
    Gate gate_;
};

} // namespace tarvix::remote
