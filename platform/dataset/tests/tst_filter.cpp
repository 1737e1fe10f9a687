/*
 * Checks which records a filter text or an onFilterRecord handler lets through, and what state is
 * left when either fails. On an open dataset setFilter parses the text at once and throws
 * FilterError with a position, while setFiltered applies text and handler to the records. A closed
 * dataset puts the parsing off until open(). The tests work on the six customers of makeCustomers
 * and compare the visible keys in record order.
 */
#include "customers.h"

#include "platform/dataset/dataseterror.h"

#include <gtest/gtest.h>

using namespace tarvix;
using namespace tarvix::dataset;
using namespace tarvix::dataset::testing;

using Keys = std::vector<int>;

// AND binds tighter than OR, so "iNo = 1 OR iNo = 2 AND vCity = '上海'" gives 1 and 2, and with
// brackets only 2. A null number fails even "<>": "nCredit <> 100.5" leaves out record 2, whose
// credit is null, as well as record 1. An empty city does compare as a text, so record 6 passes
// "vCity < '上海'". A star at the end matches by prefix unless noPartialCompare is set.
TEST(Filter, TextsSelectTheirRecords)
{
    const struct {
        const char* filter;
        FilterOptions options;
        Keys keys;
    } cases[] = {
        {"", {}, {1, 2, 3, 4, 5, 6}},
        {"  ", {}, {1, 2, 3, 4, 5, 6}},
        {"iNo > 3", {}, {4, 5, 6}},
        {"iNo >= 2 AND iNo <= 3", {}, {2, 3}},
        {"3 < iNo", {}, {4, 5, 6}},
        {"iNo > -1", {}, {1, 2, 3, 4, 5, 6}},
        {"iNo = 1 or iNo = 2", {}, {1, 2}},
        {"iNo = 1 OR iNo = 2 AND vCity = '上海'", {}, {1, 2}},
        {"(iNo = 1 OR iNo = 2) AND vCity = '上海'", {}, {2}},
        {"vCity = '北京'", {}, {1, 3, 5}},
        {"NOT (vCity = '北京')", {}, {2, 4, 6}},
        {"NOT NOT vCity = '北京'", {}, {1, 3, 5}},
        {"vCity = ''", {}, {6}},
        {"vCity < '上海'", {}, {1, 3, 4, 5, 6}},
        {"vName = 'O''Neil'", {}, {6}},
        {"[vName] = 'Bob'", {}, {5}},
        {"备注 = '老客户'", {}, {1}},
        {"备注 IS NOT NULL", {}, {1, 4}},
        {"vName = 'A*'", {}, {}},
        {"vName = 'a*'", {}, {4}},
        {"vName = 'A*'", {.caseInsensitive = true}, {4}},
        {"vName <> 'a*'", {}, {1, 2, 3, 5, 6}},
        {"vName = 'a*'", {.noPartialCompare = true}, {}},
        {"vName = 'BOB'", {.caseInsensitive = true}, {5}},
        {"vName = '*'", {}, {1, 2, 3, 4, 5, 6}},
        {"nCredit IS NULL", {}, {2}},
        {"nCredit IS NOT NULL AND nCredit < 100", {}, {4, 5, 6}},
        {"nCredit <> 100.5", {}, {3, 4, 5, 6}},
        {"nCredit > iNo", {}, {1, 3, 4, 5}},
        {"nCredit = '75'", {}, {5}},
        {"mBalance > 100", {}, {1}},
        {"mBalance = 1234.5", {}, {1}},
        {"mBalance = '-20.25'", {}, {3}},
        {"mBalance < 0.5", {}, {2, 3}},
        {"dCreated = '2024-01-05'", {}, {1, 5}},
        {"dCreated < '2024-01-01'", {}, {4}},
        {"dCreated >= '2024-02-10 10:30'", {}, {2}},
        {"bShare = 1", {}, {1, 3, 5}},
        {"bShare = 'True'", {}, {1, 3, 5}},
        {"bShare = 'F'", {}, {2, 4, 6}},
        {"'a' = 'a'", {}, {1, 2, 3, 4, 5, 6}},
        {"1 = 2", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter);
        ClientDataSet ds;
        makeCustomers(ds);
        ds.setFilterOptions(c.options);
        ds.setFilter(c.filter);
        ds.setFiltered(true);
        EXPECT_EQ(keys(ds), c.keys);
        // While a filter is on, recordCount() counts only the visible records.
        EXPECT_EQ(ds.recordCount(), static_cast<int>(c.keys.size()));
    }
}

TEST(Filter, FaultsNameTheirPosition)
{
    const struct {
        const char* filter;
        // An incomplete text is reported one place past its end: "iNo >" has five characters and
        // gives 6. An unclosed quote is reported where it opens. Characters are counted, not
        // bytes: in "vCity = '北京' AND x = 1" the x is at 18, while its UTF-8 byte position would
        // be 22.
        std::size_t position; // characters, from 1
        const char* reason;
    } cases[] = {
        {"iNo >", 6, "条件不完整"},
        {"vName = 'abc", 9, "缺少结束的单引号"},
        {"vName = 'x' AND", 16, "条件不完整"},
        {"(iNo = 1", 9, "缺少右括号"},
        {"iNo = 1)", 8, "多余的右括号"},
        {"iNo 1", 5, "此处应为比较运算符"},
        {"iNo", 4, "此处应为比较运算符"},
        {"iNo = 1 vName", 9, "多余的内容'vName'"},
        {"Nope = 1", 1, "字段'Nope'不存在"},
        {"vCity = '北京' AND x = 1", 18, "字段'x'不存在"},
        {"iNo = 'abc'", 7, "不是有效的数值"},
        {"dCreated = '2024-13-01'", 12, "不是有效的日期时间"},
        {"bShare = 'maybe'", 10, "不是有效的逻辑值"},
        {"mBalance = ''", 12, "判断空值请用 IS NULL"},
        {"iNo IS 1", 8, "IS 后应为 NULL"},
        {"iNo = NULL", 7, "IS NULL"},
        {"vName = iNo", 7, "类型不同"},
        {"'a' = 1", 5, "类型不同"},
        {"iNo # 1", 5, "无法识别的字符'#'"},
        {"iNo = 1 AND vCity＝'北京'", 13, "字段'vCity＝'不存在"}, // a full-width sign joins the name
        {"[vName = 1", 1, "缺少']'"},
        {"[ ] = 1", 1, "没有字段名"},
        {"iNo = 12abc", 7, "数字'12abc'无效"},
        {"iNo = 1.2.3", 7, "数字'1.2.3'无效"},
        {"iNo = -'x'", 7, "'-'后应为数字"},
        {"AND iNo = 1", 1, "此处应为字段名、字符串或数字"},
        {"NOT", 4, "条件不完整"},
        {"()", 2, "此处应为字段名"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter);
        ClientDataSet ds;
        makeCustomers(ds);
        try {
            // The filter is never switched on here, so the error must come from parsing the text
            // alone.
            ds.setFilter(c.filter);
            ADD_FAILURE() << "accepted";
        } catch (const FilterError& e) {
            EXPECT_EQ(e.position(), c.position);
            const std::string message = e.what();
            // rfind with start 0 can only match at the very beginning, so this checks that the
            // message starts with the position.
            EXPECT_EQ(message.rfind("过滤条件错误：第" + std::to_string(c.position) + "位，", 0), 0u) << message;
            EXPECT_NE(message.find(c.reason), std::string::npos) << message;
        }
    }
}

TEST(Filter, AFaultyTextLeavesTheFilterAsItWas)
{
    ClientDataSet ds;
    makeCustomers(ds);
    ds.setFilter("vCity = '北京'");
    ds.setFiltered(true);
    // A new text has to parse completely before it replaces the old one, so both the stored text
    // and the visible rows stay as they were.
    EXPECT_THROW(ds.setFilter("vCity = '北京"), FilterError);
    EXPECT_EQ(ds.filter(), "vCity = '北京'");
    EXPECT_EQ(keys(ds), (Keys {1, 3, 5}));

    // The message filter of a user whose name holds a quote fails instead of matching all.
    ClientDataSet messages;
    makeCustomers(messages);
    // The quote inside the name ends the string after O. It has to be doubled, as in 'O''Neil', to
    // stand for itself.
    EXPECT_THROW(messages.setFilter("iNo > 0 AND vName='O'Neil' "), FilterError);
    EXPECT_EQ(messages.filter(), "");
}

TEST(Filter, AClosedDatasetChecksItsFilterWhenItOpens)
{
    ClientDataSet ds;
    makeCustomers(ds);
    ds.close();
    // There is no field called nothing, but a closed dataset stores the text without complaint.
    ds.setFilter("nothing = 1");
    ds.setFiltered(true);
    EXPECT_THROW(ds.open(), FilterError);
    // The failed open leaves the dataset closed, so the text can be replaced and open() tried
    // again. Filtering is still switched on then, which is why only record 2 shows.
    EXPECT_FALSE(ds.active());
    ds.setFilter("iNo = 2");
    ds.open();
    EXPECT_EQ(keys(ds), (Keys {2}));
}

TEST(Filter, SwitchingOffShowsEverythingAndOnGoesToTheFirstRecord)
{
    ClientDataSet ds;
    makeCustomers(ds);
    // Record 4 does not match the filter, so the cursor cannot stay on it once filtering starts;
    // it goes to key 1, the first match.
    ds.setRecNo(4);
    ds.setFilter("vCity = '北京'");
    EXPECT_EQ(ds.recordCount(), 6) << "the text alone filters nothing";
    EXPECT_EQ(currentKey(ds), 4);
    ds.setFiltered(true);
    EXPECT_EQ(ds.recordCount(), 3);
    EXPECT_EQ(currentKey(ds), 1);
    EXPECT_TRUE(ds.bof());
    ds.setFiltered(false);
    EXPECT_EQ(ds.recordCount(), 6);
}

TEST(Filter, OnFilterRecordJudgesTheRecordItIsShown)
{
    ClientDataSet ds;
    makeCustomers(ds);
    std::vector<int> seen;
    ds.onFilterRecord = [&](ClientDataSet& d, bool& accept) {
        // While the handler runs, the fields read the record being judged, not the one under the
        // cursor.
        seen.push_back(d.fieldByName("iNo").asInteger());
        accept = d.fieldByName("iNo").asInteger() % 2 == 0;
    };
    EXPECT_EQ(ds.recordCount(), 6) << "only while filtered";
    ds.setFiltered(true);
    EXPECT_EQ(keys(ds), (Keys {2, 4, 6}));
    // Six entries after setFiltered, keys and recordCount mean that each record was judged once;
    // walking through the result does not call the handler again.
    EXPECT_EQ(seen, (std::vector<int> {1, 2, 3, 4, 5, 6}));

    // Emptied before filtering is switched off, so the list checked below also shows that
    // switching off calls no handler.
    seen.clear();
    ds.setFiltered(false);
    ds.setFilter("iNo > 2");
    ds.setFiltered(true);
    EXPECT_EQ(keys(ds), (Keys {4, 6})) << "both decide";
    EXPECT_EQ(seen, (std::vector<int> {3, 4, 5, 6})) << "the handler only sees what the text let through";
}

TEST(Filter, OnFilterRecordMayNotChangeTheDataset)
{
    ClientDataSet ds;
    makeCustomers(ds);
    // Moving the cursor from inside the handler throws, and the error comes out of setFiltered,
    // which leaves filtering off and all six records in view.
    ds.onFilterRecord = [](ClientDataSet& d, bool&) { d.next(); };
    EXPECT_THROW(ds.setFiltered(true), DataSetError);
    EXPECT_FALSE(ds.filtered());
    EXPECT_EQ(ds.recordCount(), 6);

    ds.onFilterRecord = [](ClientDataSet& d, bool&) { d.fieldByName("vName").setAsString("x"); };
    EXPECT_THROW(ds.setFiltered(true), DataSetError);
    // Once the handler is gone, filtering works again, so the two failures did not leave the
    // dataset locked.
    ds.onFilterRecord = nullptr;
    ds.setFiltered(true);
    EXPECT_EQ(keys(ds), (Keys {1, 2, 3, 4, 5, 6}));
}

TEST(Filter, ACachedDatasetServesFilteredViews)
{
    // As the server answers a cached dataset: filter, read every row, switch the filter off.
    ClientDataSet cached;
    makeCustomers(cached);
    // The rows are collected before the filter is switched off, since keys() sees only visible
    // records. Switching off returns the shared dataset to full view for the next request.
    auto serve = [&](std::string_view filter) {
        cached.setFilter(filter);
        cached.setFiltered(true);
        Keys rows = keys(cached);
        cached.setFiltered(false);
        return rows;
    };
    EXPECT_EQ(serve("vCity='北京'"), (Keys {1, 3, 5}));
    // An empty text replaces the previous filter and lets everything through.
    EXPECT_EQ(serve(""), (Keys {1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(serve("iNo > 4 AND vName='O''Neil' "), (Keys {6}));
    EXPECT_EQ(cached.recordCount(), 6);
}

TEST(Filter, AHandlerFailingOnAPostedRecordLeavesItStoredAndInSight)
{
    ClientDataSet ds;
    makeCustomers(ds);
    // The handler never sets accept, and all records stay visible, so accept arrives as true. It
    // throws only for the one name, which lets setFiltered below succeed with the original data.
    ds.onFilterRecord = [](ClientDataSet& d, bool&) {
        if (d.fieldByName("vName").asString() == "坏")
            throw DataSetError("过滤处理出错");
    };
    ds.setFiltered(true);
    ds.setRecNo(2);
    ds.edit();
    ds.fieldByName("vName").setAsString("坏");
    // The error comes after the record has been stored. That is why the state is Browse here,
    // whereas a BeforePost handler that throws leaves the dataset in Edit or Insert with nothing
    // stored.
    EXPECT_THROW(ds.post(), DataSetError);
    EXPECT_EQ(ds.state(), DataSetState::Browse);
    EXPECT_EQ(ds.fieldByName("vName").asString(), "坏");
    // The record could not be judged, so it stays visible under the cursor instead of vanishing
    // with the user's change.
    EXPECT_EQ(currentKey(ds), 2);
    EXPECT_EQ(ds.recordCount(), 6);
}
