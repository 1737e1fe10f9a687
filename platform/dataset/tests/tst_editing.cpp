/*
 * Checks how a ClientDataSet behaves while records are inserted, edited, posted, cancelled and
 * deleted, including which events fire and what is left after a failure. Apart from the long-text
 * test, which defines its own fields, the tests start from the six records of makeCustomers, keyed
 * 1 to 6. They drive the dataset from Browse into Edit or Insert and back through post, cancel or
 * a move, then read the outcome with currentKey, keys, recNo and recordCount. No dataset is shared
 * between tests, and the table-driven ones build a new one per case, so handlers and pending edits
 * cannot leak into the next case.
 */
#include "customers.h"

#include "platform/dataset/dataseterror.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

using namespace tarvix;
using namespace tarvix::dataset;
using namespace tarvix::dataset::testing;

namespace {

// Writes the name of every event into a log.
struct EventLog {
    // Event names in firing order. Events that the constructor does not hook leave no trace here,
    // so an empty list only means that the hooked ones stayed silent.
    std::vector<std::string> names;

    // Replaces whatever handlers the dataset had for these events. The handlers keep a pointer to
    // this log, so it must stay at its address, neither copied nor moved, while the dataset can
    // still fire them.
    explicit EventLog(ClientDataSet& ds)
    {
        // Makes one handler per event name. The inner closure holds the name as a bare pointer,
        // which works because string literals live as long as the program.
        auto record = [this](const char* name) { return [this, name](ClientDataSet&) { names.emplace_back(name); }; };
        ds.beforePost = record("BeforePost");
        ds.afterPost = record("AfterPost");
        ds.beforeInsert = record("BeforeInsert");
        ds.afterInsert = record("AfterInsert");
        ds.onNewRecord = record("OnNewRecord");
        ds.beforeEdit = record("BeforeEdit");
        ds.beforeDelete = record("BeforeDelete");
        ds.afterDelete = record("AfterDelete");
        ds.beforeScroll = record("BeforeScroll");
        ds.afterScroll = record("AfterScroll");
        ds.afterOpen = record("AfterOpen");
    }
};

using Strings = std::vector<std::string>;

} // namespace

// Runs one action per case on a fresh dataset and compares the complete list of names, so an extra
// event fails the case as much as a missing or misplaced one.
TEST(Editing, EventsFireInThePlatformsOrder)
{
    const struct {
        const char* what;
        // Brings the dataset into the starting state. Its events are not logged, and it may be
        // left empty.
        std::function<void(ClientDataSet&)> prepare;
        std::function<void(ClientDataSet&)> act;
        Strings events;
    } cases[] = {
        {"append", {}, [](ClientDataSet& ds) { ds.append(); },
            {"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll"}},
        {"insert", {}, [](ClientDataSet& ds) { ds.insert(); },
            {"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll"}},
        {"post a new record",
            [](ClientDataSet& ds) {
                // The append belongs to the preparation, so its insert and scroll events stay out
                // of the expected list and only those of post() remain. The key is set because a
                // new record without iNo cannot be posted.
                ds.append();
                ds.fieldByName("iNo").setAsInteger(7);
            },
            [](ClientDataSet& ds) { ds.post(); }, {"BeforePost", "AfterPost"}},
        {"edit", {}, [](ClientDataSet& ds) { ds.edit(); }, {"BeforeEdit"}},
        {"edit while editing", [](ClientDataSet& ds) { ds.edit(); }, [](ClientDataSet& ds) { ds.edit(); }, {}},
        {"delete", {}, [](ClientDataSet& ds) { ds.deleteRecord(); },
            {"BeforeDelete", "BeforeScroll", "AfterDelete", "AfterScroll"}},
        {"next", {}, [](ClientDataSet& ds) { ds.next(); }, {"BeforeScroll", "AfterScroll"}},
        {"next at the end", [](ClientDataSet& ds) { ds.last(); }, [](ClientDataSet& ds) { ds.next(); },
            {"BeforeScroll"}},
        {"locate found", {}, [](ClientDataSet& ds) { ds.locate("iNo", 4); }, {"BeforeScroll", "AfterScroll"}},
        {"locate not found", {}, [](ClientDataSet& ds) { ds.locate("iNo", 40); }, {"BeforeScroll"}},
        {"moving posts a changed record",
            [](ClientDataSet& ds) {
                // The changed field is what makes next() post: BeforePost and AfterPost come
                // first, then the scroll pair. With edit() alone, as in the case after this one,
                // next() drops the edit and fires only the scroll pair.
                ds.edit();
                ds.fieldByName("vName").setAsString("x");
            },
            [](ClientDataSet& ds) { ds.next(); }, {"BeforePost", "AfterPost", "BeforeScroll", "AfterScroll"}},
        {"moving cancels an unchanged record", [](ClientDataSet& ds) { ds.edit(); },
            [](ClientDataSet& ds) { ds.next(); }, {"BeforeScroll", "AfterScroll"}},
        {"cancel", [](ClientDataSet& ds) { ds.append(); }, [](ClientDataSet& ds) { ds.cancel(); }, {}},
        {"lookup", {}, [](ClientDataSet& ds) { ds.lookup("iNo", {3}, "vName"); }, {}},
        {"sorting", {}, [](ClientDataSet& ds) { ds.setIndexFieldNames("vName"); }, {}},
        {"filtering", {},
            [](ClientDataSet& ds) {
                // Switching the filter on goes to the first visible record, yet no scroll event is
                // expected for it.
                ds.setFilter("iNo > 2");
                ds.setFiltered(true);
            },
            {}},
        {"copying data in", {},
            [](ClientDataSet& ds) {
                // The second dataset has no log attached, so the AfterOpen and AfterScroll
                // expected here come from the dataset that receives the copy. As with open(),
                // there is no BeforeScroll.
                ClientDataSet other;
                makeCustomers(other);
                ds.copyDataFrom(other);
            },
            {"AfterOpen", "AfterScroll"}},
        {"reopening", [](ClientDataSet& ds) { ds.close(); }, [](ClientDataSet& ds) { ds.open(); },
            {"AfterOpen", "AfterScroll"}},
        {"emptying", {}, [](ClientDataSet& ds) { ds.emptyDataSet(); }, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClientDataSet ds;
        makeCustomers(ds);
        // Calling an empty std::function throws std::bad_function_call, hence the test before the
        // call.
        if (c.prepare)
            c.prepare(ds);
        // Attached only now, so that neither filling the dataset nor the preparation shows up in
        // the log.
        EventLog log(ds);
        c.act(ds);
        EXPECT_EQ(log.names, c.events);
    }
}

TEST(Editing, ANewRecordsDefaultsAreNoChange)
{
    ClientDataSet ds;
    makeCustomers(ds);
    // Values written inside onNewRecord count as defaults and leave modified() false. iNo stays
    // null here, so if first() tried to post this record it would throw for the missing required
    // field instead of moving.
    ds.onNewRecord = [](ClientDataSet& d) { d.fieldByName("vCity").setAsString("北京"); };
    ds.append();
    EXPECT_EQ(ds.fieldByName("vCity").asString(), "北京");
    EXPECT_FALSE(ds.modified());
    ds.first(); // an untouched new record is dropped, not posted
    EXPECT_EQ(ds.recordCount(), 6);
    EXPECT_EQ(ds.state(), DataSetState::Browse);
}

// Covers the two ways a post fails here, a missing required value and a BeforePost handler that
// throws, for both a new and an existing record.
TEST(Editing, AFailedPostKeepsTheEditStateAndStoresNothing)
{
    const struct {
        const char* what;
        bool inserting;
        // Runs after a name has been typed, so the record already holds a change when the post
        // fails.
        std::function<void(ClientDataSet&)> spoil;
        const char* error;
    } cases[] = {
        {"required field missing on insert", true, [](ClientDataSet&) {}, "字段'iNo'必须有值"},
        {"required field cleared on edit", false, [](ClientDataSet& ds) { ds.fieldByName("iNo").clear(); },
            "字段'iNo'必须有值"},
        {"BeforePost refuses the insert", true,
            [](ClientDataSet& ds) {
                ds.fieldByName("iNo").setAsInteger(7);
                ds.beforePost = [](ClientDataSet&) { throw DataSetError("保存被拒绝"); };
            },
            "保存被拒绝"},
        {"BeforePost refuses the edit", false,
            [](ClientDataSet& ds) { ds.beforePost = [](ClientDataSet&) { throw DataSetError("保存被拒绝"); }; },
            "保存被拒绝"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClientDataSet ds;
        makeCustomers(ds);
        // Record 2 is neither first nor last, which makes the position after cancel() telling: a
        // cancelled edit stays on key 2, while a cancelled append ends on the last record, key 6.
        ds.setRecNo(2);
        if (c.inserting)
            ds.append();
        else
            ds.edit();
        ds.fieldByName("vName").setAsString("新名字");
        c.spoil(ds);
        try {
            ds.post();
            // Reached only when post() did not throw. ADD_FAILURE records the failure without
            // leaving the test, so the state checks below still run.
            ADD_FAILURE() << "posted";
        } catch (const DataSetError& e) {
            EXPECT_STREQ(e.what(), c.error);
        }
        // The state survives the failure, so a user could correct the value and post again.
        EXPECT_EQ(ds.state(), c.inserting ? DataSetState::Insert : DataSetState::Edit);
        // A record waiting in Insert state is not counted, so the total is 6 in both modes.
        EXPECT_EQ(ds.recordCount(), 6);
        EXPECT_EQ(ds.fieldByName("vName").asString(), "新名字") << "the typed value waits in the buffer";
        // Discards the waiting buffer, so the search below runs in Browse state and can only find
        // what was really stored.
        ds.cancel();
        EXPECT_EQ(ds.recordCount(), 6);
        EXPECT_EQ(currentKey(ds), c.inserting ? 6 : 2);
        EXPECT_FALSE(ds.locate("vName", "新名字")) << "nothing half-written";
    }
}

TEST(Editing, CancelRestoresTheRecord)
{
    ClientDataSet ds;
    makeCustomers(ds);
    // Record 3 serves both halves: its name and credit must come back after a cancelled edit, and
    // the cursor must return to it after a cancelled insert.
    ds.setRecNo(3);
    ds.edit();
    ds.fieldByName("vName").setAsString("改过");
    // Clearing to null is undone too, not just overwriting one text with another.
    ds.fieldByName("nCredit").clear();
    EXPECT_TRUE(ds.modified());
    ds.cancel();
    EXPECT_EQ(ds.state(), DataSetState::Browse);
    EXPECT_FALSE(ds.modified());
    EXPECT_EQ(ds.fieldByName("vName").asString(), "王五");
    EXPECT_EQ(ds.fieldByName("nCredit").asFloat(), 300.0);

    ds.insert();
    ds.fieldByName("iNo").setAsInteger(9);
    ds.cancel();
    EXPECT_EQ(ds.recordCount(), 6);
    EXPECT_EQ(currentKey(ds), 3) << "back on the record the insert stood before";
    // In Browse state cancel() is a harmless no-op, unlike post(), which throws there.
    ds.cancel(); // nothing to cancel
    EXPECT_EQ(ds.state(), DataSetState::Browse);
}

// Follows one dataset through plain order, sorted order and a filter. The steps build on each
// other, so the later counts and positions depend on the earlier posts.
TEST(Editing, PostedRecordsTakeTheirPlace)
{
    ClientDataSet ds;
    makeCustomers(ds);
    ds.setRecNo(3);
    ds.insert();
    ds.fieldByName("iNo").setAsInteger(10);
    ds.post();
    EXPECT_EQ(keys(ds), (std::vector<int> {1, 2, 10, 3, 4, 5, 6})) << "insert goes before the current record";

    ds.append();
    ds.fieldByName("iNo").setAsInteger(11);
    ds.post();
    EXPECT_EQ(currentKey(ds), 11);
    // Six customers plus keys 10 and 11 make eight records, and the appended one is the last.
    EXPECT_EQ(ds.recNo(), 8);

    // The order is now 1, 2, 3, 4, 5, 6, 10, 11. An appended key 0 therefore ends up first
    // although append() starts at the end.
    ds.setIndexFieldNames("iNo");
    ds.append();
    ds.fieldByName("iNo").setAsInteger(0);
    ds.post();
    EXPECT_EQ(ds.recNo(), 1) << "sorted into place, the cursor with it";
    ds.locate("iNo", 2);
    ds.edit();
    // Changing a sorted field moves the record on post: key 2 becomes 50 and goes from third place
    // to the ninth and last, and the cursor follows it.
    ds.fieldByName("iNo").setAsInteger(50);
    ds.post();
    EXPECT_EQ(currentKey(ds), 50);
    EXPECT_EQ(ds.recNo(), ds.recordCount());

    // Hides key 50, leaving 0, 1, 3, 4, 5, 6, 10 and 11. Changing 4 to 40 takes that record out of
    // view as well, so seven remain.
    ds.setFilter("iNo < 40");
    ds.setFiltered(true);
    ds.locate("iNo", 4);
    ds.edit();
    ds.fieldByName("iNo").setAsInteger(40);
    ds.post();
    EXPECT_FALSE(ds.locate("iNo", 40)) << "it no longer passes the filter";
    EXPECT_EQ(ds.recordCount(), 7);
    EXPECT_EQ(keys(ds), (std::vector<int> {0, 1, 3, 5, 6, 10, 11}));
}

TEST(Editing, StateRules)
{
    ClientDataSet ds;
    makeCustomers(ds);
    EXPECT_THROW(ds.post(), DataSetError) << "nothing to post in browse state";
    EXPECT_THROW(ds.fieldByName("vName").setAsString("x"), DataSetError) << "writes need edit state";

    // With both fields read-only, vName refuses the write even in Insert state, and the post
    // succeeds although iNo is null. Without the read-only flag the same post would fail for the
    // required field.
    ds.fieldByName("vName").setReadOnly(true);
    ds.fieldByName("iNo").setReadOnly(true);
    ds.append();
    EXPECT_THROW(ds.fieldByName("vName").setAsString("x"), DataSetError);
    ds.post(); // a read-only required field is not checked
    EXPECT_EQ(ds.recordCount(), 7);

    // From here on there is no current record, which changes what edit() and deleteRecord() do.
    ds.emptyDataSet();
    ds.edit();
    EXPECT_EQ(ds.state(), DataSetState::Insert) << "editing an empty dataset inserts";
    ds.deleteRecord();
    EXPECT_EQ(ds.state(), DataSetState::Browse) << "deleting a new record cancels it";
    // The delete above only cancelled the pending insert, so the dataset is empty and in Browse
    // state, with nothing left to delete.
    EXPECT_THROW(ds.deleteRecord(), DataSetError);

    ds.close();
    EXPECT_THROW(ds.fieldByName("vName").asString(), DataSetError);
    EXPECT_THROW(ds.next(), DataSetError);
    // A closed dataset can be reopened without being created again. createDataSet() is refused
    // because the dataset is open now.
    ds.open();
    EXPECT_THROW(ds.createDataSet(), DataSetError) << "only a closed dataset is created again";
}

TEST(Editing, DeleteMovesToTheNextRecord)
{
    ClientDataSet ds;
    makeCustomers(ds);
    // Trace of the keys: deleting 2 leaves 1, 3, 4, 5, 6 with the cursor on 3; deleting the last,
    // 6, puts it on 5; deleting the first, 1, leaves 3, 4, 5.
    ds.setRecNo(2);
    ds.deleteRecord();
    EXPECT_EQ(currentKey(ds), 3);
    ds.last();
    ds.deleteRecord();
    EXPECT_EQ(currentKey(ds), 5) << "after the last record, the one before";
    ds.setRecNo(1);
    // Deleting in the middle of a changed edit discards the edit and removes the stored record,
    // where a new record would merely be cancelled.
    ds.edit();
    ds.fieldByName("vName").setAsString("改过");
    ds.deleteRecord();
    EXPECT_EQ(ds.state(), DataSetState::Browse);
    EXPECT_EQ(keys(ds), (std::vector<int> {3, 4, 5}));
}

TEST(Editing, AppendRecordIsAllOrNothing)
{
    ClientDataSet ds;
    makeCustomers(ds);
    EXPECT_THROW(ds.appendRecord({7, "x", "y", "not a number"}), DataSetError);
    EXPECT_THROW(ds.appendRecord({Variant(), "no key"}), DataSetError);
    EXPECT_THROW(ds.appendRecord({1, 2, 3, 4, 5, 6, 7, 8, 9}), DataSetError);
    // Unlike a failed post(), a failed appendRecord() leaves no pending insert behind: the dataset
    // is back in Browse with its six records.
    EXPECT_EQ(ds.state(), DataSetState::Browse);
    EXPECT_EQ(ds.recordCount(), 6);
    // Values are given in field order and a short row is allowed; the fields left over become
    // null.
    ds.appendRecord({7});
    EXPECT_EQ(ds.recordCount(), 7);
    EXPECT_TRUE(ds.fieldByName("vName").isNull());
}

TEST(Editing, EmptyTextIsNull)
{
    ClientDataSet ds;
    makeCustomers(ds);
    ds.edit();
    ds.fieldByName("vName").setAsString("");
    EXPECT_TRUE(ds.fieldByName("vName").isNull());
    ds.fieldByName("dCreated").setAsString("");
    EXPECT_TRUE(ds.fieldByName("dCreated").isNull());
    ds.post();
    // Searching for a null Variant finds the record whose name was emptied, which shows that null
    // was stored and not an empty text.
    EXPECT_TRUE(ds.locate("vName", Variant()));
}

TEST(Editing, LongTextsSurviveManyRewrites)
{
    // Long values live in a shared pool that is reused and compacted; every record must keep
    // its own text through that.
    ClientDataSet ds;
    // The fields must be defined before createDataSet() builds the dataset from them.
    ds.fieldDefs() = {{"iNo", FieldType::Integer}, {"vText", FieldType::Memo}};
    ds.createDataSet();
    // Computes a text from record and round, so the expected value can be worked out again without
    // keeping a copy. Lengths run from 600 to 1499: record 3 in round 1 gives 600 + (21 + 13) %
    // 900 = 634 letters 'e'. Neighbouring records use different letters, so a text mixed up with
    // its neighbour's is noticed.
    auto textFor = [](int record, int round) {
        return std::string(static_cast<std::size_t>(600 + (record * 7 + round * 13) % 900),
            static_cast<char>('a' + (record + round) % 26));
    };
    for (int i = 0; i < 2000; ++i)
        ds.appendRecord({i, textFor(i, 0)});
    // A round makes a text 13 characters longer, or 887 shorter where the remainder wraps, so the
    // new text never has the length of the one it replaces.
    for (int round = 1; round <= 3; ++round) {
        for (ds.first(); !ds.eof(); ds.next()) {
            ds.edit();
            ds.fieldByName("vText").setAsString(textFor(currentKey(ds), round));
            // Posted before next(), so the walk moves on in Browse state. No index is set, so
            // posting does not reorder the records under the loop.
            ds.post();
        }
    }
    // Checked only after all rounds, when later rewrites have had the chance to disturb earlier
    // records. ASSERT stops at the first mismatch instead of reporting up to 2000 long texts.
    for (ds.first(); !ds.eof(); ds.next())
        ASSERT_EQ(ds.fieldByName("vText").asString(), textFor(currentKey(ds), 3)) << currentKey(ds);
}
