/*
 * Turns Values and calls into framed MessagePack bodies and back. Encoding sends a Value through
 * packValue, which calls itself for nested values, into a FrameWriter whose finish() yields the
 * body; rows that a DataSetWriter encoded beforehand are copied in behind their field list.
 * Decoding opens the frame and lets a Reader walk the bytes, with nested readers drawing on one
 * memory budget derived from the body's size. A plain MessagePack array stands for a dataset,
 * [fields, rows], so an array of values travels in an extension of its own. Given a DataSetSink,
 * the Reader hands rows to it and returns the dataset with its fields only.
 */
#include "platform/remote/msgpackcodec.h"

#include <msgpack.hpp>

#include <bit>
#include <cstring>
#include <limits>

#include "platform/remote/datasetsink.h"
#include "platform/remote/datasetwriter.h"
#include "platform/remote/framing.h"

namespace tarvix::remote {

namespace {

// ---- encoding (msgpack-cxx packer) ----

struct StringBuffer {
    std::string data;
    void write(const char* p, std::size_t n) { data.append(p, n); }
};
struct StringRef {
    std::string& data;
    void write(const char* p, std::size_t n) { data.append(p, n); }
};
// The library's packer, plus a float 64 that stays a float: the packer writes whole-numbered
// doubles as integers, which would turn a Float 2.0 into an Integer on the other side.
template <typename Buffer> struct Out : msgpack::packer<Buffer> {
    explicit Out(Buffer& b)
        : msgpack::packer<Buffer>(b)
        , buffer(b)
    { }
    void float64(double d)
    {
        const auto bits = std::bit_cast<std::uint64_t>(d);
        char bytes[9];
        bytes[0] = static_cast<char>(0xcb);
        // MessagePack wants the highest byte first: 2.0 has the bits 0x4000000000000000 and goes
        // out as cb 40 and seven zero bytes.
        for (int i = 0; i < 8; ++i)
            bytes[1 + i] = static_cast<char>(bits >> (56 - 8 * i));
        buffer.write(bytes, 9);
    }
    // Open to packValue and the encoders below, which write rows that are already encoded past the
    // packer.
    Buffer& buffer;
};
using FramePacker = Out<FrameWriter>;

// The value goes as a signed 64-bit count, highest byte first. An extension of 8 bytes starts with
// d7, and Reader::cell knows these two types by that byte alone.
template <typename Packer> void packBigEndian64Ext(Packer& pk, ExtType type, std::int64_t v)
{
    char bytes[8];
    const auto u = static_cast<std::uint64_t>(v);
    for (int i = 0; i < 8; ++i)
        bytes[i] = static_cast<char>(u >> (56 - 8 * i));
    pk.pack_ext(8, static_cast<std::int8_t>(type));
    pk.pack_ext_body(bytes, 8);
}

template <typename Packer> void packText(Packer& pk, std::string_view s)
{
    pk.pack_str(static_cast<std::uint32_t>(s.size()));
    pk.pack_str_body(s.data(), static_cast<std::uint32_t>(s.size()));
}

// Declared ahead because packCell and packValue call each other.
template <typename Packer> void packValue(Packer& pk, const Value& v);

// The start of a dataset: [fields, rows] and the fields.
template <typename Packer> void packFields(Packer& pk, const std::vector<FieldDef>& fields)
{
    pk.pack_array(2);
    pk.pack_array(static_cast<std::uint32_t>(fields.size()));
    for (const FieldDef& f : fields) {
        // Reader::dataSet refuses a field that is not exactly these four in this order, so both
        // sides have to change together.
        pk.pack_array(4);
        packText(pk, f.name);
        packText(pk, fieldTypeName(f.type));
        pk.pack_int32(f.size);
        f.required ? pk.pack_true() : pk.pack_false();
    }
}

// Refuses what Reader::cell could not read back: a cell holds a scalar or Null, never a nested
// value or an error.
template <typename Packer> void packCell(Packer& pk, const Value& v)
{
    switch (v.kind()) {
    case Kind::Array:
    case Kind::Record:
    case Kind::DataSet:
    case Kind::Error:
        throw std::invalid_argument("a dataset cell holds a " + std::string(kindName(v.kind())));
    default:
        packValue(pk, v);
    }
}

template <typename Packer> void packValue(Packer& pk, const Value& v)
{
    switch (v.kind()) {
    case Kind::Null:
        pk.pack_nil();
        break;
    case Kind::Boolean:
        v.asBoolean() ? pk.pack_true() : pk.pack_false();
        break;
    // Both kinds look alike on the wire. The packer takes the shortest form that holds the number:
    // 5 becomes the single byte 05, 200 becomes cc c8.
    case Kind::Integer:
    case Kind::LargeInt:
        pk.pack_int64(v.asInteger());
        break;
    case Kind::Float:
        pk.float64(v.asFloat());
        break;
    case Kind::Currency:
        packBigEndian64Ext(pk, ExtType::Currency, v.asCurrency().units);
        break;
    case Kind::DateTime:
        packBigEndian64Ext(pk, ExtType::DateTime, v.asDateTime().ms);
        break;
    case Kind::Text:
        packText(pk, v.asText());
        break;
    case Kind::Bytes: {
        const Bytes& b = v.asBytes();
        pk.pack_bin(static_cast<std::uint32_t>(b.size()));
        pk.pack_bin_body(reinterpret_cast<const char*>(b.data()), static_cast<std::uint32_t>(b.size()));
        break;
    }
    case Kind::Array: {
        // An extension states its length in bytes before its content, so the elements are packed
        // apart first. [1, 2] packs to 92 01 02 and goes out as c7 03, the type byte and those
        // three bytes.
        StringBuffer inner;
        Out<StringBuffer> ipk(inner);
        const Array& a = v.asArray();
        ipk.pack_array(static_cast<std::uint32_t>(a.size()));
        for (const Value& e : a)
            packValue(ipk, e);
        pk.pack_ext(inner.data.size(), static_cast<std::int8_t>(ExtType::Array));
        pk.pack_ext_body(inner.data.data(), static_cast<std::uint32_t>(inner.data.size()));
        break;
    }
    case Kind::Record: {
        const Record& r = v.asRecord();
        pk.pack_map(static_cast<std::uint32_t>(r.size()));
        for (const auto& [name, field] : r.entries()) {
            packText(pk, name);
            packValue(pk, field);
        }
        break;
    }
    case Kind::DataSet: {
        // The pieces hold finished rows, so only the field list and the row count are written
        // before they are copied as they are. Nothing here counts the rows: rowCount has to match
        // what the pieces contain.
        if (const EncodedDataSet* encoded = v.encodedDataSet()) {
            if (encoded->encoding != Encoding::MsgPack)
                throw std::logic_error("a dataset written for XML-RPC");
            packFields(pk, encoded->fields);
            pk.pack_array(static_cast<std::uint32_t>(encoded->rowCount));
            for (const std::string& piece : encoded->rows)
                pk.buffer.write(piece.data(), piece.size());
            break;
        }
        const DataSet& d = v.asDataSet();
        packFields(pk, d.fields());
        pk.pack_array(static_cast<std::uint32_t>(d.rowCount()));
        for (const Row& row : d.rows()) {
            pk.pack_array(static_cast<std::uint32_t>(row.size()));
            for (const Value& c : row)
                packCell(pk, c);
        }
        break;
    }
    // The message fills the extension without a text header of its own; Reader::ext takes the
    // extension's length as the text's length.
    case Kind::Error: {
        const std::string& m = v.errorMessage();
        pk.pack_ext(m.size(), static_cast<std::int8_t>(ExtType::Error));
        pk.pack_ext_body(m.data(), static_cast<std::uint32_t>(m.size()));
        break;
    }
    }
}

// Cells exactly as packValue writes a Value of their kind.
class MsgPackDataSetWriter final : public DataSetWriter {
public:
    MsgPackDataSetWriter()
        : DataSetWriter(Encoding::MsgPack)
        , ref_ {out_}
        , pk_(ref_)
    { }
    // The header promises this many cells and nothing counts them afterwards, so the caller must
    // write exactly that many before the next row.
    void beginRow(std::size_t cells) override { pk_.pack_array(static_cast<std::uint32_t>(cells)); }
    void null() override { pk_.pack_nil(); }
    void boolean(bool b) override { b ? pk_.pack_true() : pk_.pack_false(); }
    void integer(std::int64_t i) override { pk_.pack_int64(i); }
    void real(double d) override { pk_.float64(d); }
    void dateTime(DateTime d) override { packBigEndian64Ext(pk_, ExtType::DateTime, d.ms); }
    void text(std::string_view s) override { packText(pk_, s); }
    void bytes(std::string_view b) override
    {
        pk_.pack_bin(static_cast<std::uint32_t>(b.size()));
        pk_.pack_bin_body(b.data(), static_cast<std::uint32_t>(b.size()));
    }

private:
    // pk_ writes through ref_ into the inherited out_. Both are held by reference, which ties them
    // to this one object.
    StringRef ref_;
    Out<StringRef> pk_;
};

// ---- decoding (a bounded reader: it never reserves more than the bytes left can fill) ----

// A scalar as read: its kind and its value; texts and bytes point into the body.
struct Scalar {
    Kind kind = Kind::Null;
    std::int64_t i = 0; // Boolean, Integer, Currency and DateTime
    double d = 0;
    // Valid only as long as the bytes the Reader was given. toValue copies them, while a sink
    // receives the view itself.
    std::string_view s; // Text and Bytes

    static Scalar number(Kind kind, std::int64_t i) { return {kind, i, 0, {}}; }
    static Scalar real(double d) { return {Kind::Float, 0, d, {}}; }
    static Scalar view(Kind kind, std::string_view s) { return {kind, 0, 0, s}; }
};

Value toValue(const Scalar& s)
{
    switch (s.kind) {
    case Kind::Boolean:
        return Value(s.i != 0);
    case Kind::Integer:
        return Value(s.i);
    case Kind::Float:
        return Value(s.d);
    case Kind::Currency:
        return Value(Currency {s.i});
    case Kind::DateTime:
        return Value(DateTime {s.i});
    case Kind::Text:
        return Value(std::string(s.s));
    case Kind::Bytes:
        return Value(Bytes(s.s.begin(), s.s.end()));
    default:
        return Value();
    }
}

void give(DataSetSink& sink, std::size_t field, const Scalar& s)
{
    switch (s.kind) {
    case Kind::Boolean:
        sink.boolean(field, s.i != 0);
        break;
    case Kind::Integer:
        sink.integer(field, s.i);
        break;
    case Kind::Float:
        sink.real(field, s.d);
        break;
    case Kind::Currency:
        sink.currency(field, Currency {s.i});
        break;
    case Kind::DateTime:
        sink.dateTime(field, DateTime {s.i});
        break;
    case Kind::Text:
        sink.text(field, s.s);
        break;
    case Kind::Bytes:
        sink.bytes(field, s.s);
        break;
    // A Null cell is passed over without a call, so a field the sink heard nothing about before
    // endRow is Null.
    default:
        break;
    }
}

// Reads forward only. Each byte is taken through byte() or take(), which check what is left, and
// each breach throws DecodeError. Rows already given to a sink are not taken back when a later
// byte proves bad.
class Reader {
public:
    // budget: bytes of memory the decoded values may still take, shared with nested readers.
    // rows: where the rows of datasets go instead of into the value.
    Reader(std::string_view data, const DecodeLimits& limits, std::size_t& budget, DataSetSink* rows = nullptr)
        : p_(data.data())
        , end_(data.data() + data.size())
        , limits_(limits)
        , budget_(budget)
        , rows_(rows)
    { }

    bool atEnd() const { return p_ == end_; }
    std::size_t left() const { return static_cast<std::size_t>(end_ - p_); }

    Value value(std::size_t depth)
    {
        // The outermost value stands at depth 1, so with maxDepth 32 the 32nd level still decodes
        // and the 33rd throws. The check comes before any recursion and so bounds the stack as
        // well.
        if (depth > limits_.maxDepth)
            fail("nested too deeply");
        // Charged even for Null: a one-byte nil becomes a whole Value in memory, and a body full
        // of them would otherwise grow many times over.
        charge(sizeof(Value));
        const std::uint8_t t = byte();
        if (t <= 0x7f)
            return Value(std::int64_t {t});
        // Bytes from e0 on are small negative numbers in themselves: ff read as a signed byte is
        // -1, e0 is -32.
        if (t >= 0xe0)
            return Value(std::int64_t {static_cast<std::int8_t>(t)});
        // The low bits of the short forms carry the count: 82 is a map of two pairs, 92 an array
        // of two, a3 a text of three bytes.
        if ((t & 0xf0) == 0x80)
            return record(t & 0x0f, depth);
        if ((t & 0xf0) == 0x90)
            return dataSet(t & 0x0f, depth);
        if ((t & 0xe0) == 0xa0)
            return Value(text(t & 0x1f));
        switch (t) {
        case 0xde:
            return record(uint(2), depth);
        case 0xdf:
            return record(uint(4), depth);
        case 0xdc:
            return dataSet(uint(2), depth);
        case 0xdd:
            return dataSet(uint(4), depth);
        case 0xc7:
            return ext(uint(1), depth);
        case 0xc8:
            return ext(uint(2), depth);
        case 0xc9:
            return ext(uint(4), depth);
        // These forms fix the length by the type byte. Arrays and errors arrive in them too when
        // their content happens to have such a size: the array [7] packs to 91 07, two bytes, and
        // so starts with d5.
        case 0xd4:
            return ext(1, depth);
        case 0xd5:
            return ext(2, depth);
        case 0xd6:
            return ext(4, depth);
        case 0xd7:
            return ext(8, depth);
        case 0xd8:
            return ext(16, depth);
        default:
            return toValue(scalar(t));
        }
    }

    // Cells hold scalars only.
    Scalar cell()
    {
        // A cell costs the budget a Value even when it goes to a sink, so the same body passes or
        // fails the same way with and without one.
        charge(sizeof(Value));
        const std::uint8_t t = byte();
        if (t <= 0x7f)
            return Scalar::number(Kind::Integer, t);
        if (t >= 0xe0)
            return Scalar::number(Kind::Integer, static_cast<std::int8_t>(t));
        if ((t & 0xe0) == 0xa0)
            return Scalar::view(Kind::Text, textView(t & 0x1f));
        // The only extension form a cell may have, as both allowed types are 8 bytes long. The
        // others fall through to scalar(), which refuses them.
        if (t == 0xd7) {
            const auto type = static_cast<std::int8_t>(byte());
            const auto v = static_cast<std::int64_t>(uint(8));
            if (type == static_cast<std::int8_t>(ExtType::DateTime))
                return Scalar::number(Kind::DateTime, v);
            if (type == static_cast<std::int8_t>(ExtType::Currency))
                return Scalar::number(Kind::Currency, v);
            fail("unknown cell extension");
        }
        return scalar(t);
    }

    std::string text(std::size_t n) { return std::string(textView(n)); }

    // For places where only a text may stand, such as names and keys: any other type, Null
    // included, is refused.
    std::string textValue()
    {
        const std::uint8_t t = byte();
        if ((t & 0xe0) == 0xa0)
            return text(t & 0x1f);
        if (t == 0xd9)
            return text(uint(1));
        if (t == 0xda)
            return text(uint(2));
        if (t == 0xdb)
            return text(uint(4));
        fail("expected a text");
    }

    // Answers the number of pairs, not of items, and does not bound it. record() checks it against
    // its limit, and a loop over it runs out of bytes when the count is a lie.
    std::size_t mapHeader()
    {
        const std::uint8_t t = byte();
        if ((t & 0xf0) == 0x80)
            return t & 0x0f;
        if (t == 0xde)
            return uint(2);
        if (t == 0xdf)
            return uint(4);
        fail("expected a map");
    }

    std::size_t arrayHeader()
    {
        const std::uint8_t t = byte();
        if ((t & 0xf0) == 0x90)
            return t & 0x0f;
        if (t == 0xdc)
            return uint(2);
        if (t == 0xdd)
            return uint(4);
        fail("expected an array");
    }

    Record record(std::size_t n, std::size_t depth)
    {
        if (n > limits_.maxRecordFields)
            fail("record with too many fields");
        Record r;
        // A field takes at least two bytes, one for its name and one for its value. A header
        // claiming 4000 fields with 10 bytes left therefore reserves room for 5.
        r.reserve(std::min(n, left() / 2));
        for (std::size_t i = 0; i < n; ++i) {
            // Read in a statement of its own: the arguments of a call are evaluated in no fixed
            // order, and the name comes before the value on the wire.
            std::string name = textValue();
            r.set(name, value(depth + 1));
        }
        return r;
    }

    [[noreturn]] static void fail(const char* why) { throw DecodeError(std::string("MessagePack: ") + why); }

private:
    // Nothing is ever given back, so the budget bounds the sum over the whole body. Comparing
    // before subtracting keeps the unsigned count from wrapping round.
    void charge(std::size_t bytes)
    {
        if (bytes > budget_)
            fail("decodes to more memory than its body allows");
        budget_ -= bytes;
    }

    std::uint8_t byte()
    {
        if (p_ == end_)
            fail("truncated");
        return static_cast<std::uint8_t>(*p_++);
    }

    const char* take(std::size_t n)
    {
        // Compared with the bytes left instead of with p_ + n, which for a huge n would point far
        // outside the buffer.
        if (n > left())
            fail("truncated");
        const char* s = p_;
        p_ += n;
        return s;
    }

    // Highest byte first: 01 00 read with two bytes gives 256. At most 8 bytes fit the result.
    std::uint64_t uint(int bytes)
    {
        const char* s = take(static_cast<std::size_t>(bytes));
        std::uint64_t v = 0;
        for (int i = 0; i < bytes; ++i)
            v = (v << 8) | static_cast<std::uint8_t>(s[i]);
        return v;
    }

    std::string_view textView(std::size_t n)
    {
        if (n > limits_.maxString)
            fail("text too long");
        const char* s = take(n);
        // Charged although this is only a view, because toValue makes a copy of it. Taking the
        // bytes first means that a false length fails before it costs anything.
        charge(n);
        return {s, n};
    }

    std::string_view bytesView(std::size_t n)
    {
        if (n > limits_.maxString)
            fail("byte stream too long");
        const char* s = take(n);
        charge(n);
        return {s, n};
    }

    Scalar scalar(std::uint8_t t)
    {
        switch (t) {
        case 0xc0:
            return {};
        case 0xc2:
            return Scalar::number(Kind::Boolean, 0);
        case 0xc3:
            return Scalar::number(Kind::Boolean, 1);
        case 0xc4:
            return Scalar::view(Kind::Bytes, bytesView(uint(1)));
        case 0xc5:
            return Scalar::view(Kind::Bytes, bytesView(uint(2)));
        case 0xc6:
            return Scalar::view(Kind::Bytes, bytesView(uint(4)));
        // Either float width is accepted. Widening to double is exact, though the encoder above
        // writes only the 64-bit form.
        case 0xca: {
            const auto bits = static_cast<std::uint32_t>(uint(4));
            return Scalar::real(static_cast<double>(std::bit_cast<float>(bits)));
        }
        case 0xcb:
            return Scalar::real(std::bit_cast<double>(uint(8)));
        case 0xcc:
            return Scalar::number(Kind::Integer, static_cast<std::int64_t>(uint(1)));
        case 0xcd:
            return Scalar::number(Kind::Integer, static_cast<std::int64_t>(uint(2)));
        case 0xce:
            return Scalar::number(Kind::Integer, static_cast<std::int64_t>(uint(4)));
        case 0xcf: {
            const std::uint64_t v = uint(8);
            // Values are signed, so 2^63 and above would turn negative in the cast and are refused
            // instead.
            if (v > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
                fail("integer out of range");
            return Scalar::number(Kind::Integer, static_cast<std::int64_t>(v));
        }
        // The signed forms are narrowed to their own width first so that the sign carries over: fe
        // is 254 from uint(1) and -2 as a signed byte.
        case 0xd0:
            return Scalar::number(Kind::Integer, static_cast<std::int8_t>(uint(1)));
        case 0xd1:
            return Scalar::number(Kind::Integer, static_cast<std::int16_t>(uint(2)));
        case 0xd2:
            return Scalar::number(Kind::Integer, static_cast<std::int32_t>(uint(4)));
        case 0xd3:
            return Scalar::number(Kind::Integer, static_cast<std::int64_t>(uint(8)));
        case 0xd9:
            return Scalar::view(Kind::Text, textView(uint(1)));
        case 0xda:
            return Scalar::view(Kind::Text, textView(uint(2)));
        case 0xdb:
            return Scalar::view(Kind::Text, textView(uint(4)));
        // From value() only c1 ends here, which MessagePack leaves unused. From cell() it is also
        // what refuses maps, arrays and the remaining extensions.
        default:
            fail("unexpected type byte");
        }
    }

    Value ext(std::size_t n, std::size_t depth)
    {
        const auto type = static_cast<std::int8_t>(byte());
        // Checked once for all types, before the length is used for anything.
        if (n > left())
            fail("truncated");
        switch (static_cast<ExtType>(type)) {
        case ExtType::DateTime:
        case ExtType::Currency: {
            if (n != 8)
                fail("date-time or currency of a wrong size");
            const auto v = static_cast<std::int64_t>(uint(8));
            return type == static_cast<std::int8_t>(ExtType::DateTime) ? Value(DateTime {v}) : Value(Currency {v});
        }
        case ExtType::Error:
            return Value::error(text(n));
        case ExtType::Array: {
            // The inner reader sees only the extension's own bytes, so no element can read past
            // its array. Budget and sink are shared with it: nested values count towards the same
            // total, and a dataset within an array also feeds the sink.
            Reader inner(std::string_view(take(n), n), limits_, budget_, rows_);
            const std::size_t count = inner.arrayHeader();
            if (count > limits_.maxContainer)
                fail("array too long");
            Array a;
            // An element takes at least one byte, so the bytes left bound what is reserved
            // whatever the count claims.
            a.reserve(std::min(count, inner.left()));
            for (std::size_t i = 0; i < count; ++i)
                a.push_back(inner.value(depth + 1));
            // The length and the count must agree: an extension of 4 bytes holding 92 01 02 03
            // announces two elements, leaves one byte over and is refused.
            if (!inner.atEnd())
                fail("bytes after an array");
            return Value(std::move(a));
        }
        }
        fail("unknown extension type");
    }

    Value dataSet(std::size_t n, std::size_t depth)
    {
        if (n != 2)
            fail("a dataset is [fields, rows]");
        // Rows and their cells lie two levels below the dataset, and cell() checks no depth, so it
        // is settled here for all of them.
        if (depth + 2 > limits_.maxDepth)
            fail("nested too deeply");
        const std::size_t fieldCount = arrayHeader();
        if (fieldCount > limits_.maxRecordFields)
            fail("dataset with too many fields");
        std::vector<FieldDef> fields;
        // A field takes five bytes at least: its array header and one byte each for name, type,
        // size and flag.
        fields.reserve(std::min(fieldCount, left() / 5));
        for (std::size_t i = 0; i < fieldCount; ++i) {
            if (arrayHeader() != 4)
                fail("a field is [name, type, size, required]");
            FieldDef f;
            f.name = textValue();
            const auto type = fieldTypeFromName(textValue());
            if (!type)
                fail("unknown field type");
            f.type = *type;
            // Size and flag lie three levels below the dataset, so under a maxDepth of 32 a
            // dataset that has fields can stand at depth 29 at the deepest.
            const Value size = value(depth + 3);
            if (size.kind() != Kind::Integer || size.asInteger() < 0)
                fail("field size is not a count");
            f.size = static_cast<int>(size.asInteger());
            const Value required = value(depth + 3);
            if (required.kind() != Kind::Boolean)
                fail("field required flag is not a Boolean");
            f.required = required.asBoolean();
            fields.push_back(std::move(f));
        }
        const std::size_t rowCount = arrayHeader();
        if (rowCount > limits_.maxContainer)
            fail("dataset with too many rows");
        // The row count the sink is told is capped by what the bytes left can hold: with 3 fields
        // and 40 bytes it is at most 40 / 4 = 10, whatever the header says. It is a hint; the loop
        // still expects rowCount rows.
        if (rows_) {
            // A row takes a byte for its length and one per cell at least.
            rows_->begin(fields, std::min(rowCount, left() / (fieldCount + 1)));
            for (std::size_t r = 0; r < rowCount; ++r) {
                if (arrayHeader() != fieldCount)
                    fail("a row's cell count differs from the field count");
                // A dataset without fields has rows of a single byte and no cells to charge, so
                // each row is charged for itself.
                charge(sizeof(Row));
                for (std::size_t c = 0; c < fieldCount; ++c)
                    give(*rows_, c, cell());
                rows_->endRow();
            }
            return Value(DataSet(std::move(fields)));
        }
        DataSet d(std::move(fields));
        // Even an empty row takes its header byte, so there cannot be more rows than bytes left.
        d.reserveRows(std::min(rowCount, left()));
        for (std::size_t r = 0; r < rowCount; ++r) {
            if (arrayHeader() != fieldCount)
                fail("a row's cell count differs from the field count");
            charge(sizeof(Row));
            Row row;
            row.reserve(fieldCount);
            for (std::size_t c = 0; c < fieldCount; ++c)
                row.push_back(toValue(cell()));
            d.appendRow(std::move(row));
        }
        return Value(std::move(d));
    }

    const char* p_;
    const char* end_;
    const DecodeLimits& limits_;
    // A reference, so that what a nested reader spends is gone for the outer one too. The variable
    // has to outlive the readers.
    std::size_t& budget_;
    DataSetSink* rows_;
};

} // namespace

std::unique_ptr<DataSetWriter> makeMsgPackDataSetWriter()
{
    return std::make_unique<MsgPackDataSetWriter>();
}

std::string encodeMsgPackValue(const Value& value)
{
    FrameWriter frame;
    FramePacker pk(frame);
    packValue(pk, value);
    return frame.finish();
}

// Consumes the value: a dataset's encoded rows are freed piece by piece as they enter the frame,
// so rows and frame are not both held in full. The value is of no use afterwards.
std::string encodeMsgPackValue(Value&& value, Compression compression)
{
    EncodedDataSet* encoded = value.encodedDataSet();
    FrameWriter frame(compression);
    // The general path also takes a dataset written for another encoding, which packValue then
    // refuses by throwing.
    if (!encoded || encoded->encoding != Encoding::MsgPack) {
        FramePacker pk(frame);
        packValue(pk, value);
        return frame.finish();
    }
    FramePacker pk(frame);
    packFields(pk, encoded->fields);
    pk.pack_array(static_cast<std::uint32_t>(encoded->rowCount));
    for (std::string& piece : encoded->rows) {
        pk.buffer.write(piece.data(), piece.size());
        // Swapping with an empty temporary releases the memory at once, where clear() would keep
        // the capacity.
        std::string().swap(piece);
    }
    return frame.finish();
}

std::vector<std::string> encodeMsgPackPieces(Value&& value, Compression compression)
{
    EncodedDataSet* encoded = value.encodedDataSet();
    std::vector<std::string> pieces;
    // Only a frame that is never compressed can be handed out in parts; all else becomes one
    // piece.
    if (compression != Compression::Never || !encoded || encoded->encoding != Encoding::MsgPack) {
        pieces.push_back(encodeMsgPackValue(std::move(value), compression));
        return pieces;
    }
    FrameWriter frame(compression);
    FramePacker pk(frame);
    packFields(pk, encoded->fields);
    pk.pack_array(static_cast<std::uint32_t>(encoded->rowCount));
    pieces.reserve(1 + encoded->rows.size());
    // The first piece ends after the row count. The rows follow moved, not copied, and only in
    // this order do the pieces form the body.
    pieces.push_back(frame.finish());
    for (std::string& piece : encoded->rows)
        if (!piece.empty())
            pieces.push_back(std::move(piece));
    return pieces;
}

Value decodeMsgPackValue(std::string_view body, const DecodeLimits& limits, DataSetSink* rows)
{
    // The Reader's views may point into this string once openFrame has filled it, so it must live
    // until decoding is done.
    std::string storage;
    // Tied to the body as it came, before inflating. With the default limits 2 MiB allow 128 MiB,
    // while 1 KiB would allow only 64 KiB and gets the floor of 64 MiB.
    std::size_t budget = limits.decodedBudget(body.size());
    Reader r(openFrame(body, storage, limits), limits, budget, rows);
    Value v = r.value(1);
    // A valid value followed by anything else is refused rather than cut off silently.
    if (!r.atEnd())
        Reader::fail("bytes after the value");
    return v;
}

// A call is a map of two members: "f" with the function's name and "p" with a map of the
// parameters by name.
std::string encodeMsgPackCall(const Call& call)
{
    FrameWriter frame;
    FramePacker pk(frame);
    pk.pack_map(2);
    packText(pk, "f");
    packText(pk, call.function);
    packText(pk, "p");
    pk.pack_map(static_cast<std::uint32_t>(call.params.size()));
    for (const auto& [name, v] : call.params.entries()) {
        packText(pk, name);
        packValue(pk, v);
    }
    return frame.finish();
}

Call decodeMsgPackCall(std::string_view body, const DecodeLimits& limits)
{
    std::string storage;
    std::size_t budget = limits.decodedBudget(body.size());
    Reader r(openFrame(body, storage, limits), limits, budget);
    Call call;
    // Tells a missing name from an empty one. A missing "p" is accepted and leaves the call
    // without parameters.
    bool haveName = false;
    const std::size_t n = r.mapHeader();
    // The members may come in either order, and a repeated one replaces the earlier.
    for (std::size_t i = 0; i < n; ++i) {
        const std::string key = r.textValue();
        if (key == "f") {
            call.function = r.textValue();
            haveName = true;
        } else if (key == "p") {
            // The parameters count as depth 1, so their values are read at depth 2, as in a record
            // decoded on its own.
            call.params = r.record(r.mapHeader(), 1);
        } else {
            Reader::fail("unknown member of a call");
        }
    }
    if (!r.atEnd())
        Reader::fail("bytes after the call");
    if (!haveName)
        Reader::fail("call without a function name");
    return call;
}

} // namespace tarvix::remote
