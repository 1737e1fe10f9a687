// The pickers on the demo database: roles, users, months and the paged lookup dialog with each
// of its variants.

#include "platform/dataset/clientdataset.h"
#include "platform/text/stringlist.h"
#include "zaru/controls/dbgrid/kvbdbgrid.h"
#include "zaru/forms/common/pagingbar.h"
#include "zaru/forms/pickers/getgroupsfm.h"
#include "zaru/forms/pickers/getmonthfm.h"
#include "zaru/forms/pickers/getusersfm.h"
#include "zaru/forms/pickers/searchdlg.h"
#include "zaru/forms/pickers/searchdlgfm.h"
#include "zaru/forms/tests/formsfixture.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

// Runs the picker dialogs through the class operations of TUtils_SearchDlg, the way callers use
// them. A test first stores a step in onModal and then makes the call; while the dialog is open
// the step receives it, works its controls and presses a button, and the test then checks what the
// call handed back. The step stays in place for later calls until it is replaced. With onModal set
// to null the calls come back as cancelled.
class PickerTest : public FormsTest {
protected:
    // Ticks the nodes with these texts (a role by its code) and confirms.
    static void tick(QTreeWidget* tree, const std::vector<std::string>& texts, QPushButton* ok)
    {
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            const std::string text = (*it)->text(0).toStdString();
            // For a text without a bar, find gives npos and substr returns the whole text, so user
            // names pass through the same comparison as role codes.
            const std::string code = text.substr(0, text.find('|'));
            if (std::find(texts.begin(), texts.end(), text) != texts.end()
                || std::find(texts.begin(), texts.end(), code) != texts.end())
                (*it)->setCheckState(0, Qt::Checked);
        }
        ok->click();
    }
    static std::vector<std::string> texts(QTreeWidget* tree)
    {
        std::vector<std::string> list;
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            list.push_back((*it)->text(0).toStdString());
        return list;
    }
    // The lookup dialog a class operation shows, handed to the test's step.
    void lookup(std::function<void(TPLAT_SearchDlgFm&)> step)
    {
        // The step is captured by value because it runs after lookup has returned. A failed ASSERT
        // leaves only this lambda, not the test, so a wrong dialog skips the step.
        onModal = [step](QWidget* form) {
            auto* dialog = qobject_cast<TPLAT_SearchDlgFm*>(form);
            ASSERT_NE(dialog, nullptr);
            step(*dialog);
        };
    }
    // 41 items, "项目1" … , every tenth in 上海 and named with a quote.
    void items()
    {
        // 41 rows give two full pages of twenty and a third with a single row. Rows 10, 20, 30 and
        // 40 are the ones in 上海, and the doubled quote stores their names as a'b10 and so on.
        exec("create table Look_Item (iNo int, vName varchar(50), vCity varchar(20))");
        for (int i = 1; i <= 41; ++i)
            exec("insert into Look_Item values (" + std::to_string(i) + ", '"
                + (i % 10 == 0 ? "a''b" + std::to_string(i) : "项目" + std::to_string(i)) + "', '"
                + (i % 10 == 0 ? "上海" : "北京") + "')");
    }
    static void mark(TPLAT_SearchDlgFm& dialog, std::initializer_list<int> rows)
    {
        TClientDataSet& data = *dialog.MasterDataset();
        for (int row : rows) {
            // The bookmark belongs to the current record, so the dataset has to move first. Rows
            // count from 1, and the last one marked remains current.
            data.setRecNo(row);
            dialog.DBGrid->SelectedRows().Select(data.bookmark(), true);
        }
    }
};

TEST_F(PickerTest, UsersInUseUnderTheirDepartmentsAsLongAsItsName)
{
    // Longer than the 50 characters the tree is expected to show, so that the user li must still
    // be found under a department whose name is cut.
    const std::string longName(60, 'X');
    exec("insert into Dic_Department (vCode, vDepartment) values ('04', '" + longName + "')");
    // Only li should appear: bIsUse 0 stands for a user in use, old has 1, and the department of
    // lost does not exist.
    exec("insert into Sys_SystemUser (vUserName, vName, vDepartment, bIsUse) values ('li', '李', '" + longName
        + "', 0), ('old', '旧', '销售部', 1), ('lost', '无', '无此部门', 0)");
    std::vector<std::string> shown;
    onModal = [&](QWidget* form) {
        auto* picker = qobject_cast<TGetUsersFm*>(form);
        EXPECT_EQ(picker->windowTitle(), "选择系统用户");
        // Read before tick, because its click on OK ends the dialog.
        shown = texts(picker->CheckTreeUser);
        tick(picker->CheckTreeUser, {"manager", "li"}, picker->BitBtn1);
    };
    std::string users;
    ASSERT_TRUE(TUtils_SearchDlg::GetUsers(true, "", users));
    // With several users allowed, each name ends in a semicolon, and the order is that of the
    // tree.
    EXPECT_EQ(users, "manager;li;");
    EXPECT_EQ(shown,
        (std::vector<std::string> {"总经办", "admin", "销售部", "销售一部", "sales", "销售二部", "manager", "财务部",
            std::string(50, 'X'), "li"}));
    // The same step ticks two users again, but a single choice hands back only the first one,
    // without a semicolon.
    ASSERT_TRUE(TUtils_SearchDlg::GetUsers(false, "", users));
    EXPECT_EQ(users, "manager");

    // The users checked beforehand; none ticked is a choice too.
    onModal = [](QWidget* form) {
        auto* picker = qobject_cast<TGetUsersFm*>(form);
        EXPECT_EQ(picker->GetSelectUsers(), "manager;"); // "sale;" names no user: whole names only
        // Clears the ticks set from the list passed in, so OK confirms an empty choice. That
        // returns true and empties the text, unlike the cancel below, which leaves it alone.
        picker->SetUsersList("");
        picker->BitBtn1->click();
    };
    ASSERT_TRUE(TUtils_SearchDlg::GetUsers(false, "sale;manager;", users));
    EXPECT_EQ(users, "");
    onModal = nullptr;
    users = "unchanged";
    EXPECT_FALSE(TUtils_SearchDlg::GetUsers(true, "", users));
    EXPECT_EQ(users, "unchanged");
}

TEST_F(PickerTest, RolesInTreeOrderAndTheirCodesRunTogether)
{
    exec("insert into Sys_Group (vGroupID, vGroupName) values ('C1', '客服')");
    onModal = [](QWidget* form) {
        auto* picker = qobject_cast<TGetGroupsFm*>(form);
        EXPECT_EQ(texts(picker->CheckTreeGroups),
            (std::vector<std::string> {"A0|系统管理员", "B0|销售经理", "B1|销售人员", "C1|客服"}));
        EXPECT_EQ(picker->GetSelectGroups(), "B1"); // checked beforehand
        // B1 stays ticked from before, so the answer holds three codes. They follow the tree, not
        // the order given here.
        tick(picker->CheckTreeGroups, {"C1", "A0"}, picker->BitBtn1);
    };
    std::string groups;
    ASSERT_TRUE(TUtils_SearchDlg::GetGroups(true, "B1", groups));
    EXPECT_EQ(groups, "A0B1C1");
    // The step ticks the same three roles, and the single choice takes the first of them in tree
    // order.
    ASSERT_TRUE(TUtils_SearchDlg::GetGroups(false, "B1", groups));
    EXPECT_EQ(groups, "A0");
}

TEST_F(PickerTest, MonthsOfTheYearBeforeToday)
{
    onModal = [this](QWidget* form) {
        auto* picker = qobject_cast<TPLAT_GetMonthFm*>(form);
        ASSERT_EQ(picker->ListboxMonth->count(), 12);
        // The months are written out, so the test depends on the fixture giving the dialog a fixed
        // day in March 2026.
        EXPECT_EQ(picker->ListboxMonth->item(0)->text(), "2026-03");
        EXPECT_EQ(picker->ListboxMonth->item(11)->text(), "2025-04");
        // OK without a chosen month must only show the message and leave the dialog unaccepted, so
        // that the next click can still succeed.
        picker->BitBtnOK->click();
        EXPECT_EQ(messages_, std::vector<std::string> {"请选择月份！"});
        EXPECT_NE(picker->result(), QDialog::Accepted);
        picker->ListboxMonth->setCurrentRow(2);
        picker->BitBtnOK->click();
    };
    std::string month;
    ASSERT_TRUE(TUtils_SearchDlg::GetMonth(month));
    EXPECT_EQ(month, "2026-01");
}

TEST_F(PickerTest, LookupPagesTwentyRowsAndFiltersOneColumn)
{
    items();
    // In this section 0 hides a column and any other number here is its width.
    server_.addIniFile("Col.ini", "[Search]\r\nvCity=0\r\nvName=150\r\n");
    std::string keys;
    lookup([](TPLAT_SearchDlgFm& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "查询");
        EXPECT_EQ(dialog.PagingBar->LabelCount->text(), "总数:41 / 页数:3");
        // All three columns of the query can be filtered, including vCity, which the grid does not
        // show.
        EXPECT_EQ(dialog.ComboBoxFields->count(), 3);
        EXPECT_EQ(dialog.DBGrid->Columns().LastOfField("vCity"), nullptr); // Col.ini: 0 hides
        EXPECT_EQ(dialog.DBGrid->Columns().LastOfField("vName")->Width(), 150);
        dialog.PagingBar->actLast->trigger();
        // Two pages of twenty leave one row for the last page: 41 - 40 = 1.
        EXPECT_EQ(dialog.MasterDataset()->recordCount(), 1);
        EXPECT_EQ(dialog.MasterDataset()->fieldByName("iNo").asInteger(), 41);
        EXPECT_FALSE(dialog.PagingBar->actNext->isEnabled());
        // Page 7 is beyond the 3 pages, so the dialog goes back to the first page and its first
        // row.
        dialog.PagingBar->EditPage->setText("7");
        dialog.PagingBar->EditPageEnter();
        EXPECT_EQ(dialog.MasterDataset()->fieldByName("iNo").asInteger(), 1);

        dialog.ComboBoxFields->setCurrentText("vName");
        // The blanks are trimmed and the quote doubled on the way into the query; otherwise the
        // filter would find nothing or break the SQL.
        dialog.EditValue->setText(" a'b ");
        emit dialog.EditValue->returnPressed();
        EXPECT_EQ(dialog.PagingBar->LabelCount->text(), "总数:4 / 页数:1");
        // Marks the four filtered rows, whose keys come back joined by commas while the call
        // returns their number.
        dialog.BitBtnAll->click();
        dialog.SpeedButtonOK->click();
    });
    EXPECT_EQ(TUtils_SearchDlg::CommShowDlg(connection_, "select * from Look_Item", "iNo", keys), 4);
    EXPECT_EQ(keys, "10,20,30,40");
}

TEST_F(PickerTest, EachLookupVariantHandsBackItsLines)
{
    items();
    TStringList list;
    lookup([](TPLAT_SearchDlgFm& dialog) {
        // Nothing is marked, so the current record is the answer. This variant returns one line
        // per field, hence 2 for a single row.
        dialog.MasterDataset()->setRecNo(2);
        dialog.SpeedButtonOK->click();
    });
    EXPECT_EQ(TUtils_SearchDlg::CommShowDlg(connection_, "select iNo, vName from Look_Item", "iNo", list), 2);
    EXPECT_EQ(list.strings(), (std::vector<std::string> {"iNo=2", "vName=项目2"}));

    list.clear();
    lookup([](TPLAT_SearchDlgFm& dialog) {
        // Marked as 3 and then 1, yet the lines come back in row order, each as key=text.
        mark(dialog, {3, 1});
        dialog.SpeedButtonOK->click();
    });
    EXPECT_EQ(TUtils_SearchDlg::CommShowDlg(connection_, "select * from Look_Item", "iNo", "vName", list), 2);
    EXPECT_EQ(list.strings(), (std::vector<std::string> {"1=项目1", "3=项目3"}));

    // The ignore variant: its button, and lines for OK and for ignore but not for cancel.
    for (auto [press, result, lines] : std::vector<std::tuple<const char*, int, std::size_t>> {
             {"BitBtnIgnore", 5, 1}, {"SpeedButtonOK", 1, 1}, {"SpeedButtonCancel", 2, 0}}) {
        list.clear();
        // The init capture gives the stored lambda its own copy of the button's name.
        lookup([press = std::string(press)](TPLAT_SearchDlgFm& dialog) {
            // isHidden tells whether the button itself was hidden. isVisible would also be false
            // merely because its dialog is not on the screen.
            EXPECT_FALSE(dialog.BitBtnIgnore->isHidden());
            dialog.findChild<QPushButton*>(QString::fromStdString(press))->click();
        });
        std::int32_t answered = 0;
        EXPECT_EQ(TUtils_SearchDlg::CommShowDlg(connection_, "select * from Look_Item", "iNo", "vCity", answered, list),
            static_cast<std::int32_t>(lines));
        EXPECT_EQ(answered, result) << press;
        EXPECT_EQ(list.count(), lines) << press;
    }

    // Nothing comes back from an empty query, whatever is pressed.
    lookup([](TPLAT_SearchDlgFm& dialog) { dialog.SpeedButtonOK->click(); });
    // A value given beforehand shows that an empty result leaves the caller's text untouched.
    std::string keys = "kept";
    EXPECT_EQ(TUtils_SearchDlg::CommShowDlg(connection_, "select * from Look_Item where 1=0", "iNo", keys), 0);
    EXPECT_EQ(keys, "kept");
    list.clear();
    EXPECT_EQ(TUtils_SearchDlg::CommShowDlg(connection_, "select * from Look_Item where 1=0", "iNo", list), 0);
    EXPECT_EQ(list.count(), 0u);

    // A query of one column shares the grid's width with nobody, as the grid is shown.
    lookup([](TPLAT_SearchDlgFm& dialog) {
        // Until the dialog is shown the grid does not have its final size, so the width could not
        // be checked against it.
        dialog.show();
        EXPECT_GT(dialog.DBGrid->viewport()->width(), 500);
        EXPECT_EQ(dialog.DBGrid->Columns().LastOfField("vName")->Width(), dialog.DBGrid->viewport()->width() - 70);
        dialog.SpeedButtonOK->click();
    });
    EXPECT_EQ(TUtils_SearchDlg::CommShowDlg(connection_, "select vName from Look_Item", "vName", keys), 1);
    EXPECT_EQ(keys, "a'b10"); // the first row in name order
}

TEST_F(PickerTest, TheDetailVariantShowsTheRowsOfTheClickedRecord)
{
    items();
    exec("create table Look_Detail (iNo int, iItem int, vNote varchar(20))");
    // iItem points at the key of Look_Item, and item 2 has two rows. In the first row iNo and
    // iItem differ, so linking by the wrong column would give a different count.
    exec("insert into Look_Detail values (1, 2, '二甲'), (2, 2, '二乙'), (3, 3, '三')");
    TStringList list;
    lookup([](TPLAT_SearchDlgFm& dialog) {
        EXPECT_FALSE(dialog.Panel2->isHidden());
        dialog.MasterDataset()->setRecNo(2);
        // Moving the record in code is not a click, so the handler that loads the detail rows is
        // called by hand.
        dialog.DBGrid->OnCellClick(nullptr);
        TClientDataSet* detail = dialog.DetailDataset();
        ASSERT_NE(detail, nullptr);
        EXPECT_EQ(detail->recordCount(), 2);
        EXPECT_FALSE(detail->field(0).visible());
        EXPECT_EQ(dialog.GridDetail->Columns().LastOfField("iNo"), nullptr);
        dialog.SpeedButtonOK->click();
    });
    EXPECT_EQ(TUtils_SearchDlg::ShowDetailDlg(
                  connection_, "select * from Look_Item", "iNo", "select * from Look_Detail", "iItem", "vName", list),
        1);
    EXPECT_EQ(list.strings(), std::vector<std::string> {"2=项目2"});
}

TEST_F(PickerTest, SalesChannelsByFilter)
{
    // The second text works in both directions: it goes in as the filter and comes back as the
    // code of the chosen channel.
    std::string name, filterAndCode = " vCustomerName like '%网%' ";
    lookup([](TPLAT_SearchDlgFm& dialog) {
        EXPECT_EQ(dialog.MasterDataset()->recordCount(), 1);
        dialog.SpeedButtonOK->click();
    });
    EXPECT_EQ(TUtils_SearchDlg::ShowChannelDialog(connection_, name, filterAndCode), 1);
    EXPECT_EQ(name, "网络");
    EXPECT_EQ(filterAndCode, "3");
    onModal = nullptr;
    EXPECT_EQ(TUtils_SearchDlg::ShowChannelDialog(connection_, name, filterAndCode), 0);
}

TEST(ItemInStr, PositionOfAWholeItemWithItsCase)
{
    // The result is the position of the item's first character counted from 1, so b in "a,b,c" is
    // at 3. 0 means not found, which covers a different case and a mere part of an item.
    EXPECT_EQ(TUtils_SearchDlg::ItemInStr("b", "a,b,c"), 3);
    EXPECT_EQ(TUtils_SearchDlg::ItemInStr("a", "a,b"), 1);
    EXPECT_EQ(TUtils_SearchDlg::ItemInStr("B", "a,b"), 0);
    EXPECT_EQ(TUtils_SearchDlg::ItemInStr("a", "ab,c"), 0);
}

} // namespace
