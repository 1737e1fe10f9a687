/*
 * Checks reading any shown row of a dataset through a RowReader, which redirects field reads to
 * that row for as long as it lives. The cursor stays put, and neither linked controls nor scroll
 * handlers hear of it. Rows count from 0 in the shown order, while recNo counts from 1. A record
 * being edited or inserted is read from its unsaved values.
 */
#include "customers.h"

#include "platform/dataset/dataseterror.h"

#include <gtest/gtest.h>

using namespace tarvix;
using namespace tarvix::dataset;
using namespace tarvix::dataset::testing;

namespace {

// Hears every event a bound grid would.
class CountingLink : public DataLink {
public:
    int events = 0;

protected:
    void activeChanged() override { ++events; }
    void editingChanged() override { ++events; }
    void dataSetChanged() override { ++events; }
    void recordChanged(Field*) override { ++events; }
    void updateData() override { ++events; }
};

// The result string is built before the reader is destroyed, so it holds the text of the requested
// row.
std::string nameAt(ClientDataSet& ds, int row)
{
    ClientDataSet::RowReader reader(ds, row);
    return ds.fieldByName("vName").asString();
}

} // namespace

TEST(RowReader, ReadsOtherRowsWithoutMovingOrTelling)
{
    ClientDataSet ds;
    makeCustomers(ds);
    ds.setIndexFieldNames("vName"); // Bob, O'Neil, alice, 李四, 王五, 张三
    ds.locate("iNo", 2);
    DataSource source(&ds);
    CountingLink link;
    link.setDataSource(&source);
    // Connecting the link may itself raise events, so counting starts after it.
    link.events = 0;
    int scrolls = 0;
    ds.beforeScroll = [&](ClientDataSet&) { ++scrolls; };
    ds.afterScroll = [&](ClientDataSet&) { ++scrolls; };

    EXPECT_EQ(ds.shownRowCount(), 6);
    EXPECT_EQ(ds.shownCurrentRow(), 3);
    EXPECT_EQ(nameAt(ds, 0), "Bob");
    EXPECT_EQ(nameAt(ds, 5), "张三");
    {
        // Readers nest: when the inner one ends, reads return to the outer row, not to the current
        // record. Moving or editing is refused while a reader lives.
        ClientDataSet::RowReader outer(ds, 1);
        EXPECT_EQ(nameAt(ds, 4), "王五");
        EXPECT_EQ(ds.fieldByName("iNo").asInteger(), 6); // the outer row again
        EXPECT_THROW(ds.next(), DataSetError);
        EXPECT_THROW(ds.edit(), DataSetError);
    }
    // The temporary reader ends with this statement, but the bookmark stays usable.
    const Bookmark bob = ClientDataSet::RowReader(ds, 0).bookmark();
    EXPECT_EQ(currentKey(ds), 2);
    EXPECT_EQ(ds.recNo(), 4);
    EXPECT_EQ(link.events, 0);
    EXPECT_EQ(scrolls, 0);
    ds.gotoBookmark(bob);
    EXPECT_EQ(currentKey(ds), 5);
    EXPECT_THROW(ClientDataSet::RowReader(ds, 6), DataSetError);
    EXPECT_THROW(ClientDataSet::RowReader(ds, -1), DataSetError);
}

TEST(RowReader, TheRecordBeingEditedOrInsertedReadsItsEditBuffer)
{
    ClientDataSet ds;
    makeCustomers(ds);
    ds.setRecNo(2);
    ds.edit();
    ds.fieldByName("vName").setAsString("改过的名字");
    EXPECT_EQ(nameAt(ds, 1), "改过的名字");
    EXPECT_EQ(nameAt(ds, 0), "张三");
    ds.cancel();

    // Inserted before the third record: rows shift down behind it.
    ds.setRecNo(3);
    // The unsaved record takes row 2 and pushes 王五 from row 2 to row 3. It has no bookmark before
    // it is posted.
    ds.insert();
    ds.fieldByName("vName").setAsString("新客户");
    EXPECT_EQ(ds.shownRowCount(), 7);
    EXPECT_EQ(ds.shownCurrentRow(), 2);
    EXPECT_EQ(nameAt(ds, 1), "李四");
    EXPECT_EQ(nameAt(ds, 2), "新客户");
    EXPECT_EQ(nameAt(ds, 3), "王五");
    EXPECT_TRUE(ClientDataSet::RowReader(ds, 2).bookmark().isNull());
    ds.cancel();

    // Appended: after the last.
    ds.append();
    EXPECT_EQ(ds.shownCurrentRow(), 6);
    EXPECT_EQ(nameAt(ds, 6), "");
    EXPECT_EQ(nameAt(ds, 5), "O'Neil");
    ds.cancel();
    EXPECT_EQ(ds.shownRowCount(), 6);
}

TEST(RowReader, AnEmptyOrClosedDatasetShowsNoRows)
{
    ClientDataSet ds;
    EXPECT_EQ(ds.shownRowCount(), 0);
    EXPECT_EQ(ds.shownCurrentRow(), -1);
    makeCustomers(ds);
    ds.emptyDataSet();
    EXPECT_EQ(ds.shownCurrentRow(), -1);
    // A pending append counts as a row even with no stored records.
    ds.append();
    EXPECT_EQ(ds.shownRowCount(), 1);
    EXPECT_EQ(ds.shownCurrentRow(), 0);
    ds.cancel();
    ds.close();
    EXPECT_THROW(ClientDataSet::RowReader(ds, 0), DataSetError);
}
