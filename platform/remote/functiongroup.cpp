/*
 * Runs a remote function by name and turns its failures into Error replies. A call passes the
 * gate, is looked up without regard to case, and has positional values put under their registered
 * names, so handlers see named parameters either way. Handlers read them through the typed getters
 * of Params, which accept a few related kinds, take Null as the type's empty value and throw for
 * the rest; execute catches that throw and replies with its message.
 */
#include "platform/remote/functiongroup.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

namespace tarvix::remote {

namespace {
[[noreturn]] void badKind(std::string_view name)
{
    throw std::invalid_argument("参数类型不正确：" + std::string(name));
}
} // namespace

std::string Params::text(std::string_view name) const
{
    const Value& v = value(name);
    switch (v.kind()) {
    case Kind::Null:
        return {};
    case Kind::Text:
        return v.asText();
    case Kind::Integer:
    case Kind::LargeInt:
        return std::to_string(v.asInteger());
    default:
        badKind(name);
    }
}

std::int64_t Params::integer(std::string_view name) const
{
    const Value& v = value(name);
    switch (v.kind()) {
    case Kind::Null:
        return 0;
    case Kind::Integer:
    case Kind::LargeInt:
        return v.asInteger();
    case Kind::Boolean:
        return v.asBoolean() ? 1 : 0;
    case Kind::Float: {
        const double d = v.asFloat();
        // NaN fails the first test, since it equals nothing, and infinities fail the second. The
        // bound lies below 2^63 (about 9.22e18), so the cast cannot overflow: 3.0 gives 3, while
        // 3.5 is refused.
        if (d != std::trunc(d) || std::fabs(d) > 9.0e18)
            badKind(name);
        return static_cast<std::int64_t>(d);
    }
    case Kind::Text: {
        std::string_view s = v.asText();
        while (!s.empty() && s.front() == ' ')
            s.remove_prefix(1);
        while (!s.empty() && s.back() == ' ')
            s.remove_suffix(1);
        if (s.empty())
            return 0;
        std::int64_t i = 0;
        const auto r = std::from_chars(s.data(), s.data() + s.size(), i);
        // The whole text must be one number in range: " 12 " gives 12 once its spaces are gone,
        // while "12a", "+12" and a value beyond 64 bits are refused.
        if (r.ec != std::errc() || r.ptr != s.data() + s.size())
            badKind(name);
        return i;
    }
    default:
        badKind(name);
    }
}

bool Params::boolean(std::string_view name) const
{
    const Value& v = value(name);
    switch (v.kind()) {
    case Kind::Null:
        return false;
    case Kind::Boolean:
        return v.asBoolean();
    case Kind::Integer:
    case Kind::LargeInt:
        return v.asInteger() != 0;
    case Kind::Text: {
        // Spaces are not trimmed here as they are for integers, so " 1" is refused, as is a number
        // other than 0 or 1 written as text.
        const std::string& s = v.asText();
        if (s.empty() || s == "0" || equalsNoCase(s, "false"))
            return false;
        if (s == "1" || equalsNoCase(s, "true"))
            return true;
        badKind(name);
    }
    default:
        badKind(name);
    }
}

Bytes Params::bytes(std::string_view name) const
{
    const Value& v = value(name);
    switch (v.kind()) {
    case Kind::Null:
        return {};
    case Kind::Bytes:
        return v.asBytes();
    case Kind::Text:
        // The text's bytes are taken as they stand, with no decoding.
        return Bytes(v.asText().begin(), v.asText().end());
    default:
        badKind(name);
    }
}

DataSet Params::dataSet(std::string_view name) const
{
    const Value& v = value(name);
    if (v.isNull())
        return {};
    if (v.kind() != Kind::DataSet)
        badKind(name);
    return v.asDataSet();
}

void FunctionGroup::add(std::string name, std::vector<std::string> paramNames, Handler handler)
{
    // The lookup ignores case, so names that differ only in case clash too; otherwise the later
    // one could never be reached.
    if (find(name))
        throw std::logic_error("remote function registered twice: " + name);
    entries_.push_back(Entry {std::move(name), std::move(paramNames), std::move(handler)});
}

const FunctionGroup::Entry* FunctionGroup::find(std::string_view name) const
{
    for (const Entry& e : entries_)
        if (equalsNoCase(e.name, name))
            return &e;
    return nullptr;
}

namespace {

// An Error reply carries at most this much of its message: a message may quote the caller's own
// text (a statement, a name), and a hostile caller's megabytes are not sent back.
constexpr std::size_t kMaxErrorText = 1024;

Value errorReply(std::string message)
{
    if (message.size() > kMaxErrorText) {
        std::size_t cut = kMaxErrorText;
        // UTF-8 continuation bytes have the form 10xxxxxx. If a three-byte character starts at
        // byte 1023, byte 1024 is a continuation, so cut steps back to 1023 and the whole
        // character is dropped. The ellipsis is added on top of the limit.
        while (cut > 0 && (static_cast<unsigned char>(message[cut]) & 0xC0) == 0x80)
            --cut; // not inside a character
        message.resize(cut);
        message += "…";
    }
    return Value::error(std::move(message));
}

} // namespace

Value FunctionGroup::execute(const Call& call, CallContext& context) const
{
    // Asked before the lookup, so a refused caller gets the same treatment whether or not the
    // function exists. A gate that throws a standard exception also refuses: the handler is not
    // run.
    if (gate_) {
        try {
            if (std::optional<Value> refused = gate_(call.function, context))
                return std::move(*refused);
        } catch (const std::exception& ex) {
            return errorReply(ex.what());
        }
    }
    const Entry* e = find(call.function);
    if (!e)
        return errorReply("远程函数不存在：" + call.function);
    try {
        if (call.byPosition) {
            // Fewer values than names are accepted: with three names and two values, the first two
            // are set and the third stays out of the record. More would index past the names.
            if (call.positional.size() > e->paramNames.size())
                return errorReply("参数个数不正确：" + call.function);
            Record named;
            for (std::size_t i = 0; i < call.positional.size(); ++i)
                named.set(e->paramNames[i], call.positional[i]);
            return e->handler(Params(named), context);
        }
        return e->handler(Params(call.params), context);
    } catch (const std::exception& ex) {
        return errorReply(ex.what());
    } catch (...) {
        return errorReply("远程函数执行失败：" + call.function);
    }
}

} // namespace tarvix::remote
