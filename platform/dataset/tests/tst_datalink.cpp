/*
 * Follows what a dataset tells the controls bound to it, from dataset through data source to link,
 * with RecordingLink noting the notices as strings. Whole lists are compared, so the order and
 * number of notices count, and the list is cleared first where setup has already notified. Text
 * handed back at post and the end of a binding from either side are covered too.
 */
#include "customers.h"

#include <gtest/gtest.h>

using namespace tarvix;
using namespace tarvix::dataset;
using namespace tarvix::dataset::testing;

namespace {

// A control that notes what it hears and, like a grid editor, hands over a pending text.
class RecordingLink : public DataLink {
public:
    std::vector<std::string> heard;
    // Empty means that nothing is waiting, so updateData() leaves the record alone.
    std::string pendingName;

protected:
    void activeChanged() override { heard.push_back(active() ? "active" : "inactive"); }
    void editingChanged() override { heard.push_back(editing() ? "editing" : "browsing"); }
    void dataSetChanged() override { heard.push_back("changed"); }
    void dataSetScrolled(int distance) override { heard.push_back("scrolled " + std::to_string(distance)); }
    void layoutChanged() override { heard.push_back("layout"); }
    void recordChanged(Field* field) override { heard.push_back("record " + (field ? field->fieldName() : "*")); }
    void updateData() override
    {
        heard.push_back("update");
        if (!pendingName.empty())
            dataSet()->fieldByName("vName").setAsString(pendingName);
    }
};

using Strings = std::vector<std::string>;

} // namespace

TEST(DataLink, HearsWhatTheDatasetDoes)
{
    ClientDataSet ds;
    DataSource source(&ds);
    RecordingLink link;
    link.setDataSource(&source);
    EXPECT_FALSE(link.active());

    makeCustomers(ds);
    EXPECT_TRUE(link.active());
    link.heard.clear();

    ds.next();
    // Asked for 10 from record 2, the cursor stops at 6, and the link hears the 4 records really
    // moved.
    ds.moveBy(10);
    EXPECT_EQ(link.heard, (Strings {"scrolled 1", "scrolled 4"}));

    link.heard.clear();
    ds.edit();
    ds.fieldByName("nCredit").setAsFloat(1);
    ds.post();
    // post() asks for pending text while the record is still being edited, then reports browsing
    // and the change.
    EXPECT_EQ(link.heard, (Strings {"editing", "record *", "record nCredit", "update", "browsing", "changed"}));

    link.heard.clear();
    ds.fieldByName("vName").setDisplayLabel("客户名称");
    ds.close();
    EXPECT_EQ(link.heard, (Strings {"layout", "inactive"}));
}

TEST(DataLink, ControlsHandOverTheirTextBeforePosting)
{
    ClientDataSet ds;
    makeCustomers(ds);
    DataSource source(&ds);
    RecordingLink link;
    link.setDataSource(&source);
    ds.edit();
    link.pendingName = "从表格里输入";
    ds.post();
    EXPECT_EQ(ds.fieldByName("vName").asString(), "从表格里输入");
}

TEST(DataLink, DisabledControlsHearOneChangeAtTheEnd)
{
    ClientDataSet ds;
    makeCustomers(ds);
    DataSource source(&ds);
    RecordingLink link;
    link.setDataSource(&source);
    link.heard.clear();

    ds.disableControls();
    // Disabling is counted, so the first enableControls() below must not wake the link yet.
    ds.disableControls();
    for (ds.first(); !ds.eof(); ds.next()) {
        ds.edit();
        ds.fieldByName("nCredit").setAsFloat(0);
        ds.post();
    }
    ds.enableControls();
    EXPECT_TRUE(ds.controlsDisabled());
    // The silence covers "update" too: post() asks for no pending text while controls are
    // disabled.
    EXPECT_TRUE(link.heard.empty());
    ds.enableControls();
    EXPECT_FALSE(ds.controlsDisabled());
    EXPECT_EQ(link.heard, (Strings {"changed"}));

    // The closing notice depends on what happened meanwhile: "layout" for a hidden field,
    // "inactive" for a closed dataset.
    link.heard.clear();
    ds.disableControls();
    ds.fieldByName("vName").setVisible(false);
    ds.enableControls();
    EXPECT_EQ(link.heard, (Strings {"layout"}));

    link.heard.clear();
    ds.disableControls();
    ds.close();
    ds.enableControls();
    EXPECT_EQ(link.heard, (Strings {"inactive"}));
}

TEST(DataLink, EndsOfBindingsInAnyOrder)
{
    auto link = std::make_unique<RecordingLink>();
    auto source = std::make_unique<DataSource>();
    {
        // The dataset dies at the end of this block while source and link are still bound to it,
        // and both must let go.
        ClientDataSet ds;
        makeCustomers(ds);
        source->setDataSet(&ds);
        link->setDataSource(source.get());
        EXPECT_TRUE(link->active());
    }
    EXPECT_EQ(source->dataSet(), nullptr);
    EXPECT_FALSE(link->active());
    EXPECT_EQ(link->heard.back(), "inactive");

    source.reset();
    EXPECT_EQ(link->dataSource(), nullptr);

    ClientDataSet ds;
    makeCustomers(ds);
    DataSource second(&ds);
    link->setDataSource(&second);
    // Now the link goes first; the source must have dropped it, or next() would call into a
    // destroyed object.
    link.reset();
    ds.next(); // nobody left to tell
}
