/*
 * Reads an XML data packet into a client dataset, or picks the reader for a file by its first
 * bytes. The bytes become UTF-8 where needed, the XML gives the field definitions, and each row's
 * attributes are converted by field type. Everything is built in a separate dataset first, and the
 * caller's dataset is touched only after that has succeeded. Problems found on the way are thrown
 * as DataSetError.
 */
#include "platform/dataset/xmldatapacket.h"

#include "platform/dataset/dataseterror.h"
#include "platform/text/datetime.h"
#include "platform/text/encoding.h"
#include "platform/text/numbertext.h"
#include "platform/text/textcompare.h"

#include <pugixml.hpp>

#include <fstream>
#include <iterator>
#include <optional>
#include <regex>

namespace tarvix::dataset {

namespace {

// Type names match without regard to case. A missing or unknown type falls through to String, so
// such a field still loads as text.
FieldType typeOf(std::string_view type, std::string_view subtype)
{
    using text::sameText;
    if (sameText(type, "string"))
        return FieldType::String;
    if (sameText(type, "string.uni"))
        return FieldType::WideString;
    if (sameText(type, "i1") || sameText(type, "i2"))
        return FieldType::SmallInt;
    if (sameText(type, "i4") || sameText(type, "ui1") || sameText(type, "ui2") || sameText(type, "ui4"))
        return FieldType::Integer;
    if (sameText(type, "i8"))
        return FieldType::LargeInt;
    if (sameText(type, "r4") || sameText(type, "r8"))
        return FieldType::Float;
    if (sameText(type, "fixed") || sameText(type, "fixedFMT"))
        return FieldType::BCD;
    if (sameText(type, "boolean"))
        return FieldType::Boolean;
    if (sameText(type, "date"))
        return FieldType::Date;
    if (sameText(type, "time"))
        return FieldType::Time;
    if (sameText(type, "dateTime") || sameText(type, "SQLdateTime"))
        return FieldType::DateTime;
    if (sameText(type, "bin.hex"))
        return sameText(subtype, "Text") || sameText(subtype, "WideText") ? FieldType::Memo : FieldType::Blob;
    return FieldType::String;
}

// Reads exactly count decimal digits and refuses blanks and signs. digits("20260305", 4, 2) gives
// 3. A text that ends too early throws as well.
int digits(std::string_view text, std::size_t at, std::size_t count)
{
    if (at + count > text.size())
        throw DataSetError("日期格式不正确：" + std::string(text));
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            throw DataSetError("日期格式不正确：" + std::string(text));
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// "hh:nn:ss" optionally followed by milliseconds.
void readTime(std::string_view text, std::size_t at, text::DateTimeParts& parts)
{
    // The offsets step over the one-character separators. For "10:20:30500" at 0 the parts are 10,
    // 20 and 30, and the rest from offset 8 gives 500 milliseconds.
    parts.hour = digits(text, at, 2);
    parts.minute = digits(text, at + 3, 2);
    parts.second = digits(text, at + 6, 2);
    const std::size_t ms = at + 8;
    if (text.size() > ms)
        parts.millisecond = digits(text, ms, std::min<std::size_t>(3, text.size() - ms));
}

// Converts one attribute by its field type. Numbers and dates that cannot be read throw, while a
// Boolean is true only for TRUE in any case and false for other text. Types without a case of
// their own keep the text as it is.
Variant valueOf(FieldType type, std::string_view value)
{
    switch (type) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt:
        if (auto n = text::tryParseInteger(value))
            return Variant(*n);
        throw DataSetError("不是整数：" + std::string(value));
    case FieldType::Float:
    case FieldType::BCD:
        if (auto f = text::tryParseFloat(value))
            return Variant(*f);
        throw DataSetError("不是数值：" + std::string(value));
    case FieldType::Boolean:
        return Variant(text::sameText(value, "TRUE"));
    case FieldType::Date: {
        text::DateTimeParts parts;
        parts.year = digits(value, 0, 4);
        parts.month = digits(value, 4, 2);
        parts.day = digits(value, 6, 2);
        return Variant::dateTime(text::encodeDateTime(parts));
    }
    case FieldType::Time: {
        text::DateTimeParts parts;
        readTime(value, 0, parts);
        return Variant::dateTime(text::encodeDateTime(parts));
    }
    case FieldType::DateTime: {
        text::DateTimeParts parts;
        parts.year = digits(value, 0, 4);
        parts.month = digits(value, 4, 2);
        parts.day = digits(value, 6, 2);
        // Offset 8 holds the T, so a time is read only if something follows it. With "20260305"
        // alone the time parts keep their defaults.
        if (value.size() > 9)
            readTime(value, 9, parts);
        return Variant::dateTime(text::encodeDateTime(parts));
    }
    default:
        return Variant(std::string(value));
    }
}

// The text as UTF-8: a declared encoding other than UTF-8 or UTF-16 is taken as GB18030.
std::string asUtf8(std::string_view bytes)
{
    // A UTF-16 byte order mark settles the encoding, so the bytes pass unchanged and the XML
    // parser detects it by itself.
    if (bytes.size() >= 2 && ((bytes[0] == '\xff' && bytes[1] == '\xfe') || (bytes[0] == '\xfe' && bytes[1] == '\xff')))
        return std::string(bytes);
    // The declaration stands at the very start, so only the first 200 bytes are searched.
    const std::string head(bytes.substr(0, std::min<std::size_t>(bytes.size(), 200)));
    static const std::regex declared(R"(encoding\s*=\s*["']([^"']+)["'])", std::regex::icase);
    std::smatch match;
    if (std::regex_search(head, match, declared)) {
        const std::string encoding = match[1];
        // Comparing six characters also accepts names such as UTF-16LE. GB2312 and GBK texts can
        // be decoded as GB18030, which extends both.
        if (!text::sameText(encoding, "UTF-8") && !text::sameText(encoding, "UTF8")
            && !text::sameText(encoding.substr(0, 6), "UTF-16"))
            return text::gb18030ToUtf8(bytes).text;
    }
    return std::string(bytes);
}

} // namespace

void loadXmlDataPacket(ClientDataSet& dataSet, std::string_view bytes)
{
    const std::string utf8 = asUtf8(bytes);
    pugi::xml_document document;
    if (!document.load_buffer(utf8.data(), utf8.size(), pugi::parse_default, pugi::encoding_auto))
        throw DataSetError("不是数据集文件");
    // In pugixml a child of a missing node is again an empty node, so one check after the chain
    // covers each missing level.
    const pugi::xml_node packet = document.child("DATAPACKET");
    const pugi::xml_node fields = packet.child("METADATA").child("FIELDS");
    if (!packet || !fields)
        throw DataSetError("不是数据集文件");

    std::vector<FieldDef> defs;
    for (const pugi::xml_node field : fields.children("FIELD")) {
        FieldDef def;
        def.name = field.attribute("attrname").as_string();
        // Row values are looked up by this name, so a field without one could not be filled.
        if (def.name.empty())
            throw DataSetError("数据集文件的字段没有名称");
        def.type = typeOf(field.attribute("fieldtype").as_string(), field.attribute("SUBTYPE").as_string());
        if (def.type == FieldType::String || def.type == FieldType::WideString)
            def.size = field.attribute("WIDTH").as_int();
        defs.push_back(std::move(def));
    }
    std::vector<std::vector<Variant>> rows;
    for (const pugi::xml_node row : packet.child("ROWDATA").children("ROW")) {
        std::vector<Variant> values;
        for (const FieldDef& def : defs) {
            // A missing attribute gives null, whereas an empty one in a text field gives an empty
            // text. Values are stored in the order of defs, which is how appendRecord receives
            // them.
            const pugi::xml_attribute value = row.attribute(def.name.c_str());
            values.push_back(value ? valueOf(def.type, value.value()) : Variant());
        }
        rows.push_back(std::move(values));
    }

    // Every value converted: now the dataset takes them.
    ClientDataSet loaded;
    // Creating and filling this separate dataset may still throw, and the caller's dataset has not
    // been touched yet.
    loaded.fieldDefs() = defs;
    loaded.createDataSet();
    for (const auto& values : rows)
        loaded.appendRecord(values);
    // Index definitions, sort fields and filter refer to the old fields, which the new packet may
    // not have, so they are dropped before the data comes in.
    dataSet.close();
    dataSet.clearIndexDefs();
    dataSet.setIndexFieldNames("");
    dataSet.setFilter("");
    dataSet.copyDataFrom(loaded);
    dataSet.first();
}

void loadAnyDataSetFile(ClientDataSet& dataSet, const std::filesystem::path& file)
{
    // Binary mode keeps the bytes exact, which the signature test and the decoding depend on.
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw DataSetError("无法打开文件：" + file.string());
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // rfind with position 0 tests only the start of the text. A match means the dataset's own
    // format, which is then read again from the path.
    if (bytes.rfind("TVXCDS01", 0) == 0) {
        dataSet.loadFromFile(file);
        return;
    }
    try {
        loadXmlDataPacket(dataSet, bytes);
    } catch (const DataSetError& e) {
        // The packet reader knows only bytes, so the file name is added here.
        throw DataSetError(file.string() + "：" + e.what());
    }
}

} // namespace tarvix::dataset
