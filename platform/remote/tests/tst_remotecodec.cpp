/*
 * Checks that values, calls and datasets survive both wire encodings, and that malformed or
 * oversized bodies end in DecodeError. The round-trip tests run once per encoding over one shared
 * list of values, built around a dataset that has a field of each type. The same datasets are also
 * written cell by cell and must give the bytes of the dataset encoded whole, and they are decoded
 * into a recording sink that must end up with the same rows. The refusal tests build their bodies
 * by hand, mostly byte by byte, and look for a fragment of the message, so a body refused for
 * another reason still fails. The tests share helpers but no mutable state, so they can run in any
 * order.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <limits>

#include "platform/remote/datasetsink.h"
#include "platform/remote/datasetwriter.h"
#include "platform/remote/framing.h"
#include "platform/remote/msgpackcodec.h"
#include "platform/remote/xmlrpccodec.h"

using namespace tarvix::remote;

namespace {

// Takes ints so that call sites can mix literals and computed values; each is cut to its low eight
// bits, so callers keep them within 0 to 255.
Bytes bytesOf(std::initializer_list<int> b)
{
    Bytes out;
    for (int x : b)
        out.push_back(static_cast<std::uint8_t>(x));
    return out;
}

// 2026-12-12 14:31:05 as the wire counts it.
constexpr std::int64_t kSomeDay = 46368LL * DateTime::msPerDay + (14 * 3600 + 31 * 60 + 5) * 1000LL;

// One field for each type from 0 up to Variant, so a type numbered after Variant would not be
// covered. The first row holds empty, zero or small values, the second extremes and awkward ones,
// the third nothing but Null. Many tests compare against this dataset, and two of them rely on its
// encoded form staying small enough to be sent uncompressed.
DataSet everyFieldType()
{
    DataSet d;
    for (int t = 0; t <= static_cast<int>(FieldType::Variant); ++t) {
        const auto type = static_cast<FieldType>(t);
        // The type's own name behind an 'f' keeps the field names distinct. Size and the required
        // flag vary as well, 50 for type 0 and required for the even ones, so a codec that drops
        // either shows up in the comparison.
        std::string name(fieldTypeName(type));
        name.insert(0, 1, 'f');
        d.addField({name, type, t == 0 ? 50 : 0, t % 2 == 0});
    }
    // The value class decides first, since text, currency and date-time types share one kind of
    // cell; what is left is told apart by the type itself.
    const auto cellFor = [](FieldType type, int row) -> Value {
        switch (valueClassOf(type)) {
        case ValueClass::Text:
            // The second text mixes multi-byte characters, markup, both quotes and a carriage
            // return. XML parsers turn a raw CR LF into a lone LF, so the text comes back equal
            // only if the encoder guards the CR.
            return row == 0 ? Value("") : Value("客户名称 <&> \"'\r\n");
        case ValueClass::Currency:
            // Counted in units of 1/10,000: -12345 is -1.2345, and 98765432100 is 9876543.21, too
            // large for 32 bits.
            return Value(Currency {row == 0 ? -12345 : 98765432100});
        case ValueClass::DateTime:
            return Value(DateTime {row == 0 ? 0 : kSomeDay});
        case ValueClass::Other:
            break;
        }
        switch (type) {
        case FieldType::Boolean:
            return Value(row == 0);
        case FieldType::Float:
            return Value(row == 0 ? 1.0 : -2.5e300);
        case FieldType::LargeInt:
            // Neither value fits 32 bits, so a cell narrowed to a plain integer on the way would
            // not compare equal.
            return Value(std::int64_t {row == 0 ? -(1LL << 40) : std::numeric_limits<std::int64_t>::max()});
        case FieldType::Blob:
        case FieldType::Graphic:
        case FieldType::Bytes:
            // The zeros inside and at the end would be lost wherever the bytes were handled as a C
            // string.
            return Value(row == 0 ? Bytes {} : bytesOf({0, 1, 0, 255, 0}));
        default:
            // The smallest 32-bit int is written as a subtraction because 2147483648 is no int
            // literal: negating it would give a wider type and possibly another kind of Value.
            return Value(row == 0 ? 0 : -2147483647 - 1);
        }
    };
    for (int row = 0; row < 2; ++row) {
        Row& r = d.appendRow();
        for (std::size_t c = 0; c < d.fieldCount(); ++c)
            r[c] = cellFor(d.fields()[c].type, row);
    }
    // A row of Null cells: no value, unlike the empty text above.
    d.appendRow();
    return d;
}

struct Case {
    const char* name;
    Value value;
    bool xmlToo = true; // XML-RPC carries whole seconds and has no top-level currency
};

// The values that have to come back equal. They serve the plain round trip and the sink test
// alike, so a value added here is checked in both.
std::vector<Case> valueCases()
{
    DataSet emptyWithFields({{"iNo", FieldType::AutoInc, 0, true}, {"vName", FieldType::WideString, 40, false}});
    DataSet big({{"iNo", FieldType::Integer, 0, false}, {"vText", FieldType::String, 100, false}});
    // The cells take more than 4,000 bytes, a size that SmallBodiesArePlainAndLargeOnesDeflated
    // finds compressed, so this dataset goes through the deflated frame.
    for (int i = 0; i < 500; ++i)
        big.appendRow({Value(i), Value("第" + std::to_string(i) + "行")});
    Record page {{"1", Value(everyFieldType())}, {"2", Value(37)}};
    // The date-time before 1899-12-30 is three days back plus six hours, 1899-12-27 06:00: a
    // negative count with a time of day, where rounding toward zero would land on the wrong day.
    // The markup text contains "]]>", which would end a CDATA section early.
    return {
        {"null", Value()},
        {"true", Value(true)},
        {"false", Value(false)},
        {"zero", Value(0)},
        {"int32 min", Value(std::numeric_limits<std::int32_t>::min())},
        {"int32 max", Value(std::numeric_limits<std::int32_t>::max())},
        {"large int", Value(std::int64_t {1} << 40)},
        {"int64 min", Value(std::numeric_limits<std::int64_t>::min())},
        {"float", Value(3.141592653589793)},
        {"whole-numbered float", Value(2.0)},
        {"currency", Value(Currency {-123456789}), false},
        {"zero date-time", Value(DateTime {0})},
        {"date-time", Value(DateTime {kSomeDay})},
        {"date-time before 1899-12-30", Value(DateTime {-DateTime::msPerDay * 3 + 6 * 3600 * 1000})},
        {"date-time with milliseconds", Value(DateTime {kSomeDay + 123}), false},
        {"empty text", Value("")},
        {"chinese text", Value("中文：客户、供应商、联系人")},
        {"markup text", Value("a < b && c > d ]]> \r\n\ttab")},
        {"empty bytes", Value(Bytes {})},
        {"bytes with zeros", Value(bytesOf({0, 0, 1, 0, 0xff, 0x80, 0}))},
        {"array", Value(Array {Value(1), Value("x"), Value(), Value(Array {Value(true)})})},
        {"empty record", Value(Record {})},
        {"record", Value(Record {{"客户", Value("甲")}, {"n", Value(2)}, {"when", Value(DateTime {kSomeDay})}})},
        {"dataset of every type", Value(everyFieldType())},
        {"empty dataset with fields", Value(emptyWithFields)},
        {"compressed dataset", Value(big)},
        {"record holding a dataset", Value(page)},
        {"error", Value::error("超出连接数量限制")},
    };
}

// The parameter is the encoding, so each TEST_P below runs once for MsgPack and once for XML-RPC.
class RoundTrip : public ::testing::TestWithParam<Encoding> { };

TEST_P(RoundTrip, EveryKindComesBackEqual)
{
    for (const Case& c : valueCases()) {
        SCOPED_TRACE(c.name);
        if (GetParam() == Encoding::MsgPack) {
            EXPECT_EQ(decodeMsgPackValue(encodeMsgPackValue(c.value)), c.value);
        } else if (c.xmlToo) {
            // Values that XML-RPC cannot carry exactly are passed over without a message, so the
            // XML run covers fewer cases than the MsgPack run.
            EXPECT_EQ(decodeXmlRpcResponse(encodeXmlRpcResponse(c.value)), c.value);
        }
    }
}

TEST_P(RoundTrip, CallsKeepNamesAndValues)
{
    Call call;
    call.function = "GetPageQueryEx";
    call.params = Record {{"FunctionName", Value("客户列表")}, {"StartID", Value(20)},
        {"Dataset", Value(everyFieldType())}, {"sImgField", Value(bytesOf({0, 1, 2}))}};
    const Call back = GetParam() == Encoding::MsgPack ? decodeMsgPackCall(encodeMsgPackCall(call))
                                                      : decodeXmlRpcCall(encodeXmlRpcCall(call));
    EXPECT_EQ(back.function, call.function);
    // Parameters set by name must arrive by name. XML-RPC also knows positional parameters, and a
    // call mistaken for one would leave params empty.
    EXPECT_FALSE(back.byPosition);
    EXPECT_EQ(back.params, call.params);
}

// The function supplies the suffix of the test names; without it GoogleTest would number them 0
// and 1. Such names must be unique and may not contain spaces or dashes.
INSTANTIATE_TEST_SUITE_P(BothEncodings, RoundTrip, ::testing::Values(Encoding::MsgPack, Encoding::XmlRpc),
    [](const auto& info) { return info.param == Encoding::MsgPack ? "MsgPack" : "XmlRpc"; });

// The dataset written cell by cell as a query streams it (no currency: the database has none).
Value throughWriter(const DataSet& d, Encoding encoding)
{
    // The writer is driven in a fixed order: beginRow, one call per cell, endRow, and finish once
    // after the last row. The fields are handed over only at the end, although in the MsgPack form
    // they stand before the rows.
    auto writer = DataSetWriter::create(encoding);
    for (const Row& row : d.rows()) {
        // The cell count comes ahead of the cells because a MsgPack array starts with its length.
        writer->beginRow(row.size());
        for (const Value& c : row) {
            switch (c.kind()) {
            case Kind::Null:
                writer->null();
                break;
            case Kind::Boolean:
                writer->boolean(c.asBoolean());
                break;
            // Both integer kinds go through one call, so the writer is told the number but not
            // which kind it came from.
            case Kind::Integer:
            case Kind::LargeInt:
                writer->integer(c.asInteger());
                break;
            case Kind::Float:
                writer->real(c.asFloat());
                break;
            case Kind::DateTime:
                writer->dateTime(c.asDateTime());
                break;
            case Kind::Text:
                writer->text(c.asText());
                break;
            case Kind::Bytes:
                // Pointer and length together keep zero bytes, and they also give a valid empty
                // view when there are no bytes.
                writer->bytes(std::string_view(reinterpret_cast<const char*>(c.asBytes().data()), c.asBytes().size()));
                break;
            // Currency and nested values land here. The failure is recorded but the loop goes on,
            // and the row is then one cell short of the count given to beginRow.
            default:
                ADD_FAILURE() << "no such cell from a database: " << kindName(c.kind());
            }
        }
        writer->endRow();
    }
    // The result holds rows already encoded for one encoding. It can be passed to that encoding's
    // encoder, but not read as a dataset, as the end of the next test checks.
    return writer->finish(d.fields());
}

// Without the currency fields, which no query gives.
DataSet withoutCurrency(const DataSet& d)
{
    // Positions of the surviving columns in the source, so that the cells are picked in the same
    // order as the fields.
    std::vector<std::size_t> kept;
    DataSet out;
    for (std::size_t i = 0; i < d.fieldCount(); ++i)
        if (valueClassOf(d.fields()[i].type) != ValueClass::Currency) {
            kept.push_back(i);
            out.addField(d.fields()[i]);
        }
    for (const Row& row : d.rows()) {
        Row r;
        for (std::size_t i : kept)
            r.push_back(row[i]);
        out.appendRow(std::move(r));
    }
    return out;
}

// A dataset written as it streams gives the same reply bytes as the dataset encoded whole, alone
// or inside a page's record, plain or compressed, with fixed, 16-bit and 32-bit row counts.
TEST(DataSetWriting, RepliesAreByteForByteThoseOfTheWholeDataset)
{
    std::vector<std::pair<std::string, DataSet>> sets;
    // No fields and no rows: the smallest dataset, where the writer sees nothing but finish.
    sets.emplace_back("no fields", DataSet());
    sets.emplace_back("every type", withoutCurrency(everyFieldType()));
    sets.emplace_back("fields without rows",
        DataSet({{"iNo", FieldType::AutoInc, 0, true}, {"vName", FieldType::String, 40, false}}));
    // 15 is the largest count that fits in a MsgPack array's first byte, 16 the smallest that
    // needs a 16-bit count, and 70000 is past the 65535 at which 32 bits become necessary.
    for (int rows : {15, 16, 70000}) {
        DataSet d({{"iNo", FieldType::Integer, 0, false}, {"vText", FieldType::Memo, 0, false},
            {"fAmount", FieldType::Float, 0, false}, {"dWhen", FieldType::DateTime, 0, false},
            {"imgData", FieldType::Blob, 0, false}});
        // From i = 53021 on, the product 2147509563 exceeds the largest int and the cast turns it
        // into -2147457733, so negative numbers occur in the 70000-row set alone. A blob appears
        // in every third row, the others hold Null there.
        for (int i = 0; i < rows; ++i)
            // Wrapped on purpose: spread values of every sign and size.
            d.appendRow({Value(static_cast<int>(static_cast<std::uint32_t>(i) * 40503u)), Value("第" + std::to_string(i) + "行 <&>"), Value(i / 7.0),
                Value(DateTime {kSomeDay + i * 1000LL}), i % 3 ? Value() : Value(bytesOf({i % 256, 0, 7}))});
        sets.emplace_back(std::to_string(rows) + " rows", std::move(d));
    }
    for (const auto& [name, d] : sets) {
        EXPECT_EQ(encodeMsgPackValue(throughWriter(d, Encoding::MsgPack)), encodeMsgPackValue(Value(d))) << name;
        EXPECT_EQ(encodeXmlRpcResponse(throughWriter(d, Encoding::XmlRpc)), encodeXmlRpcResponse(Value(d))) << name;
        // A streamed dataset nested in a record must not disturb what stands beside it, hence the
        // second member after it.
        const Record page {{"1", throughWriter(d, Encoding::MsgPack)}, {"2", Value(37)}};
        EXPECT_EQ(
            encodeMsgPackValue(Value(page)), encodeMsgPackValue(Value(Record {{"1", Value(d)}, {"2", Value(37)}})))
            << name;
    }
    // In pieces to be sent one after the other, the same bytes; uncompressed, the rows' pieces
    // as they were written.
    for (const auto& [name, d] : sets) {
        for (const Compression compression : {Compression::Never, Compression::FromThreshold}) {
            const std::vector<std::string> pieces = encodeMsgPackPieces(throughWriter(d, Encoding::MsgPack), compression);
            std::string joined;
            for (const std::string& piece : pieces)
                joined += piece;
            // Joined, the pieces must match the whole encoding made with the same compression
            // setting, since that setting changes the bytes.
            EXPECT_EQ(joined, encodeMsgPackValue(Value(d), compression)) << name;
            if (compression == Compression::FromThreshold) {
                // A compressing caller gets a single string even for the small sets that stay
                // below the threshold.
                EXPECT_EQ(pieces.size(), 1u) << name;
            }
        }
    }
    // The last set added is the 70000-row one. It is large enough to be split, which proves that
    // the joined comparison above really covered several pieces; a smaller set appended after it
    // would defeat this check.
    EXPECT_GT(encodeMsgPackPieces(throughWriter(sets.back().second, Encoding::MsgPack), Compression::Never).size(), 2u);

    // Read back, it is the dataset; but only its own encoder can write it.
    const DataSet& d = sets[1].second;
    // Index 1 is the set with every type but currency, so the order of the emplace_back calls
    // above matters.
    EXPECT_EQ(decodeMsgPackValue(encodeMsgPackValue(throughWriter(d, Encoding::MsgPack))), Value(d));
    // Rows written as XML text have no place in a MsgPack body, so the mismatch is reported as a
    // programming error and not as a DecodeError.
    EXPECT_THROW(encodeMsgPackValue(throughWriter(d, Encoding::XmlRpc)), std::logic_error);
    EXPECT_THROW(throughWriter(d, Encoding::MsgPack).asDataSet(), WrongKind);
}

TEST(MsgPackFraming, SmallBodiesArePlainAndLargeOnesDeflated)
{
    const std::string small = encodeMsgPackValue(Value("short"));
    EXPECT_EQ(static_cast<std::uint8_t>(small[0]), kPlainHeader);
    const std::string large = encodeMsgPackValue(Value(std::string(4000, 'x')));
    EXPECT_EQ(static_cast<std::uint8_t>(large[0]), kDeflatedHeader);
    // 4,000 equal characters shrink to almost nothing, so the bound fails only if the body is not
    // really compressed.
    EXPECT_LT(large.size(), 200u);
    EXPECT_EQ(decodeMsgPackValue(large).asText(), std::string(4000, 'x'));
    // For a peer on the same machine: as it is, whatever its size.
    const std::string plain = encodeMsgPackValue(Value(std::string(4000, 'x')), Compression::Never);
    EXPECT_EQ(static_cast<std::uint8_t>(plain[0]), kPlainHeader);
    EXPECT_EQ(decodeMsgPackValue(plain).asText(), std::string(4000, 'x'));
}

namespace {

// Rebuilds the datasets a sink is given.
class RowRecorder final : public DataSetSink {
public:
    std::vector<DataSet> sets;
    // Each dataset opens a new entry, and the later cells and rows go to the last one. The second
    // argument is of no use here.
    void begin(const std::vector<FieldDef>& fields, std::size_t) override { sets.emplace_back(fields); }
    void boolean(std::size_t i, bool b) override { cell(i) = b; }
    void integer(std::size_t i, std::int64_t n) override { cell(i) = n; }
    void real(std::size_t i, double d) override { cell(i) = d; }
    void currency(std::size_t i, Currency c) override { cell(i) = c; }
    void dateTime(std::size_t i, DateTime d) override { cell(i) = d; }
    void text(std::size_t i, std::string_view s) override { cell(i) = s; }
    // The bytes are copied out of the view, so the recorder keeps nothing that belongs to the
    // decoder.
    void bytes(std::size_t i, std::string_view b) override { cell(i) = Bytes(b.begin(), b.end()); }
    void endRow() override
    {
        // No setter ran for this row, as with the all-Null row of everyFieldType. It is appended
        // here, since otherwise the recorded dataset would lack a row.
        if (!row_)
            sets.back().appendRow();
        row_ = nullptr;
    }

private:
    // The row is created by its first cell. Cells for which no setter is called keep the Null that
    // appendRow gave them.
    Value& cell(std::size_t i)
    {
        if (!row_)
            row_ = &sets.back().appendRow();
        return (*row_)[i];
    }
    // The row being filled, or null between rows. It points into the last dataset, so endRow has
    // to clear it before another row or dataset is appended.
    Row* row_ = nullptr;
};

// The value's datasets in the order they appear, and the value with each left its fields alone.
Value withoutRows(const Value& v, std::vector<DataSet>& taken)
{
    // Walks records and arrays depth first, in the order of their members, which is the order in
    // which a decoder meets the datasets. Other kinds cannot contain one and come back unchanged.
    switch (v.kind()) {
    case Kind::DataSet:
        taken.push_back(v.asDataSet());
        return Value(DataSet(v.asDataSet().fields()));
    case Kind::Record: {
        Record r;
        for (const auto& [name, member] : v.asRecord().entries())
            r.set(name, withoutRows(member, taken));
        return Value(std::move(r));
    }
    case Kind::Array: {
        Array a;
        for (const Value& e : v.asArray())
            a.push_back(withoutRows(e, taken));
        return Value(std::move(a));
    }
    default:
        return v;
    }
}

} // namespace

// Given a sink, the decoders hand over every dataset's rows as the value decoder would build
// them, wherever the dataset sits, and leave the value its datasets' fields.
TEST_P(RoundTrip, DataSetRowsGoToASinkAsTheyAreDecoded)
{
    std::vector<Case> cases = valueCases();
    // No case in the shared list has a dataset inside an array, so one is added here, for MsgPack
    // only.
    cases.push_back({"array of datasets", Value(Array {Value(everyFieldType()), Value(Record {})}), false});
    for (const Case& c : cases) {
        if (GetParam() == Encoding::XmlRpc && !c.xmlToo)
            continue;
        SCOPED_TRACE(c.name);
        std::vector<DataSet> expected;
        const Value stripped = withoutRows(c.value, expected);
        RowRecorder rows;
        Value decoded;
        if (GetParam() == Encoding::MsgPack) {
            // The decoder feeds the sink while it reads, so the rows never become part of the
            // returned value.
            decoded = decodeMsgPackValue(encodeMsgPackValue(c.value), {}, &rows);
        } else {
            decoded = decodeXmlRpcResponse(encodeXmlRpcResponse(c.value));
            // On the XML side the value is decoded whole first, and its rows are moved to the sink
            // afterwards.
            moveRowsToSink(decoded, rows);
        }
        EXPECT_EQ(decoded, stripped);
        // For a value without datasets both lists are empty, so this also checks that the sink was
        // left alone.
        EXPECT_EQ(rows.sets, expected);
    }
}

TEST(MsgPackHostile, CutDataSetsAreRefusedWithASinkToo)
{
    // Uncompressed, so that the cuts fall inside the fields, rows and cells and not inside a zlib
    // stream.
    const std::string body = encodeMsgPackValue(Value(everyFieldType()), Compression::Never);
    // Tries every proper prefix except the empty one. A late cut may already have delivered rows
    // before the exception, so the recorder is new for each size and its content is not looked at.
    for (std::size_t size = 1; size < body.size(); ++size) {
        RowRecorder rows;
        EXPECT_THROW(decodeMsgPackValue(body.substr(0, size), {}, &rows), DecodeError) << size;
    }
}

// However a body was written (small pieces, one large one, a compressor used before), it is one
// zlib stream that zlib itself reads back, about as small as zlib's own at its fastest level.
TEST(MsgPackFraming, CompressedBodiesAreOneZlibStreamOfThePayload)
{
    DataSet d({{"iNo", FieldType::Integer, 0, false}, {"vText", FieldType::Memo, 0, false}});
    for (int i = 0; i < 30000; ++i)
        d.appendRow({Value(i * 7919), Value("第" + std::to_string(i % 977) + "行")});
    // The three bodies come from a dataset encoded whole, the same rows streamed through the
    // writer, and one long text.
    for (const std::string& body :
        {encodeMsgPackValue(Value(d)), encodeMsgPackValue(throughWriter(d, Encoding::MsgPack)),
            encodeMsgPackValue(Value(std::string(5000, 'y')))}) {
        ASSERT_EQ(static_cast<std::uint8_t>(body[0]), kDeflatedHeader);
        std::string storage;
        const std::string payload(openFrame(body, storage, {}));
        std::string inflated(payload.size(), '\0');
        uLongf inflatedSize = inflated.size();
        // The stream starts after five bytes, the header byte and the four-byte length. uncompress
        // returns Z_OK only when the stream is complete and its checksum matches.
        ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(inflated.data()), &inflatedSize,
                      reinterpret_cast<const Bytef*>(body.data() + 5), body.size() - 5),
            Z_OK);
        EXPECT_EQ(inflated, payload);
        std::string zlibs(compressBound(payload.size()), '\0');
        uLongf size = zlibs.size();
        ASSERT_EQ(compress2(reinterpret_cast<Bytef*>(zlibs.data()), &size,
                      reinterpret_cast<const Bytef*>(payload.data()), payload.size(), Z_BEST_SPEED),
            Z_OK);
        // Allows a quarter more than zlib at its fastest level: for 1,000 bytes from zlib the
        // body's stream must stay under 1,250.
        EXPECT_LT(body.size() - 5, size * 5 / 4) << payload.size() << " bytes";
    }
}

// Pins the wire format itself, which round trips cannot do: encoder and decoder could change
// together and still agree. The expected strings that contain zero bytes are given an explicit
// length, as a literal would otherwise end at the first zero.
TEST(MsgPackEncoding, BytesAreTheDocumentedOnes)
{
    // DateTime: ext 1, int64 big-endian milliseconds; zero date is all zeros.
    EXPECT_EQ(encodeMsgPackValue(Value(DateTime {0})), std::string("\x10\xd7\x01\0\0\0\0\0\0\0\0", 11));
    // Currency: ext 4, units of 1/10,000.
    EXPECT_EQ(encodeMsgPackValue(Value(Currency {10000})), std::string("\x10\xd7\x04\0\0\0\0\0\0\x27\x10", 11));
    // Error: ext 3 holding the UTF-8 message.
    EXPECT_EQ(encodeMsgPackValue(Value::error("ab")),
        std::string("\x10\xd5\x03"
                    "ab",
            5));
    EXPECT_EQ(encodeMsgPackValue(Value(true)), "\x10\xc3");
    // DataSet: [[[name, type, size, required]], [[cells]]].
    DataSet d({{"iNo", FieldType::Integer, 0, false}});
    d.appendRow({Value(7)});
    // After the plain header come two parts. The first is one field of four entries, ending in
    // size 0 and required false (0xc2); the second is 0x91 0x91 0x07, one row with one cell of
    // value 7. That makes 21 bytes.
    EXPECT_EQ(encodeMsgPackValue(Value(d)), std::string("\x10\x92\x91\x94\xa3iNo\xa7Integer\x00\xc2\x91\x91\x07", 21));
    // Call: {"f": name, "p": {...}}.
    Call c;
    c.function = "ClearMem";
    // The literal is split because a hex escape takes in all hex digits that follow: "\xa1f" and
    // "\xa8C" would each be read as one escape.
    EXPECT_EQ(encodeMsgPackCall(c),
        std::string("\x10\x82\xa1"
                    "f\xa8"
                    "ClearMem\xa1p\x80",
            16));
}

TEST(DateTimeDays, FloatingDaysConvertBothWays)
{
    // The whole part counts days and the fraction counts forward from midnight, also before day
    // zero. So -1.25 is one day back plus six hours, which is -0.75 of a day in milliseconds.
    const struct {
        double days;
        std::int64_t ms;
    } cases[] = {{0.0, 0}, {0.5, DateTime::msPerDay / 2}, {-1.25, -DateTime::msPerDay * 3 / 4},
        {46368.75, 46368 * DateTime::msPerDay + DateTime::msPerDay * 3 / 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.days);
        EXPECT_EQ(DateTime::fromDays(c.days).ms, c.ms);
        EXPECT_DOUBLE_EQ(DateTime {c.ms}.toDays(), c.days);
    }
}

// Builds a compressed frame by hand from zlib's own output, so that the declared length can differ
// from the real one. The length is written with its highest byte first: 1000 becomes 00 00 03 e8.
std::string deflated(std::string_view payload, std::uint32_t declared)
{
    std::string z(compressBound(payload.size()), '\0');
    uLongf n = z.size();
    compress(reinterpret_cast<Bytef*>(z.data()), &n, reinterpret_cast<const Bytef*>(payload.data()), payload.size());
    z.resize(n);
    std::string body(1, static_cast<char>(kDeflatedHeader));
    for (int i = 3; i >= 0; --i)
        body.push_back(static_cast<char>(declared >> (8 * i)));
    return body + z;
}

TEST(MsgPackHostile, RefusedWithoutCrashing)
{
    const std::string plainDataSet = encodeMsgPackValue(Value(everyFieldType()));
    // The truncation case below cuts this body in half and expects a complaint about the payload,
    // which holds only while the body is not compressed.
    ASSERT_EQ(static_cast<std::uint8_t>(plainDataSet[0]), kPlainHeader);
    std::string deep(1, '\x10');
    // Each step opens a map with one member named "k", whose value is the next map; the nil after
    // the loop ends the chain.
    for (int i = 0; i < 1000; ++i)
        deep += "\x81\xa1k";
    deep += '\xc0';
    std::string nested("\xc0", 1);
    // Built from the inside out: each round wraps the previous bytes in a one-element array,
    // inside an extension of type 2 with a 32-bit length. That adds seven bytes a level, so 1,000
    // levels take about 7,000 bytes.
    for (int i = 0; i < 1000; ++i) {
        const std::string payload = "\x91" + nested;
        const auto n = static_cast<std::uint32_t>(payload.size());
        nested = std::string("\xc9", 1) + static_cast<char>(n >> 24) + static_cast<char>(n >> 16)
            + static_cast<char>(n >> 8) + static_cast<char>(n) + '\x02' + payload;
    }
    const std::string deepArrays = "\x10" + nested;
    // A binary value whose length field, 0x00989680, is 10,000,000 and is honest. The lie is in
    // the frame, which declares 1000 bytes, so inflating has to stop there.
    const std::string bombPayload
        = std::string(1, '\xc6') + std::string("\x00\x98\x96\x80", 4) + std::string(10'000'000, '\0');
    // No fields and 0xffffffff rows announced in eight bytes: the count must be refused before
    // memory is set aside for it.
    std::string hugeRows("\x10\x92\x90\xdd\xff\xff\xff\xff", 8);
    std::string unknownType = "\x10\x92\x91\x94\xa1n\xa4Nope\x00\xc2\x90";
    unknownType = std::string(unknownType.data(), 13);
    // One String field, but a row with two Null cells, so the count of cells does not match the
    // count of fields.
    std::string shortRow("\x10\x92\x91\x94\xa1n\xa6String\x00\xc2\x91\x92\xc0\xc0", 18);
    // An empty map (0x80) stands where the row's single cell should be.
    std::string recordInCell("\x10\x92\x91\x94\xa1n\xa6String\x00\xc2\x91\x91\x80", 18);
    // 0x00100000 is 1,048,576 rows, few enough to pass the row limit, but just one empty row
    // follows, so the decoder has to notice the end of the body.
    const std::string manyRows("\x10\x92\x90\xdd\x00\x10\x00\x00\x90", 9);
    DataSet big({{"vText", FieldType::String, 100, false}});
    for (int i = 0; i < 200; ++i)
        big.appendRow({Value("行" + std::to_string(i))});
    // Must be long enough to be compressed, as the case that drops its last ten bytes expects zlib
    // to notice.
    const std::string deflatedBody = encodeMsgPackValue(Value(big));

    // The body declared one byte over 256 MiB really inflates to a single byte, so only the
    // declared length can get it refused. The one declared as 2 covers the opposite lie, a stream
    // that ends too early.
    const struct {
        const char* name;
        std::string body;
        const char* why;
    } cases[] = {
        {"empty body", "", "empty body"},
        {"wrong header byte", "\x12\xc0", "unknown header byte"},
        {"truncated plain body", plainDataSet.substr(0, plainDataSet.size() / 2), "truncated"},
        {"truncated deflated body", deflatedBody.substr(0, deflatedBody.size() - 10), "zlib"},
        {"inflate bomb", deflated(bombPayload, 1000), "past its declared length"},
        {"declared over 256 MiB", deflated("\xc0", (256u << 20) + 1), "over the limit"},
        {"inflates short of its length", deflated("\xc0", 2), "another length"},
        {"bytes after the stream", deflated(std::string(2000, '\xc0'), 2000) + "x", "bytes after the zlib stream"},
        {"wrong checksum",
            [&] {
                std::string body = deflated(std::string(2000, '\xc0'), 2000);
                // The last byte belongs to the stream's closing checksum, so the data inflates
                // correctly and only the checksum comparison can fail.
                body.back() = static_cast<char>(body.back() ^ 1);
                return body;
            }(),
            "zlib"},
        {"bytes after the value", std::string("\x10\xc0\xc0", 3), "bytes after"},
        {"1000-deep records", deep, "nested too deeply"},
        {"1000-deep arrays", deepArrays, "nested too deeply"},
        {"row count over the limit", hugeRows, "too many rows"},
        {"row count beyond the body", manyRows, "truncated"},
        {"unknown field type", unknownType, "unknown field type"},
        {"row shorter than the fields", shortRow, "cell count"},
        {"record in a cell", recordInCell, "unexpected type byte"},
        {"unknown extension", std::string("\x10\xd4\x09\x00", 4), "unknown extension"},
        {"reserved type byte", std::string("\x10\xc1", 2), "unexpected type byte"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            decodeMsgPackValue(c.body);
            ADD_FAILURE() << "accepted";
        } catch (const DecodeError& e) {
            // Matching the message shows that the intended check refused the body. An exception of
            // another type is not caught here and fails the test.
            EXPECT_NE(std::string(e.what()).find(c.why), std::string::npos) << e.what();
        }
    }
}

// Rows of one Null cell: two bytes each on the wire, some sixty in memory, and they compress to
// almost nothing. The same payload sent plain is many times larger, and so is its budget.
TEST(MsgPackHostile, DecodedMemoryIsBoundedByTheBodyAsSent)
{
    constexpr std::uint32_t kRows = 200'000;
    // Left without a header byte because it is used twice, compressed through deflated() and plain
    // behind 0x10. The trailing 0xdd announces a 32-bit row count, which the loop below appends.
    std::string payload("\x92\x91\x94\xa1n\xa6String\x00\xc2\xdd", 15);
    for (int i = 3; i >= 0; --i)
        payload.push_back(static_cast<char>(kRows >> (8 * i)));
    for (std::uint32_t r = 0; r < kRows; ++r)
        payload += "\x91\xc0";
    DecodeLimits limits;
    limits.decodedFloor = 1u << 20;
    const std::string small = deflated(payload, static_cast<std::uint32_t>(payload.size()));
    // Makes sure the body is tiny compared with the 400,019 bytes it inflates to; otherwise the
    // refusal below would prove little.
    ASSERT_LT(small.size(), 4096u);
    try {
        decodeMsgPackValue(small, limits);
        ADD_FAILURE() << "accepted";
    } catch (const DecodeError& e) {
        EXPECT_NE(std::string(e.what()).find("more memory than its body allows"), std::string::npos) << e.what();
    }
    EXPECT_EQ(decodeMsgPackValue("\x10" + payload, limits).asDataSet().rowCount(), kRows);
    // A compressed body may not even inflate past its budget.
    const std::string wide = deflated(std::string(8u << 20, '\0'), 8u << 20);
    EXPECT_THROW(decodeMsgPackValue(wide, limits), DecodeError);
}

TEST(MsgPackHostile, CallsNeedAName)
{
    // The first body is a map with parameters but no function name, the second a nil where the map
    // should be.
    EXPECT_THROW(decodeMsgPackCall(std::string("\x10\x81\xa1p\x80", 5)), DecodeError);
    EXPECT_THROW(decodeMsgPackCall(std::string("\x10\xc0", 2)), DecodeError);
}

// A call with a single parameter. When the inner value is a struct its members become named
// parameters; other values arrive by position.
std::string xmlCall(const std::string& inner)
{
    return "<?xml version=\"1.0\"?><methodCall><methodName>GetText</methodName><params><param><value>" + inner
        + "</value></param></params></methodCall>";
}

TEST(XmlRpcHostile, RefusedWithoutCrashing)
{
    std::string deep;
    for (int i = 0; i < 1000; ++i)
        deep += "<array><data><value>";
    deep += "<int>1</int>";
    for (int i = 0; i < 1000; ++i)
        deep += "</value></data></array>";
    // The entity would expand to four times "lol" in the function name. Refusing the DOCTYPE
    // itself means that no entity is ever defined.
    const std::string laughs
        = "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\"><!ENTITY lol2 \"&lol;&lol;&lol;&lol;\">]>"
          "<methodCall><methodName>&lol2;</methodName></methodCall>";
    DecodeLimits small;
    small.maxBody = 100;
    // The truncated call is cut at 80 characters, right behind the opening param tag, so all its
    // elements are left open. The dataset in the last case describes one field and then a row
    // without cells.
    const struct {
        const char* name;
        std::string body;
        DecodeLimits limits;
        const char* why;
    } cases[] = {
        {"DOCTYPE", laughs, {}, "DOCTYPE"},
        {"1000-deep nesting", xmlCall(deep), {}, "nested too deeply"},
        {"truncated", xmlCall("<string>abc</string>").substr(0, 80), {}, "malformed"},
        {"over-size body", xmlCall("<string>" + std::string(200, 'x') + "</string>"), small, "too large"},
        {"not a call", "<?xml version=\"1.0\"?><methodResponse/>", {}, "not a methodCall"},
        {"bad integer", xmlCall("<int>12x</int>"), {}, "bad integer"},
        {"bad base64", xmlCall("<base64>@@@@</base64>"), {}, "bad base64"},
        {"bad date-time", xmlCall("<dateTime.iso8601>2026-13-01T00:00:00</dateTime.iso8601>"), {}, "bad date-time"},
        {"unknown type", xmlCall("<float>1</float>"), {}, "unknown value type"},
        {"dataset row of wrong width",
            xmlCall("<struct><member><name>/dsfields</name><value><array><data><value><struct><member><name>name</name>"
                    "<value>a</value></member><member><name>type</name><value>String</value></member></struct></value>"
                    "</data></array></value></member><member><name>/dsrows</name><value><array><data><value><array>"
                    "<data></data></array></value></data></array></value></member></struct>"),
            {}, "cell count"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            decodeXmlRpcCall(c.body, "text/xml", c.limits);
            ADD_FAILURE() << "accepted";
        } catch (const DecodeError& e) {
            EXPECT_NE(std::string(e.what()).find(c.why), std::string::npos) << e.what();
        }
    }
}

// A DoPost as Python's XML-RPC client writes it: a line break after every value.
std::string pythonStyleDoPost(std::size_t rows)
{
    // Null and filled cells alternate, so the body has both empty and ordinary values to be
    // charged for.
    DataSet d({{"iNo", FieldType::AutoInc}, {"vName", FieldType::String, 50}, {"nAmount", FieldType::Float},
        {"vNote", FieldType::String, 50}});
    for (std::size_t r = 0; r < rows; ++r)
        d.appendRow({Value(), Value("张三"), Value(1.5), Value()});
    std::string body
        = encodeXmlRpcCall(Call {"DoPost", {{"Dataset", Value(std::move(d))}, {"TableName", "Sys_Log"}}, {}, false});
    std::string out;
    for (std::size_t at = 0, next; at < body.size(); at = next) {
        // Copies up to and including the next closing value tag, eight characters long, then adds
        // a line break. After the last one the rest of the body is copied, and the loop ends.
        next = body.find("</value>", at);
        next = next == std::string::npos ? body.size() : next + 8;
        out.append(body, at, next - at);
        out += '\n';
    }
    return out;
}

std::string repeated(std::string_view piece, std::size_t times)
{
    std::string s;
    s.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i)
        s += piece;
    return s;
}

// The parsed tree and the values are charged to the body: a body of tiny elements is refused while
// it is parsed, and ordinary data many times the floor still decodes (a pretty-printed dataset
// takes about seven bytes a body byte, empty values fifteen).
TEST(XmlRpcHostile, TreeAndValuesAreBoundedByTheBody)
{
    DecodeLimits limits;
    limits.decodedFloor = 64u << 10;
    // Two nodes of 64 bytes for every five bytes of body.
    try {
        // 500,000 bytes of body turn into 200,000 nodes, or 12,800,000 bytes: over 25 for each
        // byte sent, well above the fifteen that empty values need.
        decodeXmlRpcCall(xmlCall("<string>" + repeated("<b/>x", 100'000) + "</string>"), "text/xml", limits);
        ADD_FAILURE() << "accepted";
    } catch (const DecodeError& e) {
        EXPECT_NE(std::string(e.what()).find("more memory than its body allows"), std::string::npos) << e.what();
    }

    const std::string doPost = pythonStyleDoPost(20'000);
    // The body alone is over 1 MiB, sixteen times the floor, so decoding it can succeed only
    // through the allowance that grows with the body.
    ASSERT_GT(doPost.size(), 16 * limits.decodedFloor);
    EXPECT_EQ(decodeXmlRpcCall(doPost, "text/xml", limits).params["Dataset"].asDataSet().rowCount(), 20'000u);
    // White space between elements is layout, but inside a string it is the value, even when there
    // is nothing else.
    EXPECT_EQ(decodeXmlRpcCall(xmlCall("<string> \n </string>")).positional.at(0), Value(" \n "));

    // One byte less than the body just accepted, so nothing but the limit on XML bodies can cause
    // the refusal.
    limits.maxXmlBody = doPost.size() - 1;
    EXPECT_THROW(decodeXmlRpcCall(doPost, "text/xml", limits), DecodeError);
}

TEST(XmlRpcCalls, NamedStructPositionalAndUntypedParameters)
{
    const Call named = decodeXmlRpcCall(
        "<?xml version=\"1.0\"?>\n<methodCall>\n <methodName>GetPageQuery</methodName>\n <params>\n  <param>\n"
        "   <value><struct>\n    <member><name>Qry</name><value>select 1</value></member>\n"
        "    <member><name>StartID</name><value><i4>20</i4></value></member>\n   </struct></value>\n  </param>\n"
        " </params>\n</methodCall>\n");
    EXPECT_FALSE(named.byPosition);
    // A value without a type element is text by the XML-RPC rules. The indentation around the
    // elements must not leak into names or values.
    EXPECT_EQ(named.params["Qry"], Value("select 1"));
    EXPECT_EQ(named.params["StartID"], Value(20));

    const Call positional = decodeXmlRpcCall(xmlCall("<string>  padded  </string>"));
    // A lone parameter that is not a struct has no name, so it is kept in the positional list.
    ASSERT_TRUE(positional.byPosition);
    EXPECT_EQ(positional.positional.at(0), Value("  padded  "));

    // The params element may be missing altogether; the call then simply has no parameters.
    const Call none = decodeXmlRpcCall("<methodCall><methodName>ClearMem</methodName></methodCall>");
    EXPECT_EQ(none.function, "ClearMem");
    EXPECT_TRUE(none.params.empty());
}

TEST(XmlRpcCalls, GbkBodiesAreReadAsGbk)
{
    // "客户" in GBK.
    const std::string body = "<?xml version=\"1.0\" encoding=\"GBK\"?><methodCall><methodName>GetText</methodName>"
                             "<params><param><value><string>\xBF\xCD\xBB\xA7</string></value></param></params>"
                             "</methodCall>";
    // No content type is passed, so the encoding can be learned only from the XML declaration.
    EXPECT_EQ(decodeXmlRpcCall(body).positional.at(0), Value("客户"));
    // 0x81 opens a two-byte GBK character, but the "<" after it cannot be a second byte. The
    // broken text must be refused, not replaced by some other character.
    EXPECT_THROW(
        decodeXmlRpcCall(body.substr(0, body.find("\xBF")) + "\x81</string></value></param></params></methodCall>"),
        DecodeError);
}

TEST(XmlRpcResponses, FaultIsAnErrorAndCurrencyCellsStayExact)
{
    const std::string fault = encodeXmlRpcResponse(Value::error("语句执行失败"));
    // XML-RPC has its own form for errors, a fault with a code and a text, so other clients
    // recognise it too. Only the text is part of the Error value.
    EXPECT_NE(fault.find("<name>faultCode</name><value><int>1</int>"), std::string::npos);
    EXPECT_EQ(decodeXmlRpcResponse(fault), Value::error("语句执行失败"));

    // Currency cells travel as XML doubles. The second amount has fifteen significant digits,
    // which a double still holds, so it comes back to the same unit; the first shows that small
    // amounts are written out without an exponent.
    DataSet d({{"mMoney", FieldType::Currency, 0, false}});
    d.appendRow({Value(Currency {1})}); // 0.0001
    d.appendRow({Value(Currency {-922337203685477})}); // -92233720368.5477
    const std::string xml = encodeXmlRpcResponse(Value(d));
    EXPECT_NE(xml.find("<double>0.0001</double>"), std::string::npos);
    EXPECT_EQ(decodeXmlRpcResponse(xml), Value(d));
}

// An XML content type is enough even for an empty body. Otherwise the opening of the body decides,
// with leading blanks skipped, and a general type such as application/octet-stream does not
// prevent that.
TEST(XmlRpcDetection, ByContentTypeOrOpening)
{
    EXPECT_TRUE(looksLikeXmlRpc("text/xml", ""));
    EXPECT_TRUE(looksLikeXmlRpc("", "  <?xml version=\"1.0\"?>"));
    EXPECT_TRUE(looksLikeXmlRpc("application/octet-stream", "<methodCall>"));
    EXPECT_FALSE(looksLikeXmlRpc("application/x-msgpack", std::string("\x10\xc0", 2)));
}

TEST(RecordFields, NamesIgnoreCaseAndKeepOrder)
{
    Record r;
    // Setting "qry" replaces the value of "Qry" in place: the record still has two members, the
    // first keeps its position and its original spelling, and looking it up in a third spelling
    // finds "b".
    r.set("Qry", Value("a")).set("StartID", Value(1)).set("qry", Value("b"));
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r.entries()[0].first, "Qry");
    EXPECT_EQ(r["QRY"], Value("b"));
    // Reading a missing name gives Null and does not throw, so a missing member looks the same as
    // one set to Null.
    EXPECT_TRUE(r["missing"].isNull());
}

} // namespace
