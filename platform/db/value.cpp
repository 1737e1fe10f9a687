/*
 * Converts a database cell to the type a caller asks for: each accessor tries the variant's
 * alternatives in turn and returns at the first match. The number and text accessors fall back to
 * zero or an empty result, while asBlob throws. It also builds the message of TranslationError.
 */
#include "platform/db/value.h"

#include "platform/db/dberror.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>

namespace tarvix::db {

std::int64_t Value::asInteger() const
{
    if (auto* i = std::get_if<std::int64_t>(&v_))
        return *i;
    if (auto* d = std::get_if<double>(&v_))
        return static_cast<std::int64_t>(*d);
    // Parsing stops at the first character that is no digit: "12.7" gives 12, "abc" gives 0.
    if (auto* s = std::get_if<std::string>(&v_))
        return std::strtoll(s->c_str(), nullptr, 10);
    return 0;
}

double Value::asFloat() const
{
    if (auto* i = std::get_if<std::int64_t>(&v_))
        return static_cast<double>(*i);
    if (auto* d = std::get_if<double>(&v_))
        return *d;
    if (auto* s = std::get_if<std::string>(&v_))
        return std::strtod(s->c_str(), nullptr);
    return 0;
}

std::string Value::asText() const
{
    if (auto* s = std::get_if<std::string>(&v_))
        return *s;
    if (auto* i = std::get_if<std::int64_t>(&v_))
        return std::to_string(*i);
    if (auto* d = std::get_if<double>(&v_)) {
        char buf[32];
        // Writes the shortest digits that read back as the same double, whatever the locale; 32
        // characters are enough for any double.
        auto r = std::to_chars(buf, buf + sizeof buf, *d);
        return std::string(buf, r.ptr);
    }
    if (auto* b = std::get_if<Blob>(&v_))
        return std::string(b->begin(), b->end());
    return {};
}

std::string_view Value::textView() const
{
    // The view points into this Value, so it must not outlive it or a change to it.
    if (auto* s = std::get_if<std::string>(&v_))
        return *s;
    return {};
}

const Blob& Value::asBlob() const
{
    if (auto* b = std::get_if<Blob>(&v_))
        return *b;
    throw DbError(DbError::Kind::Usage, "value is not a blob");
}

TranslationError::TranslationError(std::string construct, std::size_t offset, const std::string& detail)
    : DbError(Kind::Translation,
        "unsupported SQL: " + construct + " at offset " + std::to_string(offset)
            + (detail.empty() ? "" : " (" + detail + ")"))
    , construct_(std::move(construct))
    , offset_(offset)
{ }

} // namespace tarvix::db
