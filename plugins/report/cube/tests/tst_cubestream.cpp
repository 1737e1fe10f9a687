// The stored form of a definition: byte-exact fixtures, the version-1 form, round trips, and
// damaged streams that must fail cleanly and leave the cube as it was.

#include "platform/text/encoding.h"
#include "platform/text/streamstrings.h"
#include "plugins/report/cube/cubestream.h"
#include "plugins/report/cube/datacube.h"
#include "plugins/report/cube/tests/cannedsource.h"

#include <gtest/gtest.h>

using tarvix::FieldType;
using tarvix::text::ByteStream;

namespace {

// Builds stored cube definitions byte by byte and checks that loading them fills a TDataCube, that
// saving writes the expected layout, and that a load which fails changes nothing. The helpers
// nest: raw numbers and bytes go into length-prefixed strings and counted lists, and these make up
// field records and a whole definition. The fixture class ties one cube to a canned source and
// logs the cube's events as text in one shared list, so a single comparison checks their arguments
// and their order. Snapshots copy the cube's state for the before-and-after comparisons.
std::string Le32(std::int32_t v)
{
    // The unsigned copy keeps the two's complement bits, so -1 gives FF FF FF FF and 5 gives 05 00
    // 00 00 whatever the byte order of the machine. The damaged-count test relies on negative
    // values passing through.
    const auto u = static_cast<std::uint32_t>(v);
    return {static_cast<char>(u), static_cast<char>(u >> 8), static_cast<char>(u >> 16), static_cast<char>(u >> 24)};
}
std::string Byte(int b)
{
    return std::string(1, static_cast<char>(b));
}
std::string Str(const std::string& text)
{
    // The length must be taken after the conversion, because it counts GB18030 bytes: the two
    // characters of "城市" are stored as length 4 and four bytes.
    const std::string gbk = tarvix::text::toGb18030(text);
    return Le32(static_cast<std::int32_t>(gbk.size())) + gbk;
}
std::string List(std::initializer_list<std::string> items)
{
    // This counts items, not bytes. Each item brings its own length, so an empty list is just four
    // zero bytes.
    std::string bytes = Le32(static_cast<std::int32_t>(items.size()));
    for (const std::string& s : items)
        bytes += Str(s);
    return bytes;
}
std::string FieldRecord(
    const std::string& name, const std::string& caption, const std::string& linked, bool detail, bool stats, int code)
{
    // Nothing in the bytes names a value, so the order is the format: five strings, of which the
    // name fills the first two and the last is empty, then three single bytes.
    return Str(name) + Str(name) + Str(caption) + Str(linked) + Str("") + Byte(detail) + Byte(stats) + Byte(code);
}

// The fixture definition, as a version-2 stream writes it.
std::string Version2Fixture()
{
    // The 5 must equal the number of field records that follow. After them come the main dimension
    // and the group, filter, control and cross-column lists. "没有" matches no field, and "跟进日期:按月"
    // carries a suffix that loading cuts off.
    return Str("VER2") + Byte(2) + Str("View_SQLCube_跟进") + Str("") + Byte(0) + Le32(5)
        + FieldRecord("业务员", "业务员", "", true, true, 1) + FieldRecord("城市", "所在城市", "", false, true, 1)
        + FieldRecord("跟进日期", "跟进日期", "", true, true, 11)
        + FieldRecord("客户编号", "客户编号", "客户", true, true, 3) + FieldRecord("次数", "次数", "", true, true, 3)
        + Str("业务员") + List({"城市", "没有"}) + List({"业务员"}) + List({"跟进日期:按月", "城市"})
        + List({"次数.跟进日期(按月)"});
}

// What a cube looked like, to compare before and after.
struct Snapshot {
    std::vector<TDataCubeField> Fields;
    std::string ViewName, ViewSQL, Main;
    std::vector<std::string> Measures, Cross, Links, Groups, Controls, Filters;
    static Snapshot Of(const TDataCube& c)
    {
        // The values are matched to members by position, and neighbours share a type, so a swapped
        // pair would still compile.
        return {c.Fields, c.ViewName, c.ViewSQL, c.MainDimension, c.Measures, c.CrossColumns, c.LinkFields,
            c.GroupFields, c.ControlFields, c.FilterFields};
    }
    friend bool operator==(const Snapshot&, const Snapshot&) = default;
};

class CubeStreamTest : public ::testing::Test {
protected:
    CubeStreamTest()
    {
        // The same names and types as in the fixture's field records, so the columns asked for
        // during a load agree with the stored fields.
        source.Columns = {{"业务员", FieldType::String}, {"城市", FieldType::String}, {"跟进日期", FieldType::DateTime},
            {"客户编号", FieldType::Integer}, {"次数", FieldType::Integer}};
        cube.OnAddGroup
            = [this](const std::string& f, const std::string& c) { events.push_back("group " + f + " " + c); };
        cube.OnAddFilter
            = [this](const std::string& f, const std::string& c) { events.push_back("filter " + f + " " + c); };
        cube.OnAddControl = [this](const std::string& f, bool date, const std::string& c) {
            events.push_back("control " + f + (date ? " date " : " ") + c);
        };
        cube.OnRefresh = [this] { events.push_back("refresh"); };
    }
    // Declared before the cube, which is given its address, so the source is built first and
    // destroyed last.
    CannedCubeSource source;
    TDataCube cube {&source};
    std::vector<std::string> events;
};

} // namespace

TEST_F(CubeStreamTest, LoadsTheFixtureFiringEventsForKnownFieldsOnly)
{
    ByteStream stream(Version2Fixture());
    cube.LoadFromStream(stream);
    // Reaching the end shows that no byte of the fixture was left unread.
    EXPECT_EQ(stream.position(), stream.size());
    EXPECT_EQ(cube.ViewName, "View_SQLCube_跟进");
    EXPECT_EQ(cube.Fields.size(), 5u);
    EXPECT_EQ(cube.FindField("城市")->Caption, "所在城市");
    EXPECT_FALSE(cube.FindField("城市")->ShowInDetail);
    // Neither the measures nor the link fields are lists in the stream; both are worked out from
    // the fields while loading.
    EXPECT_EQ(cube.Measures, std::vector<std::string> {"次数"});
    EXPECT_EQ(cube.LinkFields, std::vector<std::string> {"客户编号"});
    EXPECT_EQ(cube.MainDimension, "业务员");
    // The unknown name stays in the list, though no group event is fired for it below.
    EXPECT_EQ(cube.GroupFields, (std::vector<std::string> {"城市", "没有"}));
    EXPECT_EQ(cube.ControlFields, (std::vector<std::string> {"跟进日期", "城市"}));
    EXPECT_EQ(cube.CrossColumns, std::vector<std::string> {"次数.跟进日期(按月)"});
    EXPECT_EQ(events,
        (std::vector<std::string> {"group 城市 所在城市", "filter 业务员 业务员", "control 跟进日期 date 跟进日期",
            "control 城市 所在城市", "refresh"}));
    EXPECT_EQ(source.Asked, std::vector<std::string> {"columns View_SQLCube_跟进"});

    // Written back, the cut control entry stays cut; everything else is byte for byte the fixture.
    ByteStream written;
    cube.SaveToStream(written);
    std::string expected = Version2Fixture();
    const std::string cut = List({"跟进日期:按月", "城市"});
    // The whole list is replaced, prefixes included, because the cut changes a length too:
    // "跟进日期:按月" takes 13 bytes and "跟进日期" takes 8.
    expected.replace(expected.find(cut), cut.size(), List({"跟进日期", "城市"}));
    EXPECT_EQ(written.bytes(), expected);
}

TEST_F(CubeStreamTest, RoundTripKeepsTheDefinition)
{
    TDataCube original(&source);
    original.ViewName = "View_SQLCube_跟进";
    original.SyncFields(source.Columns);
    original.FindField("次数")->ShowInStatistics = false;
    original.FindField("业务员")->AppLink = "app://x?a=1";
    original.MainDimension = "跟进日期(按季)";
    original.GroupFields = {"城市"};
    original.FilterFields = {"业务员", "城市"};
    original.ControlFields = {"跟进日期"};
    original.CrossColumns = {"次数.城市"};
    ByteStream stream;
    original.SaveToStream(stream);
    stream.seek(0);
    cube.LoadFromStream(stream);
    // Loading derives the measures and link fields, while the saved cube was filled by hand.
    // Without this call those two lists would differ in the snapshots.
    original.DeriveMeasures();
    EXPECT_EQ(Snapshot::Of(cube), Snapshot::Of(original));
}

TEST_F(CubeStreamTest, VersionOneStreamsCarryNoFieldsAndADateDimensionGetsItsPeriod)
{
    // The fields must be in place beforehand, since this stream brings none; captions in the
    // events below come from here.
    cube.SyncFields(source.Columns);
    const auto fields = cube.Fields;
    // A long stored text: its version byte and length read as a string length that fits the
    // stream, so the tag test reads a string that is no tag and goes back.
    const std::string text(2000, 'x');
    // The version byte and the length of "V" begin the stream with 01 01 00 00, which reads as the
    // length 257. The 2000 characters make the stream long enough to hold that.
    ByteStream stream(Byte(1) + Str("V") + Str(text) + Byte(0) + Str("跟进日期") + List({"城市"}) + List({})
        + List({"跟进日期:按日"}) + List({"次数.城市"}));
    cube.LoadFromStream(stream);
    EXPECT_EQ(cube.Fields, fields);
    EXPECT_EQ(cube.ViewName, "V");
    EXPECT_EQ(cube.ViewSQL, text);
    EXPECT_EQ(cube.MainDimension, "跟进日期(按年月)");
    EXPECT_EQ(cube.ControlFields, std::vector<std::string> {"跟进日期"});
    EXPECT_EQ(cube.CrossColumns, std::vector<std::string> {"次数.城市"});
    EXPECT_TRUE(source.Asked.empty()); // no field section, so the view is not asked
    EXPECT_EQ(events, (std::vector<std::string> {"group 城市 城市", "control 跟进日期 date 跟进日期", "refresh"}));
}

TEST_F(CubeStreamTest, EveryTruncationFailsAndLeavesTheCubeAsItWas)
{
    ByteStream good(Version2Fixture());
    // A full load first gives the cube contents that a half-finished load could spoil; an empty
    // cube would hide much of that.
    cube.LoadFromStream(good);
    const Snapshot before = Snapshot::Of(cube);
    events.clear();
    const std::string bytes = Version2Fixture();
    for (std::size_t size = 0; size < bytes.size(); ++size) {
        ByteStream stream(bytes.substr(0, size));
        EXPECT_THROW(cube.LoadFromStream(stream), ECubeStreamError) << "cut at " << size;
        // A failed load must also put the position back, so that the caller can read the same
        // bytes again.
        EXPECT_EQ(stream.position(), 0u);
    }
    EXPECT_EQ(Snapshot::Of(cube), before);
    EXPECT_TRUE(events.empty());
}

TEST_F(CubeStreamTest, DamagedLengthsAndCountsFailBeforeAnythingIsMade)
{
    const std::string head = Str("VER2") + Byte(2) + Str("V") + Str("") + Byte(0);
    const std::string damaged[] = {
        head + Le32(0x7fffffff), // a field count no stream holds
        head + Le32(-1), // a negative count
        head + Le32(1) + Le32(0x7ffffff0), // a string length beyond the end
        head + Le32(0) + Str("x") + Le32(-5), // a negative list count
        head + Le32(0) + Str("x") + Le32(0x40000000) + "ab", // a list count beyond the end
    };
    for (const std::string& bytes : damaged) {
        ByteStream stream(bytes);
        // The message is checked as well as the type. Any other exception, such as one from
        // allocating for a huge count, would pass this handler and fail the test.
        try {
            cube.LoadFromStream(stream);
            ADD_FAILURE() << "a damaged stream loaded";
        } catch (const ECubeStreamError& e) {
            EXPECT_TRUE(std::string(e.what()).starts_with("报表定义已损坏")) << e.what();
        }
    }
    EXPECT_TRUE(cube.Fields.empty());
    EXPECT_TRUE(events.empty());
}

TEST_F(CubeStreamTest, AViewThatCannotBeReadStopsTheLoadingWithTheCubeUnchanged)
{
    // The bytes are sound here; the error comes from the source while the columns are being read.
    // Even so, nothing already parsed may reach the cube.
    source.FailColumns = true;
    ByteStream stream(Version2Fixture());
    EXPECT_THROW(cube.LoadFromStream(stream), std::runtime_error);
    EXPECT_EQ(stream.position(), 0u);
    EXPECT_EQ(cube.ViewName, "");
    EXPECT_TRUE(events.empty());
}
