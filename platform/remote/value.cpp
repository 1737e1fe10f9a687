/*
 * Implements a tagged value, the case-insensitive record built from such values, and day-count
 * conversion for date-times. The typed accessors pass through need, which returns the stored
 * alternative or throws WrongKind and never converts. A dataset can also be held as already
 * encoded row pieces; it reports the same kind as a plain one but is reached only through
 * encodedDataSet.
 */
#include "platform/remote/value.h"

#include <limits>

#include "platform/remote/remotecall.h"
#include "platform/text/datetime.h"
#include "platform/text/textcompare.h"

namespace tarvix::remote {

std::string_view kindName(Kind kind)
{
    switch (kind) {
    case Kind::Null:
        return "Null";
    case Kind::Boolean:
        return "Boolean";
    case Kind::Integer:
        return "Integer";
    case Kind::LargeInt:
        return "LargeInt";
    case Kind::Float:
        return "Float";
    case Kind::Currency:
        return "Currency";
    case Kind::DateTime:
        return "DateTime";
    case Kind::Text:
        return "Text";
    case Kind::Bytes:
        return "Bytes";
    case Kind::Array:
        return "Array";
    case Kind::Record:
        return "Record";
    case Kind::DataSet:
        return "DataSet";
    case Kind::Error:
        return "Error";
    }
    return "?";
}

namespace {
// Day zero for DateTime::ms. It is a local day, so no time zone enters the arithmetic.
constexpr std::chrono::local_days kWireEpoch {std::chrono::year {1899} / 12 / 30};
}

// Subtracting kWireEpoch rebases the count, since chrono local time itself counts from 1970.
DateTime DateTime::fromDays(double days)
{
    return DateTime {(text::toLocalTime(days) - kWireEpoch).count()};
}

double DateTime::toDays() const
{
    return text::fromLocalTime(text::LocalTimeMs {kWireEpoch} + std::chrono::milliseconds {ms});
}

Value::Value(Array a)
    : v_(Boxed<Array>(std::move(a)))
{ }
Value::Value(Record r)
    : v_(Boxed<Record>(std::move(r)))
{ }
Value::Value(DataSet d)
    : v_(Boxed<DataSet>(std::move(d)))
{ }
Value::Value(EncodedDataSet d)
    : v_(Boxed<EncodedDataSet>(std::move(d)))
{ }

std::size_t EncodedDataSet::rowBytes() const
{
    std::size_t n = 0;
    for (const std::string& piece : rows)
        n += piece.size();
    return n;
}

// Compares joined row bytes, so how the rows were cut into pieces does not matter: "ab","c" equals
// "a","bc". The join copies both sides, and runs only once the cheaper fields match.
bool operator==(const EncodedDataSet& a, const EncodedDataSet& b)
{
    const auto whole = [](const EncodedDataSet& d) {
        std::string bytes;
        for (const std::string& piece : d.rows)
            bytes += piece;
        return bytes;
    };
    return a.encoding == b.encoding && a.fields == b.fields && a.rowCount == b.rowCount && whole(a) == whole(b);
}

// Returns null for any other alternative, including a plain DataSet. The pointer refers into this
// Value.
const EncodedDataSet* Value::encodedDataSet() const
{
    const auto* boxed = std::get_if<Boxed<EncodedDataSet>>(&v_);
    return boxed ? &**boxed : nullptr;
}

EncodedDataSet* Value::encodedDataSet()
{
    auto* boxed = std::get_if<Boxed<EncodedDataSet>>(&v_);
    return boxed ? &**boxed : nullptr;
}

Kind Value::kind() const
{
    // The case numbers follow the order of the variant's alternatives, so reordering those means
    // changing this switch.
    switch (v_.index()) {
    case 0:
        return Kind::Null;
    case 1:
        return Kind::Boolean;
    // One stored type yields two kinds by range: 2147483647 is Integer, 2147483648 is LargeInt.
    // asInteger accepts both.
    case 2: {
        const auto i = std::get<std::int64_t>(v_);
        return i >= std::numeric_limits<std::int32_t>::min() && i <= std::numeric_limits<std::int32_t>::max()
            ? Kind::Integer
            : Kind::LargeInt;
    }
    case 3:
        return Kind::Float;
    case 4:
        return Kind::Currency;
    case 5:
        return Kind::DateTime;
    case 6:
        return Kind::Text;
    case 7:
        return Kind::Bytes;
    case 8:
        return Kind::Array;
    case 9:
        return Kind::Record;
    case 10:
        return Kind::DataSet;
    // The encoded form also reports DataSet, so test encodedDataSet() before calling asDataSet(),
    // which throws for it.
    case 12:
        return Kind::DataSet;
    default:
        return Kind::Error;
    }
}

namespace {
template <typename T> const T& need(const auto& v, Kind kind, Kind wanted)
{
    if (const T* p = std::get_if<T>(&v))
        return *p;
    // Checked first because the general message would read "expected DataSet, got DataSet" here.
    if (std::holds_alternative<Boxed<EncodedDataSet>>(v))
        throw WrongKind("a dataset already written for the wire cannot be read as " + std::string(kindName(wanted)));
    throw WrongKind("expected " + std::string(kindName(wanted)) + ", got " + std::string(kindName(kind)));
}
} // namespace

bool Value::asBoolean() const
{
    return need<bool>(v_, kind(), Kind::Boolean);
}
std::int64_t Value::asInteger() const
{
    return need<std::int64_t>(v_, kind(), Kind::Integer);
}
// An integer value throws here too; callers that accept either must check kind() first.
double Value::asFloat() const
{
    return need<double>(v_, kind(), Kind::Float);
}
Currency Value::asCurrency() const
{
    return need<Currency>(v_, kind(), Kind::Currency);
}
DateTime Value::asDateTime() const
{
    return need<DateTime>(v_, kind(), Kind::DateTime);
}
const std::string& Value::asText() const
{
    return need<std::string>(v_, kind(), Kind::Text);
}
const Bytes& Value::asBytes() const
{
    return need<Bytes>(v_, kind(), Kind::Bytes);
}
const Array& Value::asArray() const
{
    return *need<Boxed<Array>>(v_, kind(), Kind::Array);
}
// need returns a const Boxed, so the mutable overloads rely on its dereference giving non-const
// access.
Array& Value::asArray()
{
    return *need<Boxed<Array>>(v_, kind(), Kind::Array);
}
const Record& Value::asRecord() const
{
    return *need<Boxed<Record>>(v_, kind(), Kind::Record);
}
Record& Value::asRecord()
{
    return *need<Boxed<Record>>(v_, kind(), Kind::Record);
}
const DataSet& Value::asDataSet() const
{
    return *need<Boxed<DataSet>>(v_, kind(), Kind::DataSet);
}
DataSet& Value::asDataSet()
{
    return *need<Boxed<DataSet>>(v_, kind(), Kind::DataSet);
}
const std::string& Value::errorMessage() const
{
    return need<ErrorText>(v_, kind(), Kind::Error).message;
}

// The stored alternatives must match before contents are compared, so integer 1 differs from float
// 1.0, and a plain dataset never equals an encoded one.
bool operator==(const Value& a, const Value& b)
{
    return a.v_ == b.v_;
}

bool equalsNoCase(std::string_view a, std::string_view b)
{
    return text::sameText(a, b);
}

// Going through set merges repeated names: "A"=1 then "a"=2 leaves one entry, "A"=2.
Record::Record(std::initializer_list<Entry> entries)
{
    for (const auto& e : entries)
        set(e.first, e.second);
}

// Replacing keeps the entry's position and original spelling; a new name goes to the end.
Record& Record::set(std::string_view name, Value v)
{
    if (Value* existing = find(name)) {
        *existing = std::move(v);
    } else {
        entries_.emplace_back(std::string(name), std::move(v));
    }
    return *this;
}

// Linear scan in insertion order; returns null when the name is absent.
const Value* Record::find(std::string_view name) const
{
    for (const auto& e : entries_)
        if (equalsNoCase(e.first, name))
            return &e.second;
    return nullptr;
}

Value* Record::find(std::string_view name)
{
    for (auto& e : entries_)
        if (equalsNoCase(e.first, name))
            return &e.second;
    return nullptr;
}

// A missing name reads as a shared Null value, so use find to tell absent from stored Null.
const Value& Record::operator[](std::string_view name) const
{
    static const Value null;
    const Value* v = find(name);
    return v ? *v : null;
}

// Order counts here: the same names and values inserted in a different order compare unequal.
bool operator==(const Record& a, const Record& b)
{
    return a.entries_ == b.entries_;
}

} // namespace tarvix::remote
