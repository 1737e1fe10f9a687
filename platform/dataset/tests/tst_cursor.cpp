/*
 * Pins down how a client dataset's cursor finds, moves to and remembers records. The sample's iNo
 * equals the record number while no index or filter is set, so a key read back tells where the
 * cursor stands. Moves and searches work on the view as currently filtered and sorted, while a
 * bookmark names the record itself and outlasts a change of view. Searches that find nothing,
 * lookups and refused record numbers must leave the cursor where it was.
 */
#include "customers.h"

#include "platform/dataset/dataseterror.h"

#include <gtest/gtest.h>

using namespace tarvix;
using namespace tarvix::dataset;
using namespace tarvix::dataset::testing;

// Apart from case the name must match as a whole: the blank in " iNo" is not trimmed, unlike the
// blanks in a locate() field list.
TEST(Cursor, FieldsAreFoundWithoutRegardToLetterCase)
{
    ClientDataSet ds;
    makeCustomers(ds);
    const struct {
        const char* name;
        const char* found; // nullptr: no such field
    } cases[] = {
        {"iNo", "iNo"},
        {"INO", "iNo"},
        {"ino", "iNo"},
        {"VNAME", "vName"},
        {"备注", "备注"},
        {" iNo", nullptr},
        {"iNumber", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Field* f = ds.findField(c.name);
        if (c.found) {
            ASSERT_NE(f, nullptr);
            EXPECT_EQ(f->fieldName(), c.found);
            EXPECT_EQ(&ds.fieldByName(c.name), f);
        } else {
            EXPECT_EQ(f, nullptr);
            try {
                ds.fieldByName(c.name);
                ADD_FAILURE() << "no error";
            } catch (const DataSetError& e) {
                EXPECT_NE(std::string(e.what()).find(std::string("'") + c.name + "'"), std::string::npos) << e.what();
            }
        }
    }
}

// With no record a loop until Eof ends at once. Reading stays allowed: the field is null, the
// record number -1 and the bookmark a null one.
TEST(Cursor, AnEmptyDataSetIsAtBothEnds)
{
    ClientDataSet ds;
    ds.fieldDefs() = {{"iNo", FieldType::Integer}};
    ds.createDataSet();
    EXPECT_TRUE(ds.bof());
    EXPECT_TRUE(ds.eof());
    EXPECT_TRUE(ds.isEmpty());
    EXPECT_EQ(ds.recordCount(), 0);
    EXPECT_EQ(ds.recNo(), -1);
    EXPECT_EQ(ds.moveBy(1), 0);
    ds.last();
    EXPECT_TRUE(ds.bof() && ds.eof());
    EXPECT_TRUE(ds.fieldByName("iNo").isNull());
    EXPECT_TRUE(ds.bookmark().isNull());
}

// Landing on an end record does not set its flag; the move has to be stopped there. From 5 by 1
// reaches record 6 with Eof clear, from 6 by 1 stays and sets it.
TEST(Cursor, MovesStopAtTheEndsAndSetBofOrEof)
{
    const struct {
        const char* what;
        int startRecNo;
        bool fromLast; // start with last() so Eof is already set
        int distance;
        // The signed count of records really crossed, as moveBy() returns it: from 2 by 10 it is
        // 4, from 4 by -10 it is -3.
        int moved;
        int recNo;
        bool bof;
        bool eof;
    } cases[] = {
        {"one forward", 1, false, 1, 1, 2, false, false},
        {"onto the last record", 5, false, 1, 1, 6, false, false},
        {"past the last record", 6, false, 1, 0, 6, false, true},
        {"far past the end", 2, false, 10, 4, 6, false, true},
        {"forward at Eof", 6, true, 1, 0, 6, false, true},
        {"back from Eof", 6, true, -1, -1, 5, false, false},
        {"before the first record", 1, false, -1, 0, 1, true, false},
        {"far before the start", 4, false, -10, -3, 1, true, false},
        {"nowhere", 3, false, 0, 0, 3, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClientDataSet ds;
        makeCustomers(ds);
        if (c.fromLast)
            ds.last();
        else
            ds.setRecNo(c.startRecNo);
        // first() sets Bof before the move, so "one forward" also shows that a move clears it.
        if (c.startRecNo == 1 && !c.fromLast)
            ds.first();
        EXPECT_EQ(ds.moveBy(c.distance), c.moved);
        EXPECT_EQ(ds.recNo(), c.recNo);
        EXPECT_EQ(currentKey(ds), c.recNo);
        if (c.distance != 0) {
            EXPECT_EQ(ds.bof(), c.bof);
            EXPECT_EQ(ds.eof(), c.eof);
        }
    }
}

TEST(Cursor, FirstAndLastSetTheirEnd)
{
    ClientDataSet ds;
    makeCustomers(ds);
    ds.last();
    EXPECT_TRUE(ds.eof());
    EXPECT_FALSE(ds.bof());
    EXPECT_EQ(currentKey(ds), 6);
    ds.first();
    EXPECT_TRUE(ds.bof());
    EXPECT_FALSE(ds.eof());
    EXPECT_EQ(currentKey(ds), 1);
    int visited = 0;
    // Eof comes with the step past record 6, not on reaching it, so the loop visits the last
    // record too.
    while (!ds.eof()) {
        ++visited;
        ds.next();
    }
    EXPECT_EQ(visited, 6);
}

// Record numbers run from 1 to the count, here 6; the nearest numbers outside throw and leave the
// cursor on 4.
TEST(Cursor, RecNoOutsideTheRecordsIsRefused)
{
    ClientDataSet ds;
    makeCustomers(ds);
    ds.setRecNo(4);
    EXPECT_EQ(currentKey(ds), 4);
    EXPECT_THROW(ds.setRecNo(0), DataSetError);
    EXPECT_THROW(ds.setRecNo(7), DataSetError);
    EXPECT_EQ(currentKey(ds), 4);
}

// Keys are read as the field's type: "-20.25" is -202,500 units of 1/10,000, the balance of record
// 3, and "2024-02-10 10:30" is kJan5 plus 36 days and 10.5 hours, the date of record 2.
TEST(Cursor, LocateOptions)
{
    const struct {
        const char* what;
        const char* fields;
        std::vector<Variant> values;
        LocateOptions options;
        int found; // iNo, 0 when not found
    } cases[] = {
        {"exact text", "vName", {"张三"}, {}, 1},
        {"case kept", "vName", {"ALICE"}, {}, 0},
        {"case ignored", "vName", {"ALICE"}, {.caseInsensitive = true}, 4},
        {"a leading part needs partial keys", "vName", {"Bo"}, {}, 0},
        {"partial key", "vName", {"Bo"}, {.partialKey = true}, 5},
        {"partial key keeps case", "vName", {"bo"}, {.partialKey = true}, 0},
        {"partial key ignoring case", "vName", {"AL"}, {.caseInsensitive = true, .partialKey = true}, 4},
        {"partial key longer than the text", "vName", {"Bobby"}, {.partialKey = true}, 0},
        {"two fields", "vCity;bShare", {"北京", true}, {}, 1},
        {"two fields, later record", "vCity;nCredit", {"北京", 75}, {}, 5},
        {"fields in any case, blanks around", " VCITY ; iNo ", {"北京", 3}, {}, 3},
        {"null key finds a null field", "nCredit", {Variant()}, {}, 2},
        {"empty text finds a null text", "vCity", {""}, {}, 6},
        {"text key read as integer", "iNo", {"3"}, {}, 3},
        {"date key from text", "dCreated", {"2024-02-10 10:30"}, {}, 2},
        {"amount from an integer", "mBalance", {0}, {}, 2},
        {"amount from text", "mBalance", {"-20.25"}, {}, 3},
        {"Boolean from a word", "bShare;vCity", {"F", "上海"}, {}, 2},
        {"quote in the value", "vName", {"O'Neil"}, {}, 6},
        {"no such record", "iNo", {99}, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClientDataSet ds;
        makeCustomers(ds);
        // Starting in the middle, a hit on 1 or 2 shows that the search also covers records before
        // the cursor.
        ds.setRecNo(3);
        EXPECT_EQ(ds.locate(c.fields, c.values, c.options), c.found != 0);
        EXPECT_EQ(currentKey(ds), c.found != 0 ? c.found : 3) << "not found keeps the record";
    }
}

// Such requests throw instead of answering false: text that is no integer, fewer values than
// fields, an unknown field, no field at all.
TEST(Cursor, LocateRefusesKeysThatCannotMatch)
{
    ClientDataSet ds;
    makeCustomers(ds);
    EXPECT_THROW(ds.locate("iNo", "abc"), DataSetError);
    EXPECT_THROW(ds.locate("iNo;vName", std::vector<Variant> {1}), DataSetError);
    EXPECT_THROW(ds.locate("nothing", 1), DataSetError);
    EXPECT_THROW(ds.locate("", std::vector<Variant> {}), DataSetError);
}

TEST(Cursor, LocateSearchesTheViewInItsOrder)
{
    ClientDataSet ds;
    makeCustomers(ds);
    ds.setIndexFieldNames("nCredit");
    ASSERT_TRUE(ds.locate("vCity", "北京"));
    EXPECT_EQ(currentKey(ds), 5) << "75 comes before 100.5 and 300";
    // Hiding record 5 leaves 1 and 3 in 北京, and 1 has the lower credit.
    ds.setFilter("iNo <> 5");
    ds.setFiltered(true);
    ASSERT_TRUE(ds.locate("vCity", "北京"));
    EXPECT_EQ(currentKey(ds), 1);
    EXPECT_FALSE(ds.locate("iNo", 5)) << "a filtered record is not found";
}

TEST(Cursor, LookupAnswersWithoutMoving)
{
    ClientDataSet ds;
    makeCustomers(ds);
    ds.setRecNo(2);
    // The 北京 records 1, 3 and 5 have bShare true, so the pair matches none and the result is
    // empty, not a row of nulls.
    const auto found = ds.lookup("vCity;bShare", {"北京", false}, "iNo;vName");
    ASSERT_FALSE(found);
    const auto bob = ds.lookup("vName", {"Bob"}, "iNo;nCredit;dCreated");
    ASSERT_TRUE(bob);
    EXPECT_EQ(*bob, (std::vector<Variant> {std::int64_t {5}, 75.0, Variant::dateTime(kJan5)}));
    EXPECT_EQ(currentKey(ds), 2);
}

// A bookmark names a store slot, not a position, so it still fits after the records are reordered.
TEST(Cursor, BookmarksSurviveSortingAndFiltering)
{
    ClientDataSet ds;
    makeCustomers(ds);
    ds.setRecNo(3);
    const Bookmark wang = ds.bookmark();
    ds.last();
    const Bookmark neil = ds.bookmark();

    ds.addIndex("byName", "vName", {.descending = true});
    ds.setIndexName("byName");
    ds.first();
    ASSERT_TRUE(ds.bookmarkValid(wang));
    ds.gotoBookmark(wang);
    EXPECT_EQ(currentKey(ds), 3);

    ds.setFilter("vCity = '北京'");
    ds.setFiltered(true);
    EXPECT_TRUE(ds.bookmarkValid(wang));
    EXPECT_FALSE(ds.bookmarkValid(neil)) << "filtered out";
    EXPECT_THROW(ds.gotoBookmark(neil), DataSetError);
    ds.gotoBookmark(wang);
    EXPECT_EQ(currentKey(ds), 3);

    ds.setFiltered(false);
    ds.setIndexName("");
    // The bookmark of record 6 was invalid just while the filter hid it; with the view open again
    // it works unchanged.
    ASSERT_TRUE(ds.bookmarkValid(neil));
    ds.gotoBookmark(neil);
    EXPECT_EQ(currentKey(ds), 6);
}

TEST(Cursor, BookmarksTurnInvalidWithTheirRecord)
{
    ClientDataSet ds;
    makeCustomers(ds);
    ds.setRecNo(2);
    const Bookmark li = ds.bookmark();
    ds.setRecNo(4);
    const Bookmark alice = ds.bookmark();
    ds.setRecNo(2);
    ds.deleteRecord();
    EXPECT_FALSE(ds.bookmarkValid(li));
    EXPECT_TRUE(ds.bookmarkValid(alice));

    // This dataset holds equal records in equal slots, so a slot number alone would match here.
    ClientDataSet other;
    makeCustomers(other);
    EXPECT_FALSE(other.bookmarkValid(alice)) << "a bookmark belongs to its dataset";

    // Four new records take the fourth place again, and its being occupied must not bring the old
    // bookmark back to life.
    ds.emptyDataSet();
    ds.appendRecord({1});
    ds.appendRecord({2});
    ds.appendRecord({3});
    ds.appendRecord({4});
    EXPECT_FALSE(ds.bookmarkValid(alice)) << "new data, new records";
    EXPECT_FALSE(ds.bookmarkValid(Bookmark()));
}

TEST(Cursor, CompareBookmarksFollowsTheCurrentOrder)
{
    ClientDataSet ds;
    makeCustomers(ds);
    ds.setRecNo(1);
    const Bookmark zhang = ds.bookmark();
    ds.setRecNo(5);
    const Bookmark bob = ds.bookmark();
    EXPECT_LT(ds.compareBookmarks(zhang, bob), 0);
    ds.setIndexFieldNames("vName"); // Bob (ASCII) sorts before 张三
    EXPECT_GT(ds.compareBookmarks(zhang, bob), 0);
    EXPECT_EQ(ds.compareBookmarks(bob, bob), 0);
    // A null bookmark sorts before a real one instead of being refused.
    EXPECT_LT(ds.compareBookmarks(Bookmark(), bob), 0);
}
