#pragma once

#include "platform/datatypes/currency.h"
#include "platform/text/datetime.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tarvix::dataset {

using Bytes = std::vector<std::uint8_t>;

// One value of any field type, as the platform's variant carries a field value: what AsVariant
// reads, what Locate and Lookup take and answer, what a bulk fill passes in.
class Variant {
public:
    enum class Kind : std::uint8_t { Null, Boolean, Integer, Float, Currency, DateTime, Text, Bytes };

    Variant() = default;
    Variant(std::nullptr_t) { }
    Variant(bool value)
        : v_(value)
    { }
    Variant(int value)
        : v_(std::int64_t {value})
    { }
    Variant(std::int64_t value)
        : v_(value)
    { }
    Variant(double value)
        : v_(value)
    { }
    Variant(tarvix::Currency value)
        : v_(value)
    { }
    Variant(std::string value)
        : v_(std::move(value))
    { }
    Variant(std::string_view value)
        : v_(std::string(value))
    { }
    Variant(const char* value)
        : v_(std::string(value))
    { }
    Variant(dataset::Bytes value)
        : v_(std::move(value))
    { }
    // A date-time is a plain double in the text layer, so it is made by name.
    static Variant dateTime(text::DateTime value);

    Kind kind() const { return static_cast<Kind>(v_.index()); }
    bool isNull() const { return v_.index() == 0; }

    // Strict accessors: a value of another kind throws DataSetError.
    bool asBoolean() const;
    std::int64_t asInteger() const;
    double asFloat() const;
    tarvix::Currency asCurrency() const;
    text::DateTime asDateTime() const;
    const std::string& asText() const;
    const dataset::Bytes& asBytes() const;

    friend bool operator==(const Variant&, const Variant&) = default;

private:
    struct DateTimeValue {
        text::DateTime days = 0;
        friend bool operator==(const DateTimeValue&, const DateTimeValue&) = default;
    };

    std::variant<std::monostate, bool, std::int64_t, double, tarvix::Currency, DateTimeValue, std::string,
        dataset::Bytes>
        v_;
};

std::string_view kindName(Variant::Kind kind);

} // namespace tarvix::dataset
