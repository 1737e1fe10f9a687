// The record editor's decisions, without widgets or a server.

#include "zaru/forms/editor/editorrules.h"

#include "platform/dataset/clientdataset.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using tarvix::dataset::ClientDataSet;
using tarvix::dataset::Variant;

// A dataset with text columns (names starting with "b" are flags) and the given rows.
std::unique_ptr<ClientDataSet> rows(
    const std::vector<std::string>& columns, const std::vector<std::vector<Variant>>& values)
{
    // The columns must be defined before createDataSet, and the dataset created before records are
    // appended. Values in a row follow the order of the column names.
    auto data = std::make_unique<ClientDataSet>();
    for (const std::string& column : columns)
        data->fieldDefs().push_back({column, column[0] == 'b' ? tarvix::FieldType::Boolean : tarvix::FieldType::String,
            column[0] == 'b' ? 0 : 200, false});
    data->createDataSet();
    for (const auto& row : values)
        data->appendRecord(row);
    return data;
}

TEST(EditorRules, TabSheetRights)
{
    // A page may have one row for viewing (查看) and another for changing (修改). Groups are
    // two-character codes written together, so B0A0 names B0 and A0. User lists occur with commas
    // or semicolons, and 别人 lists salesman to prove that sales must match as a whole name.
    auto pages = rows({"vPageCaption", "vFunctionName", "bShare", "vAllowedGroups", "vAllowedUsers"},
        {{"共享", "查看", true, "", ""}, {"角色", "查看", false, "B0A0", ""}, {"逗号", "查看", false, "", ",x,sales,"},
            {"分号", "查看", false, "", "x;sales;"}, {"别人", "查看", false, "C1", ",salesman,"},
            {"别人", "修改", false, "", "manager;"}, {"角色", "修改", false, "B1", ""}});
    const TEditorUser sales {"sales", "B1"};
    const struct {
        const char* caption;
        // No value means that no row decides about viewing, which differs from a refusal. For 无行
        // it is empty, for 角色 it is false because B1 is not in B0A0. Changing has no such third
        // answer: without a row it is allowed.
        std::optional<bool> view;
        bool change;
    } cases[] = {
        {"无行", std::nullopt, true},
        {"共享", true, true},
        {"角色", false, true},
        {"逗号", true, true},
        {"分号", true, true},
        {"别人", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(TEditorRules::ViewRight(pages.get(), c.caption, sales), c.view);
        EXPECT_EQ(TEditorRules::ChangeRight(pages.get(), c.caption, sales), c.change);
    }
    // The same page opens for a member of B0, so the refusal above came from the group and not
    // from the page.
    EXPECT_EQ(TEditorRules::ViewRight(pages.get(), "角色", {"manager", "B0"}), true);
    // Rights that did not load say nothing.
    EXPECT_EQ(TEditorRules::ViewRight(nullptr, "别人", sales), std::nullopt);
    EXPECT_TRUE(TEditorRules::ChangeRight(nullptr, "别人", sales));
}

TEST(EditorRules, ProtectedFieldsRefuseChangesOfFilledValues)
{
    // The four rules cover a list with commas, a list with semicolons, an empty list and a list
    // naming the user. vEmpty has no rule and starts out empty.
    auto checks = rows({"vCheckField", "vAllowedUsers"},
        {{"vSecret", ",admin,"}, {"vPicker", "admin;"}, {"vFree", ""}, {"vMine", "sales;"}});
    auto before = rows({"vSecret", "vPicker", "vFree", "vMine", "vEmpty"}, {{"旧", "旧", "旧", "旧", ""}});
    auto after = rows({"vSecret", "vPicker", "vFree", "vMine", "vEmpty"}, {{"新", "新", "新", "新", "新"}});
    // For sales, vFree passes because its list is empty and vMine because the list names sales.
    // The result keeps the refused fields in the order shown.
    EXPECT_EQ(TEditorRules::RefusedChanges(*before, *after, checks.get(), "sales"),
        (std::vector<std::string> {"vSecret", "vPicker"}));
    // Both lists with admin now admit the user, which leaves vMine, reserved for sales, as the
    // single refusal.
    EXPECT_TRUE(TEditorRules::RefusedChanges(*before, *after, checks.get(), "admin").size() == 1);
    // Without loaded rules no change is refused.
    EXPECT_TRUE(TEditorRules::RefusedChanges(*before, *after, nullptr, "sales").empty());
}

TEST(EditorRules, ButtonsByState)
{
    // Key 0 stands for no record. While browsing, that leaves New alone; with key 7 the record's
    // buttons join it. Outside browsing the key makes no difference: Save and Cancel are on, the
    // rest off.
    const struct {
        bool browse;
        int key;
        TEditorRules::TButtons buttons;
    } cases[] = {
        {true, 0, {true, false, false, false, false, false, false}},
        {true, 7, {true, true, true, true, true, false, false}},
        {false, 0, {false, false, false, false, false, true, true}},
        {false, 7, {false, false, false, false, false, true, true}},
    };
    for (const auto& c : cases) {
        const TEditorRules::TButtons b = TEditorRules::Enablement(c.browse, c.key);
        EXPECT_EQ(std::vector<bool>({b.New, b.Edit, b.Delete, b.Copy, b.Print, b.Save, b.Cancel}),
            std::vector<bool>({c.buttons.New, c.buttons.Edit, c.buttons.Delete, c.buttons.Copy, c.buttons.Print,
                c.buttons.Save, c.buttons.Cancel}))
            << c.browse << " " << c.key;
    }
    // Record numbers count from 1. Of three records, number 1 can only go forward and number 3
    // only back, while a single record allows neither. An empty list is tried with -1. Stepping
    // needs a list and browse state together, as the first two rows show.
    const struct {
        bool list, browse;
        int count, recNo;
        bool back, next;
    } steps[] = {
        {false, true, 3, 2, false, false},
        {true, false, 3, 2, false, false},
        {true, true, 0, -1, false, false},
        {true, true, 3, 1, false, true},
        {true, true, 3, 2, true, true},
        {true, true, 3, 3, true, false},
        {true, true, 1, 1, false, false},
    };
    for (const auto& s : steps) {
        const TEditorRules::TSteps got = TEditorRules::StepEnablement(s.list, s.browse, s.count, s.recNo);
        EXPECT_EQ(got.Back, s.back) << s.list << s.browse << s.count << s.recNo;
        EXPECT_EQ(got.Next, s.next) << s.list << s.browse << s.count << s.recNo;
    }
}

TEST(EditorRules, ListEditButtons)
{
    // Unlike in the plain editor, Delete and Copy stay available while a stored record is being
    // edited, as the row with key 3 shows. The last row withholds both rights and still expects
    // Copy, so copying depends on neither.
    const struct {
        bool browse;
        int key;
        bool canEdit, canDelete;
        std::vector<bool> buttons; // edit, delete, copy, save, cancel
    } cases[] = {
        {true, 0, true, true, {false, false, false, false, false}},
        {true, 3, true, true, {true, true, true, false, false}},
        {false, 3, true, true, {false, true, true, true, true}},
        {false, 0, true, true, {false, false, false, true, true}},
        {true, 3, false, false, {false, false, true, false, false}},
    };
    for (const auto& c : cases) {
        const TEditorRules::TListEditButtons b
            = TEditorRules::ListEditEnablement(c.browse, c.key, c.canEdit, c.canDelete);
        EXPECT_EQ(std::vector<bool>({b.Edit, b.Delete, b.Copy, b.Save, b.Cancel}), c.buttons)
            << c.browse << " " << c.key << " " << c.canEdit << c.canDelete;
    }
}

TEST(EditorRules, StatementsQuoteTheirValues)
{
    // The texts are compared exactly, double blanks included. The quote in O'Neil is doubled, and
    // key 5 is excluded so that a record does not collide with itself. The second call, with key
    // 0, has no such condition.
    EXPECT_EQ(TEditorRules::UniqueSQL("vName", "T_Card", "O'Neil", true, true, false, "iNo", 5),
        " Select vName,vOwner  From T_Card Where vName = 'O''Neil' AND bDeleted = 0  AND iNo <> 5");
    EXPECT_EQ(TEditorRules::UniqueSQL("vName", "T_Card", "甲", false, false, true, "iNo", 0),
        " Select vName From T_Card Where vName = '甲'");
    EXPECT_EQ(TEditorRules::CheckCanDeleteSQL("供'应商", 3), "Exec CheckCanDelete '供''应商',3");
    EXPECT_EQ(TEditorRules::AutoTaskCountSQL("o'b", "卡片", "T_Card"), " Exec AutoTaskCount 'o''b','卡片','T_Card' ");
    EXPECT_EQ(TEditorRules::MasterSQL("T_Card", "iNo", 9), "SELECT * FROM T_Card Where iNo = 9");
    // Only fragments are checked here, so the rest of the statement may change freely.
    const std::string print = TEditorRules::PrintMenuSQL("业务.卡'片", {"o'b", "B1"});
    EXPECT_NE(print.find("vFunctionName = '业务.卡''片'"), std::string::npos);
    // Separators are put around both the name and the list, so a name matches as a whole entry:
    // sales is not found in ',salesman,'. Commas and semicolons each need a condition of their
    // own.
    EXPECT_NE(print.find("charindex(',o''b,', ','+vAllowedUsers+',') > 0"), std::string::npos);
    EXPECT_NE(print.find("charindex(';o''b;', ';'+vAllowedUsers+';') > 0"), std::string::npos);
    EXPECT_EQ(TEditorRules::PrintLink("供应商", 1, "Preview", "Cust_Supplier", "iCustomerNo", 4),
        "app://FastReport?FReceiptType=供应商&FrNo=1&Action=Preview&FTBMain=Cust_Supplier&KeyField=iCustomerNo&ID=4");
}

TEST(EditorRules, PrintMenuNestsAtTheFirstPoint)
{
    // The two entries of 报表 are kept apart by D, to show that they still land in one group. 报表.B.1
    // has a second point that must stay in the item's caption.
    auto menu = rows({"Caption", "Hint", "bSignExcel"},
        {{"报表.A", "HA", true}, {"D", "HD", false}, {"报表.B.1", "HB", false}, {".C", "HC", false}});
    const std::vector<TEditorRules::TPrintEntry> entries = TEditorRules::PrintMenu(menu.get());
    // Three entries come from four rows. The asserted sizes here and below stop the test before an
    // index could run past the end.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].Caption, "报表");
    ASSERT_EQ(entries[0].Items.size(), 2u);
    EXPECT_EQ(entries[0].Items[0].Caption, "A");
    EXPECT_EQ(entries[0].Items[0].Hint, "HA");
    EXPECT_EQ(entries[0].Items[0].Tag, 1);
    EXPECT_EQ(entries[0].Items[1].Caption, "B.1");
    EXPECT_EQ(entries[0].Items[1].Tag, 0);
    EXPECT_EQ(entries[1].Caption, "D");
    EXPECT_TRUE(entries[1].Items.empty());
    // Nothing stands before the point, so there is no group to name and the caption stays whole.
    EXPECT_EQ(entries[2].Caption, ".C");
    EXPECT_TRUE(TEditorRules::PrintMenu(nullptr).empty());
}

} // namespace
