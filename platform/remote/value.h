#pragma once

// The values that travel between the provider and the application server: one value per
// reply, a record of named values per call.

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/datatypes/currency.h"

namespace tarvix::remote {

enum class Kind : std::uint8_t {
    Null,
    Boolean,
    Integer, // fits 32 bits
    LargeInt, // any other 64-bit integer
    Float,
    Currency,
    DateTime,
    Text,
    Bytes,
    Array,
    Record,
    DataSet,
    Error,
};

std::string_view kindName(Kind kind);

using tarvix::Currency;

// Wall-clock milliseconds since 1899-12-30 00:00, so the platform's zero date is 0.
struct DateTime {
    std::int64_t ms = 0;
    friend bool operator==(const DateTime&, const DateTime&) = default;

    static constexpr std::int64_t msPerDay = 86'400'000;
    // From and to the platform's floating date-time (days since 1899-12-30); both throw
    // text::DateTimeError outside the years 1 to 9999.
    static DateTime fromDays(double days);
    double toDays() const;
};

using Bytes = std::vector<std::uint8_t>;

struct ErrorText {
    std::string message;
    friend bool operator==(const ErrorText&, const ErrorText&) = default;
};

class Value;
class Record;
class DataSet;
struct FieldDef;
using Array = std::vector<Value>;

enum class Encoding;

// A dataset whose rows are already written in one encoding (DataSetWriter): it travels as a
// dataset, but only the encoder of that encoding can write it, and asDataSet() refuses it.
struct EncodedDataSet {
    Encoding encoding;
    std::vector<FieldDef> fields;
    std::size_t rowCount = 0;
    // The rows' bytes one piece after the other: a large dataset is never copied whole to grow,
    // and an encoder may give each piece back once it is written.
    std::vector<std::string> rows;
    std::size_t rowBytes() const;
    friend bool operator==(const EncodedDataSet&, const EncodedDataSet&);
};

// Deep-copying owner, so a Value behaves as a plain value however deeply it nests.
template <typename T> class Boxed {
public:
    Boxed()
        : p_(std::make_unique<T>())
    { }
    explicit Boxed(T v)
        : p_(std::make_unique<T>(std::move(v)))
    { }
    Boxed(const Boxed& o)
        : p_(std::make_unique<T>(*o.p_))
    { }
    Boxed(Boxed&&) noexcept = default;
    Boxed& operator=(const Boxed& o)
    {
        if (this != &o)
            p_ = std::make_unique<T>(*o.p_);
        return *this;
    }
    Boxed& operator=(Boxed&&) noexcept = default;
    T& operator*() const { return *p_; }
    T* operator->() const { return p_.get(); }
    friend bool operator==(const Boxed& a, const Boxed& b) { return *a.p_ == *b.p_; }

private:
    std::unique_ptr<T> p_;
};

class WrongKind : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Value {
public:
    Value() = default;
    Value(std::nullptr_t) { }
    Value(bool b)
        : v_(b)
    { }
    Value(int i)
        : v_(std::int64_t {i})
    { }
    Value(std::int64_t i)
        : v_(i)
    { }
    Value(double d)
        : v_(d)
    { }
    Value(Currency c)
        : v_(c)
    { }
    Value(DateTime d)
        : v_(d)
    { }
    Value(std::string s)
        : v_(std::move(s))
    { }
    Value(std::string_view s)
        : v_(std::string(s))
    { }
    Value(const char* s)
        : v_(std::string(s))
    { }
    Value(Bytes b)
        : v_(std::move(b))
    { }
    Value(Array a);
    Value(Record r);
    Value(DataSet d);
    Value(EncodedDataSet d);
    Value(ErrorText e)
        : v_(std::move(e))
    { }

    static Value error(std::string message) { return Value(ErrorText {std::move(message)}); }

    Kind kind() const;
    bool isNull() const { return v_.index() == 0; }
    bool isError() const { return std::holds_alternative<ErrorText>(v_); }
    bool isInteger() const { return std::holds_alternative<std::int64_t>(v_); } // either width

    // Strict accessors: a value of another kind throws WrongKind.
    bool asBoolean() const;
    std::int64_t asInteger() const;
    double asFloat() const;
    Currency asCurrency() const;
    DateTime asDateTime() const;
    const std::string& asText() const;
    const Bytes& asBytes() const;
    const Array& asArray() const;
    Array& asArray();
    const Record& asRecord() const;
    Record& asRecord();
    const DataSet& asDataSet() const;
    DataSet& asDataSet();
    const std::string& errorMessage() const;
    // The encoded form of a dataset DataSetWriter made, null for any other value.
    const EncodedDataSet* encodedDataSet() const;
    EncodedDataSet* encodedDataSet();

    friend bool operator==(const Value& a, const Value& b);

private:
    std::variant<std::monostate, bool, std::int64_t, double, Currency, DateTime, std::string, Bytes, Boxed<Array>,
        Boxed<Record>, Boxed<DataSet>, ErrorText, Boxed<EncodedDataSet>>
        v_;
};

// Named values in insertion order; names compare without regard to ASCII letter case.
class Record {
public:
    using Entry = std::pair<std::string, Value>;

    Record() = default;
    Record(std::initializer_list<Entry> entries);

    // Sets a field, replacing one of the same name in place.
    Record& set(std::string_view name, Value v);
    const Value* find(std::string_view name) const;
    Value* find(std::string_view name);
    bool contains(std::string_view name) const { return find(name) != nullptr; }
    // A missing field reads as Null.
    const Value& operator[](std::string_view name) const;

    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    const std::vector<Entry>& entries() const { return entries_; }
    void reserve(std::size_t n) { entries_.reserve(n); }

    friend bool operator==(const Record&, const Record&);

private:
    std::vector<Entry> entries_;
};

bool equalsNoCase(std::string_view a, std::string_view b);

} // namespace tarvix::remote

// Values hold datasets, so whoever uses a Value gets the complete DataSet too.
#include "platform/remote/dataset.h"
