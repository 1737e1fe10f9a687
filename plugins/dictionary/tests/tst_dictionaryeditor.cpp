// The dictionary editor on the demo database: the dictionaries each demo user may edit, their tree,
// one page per ticked dictionary, and a page adding, copying, editing, cancelling, saving and
// deleting rows of a table through the real server.

#include "plugins/dictionary/dicteditorframe.h"
#include "plugins/dictionary/dictionaryeditorfm.h"
#include "plugins/dictionary/dictmanclient.h"
#include "plugins/dictionary/fmcontrolposition.h"
#include "plugins/dictionary/tests/dictionarytest.h"
#include "tests/support/windowinput.h"
#include "zaru/controls/dbgrid/kvbdbgrid.h"
#include "zaru/forms/fieldeditors/editinterface.h"

#include <QAction>
#include <QLabel>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <memory>

namespace {

// The tree as "group:name,name;group:name".
std::string TreeText(const QTreeWidget& Tree)
{
    std::string text;
    for (int g = 0; g < Tree.topLevelItemCount(); ++g) {
        const QTreeWidgetItem* group = Tree.topLevelItem(g);
        if (!text.empty())
            text += ';';
        text += group->text(0).toStdString() + ':';
        QStringList names;
        for (int i = 0; i < group->childCount(); ++i)
            names << group->child(i)->text(0);
        text += names.join(',').toStdString();
    }
    return text;
}

QTreeWidgetItem* Node(const QTreeWidget& Tree, const char* Name)
{
    const auto found = Tree.findItems(QString::fromUtf8(Name), Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.front();
}

class VisibilityTest : public DictionaryTest,
                       public ::testing::WithParamInterface<std::pair<const char*, const char*>> {
protected:
    VisibilityTest()
        : DictionaryTest(GetParam().first)
    { }
};

// In the order of their captions (GBK); shared dictionaries for all; 产品类别 names admin and manager; 职位角色 the
// role B0 (manager).
TEST_P(VisibilityTest, EachUserSeesHisDictionaries)
{
    TDictionaryEditorFm form;
    form.FormCreate();
    EXPECT_EQ(TreeText(*form.CheckTreeDicts), GetParam().second);
}

INSTANTIATE_TEST_SUITE_P(DemoUsers, VisibilityTest,
    ::testing::Values(std::pair {"admin", "测试:颜色;基础资料:产品类别,电话类别"},
        std::pair {"manager", "测试:颜色;基础资料:产品类别,电话类别,职位角色"},
        std::pair {"sales", "测试:颜色;基础资料:电话类别"}),
    [](const auto& Info) { return std::string(Info.param.first); });

class DictPageTest : public DictionaryTest {
protected:
    DictPageTest() { form.resize(1000, 700); }

    TDictEditorFrame* open(const char* Name)
    {
        form.FormCreate();
        Node(*form.CheckTreeDicts, Name)->setCheckState(0, Qt::Checked);
        return qobject_cast<TDictEditorFrame*>(form.PageControl->currentWidget());
    }

    TDictionaryEditorFm form;
};

TEST_F(DictPageTest, TickingOpensOnePageAndUntickingClosesItAfterTheEvent)
{
    TDictEditorFrame* colors = open("颜色");
    ASSERT_NE(colors, nullptr);
    EXPECT_EQ(form.PageControl->tabText(0), "颜色");
    EXPECT_EQ(form.PageControl->tabPosition(), QTabWidget::South);
    // Ticked again, by the tree or by a link: still one page.
    form.OpenDictionary("测试\\颜色");
    bool handled = true;
    form.ApplinkInit(nullptr, "DictTable= 测试\\颜色 ", handled);
    EXPECT_EQ(form.PageControl->count(), 1);

    open("电话类别");
    ASSERT_EQ(form.PageControl->count(), 2);
    Node(*form.CheckTreeDicts, "颜色")->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(form.PageControl->count(), 2); // the page whose event runs stays until it is handled
    ProcessEvents();
    ASSERT_EQ(form.PageControl->count(), 1);
    EXPECT_EQ(form.PageControl->tabText(0), "电话类别");
    EXPECT_EQ(form.PageOf("测试\\颜色"), nullptr);

    // A link opens a page and ticks its node; a caption without "\" or unknown opens nothing.
    form.ApplinkInit(nullptr, "DictTable=测试\\颜色", handled);
    EXPECT_EQ(form.PageControl->count(), 2);
    EXPECT_EQ(Node(*form.CheckTreeDicts, "颜色")->checkState(0), Qt::Checked);
    EXPECT_TRUE(Node(*form.CheckTreeDicts, "颜色")->isSelected());
    for (const char* link : {"DictTable=颜色", "DictTable=测试\\没有", "", "DictTable="})
        form.ApplinkInit(nullptr, link, handled);
    EXPECT_EQ(form.PageControl->count(), 2);
}

TEST_F(DictPageTest, APageShowsTheRowsAndAPairPerColumn)
{
    TDictEditorFrame* page = open("颜色");
    EXPECT_EQ(page->KeyField(), "iNo");
    ASSERT_EQ(page->PairCount(), 3); // vColor, bWarm, dSince; vOwner offers the rights
    EXPECT_EQ(page->PairAt(0)->GetRefName(), "vColor");
    EXPECT_EQ(page->PairAt(0)->GetLabel()->text(), "颜色");
    EXPECT_EQ(page->PairAt(1)->GetControlType(), "真假");
    EXPECT_EQ(page->PairAt(2)->GetControlType(), "日期");
    EXPECT_EQ(page->PairAt(2)->GetControl()->geometry(), QRect(120, 90, 240, page->PairAt(2)->GetControl()->height()));
    EXPECT_TRUE(page->BtnRightsAction->isVisible());
    EXPECT_TRUE(page->NAssign->isEnabled());
    EXPECT_FALSE(page->NShare->isEnabled());
    EXPECT_EQ(page->DBGrid->Columns().Items(0)->Width(), 0);
    EXPECT_EQ(page->DBGrid->Columns().Items(1)->Width(), 150);
    // Browsing shows the current row and follows the grid; the pairs take no input.
    EXPECT_EQ(page->PairAt(0)->GetValue(), "红");
    EXPECT_FALSE(page->PairAt(0)->GetControl()->isEnabled());
    page->DataSet()->next();
    EXPECT_EQ(page->PairAt(0)->GetValue(), "蓝");
    EXPECT_EQ(page->PairAt(1)->GetValue(), "False");
    EXPECT_FALSE(page->BtnSave->isEnabled());
}

TEST_F(DictPageTest, NewCopyEditAndCancel)
{
    TDictEditorFrame* page = open("颜色");
    page->BtnNewClick();
    EXPECT_EQ(page->Mode(), TFrameMode::Add);
    EXPECT_FALSE(page->DBGrid->isEnabled());
    EXPECT_FALSE(page->BtnNew->isEnabled());
    EXPECT_TRUE(page->BtnSave->isEnabled());
    EXPECT_EQ(page->PairAt(0)->GetValue(), "");
    page->PairAt(0)->SetValue("紫");
    page->PairAt(1)->SetValue("True");
    page->BtnSaveClick();
    EXPECT_EQ(page->Mode(), TFrameMode::Browse);
    EXPECT_EQ(
        column("select vColor || ',' || bWarm || ',' || vOwner from Test_Color where vColor = '紫'"), "紫,1,admin");
    EXPECT_EQ(page->DataSet()->recordCount(), 4);

    // A copy of the current row, under a name of its own.
    ASSERT_TRUE(page->DataSet()->locate("vColor", "红"));
    page->BtnCopyClick();
    EXPECT_EQ(page->PairAt(0)->GetValue(), "红");
    page->PairAt(0)->SetValue("粉");
    page->BtnSaveClick();
    EXPECT_EQ(column("select bWarm || ',' || strftime('%Y-%m-%d', dSince) from Test_Color where vColor = '粉'"),
        "1,2026-01-02");

    // Cancelled: nothing written, the row shown again.
    ASSERT_TRUE(page->DataSet()->locate("vColor", "蓝"));
    page->BtnEditClick();
    EXPECT_EQ(page->Mode(), TFrameMode::Edit);
    page->PairAt(0)->SetValue("青");
    page->BtnCancelClick();
    EXPECT_EQ(page->Mode(), TFrameMode::Browse);
    EXPECT_EQ(page->PairAt(0)->GetValue(), "蓝");
    EXPECT_TRUE(page->DBGrid->isEnabled());

    // Edited: the row changes in place, its owner becomes the user saving, the row stays current.
    page->BtnEditClick();
    page->PairAt(0)->SetValue("青");
    page->BtnSaveClick();
    EXPECT_EQ(column("select vColor || ',' || vOwner from Test_Color where iNo = 2"), "青,admin");
    EXPECT_EQ(page->DataSet()->fieldByName("vColor").asString(), "青");
    EXPECT_EQ(colors(), "红,青,绿,紫,粉");
    EXPECT_TRUE(messages_.empty());
}

TEST_F(DictPageTest, ASaveTheServerRefusesKeepsTheModeAndWhatWasTyped)
{
    TDictEditorFrame* page = open("颜色");
    page->BtnNewClick();
    page->PairAt(0)->SetValue("红"); // the unique index refuses it
    page->BtnSaveClick();
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_NE(messages_[0].find("UNIQUE"), std::string::npos) << messages_[0];
    EXPECT_EQ(page->Mode(), TFrameMode::Add);
    EXPECT_EQ(page->PairAt(0)->GetValue(), "红");
    EXPECT_EQ(colors(), "红,蓝,绿");
    page->PairAt(0)->SetValue("白");
    page->BtnSaveClick();
    EXPECT_EQ(colors(), "红,蓝,绿,白");
}

// A field left empty that the table or the field dictionary requires is refused with the field's
// own message before anything is sent, as the record dialog refuses it; the page keeps its mode
// and what was typed, and the field takes the focus.
TEST_F(DictPageTest, AnEmptyRequiredFieldIsRefusedWithTheFieldsOwnMessage)
{
    exec("create table Test_Need (iNo integer primary key autoincrement, vKind varchar(20) not null, "
         "vNote varchar(20), vNeedMark varchar(20))");
    exec("insert into Dic_DictEditor (vDictTableName, vDictTableCaption, bShare) values ('Test_Need', '测试\\必填', 1)");
    exec("insert into Sys_TableDictionary (vTableName, vFieldName, vFieldDescribe, bDisplay, vFieldType, bCanBeNull) "
         "values ('Test_Need', 'vNeedMark', '标记', 1, '描述', 0)");
    TDictEditorFrame* page = open("必填");
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    const auto save = [&](const char* Focused) {
        page->PairOf(Focused)->SetFocus();
        page->BtnSaveClick();
    };

    page->BtnNewClick();
    page->PairOf("vNote")->SetValue("备注");
    save("vNote");
    EXPECT_EQ(messages_, std::vector<std::string> {"错误提示:\"类别\"不可为空"}); // the table requires it
    EXPECT_TRUE(page->PairOf("vKind")->GetControl()->hasFocus());
    EXPECT_EQ(page->Mode(), TFrameMode::Add);
    EXPECT_EQ(page->PairOf("vNote")->GetValue(), "备注");

    page->PairOf("vKind")->SetValue("甲");
    save("vNote");
    EXPECT_EQ(messages_.back(), "错误提示:\"标记\"不可为空"); // the field dictionary requires it
    EXPECT_TRUE(page->PairOf("vNeedMark")->GetControl()->hasFocus());
    EXPECT_EQ(column("select count(*) from Test_Need"), "0");

    page->PairOf("vNeedMark")->SetValue("乙");
    save("vNote");
    EXPECT_EQ(messages_.size(), 2u);
    EXPECT_EQ(column("select vKind || ',' || vNote || ',' || vNeedMark from Test_Need"), "甲,备注,乙");

    // Editing is checked the same way.
    page->BtnEditClick();
    page->PairOf("vKind")->SetValue("");
    save("vNote");
    EXPECT_EQ(messages_.back(), "错误提示:\"类别\"不可为空");
    EXPECT_EQ(page->Mode(), TFrameMode::Edit);
    EXPECT_EQ(column("select vKind from Test_Need"), "甲");
}

TEST_F(DictPageTest, DeletingAsksAndTheRefreshKeepsTheCurrentRow)
{
    TDictEditorFrame* page = open("颜色");
    ASSERT_TRUE(page->DataSet()->locate("vColor", "蓝"));
    answers = {mrCancel};
    page->BtnDeleteClick();
    EXPECT_EQ(messages_.back(), "提示:确定要删除本记录吗？");
    EXPECT_EQ(colors(), "红,蓝,绿");

    // Rows written by others show after a refresh, on the row that was current.
    exec("insert into Test_Color (vColor) values ('黑')");
    page->RefreshData();
    EXPECT_EQ(page->DataSet()->recordCount(), 4);
    EXPECT_EQ(page->DataSet()->fieldByName("vColor").asString(), "蓝");

    answers = {mrOk};
    page->BtnDeleteClick();
    EXPECT_EQ(colors(), "红,绿,黑");
    EXPECT_EQ(column("select vTableName || ':' || vUserName from Sys_RecordDelete where vTableName = 'Test_Color'"),
        "Test_Color:admin");
}

TEST_F(DictPageTest, ATableWithoutAKeyCannotBeSaved)
{
    exec("create table Test_Loose (vName varchar(20), vNote varchar(20))");
    exec("insert into Test_Loose values ('甲', '')");
    exec("insert into Dic_DictEditor (vDictTableName, vDictTableCaption, bShare) values ('Test_Loose', '测试\\散表', "
         "1)");
    TDictEditorFrame* page = open("散表");
    EXPECT_EQ(page->KeyField(), "");
    EXPECT_EQ(page->PairCount(), 2);
    EXPECT_FALSE(page->BtnDelete->isEnabled());
    page->BtnNewClick();
    EXPECT_FALSE(page->BtnSave->isEnabled());
    EXPECT_TRUE(page->LabelNoKeyAction->isVisible());
    page->BtnSaveClick();
    EXPECT_EQ(column("select count(*) from Test_Loose"), "1");
    page->BtnCancelClick();
    EXPECT_EQ(page->Mode(), TFrameMode::Browse);
}

// The label double-clicked as a user does, through the window under the client's rule of double
// clicks, while browsing and while editing: the label leaves the first press to the page.
TEST_F(DictPageTest, AMovedPairIsStoredForTheTable)
{
    TDictEditorFrame* page = open("颜色");
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    int openings = 0;
    int top = 8;
    onModal = [&](QWidget* dialog) {
        ++openings;
        auto* position = qobject_cast<TFmControlPosition*>(dialog);
        ASSERT_NE(position, nullptr);
        position->SpinLabelTop->setValue(top);
        position->SpinEditTop->setValue(top - 4);
        position->accept();
    };
    tarvix::test::clickThroughWindow(page->PairAt(0)->GetLabel(), true);
    EXPECT_EQ(openings, 1);
    EXPECT_EQ(page->PairAt(0)->GetLabel()->y(), 8);
    EXPECT_EQ(column("select iLabelTop || ',' || iEditTop || ',' || iEditWidth from Sys_TableDictionary "
                     "where vTableName = 'Test_Color' and vFieldName = 'vColor'"),
        "8,4,240");

    page->BtnEditClick();
    top = 60;
    tarvix::test::clickThroughWindow(page->PairAt(0)->GetLabel(), true);
    EXPECT_EQ(openings, 2);
    EXPECT_EQ(page->PairAt(0)->GetControl()->y(), 56);
    page->BtnCancelClick();

    // The page opened again takes the stored place.
    Node(*form.CheckTreeDicts, "颜色")->setCheckState(0, Qt::Unchecked);
    ProcessEvents();
    EXPECT_EQ(open("颜色")->PairAt(0)->GetControl()->y(), 56);
}

} // namespace

namespace {

TEST_F(DictPageTest, TheRightsMenuAssignsTheCurrentRow)
{
    TDictEditorFrame* page = open("颜色");
    ASSERT_TRUE(page->DataSet()->locate("vColor", "蓝"));
    // The connection's dialog runs its own event loop: it is answered from inside that loop, once
    // it is the active modal window.
    std::string opened;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            opened = dialog->metaObject()->className();
            answer.stop();
            dialog->reject();
        }
    });
    answer.start(0);
    page->NAssign->trigger();
    EXPECT_EQ(opened, "TFormAssignDataTo");
    EXPECT_EQ(page->DataSet()->fieldByName("vColor").asString(), "蓝");

    // A table without an owner or allowed roles offers no assigning.
    EXPECT_FALSE(open("电话类别")->NAssign->isEnabled());
}

} // namespace
