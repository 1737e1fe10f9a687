// Detail lines between a grid of named cells and the detail rows, and the ".dtl" file.

#include "zaru/forms/editors/detaillines.h"

#include "platform/dataset/clientdataset.h"
#include "platform/text/encoding.h"
#include "platform/text/inifile.h"
#include "tests/support/scratchfolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

using tarvix::FieldType;
using tarvix::dataset::ClientDataSet;
using tarvix::dataset::Variant;

// Rows of named cells; row 0 is the title row.
class VectorCells : public TDetailCells {
public:
    explicit VectorCells(std::vector<std::string> Names)
        : FNames(std::move(Names))
    {
        // Starts with the title row and one empty line.
        SetRowCount(2);
    }
    int RowCount() const override { return static_cast<int>(FRows.size()); }
    // assign replaces every row, so a change of the row count also wipes all cells. The tests rely
    // on this for empty spare lines and for loading into a used grid.
    void SetRowCount(int Rows) override { FRows.assign(Rows, std::vector<std::string>(FNames.size())); }
    int ColCount() const override { return static_cast<int>(FNames.size()); }
    std::string ColName(int Col) const override { return FNames[Col]; }
    std::string Cell(int Col, int Row) const override { return FRows[Row][Col]; }
    void SetCell(int Col, int Row, const std::string& Text) override { FRows[Row][Col] = Text; }
    // Lines from row 1, cells from column 1.
    void Lines(const std::vector<std::vector<std::string>>& Lines)
    {
        SetRowCount(static_cast<int>(Lines.size()) + 1);
        // Both indexes shift by one, past the title row and the marker column, so the first text
        // of a line lands under the second name. Cells beyond a short line stay empty.
        for (std::size_t r = 0; r < Lines.size(); ++r)
            for (std::size_t c = 0; c < Lines[r].size(); ++c)
                FRows[r + 1][c + 1] = Lines[r][c];
    }

private:
    std::vector<std::string> FNames;
    std::vector<std::vector<std::string>> FRows;
};

// With no required column, Blank looks at all data cells.
const TDetailLines::TKeys kKeys {"iNo", "iLink", ""};

std::unique_ptr<ClientDataSet> detailRows()
{
    auto rows = std::make_unique<ClientDataSet>();
    rows->fieldDefs() = {{"iNo", FieldType::Integer}, {"iLink", FieldType::Integer}, {"iRowNo", FieldType::Integer},
        {"vName", FieldType::String, 50}, {"bFlag", FieldType::Boolean}, {"dDate", FieldType::DateTime}};
    rows->createDataSet();
    // All three rows carry the link 5 and are numbered 1 to 3; the last one has no date.
    rows->appendRecord({Variant(11), Variant(5), Variant(1), Variant(std::string("甲")), Variant(true),
        Variant(std::string("2026-03-01"))});
    rows->appendRecord({Variant(12), Variant(5), Variant(2), Variant(std::string("乙")), Variant(false),
        Variant(std::string("2026-03-02"))});
    rows->appendRecord({Variant(13), Variant(5), Variant(3), Variant(std::string("丙")), Variant(false), Variant()});
    return rows;
}

std::string row(ClientDataSet& rows, std::int64_t key)
{
    // Moves the dataset's cursor to the row as a side effect. The date is cut to ten characters
    // below, so a time part does not affect the comparison.
    if (!rows.locate("iNo", Variant(key)))
        return "gone";
    std::string text;
    for (const char* name : {"iRowNo", "vName", "bFlag"})
        text += rows.fieldByName(name).asString() + "|";
    return text + rows.fieldByName("dDate").asString().substr(0, 10);
}

VectorCells grid()
{
    // Neither iLink nor iRowNo is a grid column, so their values after a save can come only from
    // the master key and the line number.
    return VectorCells({"A0", "iNo", "vName", "bFlag", "dDate"});
}

TEST(DetailLines, ReadShowsFlagsAndASpareLine)
{
    auto rows = detailRows();
    VectorCells cells = grid();
    std::vector<int> others;
    TDetailLines::Read(*rows, cells, [&](int r) { others.push_back(r); });
    // Three records, the title row and the spare line make 5.
    EXPECT_EQ(cells.RowCount(), 5);
    EXPECT_EQ(cells.Cell(1, 1), "11");
    EXPECT_EQ(cells.Cell(2, 2), "乙");
    EXPECT_EQ(cells.Cell(3, 1), "是");
    EXPECT_EQ(cells.Cell(3, 2), "");
    EXPECT_EQ(cells.Cell(2, 4), "");
    EXPECT_EQ(others, std::vector<int>({1, 2, 3}));
}

TEST(DetailLines, SaveChangesAddsAndDeletesByKey)
{
    auto rows = detailRows();
    VectorCells cells = grid();
    // 11 as it was (its date cleared), 13 blanked, 12 changed one line further down, a new line,
    // a line keyed to no row, and the spare empty line.
    cells.Lines({{"11", "甲", "是", ""}, {"13", "", "", ""}, {"12", "乙二", "是", "2026-04-01"},
        {"", "丁", "", "2026-05-01"}, {"99", "外来", "", ""}, {"", "", "", ""}});
    TDetailLines::Save(*rows, cells, kKeys, 5);
    // The emptied date cell left the stored date in place.
    EXPECT_EQ(row(*rows, 11), "1|甲|True|2026-03-01");
    // The key finds row 12 although its line moved down, and iRowNo follows the line to 3.
    EXPECT_EQ(row(*rows, 12), "3|乙二|True|2026-04-01");
    EXPECT_EQ(row(*rows, 13), "gone");
    // Key 99 named no row and was not copied into the appended one, so it cannot be located.
    EXPECT_EQ(row(*rows, 99), "gone");
    // Three rows, less the deleted 13, plus the two appended ones.
    ASSERT_EQ(rows->recordCount(), 4);
    std::vector<std::string> added;
    for (rows->first(); !rows->eof(); rows->next())
        if (rows->fieldByName("iNo").isNull())
            added.push_back(rows->fieldByName("vName").asString() + "|" + rows->fieldByName("iRowNo").asString() + "|"
                + rows->fieldByName("iLink").asString());
    EXPECT_EQ(added, std::vector<std::string>({"丁|4|5", "外来|5|5"}));

    // Saving the same lines again changes nothing more.
    auto again = detailRows();
    VectorCells same = grid();
    TDetailLines::Read(*again, same);
    // The spare line that Read leaves has no key and no data, so it appends nothing and the count
    // stays 3.
    TDetailLines::Save(*again, same, kKeys, 5);
    EXPECT_EQ(again->recordCount(), 3);
}

TEST(DetailLines, RequiredColumnDecidesBlankLines)
{
    auto rows = detailRows();
    VectorCells cells = grid();
    // Both lines lack a name. The first has a key, so its row is deleted despite its flag and
    // date; the second has none and is skipped, leaving 3 - 1 = 2 rows.
    cells.Lines({{"11", "", "是", "2026-06-01"}, {"", "", "是", ""}});
    TDetailLines::Save(*rows, cells, {"iNo", "iLink", "vName"}, 5);
    EXPECT_EQ(row(*rows, 11), "gone");
    EXPECT_EQ(rows->recordCount(), 2);
    EXPECT_TRUE(TDetailLines::Blank(cells, 2, {"iNo", "iLink", "vName"}));
    // The same line counts as filled without a required column, because its flag cell holds "是".
    EXPECT_FALSE(TDetailLines::Blank(cells, 2, kKeys));
}

TEST(DetailLines, FileRoundTrip)
{
    tarvix::test::ScratchFolder scratch;
    const auto file = scratch.path / "lines.dtl";
    {
        // A leftover section must not survive the save; it would count as one more line on
        // loading.
        std::ofstream stale(file);
        stale << "[ROW9]\nA0=old\n";
    }
    VectorCells cells({"A0", "vName", "nQty"});
    cells.Lines({{"螺丝", "10"}, {"垫片", "20"}});
    TDetailLines::SaveToFile(cells, file);
    // Binary mode keeps the bytes as they are on disk, so the search below tests the encoding
    // itself.
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    EXPECT_NE(bytes.str().find(tarvix::text::utf8ToGb18030("螺丝").text), std::string::npos) << "GB18030 on disk";
    tarvix::text::IniFile ini;
    ini.loadFromFile(file);
    EXPECT_EQ(ini.readSections(), std::vector<std::string>({"ROW1", "ROW2"}));
    EXPECT_EQ(ini.readSection("ROW2"), std::vector<std::string>({"A0", "vName", "nQty"}));
    EXPECT_EQ(ini.readString("ROW2", "vName", ""), "垫片");

    VectorCells loaded({"A0", "vName", "nQty"});
    TDetailLines::LoadFromFile(loaded, file);
    // Two sections and the title row, with no spare line.
    EXPECT_EQ(loaded.RowCount(), 3);
    EXPECT_EQ(loaded.Cell(1, 2), "垫片");
    EXPECT_EQ(loaded.Cell(2, 1), "10");

    // Only the number of sections counts: lines come from ROW1 on.
    {
        std::ofstream other(file, std::ios::binary);
        other << "[ROW1]\r\nvName=a\r\n[Other]\r\nvName=b\r\n[ROW7]\r\nvName=c\r\n";
    }
    TDetailLines::LoadFromFile(loaded, file);
    EXPECT_EQ(loaded.RowCount(), 4);
    EXPECT_EQ(loaded.Cell(1, 1), "a");
    EXPECT_EQ(loaded.Cell(1, 2), "");
    EXPECT_EQ(loaded.Cell(1, 3), "");
}

} // namespace
