// The bookmark tree of the list window on the demo database: which bookmarks a user sees, how
// their names become a tree, opening one, and what administrators may change.

#include "platform/dataset/clientdataset.h"
#include "zaru/forms/common/pagingbar.h"
#include "zaru/forms/search/searcheditor.h"
#include "zaru/forms/search/searchframe.h"
#include "zaru/forms/tests/formsfixture.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <memory>

namespace {

// Runs the bookmark tree inside a real list window against a test database, one window per test. A
// test first shapes the rows of Sys_FileBase, then calls open(), and after that drives the frame
// through click() and its menu handlers. Results are read back from three places: the tree's
// paths, the table itself, and the messages the base fixture collects in messages_. Dialogs are
// answered by what a test leaves in inputs, answers or onModal, so these must be set before the
// handler that shows the dialog runs.
class SearchFrameTest : public FormsTest {
protected:
    explicit SearchFrameTest(const std::string& user = "sales")
        : FormsTest(user)
    { }

    // The returned frame belongs to window, so the reference lasts only until window is replaced
    // or the fixture is destroyed.
    TSearchFrame& open()
    {
        window = std::make_unique<TTestRecordListFm>();
        bool handled = true;
        window->ApplinkInit(nullptr, "", handled);
        return *window->SearchFrame;
    }
    // Every node's path, in tree order.
    std::vector<std::string> paths() const
    {
        // The iterator goes depth first, so a folder comes directly before its children and the
        // list checks nesting and sibling order together.
        std::vector<std::string> list;
        for (QTreeWidgetItemIterator it(window->SearchFrame->TreeViewSearch); *it; ++it)
            list.push_back(TSearchFrame::PathOf(*it));
        return list;
    }
    // Clicks the node of a path.
    void click(const std::string& path)
    {
        // setCurrentItem only moves the selection, so the click handler has to be called by hand.
        // A missing path is recorded as a failure, but the test goes on with the old selection.
        TSearchFrame& frame = *window->SearchFrame;
        for (QTreeWidgetItemIterator it(frame.TreeViewSearch); *it; ++it)
            if (TSearchFrame::PathOf(*it) == path) {
                frame.TreeViewSearch->setCurrentItem(*it);
                frame.TreeViewSearchClick();
                return;
            }
        ADD_FAILURE() << "no node " << path;
    }
    // The arguments go into the statement as they are, so a caller must double a quote: "o''neil"
    // stores o'neil. The allowed users form one string with a semicolon after each name.
    void bookmark(const std::string& name, const std::string& owner, int share, const std::string& allowed,
        const std::string& sql = "1=1")
    {
        exec("insert into Sys_FileBase (vFileName, vExt, vOwner, bShare, vAllowedUsers, vDescription) values ('" + name
            + "', '.st_CustRecord', '" + owner + "', " + std::to_string(share) + ", '" + allowed + "', '" + sql + "')");
    }
    std::int64_t count(const std::string& where)
    {
        return scalar("select count(*) from Sys_FileBase where " + where).asInteger();
    }

    std::unique_ptr<TTestRecordListFm> window;
};

// Same window and helpers, but signed in as admin, which turns on the context menu that sales does
// not get.
class AdminFrameTest : public SearchFrameTest {
protected:
    AdminFrameTest()
        : SearchFrameTest("admin")
    { }
};

TEST_F(SearchFrameTest, NamesBecomeATreeOfTheBookmarksTheUserSees)
{
    exec("delete from Sys_FileBase");
    // The first four rows are visible to sales for different reasons: shared, owned, the only
    // allowed name, and the second allowed name.
    bookmark("A\\B\\C", "manager", 1, "");
    bookmark("A\\B\\D", "sales", 0, "");
    bookmark("B\\X", "manager", 0, "sales;");
    bookmark("A", "manager", 0, "li;sales;");
    bookmark("B", "manager", 0, "sal;"); // a part of the name only
    bookmark("AB\\C", "manager", 0, ""); // someone else's, not shared
    exec("insert into Sys_FileBase (vFileName, vExt, bShare) values ('A\\Z', '.st_Other', 1)");
    open();
    // Four visible bookmarks give six nodes. "A\B" has no row and exists only as a folder, while
    // "A" is a bookmark and a folder at once.
    EXPECT_EQ(paths(), (std::vector<std::string> {"A", "A\\B", "A\\B\\C", "A\\B\\D", "B", "B\\X"}));
    // "B" came as the folder of "B\X", not as the bookmark the user may not see.
    click("B");
    // The hidden row "B" holds 1=1, so an empty text here proves that its condition was not
    // attached to the folder.
    EXPECT_EQ(window->SearchFrame->GetLastSearchSQL(), "");
}

TEST_F(SearchFrameTest, AUserNameWithAQuoteIsQuoted)
{
    exec("delete from Sys_FileBase");
    // One row matches by owner and the other by allowed user, so both comparisons have to cope
    // with the quote.
    bookmark("甲", "o''neil", 0, "");
    bookmark("乙", "manager", 0, "o''neil;");
    // Must be set before open(), because the tree is loaded for the current user while the window
    // starts.
    global_.UserName = "o'neil";
    open();
    // Plain code point order would put 乙 first, so this also checks the sorting.
    EXPECT_EQ(paths(), (std::vector<std::string> {"甲", "乙"})); // in pinyin order
}

TEST_F(SearchFrameTest, DoubleClickOpensABookmarkWithTheUserFilledIn)
{
    open();
    TSearchFrame& frame = *window->SearchFrame;
    EXPECT_EQ(frame.TreeViewSearch->contextMenuPolicy(), Qt::NoContextMenu); // not an administrator
    const std::int64_t mine = scalar("select count(*) from Cust_Record where vSeller = 'sales'").asInteger();
    click("常用查询\\我的跟进记录");
    window->SearchFrameTreeViewSearchDblClick();
    EXPECT_EQ(window->SearchWhere, "vSeller='sales'");
    // Adding 19 before dividing by 20 rounds the page count up: 20 records give 1 page, 21 give 2.
    EXPECT_EQ(window->Panel6->LabelCount->text().toStdString(),
        "总数:" + std::to_string(mine) + " / 页数:" + std::to_string((mine + 19) / 20));
    EXPECT_TRUE(messages_.empty());

    // A folder is no bookmark: the message, and the search stays.
    click("常用查询");
    window->SearchFrameTreeViewSearchDblClick();
    EXPECT_EQ(messages_, std::vector<std::string> {"未创建名称为“常用查询”的书签"});
    EXPECT_EQ(window->SearchWhere, "vSeller='sales'");

    // The row is added after the window opened, so the tree must be reloaded before the bookmark
    // can be found. The doubled quotes store vSeller='[%用户名称%]'.
    exec("insert into Sys_FileBase (vFileName, vExt, bShare, vDescription) values "
         "('名称', '.st_CustRecord', 1, 'vSeller=''[%用户名称%]''')");
    frame.LoadFiltersToTreeView();
    frame.OpenFilter("名称");
    // This placeholder yields 张销售, whereas the bookmark opened earlier put in the sign-in name
    // sales.
    EXPECT_EQ(frame.GetLastSearchSQL(), "vSeller='张销售'");
}

TEST_F(SearchFrameTest, AnotherUsersBookmarkCannotBeChangedByANonAdministrator)
{
    open();
    click("常用查询\\上门拜访");
    // The handlers are called directly because sales has no context menu, so each handler must
    // check the rights itself.
    window->SearchFrame->NDeleteClick();
    window->SearchFrame->NChangeNameClick();
    window->SearchFrame->NEditClick();
    // Comparing the whole list also shows that the refusal comes before the delete question, which
    // would have been collected here too.
    EXPECT_EQ(messages_,
        (std::vector<std::string> {"您没有该书签的删除权限!", "您没有该书签的修改权限!", "您没有该书签的修改权限!"}));
    EXPECT_EQ(count("vFileName = '常用查询\\上门拜访'"), 1);
}

TEST_F(AdminFrameTest, TheMenuOffersChangesOnBookmarksOnly)
{
    TSearchFrame& frame = open();
    EXPECT_EQ(frame.TreeViewSearch->contextMenuPolicy(), Qt::CustomContextMenu);
    // Runs the popup handler first, since that sets which actions are visible for the current
    // node, then lists them by object name without separators.
    auto shown = [&] {
        frame.PopupMenuViewsPopup();
        std::vector<std::string> names;
        for (QAction* action : frame.PopupMenuViews->actions())
            if (action->isVisible() && !action->isSeparator())
                names.push_back(action->objectName().toStdString());
        return names;
    };
    EXPECT_EQ(shown(), (std::vector<std::string> {"NAdvSearch", "NNew"}));
    click("常用查询");
    EXPECT_EQ(shown(), (std::vector<std::string> {"NAdvSearch", "NNew"}));
    click("常用查询\\上门拜访");
    EXPECT_EQ(shown(), (std::vector<std::string> {"NAdvSearch", "NNew", "NChangeName", "NEdit", "NDelete"}));
}

TEST_F(AdminFrameTest, RenameRefusesATakenNameAndMovesBetweenFolders)
{
    open();
    click("常用查询\\上门拜访");
    inputs = {"常用查询\\我的跟进记录"};
    window->SearchFrame->NChangeNameClick();
    EXPECT_EQ(messages_.back(), "错误提示:不能修改, 重复的书签名称！");
    EXPECT_EQ(count("vFileName = '常用查询\\上门拜访'"), 1);

    // The refused rename leaves the bookmark selected, so the next attempts need no new click.
    inputs = {"  "};
    window->SearchFrame->NChangeNameClick();
    EXPECT_EQ(messages_.back(), "错误提示:书签名称不能为空！");

    inputs = {"拜访\\上门"};
    window->SearchFrame->NChangeNameClick();
    EXPECT_EQ(count("vFileName = '拜访\\上门' and vExt = '.st_CustRecord'"), 1);
    // The new folder appears with the rename, and 拜访 sorts before 常用查询 by pinyin although its code
    // point is higher.
    EXPECT_EQ(paths(), (std::vector<std::string> {"拜访", "拜访\\上门", "常用查询", "常用查询\\我的跟进记录"}));
}

TEST_F(AdminFrameTest, DeleteAsksFirst)
{
    open();
    click("常用查询\\上门拜访");
    // Only one answer is queued. It cancels the first call, and the second call deletes the
    // bookmark that is still selected.
    answers = {mrCancel};
    window->SearchFrame->NDeleteClick();
    EXPECT_EQ(messages_.back(), "Tarvix提示:确定要删除该书签？");
    EXPECT_EQ(count("vFileName = '常用查询\\上门拜访'"), 1);
    window->SearchFrame->NDeleteClick();
    EXPECT_EQ(count("vFileName = '常用查询\\上门拜访'"), 0);
    EXPECT_EQ(paths(), (std::vector<std::string> {"常用查询", "常用查询\\我的跟进记录"}));
}

TEST_F(AdminFrameTest, ANewBookmarkKeepsANameWithPointsAndItsRights)
{
    open();
    // NNewClick shows the editor modally, so this callback has to be in place first; it fills in
    // the form and closes it with OK.
    onModal = [](QWidget* form) {
        auto* editor = qobject_cast<TSearchEditorFM*>(form);
        editor->EditName->setText("季度\\2024.Q1");
        editor->ListBoxFieldsClick("主题");
        editor->ComboValueString->setEditText("拜访"); // a topic of the list or a typed one
        editor->ButtonAdd->click();
        editor->CheckBoxShare->setChecked(false);
        editor->BtnEditvAllowedUsers->setText("sales;");
        editor->SpeedButtonOK->click();
    };
    window->SearchFrame->NNewClick();
    // The row is looked up by its content and not by its name, so a name cut at the point would
    // show up in the comparison below.
    const auto row = rows("select vFileName, vExt, vOwner, bShare, vAllowedUsers, vDescription, length(imgFileData) "
                          "from Sys_FileBase where vDescription like '%拜访%' and vOwner = 'admin' and bShare = 0");
    // An assertion that ends the test, because the next lines index into the first row.
    ASSERT_EQ(row.rows.size(), 1u);
    EXPECT_EQ(row.rows[0][0].asText(), "季度\\2024.Q1");
    EXPECT_EQ(row.rows[0][1].asText(), ".st_CustRecord");
    EXPECT_EQ(row.rows[0][4].asText(), "sales;");
    EXPECT_EQ(row.rows[0][5].asText(), "vTopic like '%拜访%'");
    EXPECT_GT(row.rows[0][6].asInteger(), 3);
    EXPECT_EQ(paths(),
        (std::vector<std::string> {
            "常用查询", "常用查询\\上门拜访", "常用查询\\我的跟进记录", "季度", "季度\\2024.Q1"}));

    // Editing it writes the new conditions over the old bytes.
    click("季度\\2024.Q1");
    onModal = [](QWidget* form) {
        auto* editor = qobject_cast<TSearchEditorFM*>(form);
        // The saved bookmark is turned back into its single condition when the editor opens.
        EXPECT_EQ(editor->ListView->topLevelItemCount(), 1);
        editor->ListBoxFieldsClick("编号");
        editor->EditValueNumber->setText("3");
        editor->ButtonAdd->click();
        editor->SpeedButtonOK->click();
    };
    window->SearchFrame->NEditClick();
    // The line break between the conditions is stored as a space, which with the joiner's own
    // leading space makes two before And.
    EXPECT_EQ(scalar("select vDescription from Sys_FileBase where vFileName = '季度\\2024.Q1'").asText(),
        "vTopic like '%拜访%'  And iNo= 3");
}

TEST_F(AdminFrameTest, AdvancedSearchFromTheMenuFiltersTheList)
{
    open();
    onModal = [](QWidget* form) {
        auto* editor = qobject_cast<TSearchEditorFM*>(form);
        editor->ListBoxFieldsClick("类型");
        editor->ComboValueString->setCurrentText("供应商");
        editor->ButtonAdd->click();
        editor->SpeedButtonOK->click();
    };
    // Triggering the action, not the handler, also tests that the menu entry is connected.
    window->SearchFrame->NAdvSearch->trigger();
    EXPECT_EQ(window->SearchWhere, "vType like '%供应商%'");
    // Counts exact matches while the filter uses like, so the two agree only as long as no other
    // type contains 供应商.
    const std::int64_t suppliers = scalar("select count(*) from Cust_Record where vType = '供应商'").asInteger();
    EXPECT_EQ(window->ListDataset->recordCount(), suppliers);

    std::vector<std::pair<std::string, int>> opened;
    TCRMFunctions::SetOpenVisitedHistoryProc(
        [&](const char* name, std::int32_t index) { opened.emplace_back(name, index); });
    click("常用查询\\上门拜访");
    window->SearchFrame->OpenVisitedHistory();
    // The callback holds a reference to the local list, so it is cleared before the test returns.
    TCRMFunctions::SetOpenVisitedHistoryProc({});
    EXPECT_EQ(opened, (std::vector<std::pair<std::string, int>> {{"客户", 0}}));
}

} // namespace
