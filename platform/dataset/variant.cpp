/*
 * Implements the strict reading side of Variant: each accessor hands out the stored value only if
 * the kind matches exactly, and otherwise throws an error naming both kinds. Nothing is converted,
 * so asFloat() on the integer 1 throws.
 */
#include "platform/dataset/variant.h"

#include "platform/dataset/dataseterror.h"

#include <array>

namespace tarvix::dataset {

namespace {

// The type T alone decides the match; have and want serve only the message. The reference points
// into the variant and lives no longer than its value.
template <typename T, typename V> const T& need(const V& v, Variant::Kind have, Variant::Kind want)
{
    if (const T* p = std::get_if<T>(&v))
        return *p;
    throw DataSetError("变体值是" + std::string(kindName(have)) + "，不是" + std::string(kindName(want)));
}

} // namespace

// The names must stand in the order of Kind.
std::string_view kindName(Variant::Kind kind)
{
    static constexpr std::array<std::string_view, 8> names
        = {"Null", "Boolean", "Integer", "Float", "Currency", "DateTime", "Text", "Bytes"};
    return names.at(static_cast<std::size_t>(kind));
}

Variant Variant::dateTime(text::DateTime value)
{
    Variant v;
    v.v_ = DateTimeValue {value};
    return v;
}

bool Variant::asBoolean() const
{
    return need<bool>(v_, kind(), Kind::Boolean);
}

std::int64_t Variant::asInteger() const
{
    return need<std::int64_t>(v_, kind(), Kind::Integer);
}

double Variant::asFloat() const
{
    return need<double>(v_, kind(), Kind::Float);
}

tarvix::Currency Variant::asCurrency() const
{
    return need<tarvix::Currency>(v_, kind(), Kind::Currency);
}

text::DateTime Variant::asDateTime() const
{
    return need<DateTimeValue>(v_, kind(), Kind::DateTime).days;
}

const std::string& Variant::asText() const
{
    return need<std::string>(v_, kind(), Kind::Text);
}

const Bytes& Variant::asBytes() const
{
    return need<Bytes>(v_, kind(), Kind::Bytes);
}

} // namespace tarvix::dataset
