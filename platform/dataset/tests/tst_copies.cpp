/*
 * Checks that a client dataset's content survives being carried elsewhere: into another dataset,
 * to disk and back, or in through a bulk loader. The tests build the shared sample or a wider
 * table made from it, move it, and compare both sides through rows(). That comparison follows the
 * filter and index in force, so the view is cleared before it is used. Refused input is covered as
 * well: the target must come out with the records it had.
 */
#include "customers.h"

#include "platform/dataset/dataseterror.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

using namespace tarvix;
using namespace tarvix::dataset;
using namespace tarvix::dataset::testing;

namespace {

using Keys = std::vector<int>;

// Every field of every visible record, as variants.
std::vector<std::vector<Variant>> rows(ClientDataSet& ds)
{
    std::vector<std::vector<Variant>> out;
    // Two datasets give equal rows only when their views agree too; afterwards the cursor is back
    // on the first record, which callers build on.
    for (ds.first(); !ds.eof(); ds.next()) {
        std::vector<Variant> row;
        for (std::size_t i = 0; i < ds.fieldCount(); ++i)
            row.push_back(ds.field(i).asVariant());
        out.push_back(std::move(row));
    }
    ds.first();
    return out;
}

// Customers plus the kinds of field the sample leaves out, some values longer than a cell holds.
void makeEveryType(ClientDataSet& ds)
{
    makeCustomers(ds);
    // The new definitions go behind the sample's, so field i is the same field in ds and wide
    // while records are copied by position.
    std::vector<FieldDef> defs = ds.fieldDefs();
    defs.push_back({"iSmall", FieldType::SmallInt});
    defs.push_back({"iLarge", FieldType::LargeInt});
    defs.push_back({"iAuto", FieldType::AutoInc});
    defs.push_back({"vFixed", FieldType::FixedChar, 4});
    defs.push_back({"vWide", FieldType::WideString, 40});
    defs.push_back({"nBcd", FieldType::BCD});
    defs.push_back({"dDay", FieldType::Date});
    defs.push_back({"dTime", FieldType::Time});
    defs.push_back({"imgPhoto", FieldType::Graphic});
    defs.push_back({"bin", FieldType::Bytes});
    ClientDataSet wide;
    wide.fieldDefs() = defs;
    wide.createDataSet();
    for (ds.first(); !ds.eof(); ds.next()) {
        wide.append();
        for (std::size_t i = 0; i < ds.fieldCount(); ++i)
            wide.field(i).setAsVariant(ds.field(i).asVariant());
        wide.post();
    }
    // The first record alone gets the added values; in the other five these ten fields stay null,
    // so both states have to be carried.
    wide.first();
    wide.edit();
    wide.fieldByName("iSmall").setAsInteger(-32768);
    wide.fieldByName("iLarge").setAsLargeInt(-9'000'000'000'000);
    wide.fieldByName("iAuto").setAsInteger(17);
    wide.fieldByName("vFixed").setAsString("AB  ");
    // 17 characters of three UTF-8 bytes make 51 bytes, past the 12 a store cell holds, so the
    // text lies in the column's pool.
    wide.fieldByName("vWide").setAsString("一段比十二个字节长得多的宽字符文本");
    wide.fieldByName("nBcd").setAsString("0.0001");
    // With 2024-01-05 at 45296, day 0 is 1899-12-30, so this date is stored as -1.
    wide.fieldByName("dDay").setAsString("1899-12-29");
    wide.fieldByName("dTime").setAsString("23:59:59.999");
    wide.fieldByName("imgPhoto").setAsBytes(Bytes(300, 0xFF));
    wide.fieldByName("bin").setAsBytes(Bytes {0, 1, 0, 2});
    wide.post();
    ds.close();
    ds.copyDataFrom(wide);
}

// Owns a directory for the length of a test. The path comes from the object's own address, so two
// alive at once in a process differ; the destructor removes whatever the test wrote.
struct TempDir {
    std::filesystem::path path = std::filesystem::temp_directory_path()
        / ("tarvix_dataset_" + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
    TempDir() { std::filesystem::create_directories(path); }
    ~TempDir() { std::filesystem::remove_all(path); }
};

std::string readAll(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The temporary stream closes at the end of the statement, so the file is complete on return, and
// truncation leaves no tail of a longer earlier case.
void writeAll(const std::filesystem::path& file, const std::string& bytes)
{
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

} // namespace

TEST(Copies, ACopyHoldsEveryRecordAndSharesNothing)
{
    ClientDataSet source;
    makeEveryType(source);
    // The view now shows just records 5 and 6, so a copy made through it would be four records
    // short.
    source.setFilter("iNo > 4");
    source.setFiltered(true);
    source.setIndexFieldNames("vName");

    ClientDataSet copy;
    copy.copyDataFrom(source);
    EXPECT_EQ(copy.fieldDefs().size(), source.fieldCount());
    EXPECT_EQ(keys(copy), (Keys {1, 2, 3, 4, 5, 6})) << "all records, in the order without index";
    // With filter and index gone the source walks in the copy's order; rows() then leaves both
    // cursors on record 1, the one edited below.
    source.setFiltered(false);
    source.setIndexFieldNames("");
    EXPECT_EQ(rows(copy), rows(source));

    copy.edit();
    copy.fieldByName("vWide").setAsString("只改副本");
    copy.post();
    copy.last();
    copy.deleteRecord();
    EXPECT_EQ(source.fieldByName("vWide").asString(), "一段比十二个字节长得多的宽字符文本");
    EXPECT_EQ(source.recordCount(), 6);

    source.edit();
    source.fieldByName("vName").setAsString("只改原件");
    source.post();
    copy.first();
    EXPECT_EQ(copy.fieldByName("vName").asString(), "张三");
}

// Fields are matched by name without regard to case and by type. A match keeps its Field object
// and label but takes the source's spelling; a changed type gives a new object, and a field the
// source lacks disappears.
TEST(Copies, ARefillKeepsFieldsOfTheSameNameAndType)
{
    ClientDataSet target;
    makeCustomers(target);
    Field& name = target.fieldByName("vName");
    name.setDisplayLabel("客户名称");
    // Kept as an address to compare with: the field behind it may be gone after the copy, so it is
    // not read again.
    const Field* credit = &target.fieldByName("nCredit");

    ClientDataSet source;
    source.fieldDefs() = {{"VNAME", FieldType::String, 20}, {"nCredit", FieldType::Currency}};
    source.createDataSet();
    source.appendRecord({"甲", 1});
    target.copyDataFrom(source);

    EXPECT_EQ(&target.fieldByName("vname"), &name);
    EXPECT_EQ(name.fieldName(), "VNAME");
    EXPECT_EQ(name.displayLabel(), "客户名称");
    EXPECT_EQ(target.findField("iNo"), nullptr);
    EXPECT_EQ(target.fieldByName("nCredit").dataType(), FieldType::Currency);
    EXPECT_NE(&target.fieldByName("nCredit"), credit) << "a new type makes a new field";
}

// The source has no vCity for the active index to sort by, so the copy must be refused before the
// target's records or fields are replaced.
TEST(Copies, ATargetWhoseIndexDoesNotFitStaysAsItWas)
{
    ClientDataSet target;
    makeCustomers(target);
    target.addIndex("IXDvCity", "vCity", {.descending = true});
    target.setIndexName("IXDvCity");
    ClientDataSet source;
    source.fieldDefs() = {{"iNo", FieldType::Integer}};
    source.createDataSet();
    EXPECT_THROW(target.copyDataFrom(source), DataSetError);
    EXPECT_EQ(target.recordCount(), 6);
    EXPECT_NE(target.findField("vCity"), nullptr);

    // The provider drops the index first, then the data fits.
    target.deleteIndex("IXDvCity");
    target.copyDataFrom(source);
    EXPECT_EQ(target.recordCount(), 0);
}

// createDataSet() is what refuses the definitions, not their assignment. INO repeats iNo because
// case does not count, and a lone blank is no name.
TEST(Copies, DefinitionsThatCannotMakeADataset)
{
    const struct {
        const char* what;
        std::vector<FieldDef> defs;
    } cases[] = {
        {"no fields", {}},
        {"same name twice", {{"iNo", FieldType::Integer}, {"INO", FieldType::String}}},
        {"no name", {{" ", FieldType::Integer}}},
        {"variant field", {{"v", FieldType::Variant}}},
        {"negative size", {{"v", FieldType::String, -1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClientDataSet ds;
        ds.fieldDefs() = c.defs;
        EXPECT_THROW(ds.createDataSet(), DataSetError);
        EXPECT_FALSE(ds.active());
    }
}

TEST(Files, SavedDataReadsBackWhole)
{
    TempDir dir;
    const auto file = dir.path / "FldAttr.xml";
    ClientDataSet source;
    makeEveryType(source);
    source.saveToFile(file);

    ClientDataSet loaded;
    std::vector<std::string> events;
    loaded.afterOpen = [&](ClientDataSet&) { events.push_back("AfterOpen"); };
    loaded.loadFromFile(file);
    EXPECT_EQ(events, (std::vector<std::string> {"AfterOpen"}));
    EXPECT_EQ(loaded.fieldDefs(), source.fieldDefs());
    EXPECT_EQ(rows(loaded), rows(source));
    EXPECT_FALSE(std::filesystem::exists(dir.path / "FldAttr.xml.saving"));
}

// Two messages are told apart: content in another format, or none at all, is no dataset file,
// while a file cut short, altered or lengthened is damaged.
TEST(Files, DamagedFilesAreRefusedAndChangeNothing)
{
    TempDir dir;
    const auto good = dir.path / "good.cds";
    ClientDataSet source;
    makeCustomers(source);
    source.saveToFile(good);
    const std::string bytes = readAll(good);

    const struct {
        const char* what;
        std::string content;
        const char* error;
    } cases[] = {
        {"empty", "", "不是数据集文件"},
        {"another format", "<?xml version=\"1.0\"?><DATAPACKET/>", "不是数据集文件"},
        {"cut short", bytes.substr(0, bytes.size() / 2), "已损坏"},
        {"one byte changed",
            [&] {
                std::string b = bytes;
                // Flips one bit and keeps the length, so comparing sizes would not notice the
                // change.
                b[b.size() / 2] ^= 0x20;
                return b;
            }(),
            "已损坏"},
        {"trailing bytes", bytes + "x", "已损坏"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto file = dir.path / "bad.cds";
        writeAll(file, c.content);
        ClientDataSet ds;
        makeCustomers(ds);
        ds.setRecNo(3);
        try {
            ds.loadFromFile(file);
            ADD_FAILURE() << "loaded";
        } catch (const DataSetError& e) {
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
        }
        EXPECT_TRUE(ds.active());
        EXPECT_EQ(ds.recordCount(), 6);
        EXPECT_EQ(currentKey(ds), 3);
    }

    ClientDataSet ds;
    EXPECT_THROW(ds.loadFromFile(dir.path / "missing.cds"), DataSetError);
    EXPECT_THROW(ds.saveToFile(dir.path / "closed.cds"), DataSetError) << "a closed dataset has nothing to save";
}

// Records given whole through a loader hold what appending the same values one by one holds,
// texts cut or emptied and numbers checked as the fields do; rows dropped anywhere, at the edge
// of a word of null flags too, leave no trace, nor does a value a field refused.
TEST(RecordLoading, KeepsWhatAppendingKeepsAndDroppedRowsLeaveNoTrace)
{
    const std::vector<FieldDef> defs {{"iNo", FieldType::Integer}, {"vName", FieldType::String, 4},
        {"iSmall", FieldType::SmallInt}, {"mMemo", FieldType::Memo}, {"fRate", FieldType::Float}};
    ClientDataSet appended;
    appended.fieldDefs() = defs;
    appended.createDataSet();
    RecordLoader loader(defs, 8);
    std::set<std::size_t> droppedAt;
    for (int i = 0; i < 200; ++i) {
        const std::string name = i % 3 == 0 ? "" : i % 3 == 1 ? "甲乙丙" : "ab";
        const std::string memo = i % 4 ? std::string(static_cast<std::size_t>(i), 'm') : "";
        // Besides every seventh row, one row is dropped at each count of 0, 64 and 128, where a
        // new 64-bit word of null flags begins. insert() reports true once per count, so a later
        // try is kept and the count moves on.
        const bool drop = i % 7 == 3 || (loader.rowCount() % 64 == 0 && droppedAt.insert(loader.rowCount()).second);
        loader.setInteger(0, i);
        loader.setText(1, name);
        if (i % 5)
            loader.set(2, Variant(i * 100));
        // 40,000 exceeds a SmallInt's 32,767. The refusal must leave the cell as it was: i * 100
        // from just above, or null in every fifth row.
        EXPECT_THROW(loader.setInteger(2, 40'000), DataSetError);
        loader.setText(3, memo);
        // Row 0 sets 0.0 here and is dropped; row 1 sets nothing, so its null shows that the
        // dropped value did not carry over.
        if (i % 11 == 0)
            loader.set(4, Variant(i / 4.0));
        if (drop) {
            loader.dropRow();
            continue;
        }
        loader.endRow();
        appended.appendRecord(
            {i, name, i % 5 ? Variant(i * 100) : Variant(), memo, i % 11 == 0 ? Variant(i / 4.0) : Variant()});
    }
    loader.endRow(); // a row without a value set is a record of nulls
    appended.appendRecord({});
    loader.setInteger(0, 999); // not ended: not taken
    EXPECT_EQ(droppedAt, (std::set<std::size_t> {0, 64, 128}));

    ClientDataSet loaded;
    // Of 200 rows, 29 fall to the seventh-row rule and 3 to the word edges; 168 remain, and the
    // row of nulls makes 169.
    loaded.load(std::move(loader));
    EXPECT_EQ(loaded.recordCount(), appended.recordCount());
    EXPECT_EQ(rows(loaded), rows(appended));
    EXPECT_EQ(loaded.fieldDefs(), defs);
}
