#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tarvix::db {

using Blob = std::vector<std::uint8_t>;

// One cell or argument as the database hands it over: NULL, integer, float, text (UTF-8) or bytes.
class Value {
public:
    Value() = default;
    Value(std::nullptr_t) { }
    Value(int v)
        : v_(static_cast<std::int64_t>(v))
    { }
    Value(std::int64_t v)
        : v_(v)
    { }
    Value(double v)
        : v_(v)
    { }
    Value(std::string v)
        : v_(std::move(v))
    { }
    Value(const char* v)
        : v_(std::string(v))
    { }
    Value(Blob v)
        : v_(std::move(v))
    { }

    bool isNull() const { return std::holds_alternative<std::monostate>(v_); }
    bool isInteger() const { return std::holds_alternative<std::int64_t>(v_); }
    bool isFloat() const { return std::holds_alternative<double>(v_); }
    bool isText() const { return std::holds_alternative<std::string>(v_); }
    bool isBlob() const { return std::holds_alternative<Blob>(v_); }

    std::int64_t asInteger() const; // numbers convert; text is parsed; NULL is 0
    double asFloat() const;
    std::string asText() const; // numbers are written in decimal; NULL is ""
    const Blob& asBlob() const; // only for blobs
    std::string_view textView() const; // a text without a copy; empty for other values

    bool operator==(const Value& other) const { return v_ == other.v_; }

private:
    std::variant<std::monostate, std::int64_t, double, std::string, Blob> v_;
};

} // namespace tarvix::db
