/*
 * Turns calls and replies into XML-RPC text and back. Writing is a recursive walk that appends to
 * one string: appendValue wraps the type element that appendTyped picks by kind, and
 * XmlRpcDataSetWriter puts down dataset rows in the same form ahead of time, so that appendTyped
 * can splice them in. Reading first goes through parse, which settles the character set and builds
 * the pugixml tree, then through a Decoder that turns value nodes into Values. Datasets and nested
 * errors have no XML-RPC type of their own, so they travel as structs with the reserved member
 * names /dsfields, /dsrows and /error.
 */
#include "platform/remote/xmlrpccodec.h"

#include <pugixml.hpp>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>

#include "platform/remote/datasetwriter.h"
#include "platform/text/encoding.h"

namespace tarvix::remote {

namespace {

// Being noreturn, it may end a function that returns a value, as Decoder::value does for an
// unknown type, without a dummy return after it.
[[noreturn]] void fail(const std::string& why)
{
    throw DecodeError("XML-RPC: " + why);
}

// ---- date-time: wall-clock milliseconds from 1899-12-30 ----

using namespace std::chrono;
// A local day, not a system one: date-times are wall-clock values and no time zone is applied.
// formatDateTime adds to this day and parseDateTime subtracts it, so both must use the same one.
constexpr local_days kEpoch {year {1899} / 12 / 30};

std::string formatDateTime(DateTime dt)
{
    const local_time<milliseconds> t = kEpoch + milliseconds {dt.ms};
    // floor, not truncation, keeps the time of day from going negative before the epoch: ms =
    // -1000 gives the day 1899-12-29 and the time 23:59:59.
    const local_days day = floor<days>(t);
    const year_month_day ymd {day};
    // The written form ends at whole seconds, so a fraction in dt.ms is dropped here.
    const hh_mm_ss<seconds> hms {floor<seconds>(t - day)};
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04d%02u%02uT%02d:%02d:%02d", static_cast<int>(ymd.year()),
        static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()), static_cast<int>(hms.hours().count()),
        static_cast<int>(hms.minutes().count()), static_cast<int>(hms.seconds().count()));
    return buf;
}

// "YYYYMMDDTHH:MM:SS" or "YYYY-MM-DDTHH:MM:SS", optional fraction and "Z".
DateTime parseDateTime(std::string_view s)
{
    // Dropping the separators brings both accepted layouts to one form, YYYYMMDDTHHMMSS, so a
    // single check and one set of offsets serve them.
    std::string digits;
    for (char c : s)
        if (c != '-' && c != ':' && c != ' ' && c != '\t' && c != '\n' && c != '\r')
            digits.push_back(c);
    // The Z goes first, or it would count as part of the fraction. It shifts nothing: the time is
    // kept as the wall clock it spells.
    if (!digits.empty() && (digits.back() == 'Z' || digits.back() == 'z'))
        digits.pop_back();
    int ms = 0;
    if (const auto dot = digits.find_first_of(".,"); dot != std::string::npos) {
        std::string frac = digits.substr(dot + 1);
        digits.resize(dot);
        if (frac.empty() || frac.find_first_not_of("0123456789") != std::string::npos)
            fail("bad date-time");
        // Pads or cuts the fraction to exactly three digits, so it reads as milliseconds: "5"
        // becomes "500" and "123456" becomes "123".
        frac.resize(3, '0');
        ms = std::stoi(frac);
    }
    // Eight date digits, the T and six time digits make 15. The length is tested first, so
    // digits[8] exists when it is read.
    if (digits.size() != 15 || digits[8] != 'T')
        fail("bad date-time");
    digits.erase(8, 1);
    // From here on the text is digits alone, which is what lets the std::stoi calls below run
    // without throwing.
    if (digits.find_first_not_of("0123456789") != std::string::npos)
        fail("bad date-time");
    const year_month_day ymd {year {std::stoi(digits.substr(0, 4))},
        month {static_cast<unsigned>(std::stoi(digits.substr(4, 2)))},
        day {static_cast<unsigned>(std::stoi(digits.substr(6, 2)))}};
    const int h = std::stoi(digits.substr(8, 2)), mi = std::stoi(digits.substr(10, 2)),
              sec = std::stoi(digits.substr(12, 2));
    // ok() knows month lengths and leap years, so 20230229 is refused. A leap second written as 60
    // is refused too.
    if (!ymd.ok() || h > 23 || mi > 59 || sec > 59)
        fail("bad date-time");
    const auto dayCount = (local_days {ymd} - kEpoch).count();
    // 19000101T06:30:00 is 2 days after the epoch: 172,800,000 ms plus 390 minutes, or 23,400,000
    // ms, gives 196,200,000. The LL factor makes the time-of-day product 64-bit.
    return DateTime {dayCount * DateTime::msPerDay + ((h * 60 + mi) * 60 + sec) * 1000LL + ms};
}

// ---- base64 ----

constexpr char kB64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Takes three bytes at a time as one 24-bit number and writes it as four 6-bit digits, without
// line breaks. The bytes 77, 97, 110 give 19, 22, 5, 46, which is "TWFu".
void appendBase64(std::string& out, std::string_view text)
{
    const auto* b = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    std::size_t i = 0;
    // Written as i + 2 < size because size is unsigned: size - 2 would wrap to a huge number for
    // an input of zero or one byte.
    for (; i + 2 < size; i += 3) {
        const unsigned v = (b[i] << 16) | (b[i + 1] << 8) | b[i + 2];
        out += kB64[v >> 18];
        out += kB64[(v >> 12) & 63];
        out += kB64[(v >> 6) & 63];
        out += kB64[v & 63];
    }
    // One byte left fills two digits, the second with four zero bits at its end: 77 gives "TQ==".
    // Two bytes left fill three digits: 77, 97 give "TWE=". With nothing left neither branch runs.
    if (i + 1 == size) {
        const unsigned v = b[i] << 16;
        out += kB64[v >> 18];
        out += kB64[(v >> 12) & 63];
        out += "==";
    } else if (i + 2 == size) {
        const unsigned v = (b[i] << 16) | (b[i + 1] << 8);
        out += kB64[v >> 18];
        out += kB64[(v >> 12) & 63];
        out += kB64[(v >> 6) & 63];
        out += '=';
    }
}

// Shifts six bits per character into acc and takes a byte out whenever eight are there. For "QQ=="
// the two Q (16 each) make acc 1040 with 12 bits; 1040 >> 4 is 65, the single byte, and four bits
// stay behind.
Bytes decodeBase64(std::string_view s)
{
    Bytes out;
    out.reserve(s.size() / 4 * 3);
    unsigned acc = 0;
    int bits = 0;
    bool padding = false;
    for (char c : s) {
        int v;
        if (c >= 'A' && c <= 'Z')
            v = c - 'A';
        else if (c >= 'a' && c <= 'z')
            v = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            v = c - '0' + 52;
        else if (c == '+')
            v = 62;
        else if (c == '/')
            v = 63;
        else if (c == '=') {
            // Padding carries no bits. It is only remembered, so that a data character after it is
            // refused; whitespace may still follow, since senders often wrap base64 into lines.
            padding = true;
            continue;
        } else if (c == ' ' || c == '\n' || c == '\r' || c == '\t')
            continue;
        else
            fail("bad base64");
        if (padding)
            fail("bad base64");
        acc = (acc << 6) | static_cast<unsigned>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<std::uint8_t>(acc >> bits));
            // Keeps just the bits not yet written out. Without this, old bits would stay in acc
            // and spoil the next byte when it is cast.
            acc &= (1u << bits) - 1;
        }
    }
    return out;
}

// ---- encoding ----

void appendEscaped(std::string& out, std::string_view s)
{
    for (char c : s) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        // A bare carriage return would be turned into a line feed by the XML line-end rules when
        // read; as a character reference it survives.
        case '\r':
            out += "&#13;";
            break;
        default:
            // Other control characters go out as numeric references. Line feed and tab stay as
            // they are, since they come through element text unchanged. Quotes need no escape
            // because the encoder writes values as element text, not in attributes.
            if (static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\t') {
                out += "&#" + std::to_string(static_cast<int>(c)) + ';';
            } else {
                out += c;
            }
        }
    }
}

void appendInt(std::string& out, std::int64_t v)
{
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

// to_chars without a precision writes the shortest text that reads back as the same double, and it
// ignores the locale, so the decimal sign is a point. The longest such text fits the 32
// characters.
void appendDouble(std::string& out, double v)
{
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

// Works on the integer units of 1/10000, so no rounding occurs. For -12500 units, u is 12500: the
// whole part is "1", the rest "2500" is trimmed to "25", and the result is "-1.25".
void appendCurrency(std::string& out, Currency c)
{
    const bool negative = c.units < 0;
    // Negating in unsigned arithmetic also covers the smallest 64-bit number, whose positive
    // counterpart does not fit a signed one.
    const std::uint64_t u = negative ? 0 - static_cast<std::uint64_t>(c.units) : static_cast<std::uint64_t>(c.units);
    std::string s = std::to_string(u / 10000);
    if (const auto frac = u % 10000; frac != 0) {
        std::string f = std::to_string(frac);
        // The leading zeros carry the place value: 10005 units leave the rest 5, which must become
        // "0005" to give 1.0005 and not 1.5.
        f.insert(0, 4 - f.size(), '0');
        while (f.back() == '0')
            f.pop_back();
        s += '.' + f;
    }
    if (negative)
        out += '-';
    out += s;
}

// Leaves the member element open: the caller appends the value and then "</member>" itself.
void appendMember(std::string& out, std::string_view name);
// Declared ahead because appendTyped and appendValue call each other for nested arrays, records
// and rows.
void appendValue(std::string& out, const Value& v);

// Writes the type element without the surrounding value element; appendValue adds that. Containers
// recurse through appendValue, so an element of an array gets the same form as a value at the top.
void appendTyped(std::string& out, const Value& v)
{
    switch (v.kind()) {
    case Kind::Null:
        out += "<nil/>";
        break;
    case Kind::Boolean:
        out += v.asBoolean() ? "<boolean>1</boolean>" : "<boolean>0</boolean>";
        break;
    case Kind::Integer:
        out += "<int>";
        appendInt(out, v.asInteger());
        out += "</int>";
        break;
    case Kind::LargeInt:
        out += "<i8>";
        appendInt(out, v.asInteger());
        out += "</i8>";
        break;
    case Kind::Float:
        out += "<double>";
        appendDouble(out, v.asFloat());
        out += "</double>";
        break;
    // XML-RPC has no money type, so the exact decimal text goes out as a double. Decoder::cell
    // turns it back into Currency in a dataset column of that class; anywhere else it is read as a
    // Float.
    case Kind::Currency:
        out += "<double>";
        appendCurrency(out, v.asCurrency());
        out += "</double>";
        break;
    case Kind::DateTime:
        out += "<dateTime.iso8601>" + formatDateTime(v.asDateTime()) + "</dateTime.iso8601>";
        break;
    case Kind::Text:
        out += "<string>";
        appendEscaped(out, v.asText());
        out += "</string>";
        break;
    case Kind::Bytes: {
        const Bytes& b = v.asBytes();
        out += "<base64>";
        appendBase64(out, std::string_view(reinterpret_cast<const char*>(b.data()), b.size()));
        out += "</base64>";
        break;
    }
    case Kind::Array:
        out += "<array><data>";
        for (const Value& e : v.asArray())
            appendValue(out, e);
        out += "</data></array>";
        break;
    case Kind::Record:
        out += "<struct>";
        for (const auto& [name, field] : v.asRecord().entries()) {
            appendMember(out, name);
            appendValue(out, field);
            out += "</member>";
        }
        out += "</struct>";
        break;
    case Kind::DataSet: {
        // Asked for first, because asDataSet() throws for a dataset that is already encoded.
        // Fields and rows are then taken from whichever form is present.
        const EncodedDataSet* encoded = v.encodedDataSet();
        // Rows in another encoding cannot be spliced into XML. This is a mistake of the calling
        // program and not bad input, hence logic_error and not DecodeError.
        if (encoded && encoded->encoding != Encoding::XmlRpc)
            throw std::logic_error("a dataset written for MessagePack");
        const std::vector<FieldDef>& fields = encoded ? encoded->fields : v.asDataSet().fields();
        out += "<struct>";
        appendMember(out, "/dsfields");
        out += "<value><array><data>";
        for (const FieldDef& f : fields) {
            out += "<value><struct><member><name>name</name><value><string>";
            appendEscaped(out, f.name);
            out += "</string></value></member><member><name>type</name><value><string>";
            out += fieldTypeName(f.type);
            out += "</string></value></member><member><name>size</name><value><int>";
            appendInt(out, f.size);
            out += "</int></value></member><member><name>req</name><value><boolean>";
            out += f.required ? '1' : '0';
            out += "</boolean></value></member></struct></value>";
        }
        out += "</data></array></value></member>";
        appendMember(out, "/dsrows");
        out += "<value><array><data>";
        if (encoded) {
            // Each piece is appended as it is: the text is already escaped and tagged by
            // XmlRpcDataSetWriter, and escaping it again would destroy the markup.
            for (const std::string& piece : encoded->rows)
                out += piece;
        } else {
            for (const Row& row : v.asDataSet().rows()) {
                out += "<value><array><data>";
                for (const Value& c : row)
                    appendValue(out, c);
                out += "</data></array></value>";
            }
        }
        out += "</data></array></value></member></struct>";
        break;
    }
    // An error inside another value becomes a struct with the single member /error, which
    // Decoder::structure recognises. An error that is the whole reply is written as a fault by
    // encodeXmlRpcResponse instead.
    case Kind::Error:
        out += "<struct>";
        appendMember(out, "/error");
        out += "<value><string>";
        appendEscaped(out, v.errorMessage());
        out += "</string></value></member></struct>";
        break;
    }
}

void appendMember(std::string& out, std::string_view name)
{
    out += "<member><name>";
    appendEscaped(out, name);
    out += "</name>";
}

void appendValue(std::string& out, const Value& v)
{
    out += "<value>";
    appendTyped(out, v);
    out += "</value>";
}

// Cells exactly as appendValue writes a Value of their kind.
class XmlRpcDataSetWriter final : public DataSetWriter {
public:
    XmlRpcDataSetWriter()
        : DataSetWriter(Encoding::XmlRpc)
    { }
    // The cell count is ignored: an XML array is closed by its end tag and announces no length.
    // rowEnded writes the matching end tags, so the two must change together.
    void beginRow(std::size_t) override { out_ += "<value><array><data>"; }
    void null() override { out_ += "<value><nil/></value>"; }
    void boolean(bool b) override
    {
        out_ += b ? "<value><boolean>1</boolean></value>" : "<value><boolean>0</boolean></value>";
    }
    void integer(std::int64_t i) override
    {
        // Uses the same 32-bit boundary that separates Kind::Integer from Kind::LargeInt:
        // 2147483647 goes out as int, 2147483648 as i8.
        const bool narrow
            = i >= std::numeric_limits<std::int32_t>::min() && i <= std::numeric_limits<std::int32_t>::max();
        out_ += narrow ? "<value><int>" : "<value><i8>";
        appendInt(out_, i);
        out_ += narrow ? "</int></value>" : "</i8></value>";
    }
    void real(double d) override
    {
        out_ += "<value><double>";
        appendDouble(out_, d);
        out_ += "</double></value>";
    }
    void dateTime(DateTime d) override
    {
        out_ += "<value><dateTime.iso8601>" + formatDateTime(d) + "</dateTime.iso8601></value>";
    }
    void text(std::string_view s) override
    {
        out_ += "<value><string>";
        appendEscaped(out_, s);
        out_ += "</string></value>";
    }
    void bytes(std::string_view b) override
    {
        out_ += "<value><base64>";
        appendBase64(out_, b);
        out_ += "</base64></value>";
    }

private:
    void rowEnded() override { out_ += "</data></array></value>"; }
};

// ---- decoding ----

std::string_view trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\n' || s.front() == '\r' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\n' || s.back() == '\r' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// Joins the direct text and CDATA children, since a comment or a CDATA section splits one text
// into several nodes. Text within child elements is not included, and an empty node gives an empty
// string.
std::string textOf(const pugi::xml_node& n)
{
    std::string s;
    for (pugi::xml_node c : n.children())
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata)
            s += c.value();
    return s;
}

// Drops a namespace prefix, so "ex:nil" matches "nil" as well. The view points into the document's
// memory and must not outlive it.
std::string_view localName(const pugi::xml_node& n)
{
    std::string_view name = n.name();
    if (const auto colon = name.find(':'); colon != std::string_view::npos)
        name.remove_prefix(colon + 1);
    return name;
}

// Skips the whitespace between tags, which parse keeps as text nodes. The result is an empty node,
// testing as false, if there is no child element.
pugi::xml_node firstElement(const pugi::xml_node& n)
{
    for (pugi::xml_node c : n.children())
        if (c.type() == pugi::node_element)
            return c;
    return {};
}

// from_chars takes no leading plus sign, so one is removed first. The whole text must be used up:
// "12a", an empty text and a number beyond 64 bits all fail.
std::int64_t parseInt(std::string_view s)
{
    s = trim(s);
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    std::int64_t v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size())
        fail("bad integer");
    return v;
}

// Follows the same steps as parseInt. from_chars ignores the locale, so it reads back what
// appendDouble wrote on any machine.
double parseDouble(std::string_view s)
{
    s = trim(s);
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    double v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size())
        fail("bad double");
    return v;
}

// Decimal text to four-decimal fixed point without passing through binary floating point.
Currency parseCurrency(std::string_view s)
{
    s = trim(s);
    bool negative = false;
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    std::int64_t units = 0;
    // -1 means no decimal point seen yet; from the point on it counts the decimals taken into
    // units.
    int decimals = -1;
    bool any = false;
    for (char c : s) {
        if (c == '.' && decimals < 0) {
            decimals = 0;
            continue;
        }
        if (c < '0' || c > '9')
            return Currency {static_cast<std::int64_t>(std::llround(parseDouble(s) * 10000) * (negative ? -1 : 1))};
        any = true;
        if (decimals >= 4)
            continue; // beyond four decimals: cut, as the money type does
        // Tested before the multiplication, so that units * 10 plus a digit of up to 9 stays
        // within 64 bits; signed overflow would be undefined.
        if (units > (std::numeric_limits<std::int64_t>::max() - 9) / 10)
            fail("currency out of range");
        units = units * 10 + (c - '0');
        if (decimals >= 0)
            ++decimals;
    }
    // Catches texts without a digit, such as an empty one, a lone sign or a lone point, which
    // would otherwise read as zero.
    if (!any)
        fail("bad currency");
    // Scales up to four decimals: "12.5" arrives as 125 with one decimal and takes three rounds to
    // 125000; "7" has no point and takes four rounds to 70000.
    for (int i = decimals < 0 ? 0 : decimals; i < 4; ++i) {
        if (units > std::numeric_limits<std::int64_t>::max() / 10)
            fail("currency out of range");
        units *= 10;
    }
    return Currency {negative ? -units : units};
}

// Builds Values from nodes of a parsed document, applying the limits as it goes. It copies the
// text it needs, so the results do not depend on the document.
class Decoder {
public:
    explicit Decoder(const DecodeLimits& limits)
        : limits_(limits)
    { }

    Value value(const pugi::xml_node& node, std::size_t depth)
    {
        if (depth > limits_.maxDepth)
            fail("nested too deeply");
        const pugi::xml_node typed = firstElement(node);
        // A value without a type element is a string by the XML-RPC rules. Its text is kept
        // untrimmed, as with an explicit string element.
        if (!typed)
            return Value(textOf(node));
        const std::string_view type = localName(typed);
        if (type == "string")
            return Value(textOf(typed));
        // The integer tags share one 64-bit parser. Whether the result counts as Integer or
        // LargeInt follows from the number, not from the tag it came in.
        if (type == "int" || type == "i4" || type == "i8" || type == "i2" || type == "i1")
            return Value(parseInt(textOf(typed)));
        if (type == "boolean") {
            const std::string text = textOf(typed);
            const std::string_view t = trim(text);
            if (t == "1" || t == "true")
                return Value(true);
            if (t == "0" || t == "false")
                return Value(false);
            fail("bad boolean");
        }
        if (type == "double")
            return Value(parseDouble(textOf(typed)));
        if (type == "dateTime.iso8601")
            return Value(parseDateTime(textOf(typed)));
        if (type == "base64")
            return Value(decodeBase64(textOf(typed)));
        if (type == "nil")
            return Value();
        if (type == "array")
            return Value(array(typed, depth));
        if (type == "struct")
            return structure(typed, depth);
        fail("unknown value type " + std::string(type));
    }

private:
    Array array(const pugi::xml_node& node, std::size_t depth)
    {
        // Without a data child this is an empty node whose children yield nothing, so the result
        // is an empty array and not a failure.
        const pugi::xml_node data = node.child("data");
        Array a;
        for (pugi::xml_node v : data.children("value")) {
            // Checked before the next element is decoded, so an overlong array is refused without
            // the work and memory for the rest of it.
            if (a.size() >= limits_.maxContainer)
                fail("array too long");
            a.push_back(value(v, depth + 1));
        }
        return a;
    }

    Value structure(const pugi::xml_node& node, std::size_t depth)
    {
        // The members are gathered undecoded first: only the full set of names tells whether this
        // is a dataset, an error or a plain record, and a dataset's rows need their field types to
        // be decoded.
        std::vector<std::pair<std::string, pugi::xml_node>> members;
        for (pugi::xml_node m : node.children("member")) {
            if (members.size() >= limits_.maxRecordFields)
                fail("struct with too many members");
            members.emplace_back(textOf(m.child("name")), m.child("value"));
        }
        if (members.size() == 2 && members[0].first == "/dsfields" && members[1].first == "/dsrows")
            return dataSet(members[0].second, members[1].second, depth);
        // Accepts the two members in either order, since struct members carry no order. One
        // further member makes it an ordinary record.
        if (members.size() == 2 && members[0].first == "/dsrows" && members[1].first == "/dsfields")
            return dataSet(members[1].second, members[0].second, depth);
        if (members.size() == 1 && members[0].first == "/error") {
            const Value m = value(members[0].second, depth + 1);
            if (m.kind() != Kind::Text)
                fail("error without a message");
            return Value::error(m.asText());
        }
        Record r;
        r.reserve(members.size());
        // set replaces a field of the same name, compared without ASCII case, so of repeated
        // members the last value stays, in the first one's place.
        for (auto& [name, v] : members)
            r.set(name, value(v, depth + 1));
        return Value(std::move(r));
    }

    // Decodes the field list as an ordinary value, then walks the rows by hand, because a cell's
    // reading depends on the type of its column. The fields must therefore be complete before the
    // first row.
    Value dataSet(const pugi::xml_node& fieldsNode, const pugi::xml_node& rowsNode, std::size_t depth)
    {
        if (depth + 3 > limits_.maxDepth)
            fail("nested too deeply");
        const Value fields = value(fieldsNode, depth + 1);
        if (fields.kind() != Kind::Array)
            fail("/dsfields is not an array");
        DataSet d;
        for (const Value& f : fields.asArray()) {
            if (f.kind() != Kind::Record)
                fail("a field is not a struct");
            const Record& r = f.asRecord();
            const Value& name = r["name"];
            const Value& type = r["type"];
            const Value& size = r["size"];
            const Value& req = r["req"];
            if (name.kind() != Kind::Text || type.kind() != Kind::Text)
                fail("field without name or type");
            const auto ft = fieldTypeFromName(type.asText());
            if (!ft)
                fail("unknown field type " + type.asText());
            FieldDef def {name.asText(), *ft, 0, false};
            // size and req may be missing: a record reads an absent field as Null, and the
            // defaults 0 and false then stay.
            if (!size.isNull()) {
                // Kind::Integer fits 32 bits, so the cast to int below cannot lose anything; a
                // LargeInt is refused here.
                if (size.kind() != Kind::Integer || size.asInteger() < 0)
                    fail("field size is not a count");
                def.size = static_cast<int>(size.asInteger());
            }
            if (!req.isNull()) {
                if (req.kind() != Kind::Boolean)
                    fail("field req is not a Boolean");
                def.required = req.asBoolean();
            }
            d.addField(std::move(def));
        }
        const pugi::xml_node rowsArray = firstElement(rowsNode);
        if (!rowsArray || localName(rowsArray) != "array")
            fail("/dsrows is not an array");
        for (pugi::xml_node rowNode : rowsArray.child("data").children("value")) {
            if (d.rowCount() >= limits_.maxContainer)
                fail("dataset with too many rows");
            const pugi::xml_node rowArray = firstElement(rowNode);
            if (!rowArray || localName(rowArray) != "array")
                fail("a row is not an array");
            Row row;
            row.reserve(d.fieldCount());
            for (pugi::xml_node cellNode : rowArray.child("data").children("value")) {
                // Must come before the cell is decoded: row.size() is the index of its column, and
                // a surplus cell would read past the end of fields(). Rows that are too short are
                // caught after the loop.
                if (row.size() >= d.fieldCount())
                    fail("a row's cell count differs from the field count");
                row.push_back(cell(cellNode, d.fields()[row.size()].type));
            }
            if (row.size() != d.fieldCount())
                fail("a row's cell count differs from the field count");
            d.appendRow(std::move(row));
        }
        return Value(std::move(d));
    }

    // Reads one cell by the type of its column. Money columns are parsed from the decimal text
    // itself, because a detour through double could lose digits; a nil there still takes the
    // general path and becomes Null.
    Value cell(const pugi::xml_node& node, FieldType type)
    {
        const pugi::xml_node typed = firstElement(node);
        if (typed && valueClassOf(type) == ValueClass::Currency) {
            const std::string_view t = localName(typed);
            if (t == "double" || t == "int" || t == "i4" || t == "i8")
                return Value(parseCurrency(textOf(typed)));
        }
        Value v = value(node, 0);
        // A dataset cell holds a single plain value, so containers and errors are refused by kind.
        switch (v.kind()) {
        case Kind::Array:
        case Kind::Record:
        case Kind::DataSet:
        case Kind::Error:
            fail("a dataset cell holds a " + std::string(kindName(v.kind())));
        default:
            return v;
        }
    }

    // Held by reference: the limits passed in must outlive the decoder.
    const DecodeLimits& limits_;
};

// The names share one converter, since GB18030 extends GBK, which in turn extends GB2312.
bool isGbkName(std::string_view s)
{
    return equalsNoCase(s, "gbk") || equalsNoCase(s, "gb2312") || equalsNoCase(s, "gb18030")
        || equalsNoCase(s, "cp936");
}

// Finds the encoding named in the XML declaration, in double or single quotes: encoding="GBK"
// gives GBK. It returns a view into body, empty if none is declared. The text must start with the
// declaration, so a byte order mark has to be removed before.
std::string_view declaredEncoding(std::string_view body)
{
    if (body.substr(0, 5) != "<?xml")
        return {};
    const auto end = body.find("?>");
    if (end == std::string_view::npos)
        return {};
    // Cutting at the end of the declaration keeps the search from finding the word "encoding" in
    // the content of the message.
    const std::string_view decl = body.substr(0, end);
    const auto at = decl.find("encoding");
    if (at == std::string_view::npos)
        return {};
    const auto q = decl.find_first_of("\"'", at);
    if (q == std::string_view::npos)
        return {};
    const auto q2 = decl.find(decl[q], q + 1);
    if (q2 == std::string_view::npos)
        return {};
    return decl.substr(q + 1, q2 - q - 1);
}

std::string_view charsetOf(std::string_view contentType)
{
    std::string lower(contentType);
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const auto at = lower.find("charset=");
    if (at == std::string::npos)
        return {};
    // The position found in the lowered copy holds for the original too, as lowering byte by byte
    // keeps the length. Slicing the original matters: a view into the local copy would dangle
    // after the return.
    std::string_view v = contentType.substr(at + 8);
    if (const auto semi = v.find(';'); semi != std::string_view::npos)
        v = v.substr(0, semi);
    v = trim(v);
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\''))
        v = v.substr(1, v.size() - 2);
    return v;
}

std::string gbkToUtf8(std::string_view in)
{
    // A conversion that is not clean refuses the whole body, so text is not silently altered.
    text::Conversion c = text::gb18030ToUtf8(in);
    if (!c.clean())
        fail("body is not valid GBK");
    // The move is spelled out because c.text is a member; returning it plainly would copy the
    // whole body.
    return std::move(c.text);
}

// Nodes are mere handles into doc, so a Parsed has to live until decoding is finished. Both decode
// functions keep it as a local for that reason.
struct Parsed {
    std::string storage;
    pugi::xml_document doc;
};

// Fills p from a message body: size check, byte order mark, conversion to UTF-8, XML parsing, then
// refusal of a DOCTYPE. The size is checked first so that an oversized body is neither converted
// nor parsed.
void parse(Parsed& p, std::string_view body, std::string_view contentType, const DecodeLimits& limits)
{
    if (body.size() > limits.maxBody)
        fail("body too large");
    std::string_view text = body;
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    // Either the XML declaration or the Content-Type header may announce GBK; one of them is
    // enough. A body that announces neither is taken as UTF-8.
    if (isGbkName(declaredEncoding(text)) || isGbkName(charsetOf(contentType))) {
        p.storage = gbkToUtf8(text);
        text = p.storage;
    }
    // Whitespace-only text is kept so that a string of blanks survives. The encoding is given
    // explicitly because converted text is UTF-8 while its declaration may still say GBK.
    const auto result = p.doc.load_buffer(text.data(), text.size(),
        pugi::parse_default | pugi::parse_ws_pcdata | pugi::parse_doctype | pugi::parse_declaration,
        pugi::encoding_utf8);
    if (!result)
        fail(std::string("malformed XML: ") + result.description());
    // pugixml drops a DOCTYPE silently by default. The parse_doctype flag above turns it into a
    // node, without which this check would find nothing.
    for (pugi::xml_node n : p.doc.children())
        if (n.type() == pugi::node_doctype)
            fail("DOCTYPE refused");
}

Record namedParams(const Value& v)
{
    return v.kind() == Kind::Record ? v.asRecord() : Record {};
}

// Names UTF-8, and the writers convert nothing, so text values must already be UTF-8 when they are
// encoded.
const char* kProlog = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

} // namespace

// A cheap test that parses nothing: a content type mentioning xml settles it, otherwise the body
// must begin with an XML declaration or a methodCall tag, after a byte order mark and blanks. A
// true result does not mean that the body will decode.
bool looksLikeXmlRpc(std::string_view contentType, std::string_view body)
{
    std::string lower(contentType);
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower.find("xml") != std::string::npos)
        return true;
    if (body.substr(0, 3) == "\xEF\xBB\xBF")
        body.remove_prefix(3);
    body = trim(body);
    return body.substr(0, 5) == "<?xml" || body.substr(0, 11) == "<methodCall";
}

std::unique_ptr<DataSetWriter> makeXmlRpcDataSetWriter()
{
    return std::make_unique<XmlRpcDataSetWriter>();
}

// Positional arguments get one param each; named ones travel together as a single struct param,
// the form decodeXmlRpcCall takes as named.
std::string encodeXmlRpcCall(const Call& call)
{
    std::string out = kProlog;
    out += "<methodCall><methodName>";
    appendEscaped(out, call.function);
    out += "</methodName><params>";
    if (call.byPosition) {
        for (const Value& v : call.positional) {
            out += "<param>";
            appendValue(out, v);
            out += "</param>";
        }
    } else {
        out += "<param>";
        appendValue(out, Value(call.params));
        out += "</param>";
    }
    out += "</params></methodCall>";
    return out;
}

Call decodeXmlRpcCall(std::string_view body, std::string_view contentType, const DecodeLimits& limits)
{
    Parsed p;
    parse(p, body, contentType, limits);
    const pugi::xml_node root = p.doc.child("methodCall");
    if (!root)
        fail("not a methodCall");
    Call call;
    call.function = std::string(trim(textOf(root.child("methodName"))));
    if (call.function.empty())
        fail("call without a method name");
    Decoder dec(limits);
    Array params;
    for (pugi::xml_node param : root.child("params").children("param")) {
        // Parameters are counted against the limit for record fields, so named and positional
        // calls are held to the same number.
        if (params.size() >= limits.maxRecordFields)
            fail("too many parameters");
        params.push_back(dec.value(param.child("value"), 1));
    }
    // Without parameters the call keeps its initial state, with just the function name set.
    if (params.empty())
        return call;
    // A lone struct is taken as the named parameters. Two structs, or a single int, make a
    // positional call.
    if (params.size() == 1 && params[0].kind() == Kind::Record) {
        call.params = namedParams(params[0]);
    } else {
        call.byPosition = true;
        call.positional = std::move(params);
    }
    return call;
}

std::string encodeXmlRpcResponse(const Value& value)
{
    std::string out = kProlog;
    // An error as the whole reply uses the protocol's own fault form, which general XML-RPC
    // clients understand. The code is fixed at 1; the information is in the message.
    if (value.isError()) {
        out += "<methodResponse><fault><value><struct><member><name>faultCode</name><value><int>1</int></value></"
               "member>"
               "<member><name>faultString</name><value><string>";
        appendEscaped(out, value.errorMessage());
        out += "</string></value></member></struct></value></fault></methodResponse>";
        return out;
    }
    out += "<methodResponse><params><param>";
    appendValue(out, value);
    out += "</param></params></methodResponse>";
    return out;
}

// A fault is a valid reply and comes back as an error Value, so the caller has to check isError().
// DecodeError is left for bodies that cannot be read as a response.
Value decodeXmlRpcResponse(std::string_view body, std::string_view contentType, const DecodeLimits& limits)
{
    Parsed p;
    parse(p, body, contentType, limits);
    const pugi::xml_node root = p.doc.child("methodResponse");
    if (!root)
        fail("not a methodResponse");
    Decoder dec(limits);
    if (const pugi::xml_node fault = root.child("fault")) {
        const Value f = dec.value(fault.child("value"), 1);
        if (f.kind() != Kind::Record)
            fail("fault without a struct");
        const Value& m = f.asRecord()["faultString"];
        // Only the message is carried over; the fault code is not. A missing faultString reads as
        // Null and gives an error with an empty message.
        return Value::error(m.kind() == Kind::Text ? m.asText() : std::string());
    }
    const pugi::xml_node value = root.child("params").child("param").child("value");
    if (!value)
        fail("response without a value");
    return dec.value(value, 1);
}

} // namespace tarvix::remote
