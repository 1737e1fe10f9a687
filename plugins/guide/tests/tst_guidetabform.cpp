// The start page on the real server, over a Guide.ini the server hands out: pages and tiles per
// role, tiles and notices opening their links, the notices refreshed on every opening and on the
// minute's tick while the window is the active one, a missing or broken Guide.ini, and the
// staged Guide.ini for the demo users.

#include "plugins/base/interfacedclient.h"
#include "plugins/guide/guidetabform.h"
#include "plugins/guide/myselector.h"
#include "plugins/guide/mytaskitem.h"
#include "zaru/forms/tests/formsfixture.h"
#include "tests/support/testpaths.h"

#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <set>
#include <stdexcept>

namespace {

constexpr const char* TestGuide
    = "[MAIN]\n"
      "Caption=欢迎[%User%]\n"
      "[Pages]\n"
      "销售=25\n"
      "管理=40\n"
      "[销售]\n"
      "Description=客户与跟进\n"
      "Department=销售一部;销售二部\n"
      "Group=B0B1\n"
      "Item.跟进记录=41\n"
      "Item.网站=54\n"
      "Item.系统选项=51\n"
      "[管理]\n"
      "Description=管理工作\n"
      "Department=总经办;销售部\n"
      "Group=A0B0\n"
      "Item.报表=43\n"
      "[跟进记录]\n"
      "FunctionName=业务.跟进记录列表\n"
      "Description=查看跟进\n"
      "Left=20\n"
      "Top=10\n"
      "URL=app://CustRecord?KeyField=7\n"
      "[网站]\n"
      "Left=320\n"
      "Top=10\n"
      "URL=http://example.com/\n"
      "[系统选项]\n"
      "FunctionName=系统管理.系统选项\n"
      "Top=100\n"
      "URL=app://CustRecord?KeyField=8\n"
      "[报表]\n"
      "URL=app://CustRecord?KeyField=9\n"
      "[Notice]\n"
      "Caption1=我的提醒\n"
      "SQL1=select 'app://CustRecord?KeyField=' + cast(iNo as varchar(10)) as URL, vTopic as "
      "Caption from Guide_Notice where vUserName = '[%User%]' order by iNo\n"
      "Caption2=本部门\n"
      "SQL2=select '' as URL, vDepartment as Caption from Dic_Department "
      "where vDepartment = '[%Department%]'\n";

class GuideWindowTest : public FormsTest {
protected:
    GuideWindowTest()
        : FormsTest("sales")
    {
        SetPlugInServices(TCRMFunctions::GetInstance());
        TCRMFunctions::SetCheckRightsFunc([](const std::string& name) { return name == "业务.跟进记录列表"; });
        exec("create table Guide_Notice (iNo int primary key, vUserName varchar(50), vTopic varchar(100))");
        exec("insert into Guide_Notice values (1, 'sales', '回访北京华天')");
        exec("insert into Guide_Notice values (2, 'manager', '审批报价')");
    }
    ~GuideWindowTest() override
    {
        for (QPointer<QWidget>& window : windows_)
            delete window.data();
        SetMdiChildHook({});
        TCRMFunctions::SetCheckRightsFunc({});
        SetPlugInServices(nullptr);
    }

    // A new window opened as the registry opens it.
    TGuideTabFm* open()
    {
        auto* form = new TGuideTabFm;
        windows_.emplace_back(form);
        ShowMdiChild(form);
        bool handled = true;
        form->ApplinkInit(nullptr, "", handled);
        return form;
    }

    // A new window opened in the area, as the client shows its windows.
    TGuideTabFm* openInArea(QMdiArea& area)
    {
        area.resize(1000, 700);
        area.show();
        SetMdiChildHook(MdiAreaHook(&area));
        return open();
    }

    // The window open in the area over a server whose notice table is gone: every query of the
    // notices fails (and is logged).
    TGuideTabFm* openWithNoticesFailing(QMdiArea& area)
    {
        server_.addIniFile("Guide.ini", TestGuide);
        TGuideTabFm* form = openInArea(area);
        exec("drop table Guide_Notice");
        return form;
    }

    static std::vector<std::string> Texts(QListWidget* list)
    {
        std::vector<std::string> texts;
        for (int i = 0; i < list->count(); ++i)
            texts.push_back(list->item(i)->text().toStdString());
        return texts;
    }
    static std::vector<std::string> VisiblePages(TGuideTabFm* form)
    {
        std::vector<std::string> pages;
        for (TMySelector* selector : form->Selectors())
            if (!selector->isHidden())
                pages.push_back(selector->text().toStdString());
        return pages;
    }
    static std::string CurrentPage(TGuideTabFm* form)
    {
        const int index = form->PageControlMain->currentIndex();
        return index < 0 ? "" : form->Sheets()[static_cast<std::size_t>(index)]->objectName().toStdString();
    }
    static TMyTaskItem* Tile(TGuideTabFm* form, const QString& caption)
    {
        for (QWidget* sheet : form->Sheets())
            for (TMyTaskItem* tile : sheet->findChildren<TMyTaskItem*>())
                if (tile->Caption() == caption)
                    return tile;
        return nullptr;
    }
    std::size_t LoggedLines(const std::string& part) const
    {
        const auto lines = server_.logLines();
        return static_cast<std::size_t>(std::count_if(
            lines.begin(), lines.end(), [&](const std::string& line) { return line.find(part) != std::string::npos; }));
    }

    std::vector<QPointer<QWidget>> windows_;
};

TEST_F(GuideWindowTest, EachRoleSeesItsPagesAndStartsOnItsDepartmentsPage)
{
    server_.addIniFile("Guide.ini", TestGuide);
    const struct {
        const char* user;
        std::vector<std::string> pages;
        const char* start;
        const char* description;
        std::vector<std::string> notices;
    } cases[] = {
        {"sales", {"销售"}, "销售", "客户与跟进", {"我的提醒", "回访北京华天"}},
        {"manager", {"销售", "管理"}, "管理", "管理工作", {"我的提醒", "审批报价"}},
        {"admin", {"管理"}, "管理", "管理工作", {"我的提醒"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.user);
        login(c.user, c.user);
        TGuideTabFm* form = open();
        EXPECT_EQ(form->LabelGuideCaption->text().toStdString(), std::string("欢迎") + c.user);
        EXPECT_EQ(VisiblePages(form), c.pages);
        EXPECT_EQ(form->Selectors().size(), 2u);
        EXPECT_EQ(CurrentPage(form), c.start);
        EXPECT_EQ(form->LabelPageDes->text().toStdString(), c.description);
        EXPECT_EQ(Texts(form->PolyList1), c.notices);
        EXPECT_EQ(Texts(form->PolyList2)[0], "本部门");
    }
    EXPECT_TRUE(messages_.empty());
}

// A user none of whose roles is shown a page still gets a start page, chosen among all pages as
// for everybody: the page of the user's department, not whichever page happens to come first.
TEST_F(GuideWindowTest, AUserShownNoPageStartsOnTheirDepartmentsPage)
{
    std::string guide = TestGuide;
    for (const auto& [from, to] : {std::pair<std::string, std::string> {"Group=B0B1", "Group=A0"},
             {"Department=销售一部;销售二部", "Department=销售二部"},
             {"Department=总经办;销售部", "Department=财务部;销售一部"}})
        guide.replace(guide.find(from), from.size(), to);
    server_.addIniFile("Guide.ini", guide);
    TGuideTabFm* form = open();
    EXPECT_TRUE(VisiblePages(form).empty());
    EXPECT_EQ(CurrentPage(form), "管理");
    EXPECT_EQ(form->LabelPageDes->text().toStdString(), "管理工作");
    EXPECT_TRUE(messages_.empty());
}

TEST_F(GuideWindowTest, TilesWithoutTheRightAreDisabledAndEnabledTilesOpenTheirAppLinks)
{
    server_.addIniFile("Guide.ini", TestGuide);
    TGuideTabFm* form = open();
    form->resize(1000, 700);
    EXPECT_EQ(form->ActLabelHelp->x(), 1000 - 130); // the help link keeps its place from the right
    TMyTaskItem* records = Tile(form, "跟进记录");
    TMyTaskItem* web = Tile(form, "网站");
    TMyTaskItem* options = Tile(form, "系统选项");
    ASSERT_TRUE(records && web && options);
    EXPECT_TRUE(records->isEnabled());
    EXPECT_EQ(records->pos(), QPoint(20, 10));
    EXPECT_EQ(records->width(), 280);
    EXPECT_TRUE(web->isEnabled()); // no function: no right needed
    EXPECT_FALSE(options->isEnabled());

    for (TMyTaskItem* tile : {records, web, options})
        QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(RecordedLinks(), std::vector<std::string>({"app://CustRecord?KeyField=7"}));

    // A notice opens its link; the heading opens nothing.
    form->HTMLItemClick(form->PolyList1->item(0));
    form->HTMLItemClick(form->PolyList1->item(1));
    EXPECT_EQ(
        RecordedLinks(), std::vector<std::string>({"app://CustRecord?KeyField=7", "app://CustRecord?KeyField=1"}));

    // Another page's button shows that page.
    login("manager", "manager");
    TGuideTabFm* manager = open();
    manager->Selectors()[0]->click();
    EXPECT_EQ(CurrentPage(manager), "销售");
    EXPECT_EQ(manager->LabelPageDes->text().toStdString(), "客户与跟进");
}

TEST_F(GuideWindowTest, OpeningAgainRefreshesTheNoticesWithoutRebuildingThePages)
{
    server_.addIniFile("Guide.ini", TestGuide);
    TGuideTabFm* form = open();
    const std::vector<TMySelector*> selectors = form->Selectors();
    const QWidget* sheet = form->Sheets()[0];
    exec("insert into Guide_Notice values (3, 'sales', '寄送合同')");
    bool handled = true;
    form->ApplinkInit(nullptr, "", handled);
    EXPECT_EQ(form->Selectors(), selectors);
    EXPECT_EQ(form->Sheets()[0], sheet);
    EXPECT_EQ(form->PageControlMain->count(), 2);
    EXPECT_EQ(Texts(form->PolyList1), std::vector<std::string>({"我的提醒", "回访北京华天", "寄送合同"}));
}

TEST_F(GuideWindowTest, TheMinutesTickQueriesOnlyWhileTheWindowIsTheActiveChildAndNoCallWaits)
{
    server_.addIniFile("Guide.ini", TestGuide);
    QMdiArea area;
    TGuideTabFm* form = openInArea(area);
    auto* other = new QWidget;
    windows_.emplace_back(other);
    ShowMdiChild(other);
    ASSERT_NE(area.currentSubWindow(), form->parentWidget());
    EXPECT_EQ(form->TimerNotice->interval(), 60000);
    EXPECT_TRUE(form->TimerNotice->isActive());

    // With its table gone, any query of the notices would fail and be logged.
    exec("drop table Guide_Notice");
    const std::size_t before = LoggedLines("Guide_Notice");
    form->TimerNoticeTimer();
    EXPECT_EQ(LoggedLines("Guide_Notice"), before);
    EXPECT_TRUE(messages_.empty());
    EXPECT_EQ(Texts(form->PolyList1), std::vector<std::string>({"我的提醒", "回访北京华天"}));

    area.setActiveSubWindow(qobject_cast<QMdiSubWindow*>(form->parentWidget()));
    form->TimerNoticeTimer();
    EXPECT_EQ(LoggedLines("Guide_Notice"), before + 1);
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].rfind("错误提示:GetRemoteQuery", 0), 0u) << messages_[0];
    EXPECT_EQ(Texts(form->PolyList1), std::vector<std::string>({"我的提醒"}));

    // A tick that comes while another call waits lets its turn pass.
    server_.holdCalls("GetServerDate");
    QMetaObject::invokeMethod(
        form,
        [&] {
            form->TimerNoticeTimer();
            server_.releaseHeldCalls();
        },
        Qt::QueuedConnection);
    connection_->GetServerDate();
    EXPECT_EQ(LoggedLines("Guide_Notice"), before + 1);
    EXPECT_EQ(messages_.size(), 1u);
}

// With the server failing, the minute's tick keeps coming while the box of a failure is open (the
// timer runs on under it), and each tick would ask again and stack a box on the box. While its box
// is open the ticks let their turn pass: one failure shows one box; the next tick asks again.
TEST_F(GuideWindowTest, WhileTheBoxOfAFailureIsOpenTheTicksAskNothing)
{
    QMdiArea area;
    TGuideTabFm* form = openWithNoticesFailing(area);
    const std::size_t before = LoggedLines("Guide_Notice");
    int boxes = 0;
    int ticksUnderTheBox = 0;
    QObject::connect(form->TimerNotice, &QTimer::timeout, form, [&] {
        if (boxes > 0)
            ++ticksUnderTheBox;
    });
    SetMessageDialogHook([&](const TMessageDialogRequest&) {
        if (++boxes == 1) {
            form->TimerNotice->start(0);
            while (ticksUnderTheBox < 3)
                QCoreApplication::processEvents();
            form->TimerNotice->stop();
        }
        return mrOk;
    });

    form->TimerNoticeTimer();
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(LoggedLines("Guide_Notice"), before + 1);

    form->TimerNoticeTimer();
    EXPECT_EQ(boxes, 2);
    EXPECT_EQ(LoggedLines("Guide_Notice"), before + 2);
}

// A box that fails itself (it throws) closes the failure's turn all the same: the next tick asks
// the server again and shows its box, rather than the notices stopping for good.
TEST_F(GuideWindowTest, ABoxThatThrowsDoesNotStopTheNotices)
{
    QMdiArea area;
    TGuideTabFm* form = openWithNoticesFailing(area);
    const std::size_t before = LoggedLines("Guide_Notice");
    int boxes = 0;
    SetMessageDialogHook([&](const TMessageDialogRequest&) -> int {
        if (++boxes == 1)
            throw std::runtime_error("没有显示");
        return mrOk;
    });
    EXPECT_THROW(form->TimerNoticeTimer(), std::runtime_error);
    EXPECT_EQ(LoggedLines("Guide_Notice"), before + 1);

    form->TimerNoticeTimer();
    EXPECT_EQ(LoggedLines("Guide_Notice"), before + 2);
    EXPECT_EQ(boxes, 2);

    // The server back: the next tick fills the list again.
    exec("create table Guide_Notice (iNo int primary key, vUserName varchar(50), vTopic varchar(100))");
    exec("insert into Guide_Notice values (1, 'sales', '回访北京华天')");
    form->TimerNoticeTimer();
    EXPECT_EQ(Texts(form->PolyList1), std::vector<std::string>({"我的提醒", "回访北京华天"}));
    EXPECT_EQ(boxes, 2);
}

TEST_F(GuideWindowTest, WithoutGuideIniTheWindowOpensEmptyAndTicksRaiseNothing)
{
    TGuideTabFm* form = open();
    form->TimerNoticeTimer();
    bool handled = true;
    form->ApplinkInit(nullptr, "", handled);
    EXPECT_TRUE(messages_.empty());
    EXPECT_EQ(form->LabelGuideCaption->text(), "");
    EXPECT_TRUE(form->Selectors().empty());
    EXPECT_EQ(form->PageControlMain->count(), 0);
    EXPECT_EQ(Texts(form->PolyList1), std::vector<std::string>({""}));
    EXPECT_EQ(Texts(form->PolyList2), std::vector<std::string>({""}));
}

TEST_F(GuideWindowTest, ABadImageIndexIsReportedAndNothingIsBuilt)
{
    server_.addIniFile("Guide.ini", std::string(TestGuide) + "[管理]\nItem.日志=4a\n");
    TGuideTabFm* form = open();
    EXPECT_EQ(messages_, std::vector<std::string>({"错误提示:'4a'不是有效的整数（Guide.ini [管理] Item.日志）"}));
    EXPECT_TRUE(form->Selectors().empty());
    EXPECT_EQ(form->PageControlMain->count(), 0);
    EXPECT_EQ(form->LabelGuideCaption->text(), "");
}

// The Guide.ini the system ships, for the demo users and their rights.
TEST_F(GuideWindowTest, TheShippedGuideGreetsTheDemoUsersOnTheirPagesWithTheirReminders)
{
    namespace fs = std::filesystem;
    fs::create_directories(server_.folder() / "Ini");
    fs::copy_file(fs::path(TARVIX_SOURCE_DIR) / "stage/server/Ini/Guide.ini", server_.folder() / "Ini/Guide.ini");
    const std::set<std::string> managerRights = {"业务.跟进记录列表", "业务.供应商", "报表管理.报表中心"};
    TCRMFunctions::SetCheckRightsFunc([&](const std::string& name) { return managerRights.count(name) > 0; });
    const std::string tomorrow = QDate::currentDate().addDays(1).toString("yyyy-MM-dd").toStdString();
    exec("insert into Cust_Record (vType, iCustomerNo, vCustomerName, dDate, vUserName, vSeller, vTopic, dRemindDate) "
         "values ('客户', 2, '上海东方贸易有限公司', '2026-03-01 10:00:00', 'manager', 'sales', '催回款', '"
        + tomorrow + " 09:30:00')");
    const std::string key = scalar("select max(iNo) from Cust_Record").asText();
    exec("insert into Msg_Message (vSender, vReceiver, vMessage, vApp) values ('sales', 'manager', '请审批', "
         "'app://CustRecordList')");

    const struct {
        const char* user;
        const char* start;
    } cases[] = {{"sales", "销售"}, {"manager", "管理"}, {"admin", "系统管理"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.user);
        login(c.user, c.user);
        TGuideTabFm* form = open();
        EXPECT_NE(form->LabelGuideCaption->text().toStdString().find(c.user), std::string::npos);
        EXPECT_EQ(CurrentPage(form), c.start);
        for (QWidget* sheet : form->Sheets())
            for (TMyTaskItem* tile : sheet->findChildren<TMyTaskItem*>())
                EXPECT_TRUE(GuideModel::IsAppLink(tile->URL.toStdString())) << tile->Caption().toStdString();
        // The demo reminds sales and manager of a follow-up each.
        EXPECT_EQ(form->PolyList1->count() > 1, std::string(c.user) != "admin");
        if (std::string(c.user) != "manager")
            continue;
        // The reminder due tomorrow, among the demo's own.
        QListWidgetItem* reminder = nullptr;
        for (int i = 1; i < form->PolyList1->count(); ++i)
            if (form->PolyList1->item(i)->text().contains("催回款"))
                reminder = form->PolyList1->item(i);
        ASSERT_NE(reminder, nullptr);
        EXPECT_EQ(reminder->text().toStdString(), "上海东方贸易有限公司：催回款");
        EXPECT_EQ(reminder->data(Qt::UserRole).toString().toStdString(),
            "app://CustRecord?KeyField=" + key + "&iCustomerNo=2");
        ASSERT_EQ(form->PolyList2->count(), 2);
        EXPECT_EQ(form->PolyList2->item(1)->text().toStdString(), "sales：请审批");
        EXPECT_EQ(form->PolyList2->item(1)->data(Qt::UserRole).toString(), "app://CustRecordList");
        EXPECT_TRUE(Tile(form, "跟进记录")->isEnabled());
    }
    EXPECT_TRUE(messages_.empty());
}

} // namespace
