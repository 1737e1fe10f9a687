// Remote datasets into client datasets and records back: the rules every query result and
// every posting goes through.

#include "platform/dataset/clientdataset.h"
#include "platform/dataset/dataseterror.h"
#include "platform/remote/msgpackcodec.h"
#include "platform/remote/xmlrpccodec.h"
#include "provider/datasetconversion.h"

#include <gtest/gtest.h>

#include <QString>
#include <QtGlobal>

#include <string>
#include <vector>

using namespace tarvix;
using dataset::ClientDataSet;
using dataset::Variant;
using remote::DateTime;
using remote::FieldType;
using remote::Value;

namespace {

// 2024-01-05 10:30 as milliseconds since the platform's day zero.
const DateTime kMorning = DateTime::fromDays(45296.4375);

// Names come back in field order, so comparing the list checks order and missing or extra fields
// at once.
std::vector<std::string> fieldNames(const ClientDataSet& data)
{
    std::vector<std::string> names;
    for (std::size_t i = 0; i < data.fieldCount(); ++i)
        names.push_back(data.field(i).fieldName());
    return names;
}

// Walks the data set with its own cursor and leaves it at the end, so a test that needs a current
// record must position it again. Null is written as "<null>" to tell it from an empty text.
std::vector<std::string> column(ClientDataSet& data, const char* name)
{
    std::vector<std::string> values;
    for (data.first(); !data.eof(); data.next())
        values.push_back(data.fieldByName(name).isNull() ? "<null>" : data.fieldByName(name).asString());
    return values;
}

// Collects what the conversion logs.
class LogCapture {
public:
    // The Qt message handler is global to the process, so the previous one is kept here and put
    // back by the destructor. While an object of this class lives, messages go into the list and
    // not to the usual output.
    LogCapture() { previous_ = qInstallMessageHandler(&LogCapture::keep); }
    ~LogCapture() { qInstallMessageHandler(previous_); }
    // The list is static because Qt takes a plain function as handler, which has no object to
    // write to. It outlives the capture, so a test clears it before it counts lines.
    static std::vector<std::string>& lines()
    {
        static std::vector<std::string> kept;
        return kept;
    }

private:
    static void keep(QtMsgType, const QMessageLogContext&, const QString& text)
    {
        lines().push_back(text.toStdString());
    }
    QtMessageHandler previous_;
};

// Takes ints so that the tests can write plain literals; the cast keeps the low eight bits of each
// value.
dataset::Bytes bytes(std::initializer_list<int> values)
{
    dataset::Bytes out;
    for (int v : values)
        out.push_back(static_cast<std::uint8_t>(v));
    return out;
}

} // namespace

// The two row number fields differ in letter case alone, and just the spelling Row_numberID is
// dropped. An AutoInc field arrives as Integer, while String size and the required flag pass
// through unchanged.
TEST(RtcToClient, FieldListFollowsTheRemoteOneWithoutThePagesRowNumber)
{
    remote::DataSet page({{"iNo", FieldType::AutoInc}, {"nCount", FieldType::Integer},
        {"vName", FieldType::String, 20, true}, {"mPrice", FieldType::Currency}, {"Row_numberID", FieldType::LargeInt},
        {"ROW_NUMBERID", FieldType::LargeInt}});
    ClientDataSet data;
    // The last argument true builds the field list from the remote one. A source without rows
    // still has to give an open, empty data set.
    RtcDataSetToClientDataSet(page, data, true);
    EXPECT_TRUE(data.active());
    EXPECT_TRUE(data.isEmpty());
    EXPECT_EQ(fieldNames(data), (std::vector<std::string> {"iNo", "nCount", "vName", "mPrice", "ROW_NUMBERID"}));
    const struct {
        const char* field;
        FieldType type;
        int size;
        bool required;
    } expected[] = {
        {"iNo", FieldType::Integer, 0, false},
        {"nCount", FieldType::Integer, 0, false},
        {"vName", FieldType::String, 20, true},
        {"mPrice", FieldType::Currency, 0, false},
        {"ROW_NUMBERID", FieldType::LargeInt, 0, false},
    };
    for (const auto& e : expected) {
        const dataset::Field& f = data.fieldByName(e.field);
        EXPECT_EQ(f.dataType(), e.type) << e.field;
        EXPECT_EQ(f.size(), e.size) << e.field;
        EXPECT_EQ(f.required(), e.required) << e.field;
    }
}

TEST(RtcToClient, ValuesByTheirClass)
{
    remote::DataSet source(
        {{"iNo", FieldType::AutoInc}, {"vName", FieldType::String, 20}, {"mPrice", FieldType::Currency},
            {"dDate", FieldType::DateTime}, {"bShare", FieldType::Boolean}, {"imgPhoto", FieldType::Blob}});
    // Currency counts ten-thousandths, so 12'500 is 1.25. The 2.5 in the third row below
    // accordingly has to arrive as 25'000.
    source.appendRow({1, "甲", Currency {12'500}, kMorning, true, remote::Bytes {1, 2}});
    source.appendRow({2, Value(), Value(), DateTime {0}, false, Value()});
    source.appendRow({3, 42, 2.5, Value(), Value(), Value()}); // numbers where text and money belong

    ClientDataSet data;
    RtcDataSetToClientDataSet(source, data, true);
    ASSERT_EQ(data.recordCount(), 3);
    // The conversion leaves the cursor on the first record, which the checks below rely on as they
    // step forward with next().
    EXPECT_EQ(data.recNo(), 1);
    EXPECT_EQ(data.fieldByName("mPrice").asCurrency(), Currency {12'500});
    EXPECT_DOUBLE_EQ(data.fieldByName("dDate").asDateTime(), kMorning.toDays());
    EXPECT_EQ(data.fieldByName("imgPhoto").asBytes(), bytes({1, 2}));
    data.next();
    EXPECT_TRUE(data.fieldByName("dDate").isNull()) << "a zero date-time is no date";
    EXPECT_TRUE(data.fieldByName("vName").isNull());
    // A false flag is a value and must not be mistaken for an empty one, unlike the zero date-time
    // beside it.
    EXPECT_FALSE(data.fieldByName("bShare").isNull());
    data.next();
    EXPECT_EQ(data.fieldByName("vName").asString(), "42");
    EXPECT_EQ(data.fieldByName("mPrice").asCurrency(), Currency {25'000});
}

// One bad cell costs its whole row but not the rows after it. Row 4 shows that a null date is no
// failure.
TEST(RtcToClient, RowsThatCannotBeAppendedAreSkippedAndLogged)
{
    remote::DataSet source({{"iNo", FieldType::Integer}, {"dDate", FieldType::DateTime}});
    source.appendRow({1, kMorning});
    source.appendRow({2, "not a date"});
    source.appendRow({3, Value(remote::Record {{"x", 1}})});
    source.appendRow({4, Value()});
    LogCapture log;
    LogCapture::lines().clear();
    ClientDataSet data;
    RtcDataSetToClientDataSet(source, data, true);
    EXPECT_EQ(column(data, "iNo"), (std::vector<std::string> {"1", "4"}));
    ASSERT_EQ(LogCapture::lines().size(), 2u);
    // The log counts rows from 1, so "row 2" is the second row appended to the source, here the
    // one with iNo 2.
    EXPECT_NE(LogCapture::lines()[0].find("row 2"), std::string::npos) << LogCapture::lines()[0];
    EXPECT_NE(LogCapture::lines()[1].find("row 3"), std::string::npos) << LogCapture::lines()[1];
}

// A required text may be blank in what the server sends, and such a row is loaded all the same.
// The field stays marked as required, so a record added afterwards without that text is refused by
// post().
TEST(RtcToClient, BlankRequiredTextsArriveAndEditsAreStillChecked)
{
    remote::DataSet source({{"iNo", FieldType::Integer, 0, true}, {"vAllowedUsers", FieldType::String, 50, true}});
    source.appendRow({1, ""});
    source.appendRow({2, ",li,"});
    ClientDataSet data;
    RtcDataSetToClientDataSet(source, data, true);
    EXPECT_EQ(column(data, "iNo"), (std::vector<std::string> {"1", "2"}));
    EXPECT_TRUE(data.fieldByName("vAllowedUsers").required());
    data.append();
    data.fieldByName("iNo").setAsInteger(3);
    EXPECT_THROW(data.post(), std::exception);
    // The refused record is still being edited after the exception, so it is given up here.
    data.cancel();
}

// With false as last argument the target keeps its field list and its rows. Fields are matched by
// name without regard to case or position: VNAME comes first in the source and fills vName, vOther
// has no counterpart and is dropped, and vLocal stays null in the new row.
TEST(RtcToClient, WithoutRebuildRowsAreAddedToTheFieldsOfTheSameName)
{
    ClientDataSet data;
    data.fieldDefs()
        = {{"iNo", FieldType::Integer}, {"vName", FieldType::String, 20}, {"vLocal", FieldType::String, 20}};
    data.createDataSet();
    data.appendRecord({1, "已有", "本地"});

    remote::DataSet more(
        {{"VNAME", FieldType::String, 20}, {"iNo", FieldType::Integer}, {"vOther", FieldType::String}});
    more.appendRow({"新", 2, "丢弃"});
    RtcDataSetToClientDataSet(more, data, false);
    EXPECT_EQ(fieldNames(data), (std::vector<std::string> {"iNo", "vName", "vLocal"}));
    EXPECT_EQ(column(data, "vName"), (std::vector<std::string> {"已有", "新"}));
    EXPECT_EQ(column(data, "vLocal"), (std::vector<std::string> {"本地", "<null>"}));
}

// The old index is on vCity, a field that no longer exists after filling, so neither the index
// definition nor the active index name may remain.
TEST(RowsToClient, FillingReplacesFieldsAndRowsAndDropsTheIndex)
{
    ClientDataSet target;
    target.fieldDefs() = {{"vCity", FieldType::String, 20}};
    target.createDataSet();
    target.appendRecord({"北京"});
    target.addIndex("byCity", "vCity");
    target.setIndexName("byCity");

    remote::DataSet source({{"iNo", FieldType::Integer}, {"Row_numberID", FieldType::Integer}});
    // The keys are out of order on purpose: the result must be 3, 1, 2 as sent, which any leftover
    // sorting would change.
    for (int i : {3, 1, 2})
        source.appendRow({i, i});
    ClientDataSetRows rows;
    // The rows are first handed to the holder; the target is not involved until fill() is called
    // on it.
    remote::giveRows(source, rows);
    rows.fill(target);
    EXPECT_EQ(target.indexName(), "");
    EXPECT_TRUE(target.indexDefs().empty());
    EXPECT_EQ(fieldNames(target), (std::vector<std::string> {"iNo"}));
    EXPECT_EQ(column(target, "iNo"), (std::vector<std::string> {"3", "1", "2"}));
}

namespace {

// Every field and record as text, nulls marked, with the fields' definitions.
std::vector<std::string> everything(ClientDataSet& data)
{
    std::vector<std::string> lines;
    // Field definitions come first, one line per field, then one line per record. Two data sets
    // with equal lists therefore agree in names, types, sizes, required flags, values and record
    // order.
    for (std::size_t i = 0; i < data.fieldCount(); ++i) {
        const dataset::Field& f = data.field(i);
        lines.push_back(f.fieldName() + " " + std::string(tarvix::fieldTypeName(f.dataType())) + " "
            + std::to_string(f.size()) + (f.required() ? " required" : ""));
    }
    for (data.first(); !data.eof(); data.next()) {
        std::string line;
        for (std::size_t i = 0; i < data.fieldCount(); ++i)
            line += (data.field(i).isNull() ? "<null>" : data.field(i).asString()) + "|";
        lines.push_back(line);
    }
    return lines;
}

} // namespace

// Rows decoded straight into client records keep exactly what appending the decoded values
// keeps: each cell converted by its field, zero dates, cut texts and rows that cannot be kept
// included, on the wire of either encoding.
TEST(RowsToClient, KeepWhatAppendingTheDecodedValuesKeeps)
{
    // Eleven fields go out and ten arrive, because Row_numberID is left out. It stands in the
    // middle so that the cells behind it would land in the wrong fields if it were skipped in the
    // list but not in the rows.
    remote::DataSet source({{"iNo", FieldType::AutoInc}, {"nSmall", FieldType::SmallInt},
        {"vName", FieldType::String, 4, true}, {"mPrice", FieldType::Currency}, {"dDate", FieldType::DateTime},
        {"bShare", FieldType::Boolean}, {"fRate", FieldType::Float}, {"imgPhoto", FieldType::Blob},
        {"Row_numberID", FieldType::LargeInt}, {"mMemo", FieldType::Memo}, {"iBig", FieldType::LargeInt}});
    source.appendRow({1, 7, "甲乙", Currency {12'500}, kMorning, true, 2.5, remote::Bytes {1, 2}, 1, "备注", 1});
    source.appendRow({2, Value(), "", Value(), DateTime {0}, false, Value(), Value(), 2, "", Value()});
    // 40'000 lies above 32767, the largest SmallInt, so the row is dropped and the number is not
    // wrapped.
    source.appendRow({3, 40'000, "x", 1, Value(), Value(), 1, Value(), 3, Value(), Value()}); // SmallInt overflows
    // Values of another class are converted where they can be: "12" for a SmallInt, 42 for a text,
    // "2024-01-05" for a date-time. 1 << 40 needs more than 32 bits and so checks that LargeInt
    // keeps its width.
    source.appendRow({4, "12", 42, 2.5, "2024-01-05", Value(), "3.5", Value(), 4, 5, std::int64_t {1} << 40});
    // The text in nSmall is not a number, so this row is dropped. Row 6 below has six letters for
    // a text of size 4 and is kept, because a long text is cut and not refused.
    source.appendRow({5, "七", "甲乙丙", Value(), Value(), Value(), Value(), Value(), 5, Value(), Value()});
    source.appendRow({6, 1, "abcdef", Value(), Value(), 1, Value(), Value(), 6, Value(), Value()});

    ClientDataSet appended;
    RtcDataSetToClientDataSet(source, appended, true);
    const std::vector<std::string> expected = everything(appended);
    // Ten field lines plus four records make 14 lines. Checking the count first keeps the
    // comparison below from passing on two equally wrong results.
    ASSERT_EQ(expected.size(), 10u + 4u) << "rows 3 and 5 cannot be kept";

    for (const remote::Encoding encoding : {remote::Encoding::MsgPack, remote::Encoding::XmlRpc}) {
        const std::string body = encoding == remote::Encoding::MsgPack
            ? remote::encodeMsgPackValue(Value(source))
            : remote::encodeXmlRpcResponse(Value(source));
        ClientDataSetRows rows;
        // The MsgPack decoder gets the row holder and hands rows to it while decoding. The XML-RPC
        // decoder returns a complete data set, whose rows are moved to the holder in a second
        // step.
        Value fields = encoding == remote::Encoding::MsgPack
            ? remote::decodeMsgPackValue(body, {}, &rows)
            : remote::decodeXmlRpcResponse(body, "text/xml", {});
        if (encoding == remote::Encoding::XmlRpc)
            remote::moveRowsToSink(fields, rows);
        // Whichever way was taken, the decoded value keeps the remote field list unchanged,
        // Row_numberID included, and has no rows left. The row number and AutoInc are dealt with
        // when the client data set is filled.
        EXPECT_EQ(fields.asDataSet().fields(), source.fields());
        EXPECT_EQ(fields.asDataSet().rowCount(), 0u);
        ClientDataSet filled;
        rows.fill(filled);
        EXPECT_EQ(filled.recNo(), 1);
        EXPECT_EQ(everything(filled), expected);
    }
}

// iNo and INO count as the same name in a client data set, so this field list cannot be built. The
// failure must come before the target loses its own fields and rows, so that the caller still has
// its old data after the exception.
TEST(RowsToClient, FieldsNoDataSetCanTakeLeaveTheTargetAlone)
{
    ClientDataSet target;
    target.fieldDefs() = {{"vCity", FieldType::String, 20}};
    target.createDataSet();
    target.appendRecord({"北京"});
    remote::DataSet twice({{"iNo", FieldType::Integer}, {"INO", FieldType::Integer}});
    twice.appendRow({1, 2});
    ClientDataSetRows rows;
    remote::giveRows(twice, rows);
    EXPECT_THROW(rows.fill(target), dataset::DataSetError);
    EXPECT_EQ(column(target, "vCity"), (std::vector<std::string> {"北京"}));
}

// A picture header is eight bytes: 1, 0, 0, 1 and then the length of the rest, low byte first. In
// the first case the length 2, 0, 0, 0 matches the two bytes left, so just AA BB is sent. Where
// the length says 9 but one byte follows, the bytes are taken as picture data and sent whole. In a
// plain Blob even a matching header stays.
TEST(CurrentRecordToRtc, PictureHeaderIsLeftOutWhenPresent)
{
    const struct {
        const char* what;
        FieldType type;
        dataset::Bytes stored;
        Value sent;
    } cases[] = {
        {"graphic with header", FieldType::Graphic, bytes({1, 0, 0, 1, 2, 0, 0, 0, 0xAA, 0xBB}),
            remote::Bytes {0xAA, 0xBB}},
        {"graphic without header", FieldType::Graphic, bytes({0xFF, 0xD8, 0xFF}), remote::Bytes {0xFF, 0xD8, 0xFF}},
        {"header with another length", FieldType::Graphic, bytes({1, 0, 0, 1, 9, 0, 0, 0, 0xAA}),
            remote::Bytes {1, 0, 0, 1, 9, 0, 0, 0, 0xAA}},
        {"plain blob keeps it", FieldType::Blob, bytes({1, 0, 0, 1, 1, 0, 0, 0, 0xAA}),
            remote::Bytes {1, 0, 0, 1, 1, 0, 0, 0, 0xAA}},
        {"no picture", FieldType::Graphic, {}, Value()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClientDataSet data;
        data.fieldDefs() = {{"imgPhoto", c.type}};
        data.createDataSet();
        // Empty bytes are stored as null here, so the last case checks that a missing picture is
        // sent as Null and not as empty bytes.
        data.appendRecord({c.stored.empty() ? Variant() : Variant(c.stored)});
        remote::DataSet record;
        CurrentRecordToRtcDataSet(data, record, true);
        ASSERT_EQ(record.rowCount(), 1u);
        EXPECT_EQ(record.cell(0, 0), c.sent);
    }
}

TEST(CurrentRecordToRtc, OneRowOfTheCurrentRecordByValueClass)
{
    ClientDataSet data;
    data.fieldDefs()
        = {{"iNo", FieldType::Integer, 0, true}, {"vName", FieldType::String, 20}, {"mPrice", FieldType::Currency},
            {"dDate", FieldType::DateTime}, {"nRate", FieldType::Float}, {"bShare", FieldType::Boolean}};
    data.createDataSet();
    data.appendRecord({1, "甲", Currency {10'000}, Variant::dateTime(kMorning.toDays()), 0.5, true});
    // Values left out at the end of appendRecord stay null, so this record has nothing but its
    // key.
    data.appendRecord({2});
    // Appending moves the cursor, and the conversion sends the current record, so the test has to
    // go back to the first one.
    data.first();

    remote::DataSet record;
    CurrentRecordToRtcDataSet(data, record, true);
    ASSERT_EQ(record.fieldCount(), 6u);
    EXPECT_EQ(record.fields()[0], (remote::FieldDef {"iNo", FieldType::Integer, 0, true}));
    EXPECT_EQ(record.fields()[1], (remote::FieldDef {"vName", FieldType::String, 20, false}));
    EXPECT_EQ(record.rows()[0], (remote::Row {1, "甲", Currency {10'000}, kMorning, 0.5, true}));

    // Another record into the same list: its empty fields go as Null, whatever their class.
    data.next();
    // With false the field list and the row already in the record are kept and a second row is
    // added. True is for the first call, which has to set up the fields.
    CurrentRecordToRtcDataSet(data, record, false);
    ASSERT_EQ(record.rowCount(), 2u);
    EXPECT_EQ(record.rows()[1], (remote::Row {2, Value(), Value(), Value(), Value(), Value()}));
}

// Unlike the conversion of the current record, this one has to walk the whole data set, which
// moves the cursor, and must then restore it.
TEST(ClientToRtc, EveryRecordWithNullsKeptAndTheCursorBack)
{
    ClientDataSet data;
    data.fieldDefs() = {{"iNo", FieldType::Integer}, {"vName", FieldType::String, 20}, {"dDate", FieldType::DateTime}};
    data.createDataSet();
    data.appendRecord({1, "甲", Variant::dateTime(kMorning.toDays())});
    data.appendRecord({2});
    data.appendRecord({3, "丙"});
    // The cursor is set on the middle record because a walk ends at neither place by chance: a
    // cursor left at the first or the last record would fail the check at the end.
    data.setRecNo(2);
    const remote::DataSet all = ClientDataSetToRtcDataSet(data);
    ASSERT_EQ(all.rowCount(), 3u);
    EXPECT_EQ(all.rows()[0], (remote::Row {1, "甲", kMorning}));
    EXPECT_EQ(all.rows()[1], (remote::Row {2, Value(), Value()}));
    EXPECT_EQ(all.rows()[2], (remote::Row {3, "丙", Value()}));
    EXPECT_EQ(data.recNo(), 2);
}
