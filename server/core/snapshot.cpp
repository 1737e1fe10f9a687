/*
 * Turns a dataset into one line of JSON text. SnapshotJson first describes the fields, then walks
 * the rows and has cell convert each value by its kind, with base64 serving the binary ones. The
 * ordered JSON type keeps members in the order they are inserted, which is what preserves the
 * field order.
 */
#include "server/core/snapshot.h"

#include "platform/text/datetime.h"

#include <nlohmann/json.hpp>

namespace tarvix::server {

namespace {

using Json = nlohmann::ordered_json;

std::string base64(const remote::Bytes& bytes)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string r;
    std::size_t i = 0;
    // Three bytes form a 24-bit number, read out as four 6-bit indexes: "Man" becomes "TWFu".
    // Testing i + 2 < size avoids the unsigned wrap that size - 2 would suffer on short input.
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned n = bytes[i] << 16 | bytes[i + 1] << 8 | bytes[i + 2];
        r += {alphabet[n >> 18], alphabet[n >> 12 & 63], alphabet[n >> 6 & 63], alphabet[n & 63]};
    }
    // One byte left over gives two characters and two pads ("M" becomes "TQ=="), two bytes give
    // three and one pad ("Ma" becomes "TWE=").
    if (i + 1 == bytes.size()) {
        const unsigned n = bytes[i] << 16;
        r += {alphabet[n >> 18], alphabet[n >> 12 & 63], '=', '='};
    } else if (i + 2 == bytes.size()) {
        const unsigned n = bytes[i] << 16 | bytes[i + 1] << 8;
        r += {alphabet[n >> 18], alphabet[n >> 12 & 63], alphabet[n >> 6 & 63], '='};
    }
    return r;
}

Json cell(const remote::Value& v)
{
    switch (v.kind()) {
    case remote::Kind::Boolean:
        return v.asBoolean();
    case remote::Kind::Integer:
    case remote::Kind::LargeInt:
        return v.asInteger();
    case remote::Kind::Float:
        return v.asFloat();
    case remote::Kind::Currency:
        // Currency counts ten-thousandths, so 123400 units become 12.34.
        return static_cast<double>(v.asCurrency().units) / 10000.0;
    case remote::Kind::DateTime: {
        const double days = v.asDateTime().toDays();
        // Milliseconds are written only when they are not zero; in these patterns "nn" stands for
        // minutes, since "mm" is the month.
        return text::formatDateTime(v.asDateTime().ms % 1000 ? "yyyy-mm-dd hh:nn:ss.zzz" : "yyyy-mm-dd hh:nn:ss", days);
    }
    case remote::Kind::Text:
        return v.asText();
    case remote::Kind::Bytes:
        return base64(v.asBytes());
    default:
        return nullptr;
    }
}

} // namespace

std::string SnapshotJson(const remote::DataSet& data)
{
    Json fields = Json::array();
    for (const auto& f : data.fields()) {
        Json field {{"name", f.name}, {"type", std::string(remote::fieldTypeName(f.type))}};
        if (f.size > 0)
            field["size"] = f.size;
        if (f.required)
            field["req"] = true;
        fields.push_back(std::move(field));
    }
    // Created as an array explicitly, so a dataset without rows gives [] and not null.
    Json rows = Json::array();
    for (const auto& row : data.rows()) {
        Json object = Json::object();
        // Values are matched to fields by position, so a row needs at least fieldCount() values;
        // if two fields share a name, the later value replaces the earlier one.
        for (std::size_t i = 0; i < data.fieldCount(); ++i)
            object[data.fields()[i].name] = cell(row[i]);
        rows.push_back(std::move(object));
    }
    Json snapshot = Json::object();
    snapshot["/dsfields"] = std::move(fields);
    snapshot["/dsrows"] = std::move(rows);
    // Indent -1 keeps the output on one line, and non-ASCII text stays unescaped. With replace,
    // invalid UTF-8 becomes U+FFFD; the default handler would throw and lose the whole snapshot.
    return snapshot.dump(-1, ' ', false, Json::error_handler_t::replace);
}

} // namespace tarvix::server
