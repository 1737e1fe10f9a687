// The buttons of the customer centre and card as the rights console grants them, with the demo's
// sales login: both windows show what the console shows for 销售人员, and a withdrawal saved in
// the console (the administration plug-in, loaded beside this one) hides the button at the next
// opening.

#include "plugins/base/tests/plugintesting.h"
#include "zaru/controls/grid/kvbstringgrid.h"
#include "zaru/forms/centre/wcentrefm.h"
#include "zaru/forms/editor/weditorfm.h"
#include "tests/support/testpaths.h"

#include <QAction>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

namespace {

class CustomerRightsTest : public PlugInTest {
protected:
    CustomerRightsTest()
        : PlugInTest(TARVIX_QUENDRA, "sales")
        , admin(LoadPlugInClient(TARVIX_HOLLERT))
    {
        client->RegisterToHost(TCRMFunctions::GetInstance(), &plugIn);
        admin->RegisterToHost(TCRMFunctions::GetInstance(), &plugIn);
    }
    ~CustomerRightsTest() override
    {
        TCRMFunctions* registry = TCRMFunctions::GetInstance();
        client->UnregisterFromHost(registry);
        admin->UnregisterFromHost(registry);
        for (const char* kept : {"系统管理.系统用户", "系统管理.菜单管理", "系统管理.功能参数设置"})
            registry->UnRegisterFunction(kept);
    }

    // The centre's record buttons shown, by caption.
    std::vector<std::string> centreButtons()
    {
        delete shown.data();
        TCRMFunctions::GetInstance()->WGC_Navigate(nullptr, "app://CustomerCentre");
        auto* centre = qobject_cast<TWCentreFm*>(shown.data());
        EXPECT_NE(centre, nullptr);
        std::vector<std::string> captions;
        if (centre)
            for (QAction* button : {centre->BtnNew, centre->BtnEdit, centre->BtnDelete})
                if (button->isVisible())
                    captions.push_back(button->text().toStdString());
        return captions;
    }
    // The card's record buttons shown for the first customer, by caption.
    std::vector<std::string> cardButtons()
    {
        std::vector<std::string> captions;
        onModal = [&](QWidget* form) {
            auto* card = qobject_cast<TWEditorFm*>(form);
            ASSERT_NE(card, nullptr);
            for (QToolButton* button : {card->BtnNew, card->BtnEdit, card->BtnDelete, card->BtnCopy})
                if (!button->isHidden())
                    captions.push_back(button->text().toStdString());
            card->close();
        };
        TCRMFunctions::GetInstance()->WGC_Navigate(nullptr, "app://Customer?KeyField=1");
        onModal = nullptr;
        return captions;
    }
    QTreeWidgetItem* node(QWidget& w, const char* tree, const QString& text)
    {
        const auto found
            = w.findChild<QTreeWidget*>(tree)->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.front();
    }

    InterfacePtr<IClientInterface> admin;
    QObject plugIn;
};

TEST_F(CustomerRightsTest, TheConsoleDecidesTheCustomerButtons)
{
    // Sales people add and change customers; deleting is for the managers.
    EXPECT_EQ(centreButtons(), (std::vector<std::string> {"新增", "修改"}));
    EXPECT_EQ(cardButtons(), (std::vector<std::string> {"新增", "修改", "复制"}));

    // The administrator withdraws "修改" on 客户 from 销售人员 where the console shows it.
    login("admin", "admin");
    delete shown.data();
    TCRMFunctions::GetInstance()->WGC_Navigate(nullptr, "app://SysUserManage");
    ASSERT_NE(shown.data(), nullptr);
    QWidget& console = *shown.data();
    console.findChild<QTreeWidget*>("TreeViewGroup")->setCurrentItem(node(console, "TreeViewGroup", "销售人员"));
    console.findChild<QTreeWidget*>("TreeViewFunc")->setCurrentItem(node(console, "TreeViewFunc", "业务"));
    auto* grid = console.findChild<TKVBStringGrid*>("KVBStringGridFunc");
    int row = 0;
    for (int r = 1; r < grid->RowCount() && !row; ++r)
        if (grid->Cells(grid->ColByName("FuncShortName"), r) == "客户")
            row = r;
    ASSERT_GT(row, 0);
    const auto mark = [&](const char* column) { return grid->Cells(grid->ColByName(column), row).toStdString(); };
    EXPECT_EQ(mark("CanRun"), "●");
    EXPECT_EQ(mark("Insert"), "●");
    EXPECT_EQ(mark("Edit"), "●");
    EXPECT_EQ(mark("Delete"), "");
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(grid->ColByName("Edit"), row).center());
    console.findChild<QPushButton*>("SpeedButtonOK")->click();
    EXPECT_EQ(messages_, std::vector<std::string>({"权限已经保存, 用户下次登录生效！"}));

    login("sales", "sales");
    EXPECT_EQ(cardButtons(), (std::vector<std::string> {"新增", "复制"}));
    EXPECT_EQ(centreButtons(), (std::vector<std::string> {"新增", "修改"})) << "the centre is a function of its own";
}

} // namespace
