// The platform's XML data packet read into a client dataset.

#include "platform/dataset/xmldatapacket.h"

#include "platform/dataset/dataseterror.h"
#include "platform/text/datetime.h"
#include "platform/text/encoding.h"
#include "tests/support/scratchfolder.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace tarvix::dataset;

namespace {

// The second row leaves out most attributes, which must read as null. The dateTime value has its
// milliseconds directly after the seconds: 30500 means 30 seconds and 500 milliseconds.
const char* const kPacket = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<DATAPACKET Version="2.0"><METADATA><FIELDS>
<FIELD attrname="vCode" fieldtype="string" WIDTH="20"/>
<FIELD attrname="vName" fieldtype="string.uni" WIDTH="50"/>
<FIELD attrname="iNo" fieldtype="i4"/>
<FIELD attrname="fRate" fieldtype="r8"/>
<FIELD attrname="bUse" fieldtype="boolean"/>
<FIELD attrname="dDay" fieldtype="date"/>
<FIELD attrname="dTime" fieldtype="dateTime"/>
<FIELD attrname="vNote" fieldtype="bin.hex" SUBTYPE="Text"/>
</FIELDS><PARAMS/></METADATA><ROWDATA>
<ROW vCode="01" vName="北京" iNo="1" fRate="1.5" bUse="TRUE" dDay="20260305" dTime="20260305T10:20:30500" vNote="首都"/>
<ROW vCode="0101" vName="海淀" iNo="2"/>
</ROWDATA></DATAPACKET>)";

// Covers the mapping of types as well as values: the bin.hex field becomes a memo because of its
// Text subtype, and its content is taken as plain text. The cursor must stand on the first row
// after loading.
TEST(XmlDataPacket, FieldsAndValues)
{
    ClientDataSet data;
    loadXmlDataPacket(data, kPacket);
    ASSERT_EQ(data.fieldCount(), 8u);
    EXPECT_EQ(data.fieldByName("vCode").dataType(), tarvix::FieldType::String);
    EXPECT_EQ(data.fieldByName("vCode").size(), 20);
    EXPECT_EQ(data.fieldByName("vNote").dataType(), tarvix::FieldType::Memo);
    ASSERT_EQ(data.recordCount(), 2);
    EXPECT_EQ(data.fieldByName("vName").asString(), "北京");
    EXPECT_EQ(data.fieldByName("iNo").asInteger(), 1);
    EXPECT_DOUBLE_EQ(data.fieldByName("fRate").asFloat(), 1.5);
    EXPECT_TRUE(data.fieldByName("bUse").asBoolean());
    EXPECT_DOUBLE_EQ(data.fieldByName("dDay").asDateTime(), tarvix::text::encodeDate(2026, 3, 5));
    EXPECT_DOUBLE_EQ(
        data.fieldByName("dTime").asDateTime(), tarvix::text::encodeDateTime({2026, 3, 5, 10, 20, 30, 500}));
    EXPECT_EQ(data.fieldByName("vNote").asString(), "首都");
    data.next();
    EXPECT_EQ(data.fieldByName("vCode").asString(), "0101");
    EXPECT_TRUE(data.fieldByName("fRate").isNull());
}

// Files of either format; a GB2312 declaration means GBK bytes.
TEST(XmlDataPacket, FilesOfEitherFormat)
{
    tarvix::test::ScratchFolder dir;
    std::string gbk = kPacket;
    // Only the declaration changes here. The bytes themselves are converted when written, so the
    // two agree.
    gbk.replace(gbk.find("UTF-8"), 5, "GB2312");
    {
        std::ofstream out(dir.path / "area.xml", std::ios::binary);
        out << tarvix::text::utf8ToGb18030(gbk).text;
    }
    ClientDataSet data;
    loadAnyDataSetFile(data, dir.path / "area.xml");
    EXPECT_EQ(data.fieldByName("vName").asString(), "北京");

    // Saving writes the dataset's own format, so the second load takes the other branch of
    // loadAnyDataSetFile and must find the same two records.
    data.saveToFile(dir.path / "area.cds");
    ClientDataSet again;
    loadAnyDataSetFile(again, dir.path / "area.cds");
    EXPECT_EQ(again.recordCount(), 2);
}

// Each case loads a good packet first, then a bad one over it, and the two earlier records must
// remain. The bad integer sits in the second row, so the failure comes after the first row has
// already been converted. The bad date hits dTime, since dDay has no T after its digits: the month
// is read from "-0" and the minus sign is refused.
TEST(XmlDataPacket, BadInputChangesNothing)
{
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"no xml", "hello"},
        {"no packet", "<?xml version=\"1.0\"?><OTHER/>"},
        {"no fields", "<DATAPACKET><ROWDATA/></DATAPACKET>"},
        {"bad integer", std::string(kPacket).replace(std::string(kPacket).find("iNo=\"2\""), 7, "iNo=\"x\"")},
        {"bad date", std::string(kPacket).replace(std::string(kPacket).find("20260305T"), 9, "2026-03-0")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClientDataSet data;
        loadXmlDataPacket(data, kPacket);
        EXPECT_THROW(loadXmlDataPacket(data, c.text), DataSetError);
        EXPECT_EQ(data.recordCount(), 2);
    }
    // A file that cannot be opened is reported with the same exception type as bad content.
    ClientDataSet data;
    EXPECT_THROW(loadAnyDataSetFile(data, "/nonexistent/area.xml"), DataSetError);
}

} // namespace
