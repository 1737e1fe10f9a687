// The field layout frame and the position dialog on the demo database: pairs by column, their
// default and stored places, which pairs take input, values into the record, and a place moved
// in the dialog stored for the next build.

#include "plugins/dictionary/fieldlayout.h"
#include "plugins/dictionary/fmcontrolposition.h"
#include "plugins/dictionary/framecontrolscrollbox.h"
#include "plugins/dictionary/tests/dictionarytest.h"
#include "tests/support/windowinput.h"
#include "zaru/controls/dbgrid/kvbdbgrid.h"
#include "zaru/core/dataenvironment.h"
#include "zaru/forms/fieldeditors/editinterface.h"

#include <QCheckBox>
#include <QLabel>
#include <QSpinBox>
#include <QTest>

#include <memory>

namespace {

class FrameTest : public DictionaryTest {
protected:
    FrameTest()
    {
        // A table with every kind of column the frame sorts out.
        exec("create table Test_Phone (iNo integer primary key autoincrement, iContactNo integer, "
             "vPhoneKind varchar(20), vPhone varchar(30), bFirst bit, vOwner varchar(50), bShare bit, Width integer, "
             "[v'Note] varchar(50))");
        exec("insert into Test_Phone (iContactNo, vPhoneKind, vPhone, bFirst, vOwner, bShare) values "
             "(1, '手机', '13700000001', 1, 'sales', 0)");
        exec("insert into Sys_TableDictionary (vTableName, vFieldName, vFieldDescribe, bDisplay, vFieldType, "
             "vFieldChoices, bCanBeNull, iLabelLeft, iLabelTop, iEditLeft, iEditWidth, vDefaultValue) values "
             "('Test_Phone', 'iContactNo', '联系人编号', 1, '数值', '', 1, 0, 0, 0, 0, ''), "
             "('Test_Phone', 'vPhoneKind', '', 1, '严格枚举', '手机;传真', 1, 0, 0, 0, 0, '手机'), "
             "('Test_Phone', 'vPhone', '号码', 1, '描述', '', 0, 12, 200, 300, 180, ''), "
             "('Test_Phone', 'v''Note', '备注', 1, '描述', '', 1, 0, 0, 0, 0, '无')");
        data.reset(connection_->OpenQuery("select * from Test_Phone").release());
        frame.resize(500, 400);
    }

    void build(TKVBDBGrid* grid = nullptr, QWidget* extra = nullptr)
    {
        key = "unset";
        frame.BuildFieldEditors("Test_Phone", data.get(), connection_, extra, key, grid);
    }

    // The frame on the screen, its labels double-clicked as a user does: through the window, under
    // the client's rule of double clicks.
    void showFrame()
    {
        frame.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    }
    void doubleClickLabel(const char* Column)
    {
        tarvix::test::clickThroughWindow(frame.PairOf(Column)->GetLabel(), true);
    }

    std::unique_ptr<TClientDataSet> data;
    TFrameControlScrollBox frame;
    std::string key;
};

TEST_F(FrameTest, APairPerColumnAtItsPlace)
{
    QWidget extra;
    extra.hide();
    build(nullptr, &extra);
    EXPECT_EQ(key, "iNo");
    EXPECT_TRUE(extra.isVisibleTo(&extra)); // the table has system columns
    ASSERT_EQ(frame.PairCount(), 5); // iContactNo, vPhoneKind, vPhone, bFirst, v'Note
    const std::vector<std::string> names {"iContactNo", "vPhoneKind", "vPhone", "bFirst", "v'Note"};
    for (int i = 0; i < 5; ++i) {
        TEditInterface* pair = frame.PairAt(i);
        EXPECT_EQ(pair->GetRefName(), names[static_cast<std::size_t>(i)]);
        EXPECT_EQ(pair->GetLabel()->objectName(), QString("LB_Com%1").arg(i + 1));
        EXPECT_FALSE(pair->GetControl()->isEnabled()) << i;
    }
    // Nothing stored: label at 30, n × 30 + 4; editor at 120, n × 30.
    EXPECT_EQ(PlaceOf(*frame.PairAt(0)).LabelTop, 34);
    EXPECT_EQ(PlaceOf(*frame.PairAt(0)).EditTop, 30);
    EXPECT_EQ(PlaceOf(*frame.PairAt(1)).LabelLeft, 30);
    EXPECT_EQ(PlaceOf(*frame.PairAt(1)).EditLeft, 120);
    // Stored: its own place, the rest default.
    const TPairPlace phone = PlaceOf(*frame.PairAt(2));
    EXPECT_EQ(phone.LabelLeft, 12);
    EXPECT_EQ(phone.LabelTop, 200);
    EXPECT_EQ(phone.EditLeft, 300);
    EXPECT_EQ(phone.EditTop, 90);
    EXPECT_EQ(phone.EditWidth, 180);
    // Captions: the description, else the field name; without a row the dictionary's title.
    EXPECT_EQ(frame.PairAt(0)->GetLabel()->text(), "联系人编号:  ");
    EXPECT_EQ(frame.PairAt(1)->GetLabel()->text(), "vPhoneKind:  ");
    EXPECT_EQ(frame.PairAt(3)->GetLabel()->text().toStdString(), ShownTitle("bFirst") + ":  ");
    EXPECT_FALSE(frame.PairAt(2)->GetCanBeNull());
}

TEST_F(FrameTest, ValuesBetweenThePairsAndTheRecord)
{
    build();
    frame.LoadEditorsFromDataSet(data.get(), false);
    EXPECT_EQ(frame.PairOf("vphone")->GetValue(), "13700000001");
    EXPECT_EQ(frame.PairOf("vPhoneKind")->GetValue(), "手机");
    EXPECT_EQ(frame.PairOf("bFirst")->GetValue(), "True");
    for (int i = 0; i < frame.PairCount(); ++i)
        EXPECT_TRUE(frame.PairAt(i)->GetControl()->isEnabled()) << i;

    frame.SetEditorValueByName("VPHONE", "010-1");
    frame.PairOf("vPhoneKind")->SetValue("传真");
    data->edit();
    frame.SaveEditorsToDataSet(data.get());
    EXPECT_EQ(data->fieldByName("vPhone").asString(), "010-1");
    EXPECT_EQ(data->fieldByName("vPhoneKind").asString(), "传真");
    EXPECT_EQ(data->fieldByName("vOwner").asString(), "admin"); // the user saving
    data->cancel();

    // Clearing empties every pair; the dictionary's defaults are not filled in.
    frame.PairOf("v'Note")->SetValue("旧备注");
    frame.ClearEditors(false);
    EXPECT_EQ(frame.PairOf("vPhone")->GetValue(), "");
    EXPECT_EQ(frame.PairOf("iContactNo")->GetValue(), "0");
    EXPECT_EQ(frame.PairOf("vPhoneKind")->GetValue(), "");
    EXPECT_EQ(frame.PairOf("v'Note")->GetValue(), "");
    EXPECT_EQ(frame.PairOf("bFirst")->GetValue(), "False");
}

TEST_F(FrameTest, TheFieldTheDialogFillsStaysDisabledAndTheFocusGoesToTheNext)
{
    frame.SetFixedField("iContactNo");
    build();
    frame.show();
    QApplication::setActiveWindow(&frame);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    for (const auto& action :
        std::vector<std::function<void()>> {[&] { frame.LoadEditorsFromDataSet(data.get(), true); },
            [&] { frame.ClearEditors(true); }, [&] { frame.EnableEditors(); }}) {
        frame.PairAt(4)->SetFocus();
        action();
        EXPECT_FALSE(frame.PairAt(0)->GetControl()->isEnabled());
        EXPECT_TRUE(frame.PairAt(1)->GetControl()->isEnabled());
        EXPECT_TRUE(frame.PairAt(1)->GetControl()->hasFocus());
    }
    frame.PairAt(4)->SetFocus();
    frame.LoadEditorsFromDataSet(data.get(), false);
    EXPECT_TRUE(frame.PairAt(4)->GetControl()->hasFocus());
}

TEST_F(FrameTest, TheGridTakesTheDictionarysTitlesAndHidesTheKey)
{
    tarvix::dataset::DataSource source(data.get());
    TKVBDBGrid grid;
    grid.SetDataSource(&source);
    grid.formLoaded();
    build(&grid);
    ASSERT_GE(grid.Columns().Count(), 4);
    EXPECT_EQ(grid.Columns().Items(0)->Width(), 0);
    EXPECT_EQ(grid.Columns().Items(3)->Title().Caption(), "号码");
    grid.SetDataSource(nullptr);
}

TEST_F(FrameTest, AMovedPairIsStoredAndBuiltThereNextTime)
{
    build();
    showFrame();
    int openings = 0;
    onModal = [&](QWidget* form) {
        ++openings;
        auto* dialog = qobject_cast<TFmControlPosition*>(form);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), "属性");
        EXPECT_EQ(dialog->SpinLabelTop->value(), 154); // pair 5, at its default
        EXPECT_EQ(dialog->SpinEditLeft->maximum(), 9999);
        dialog->SpinLabelLeft->setValue(40);
        dialog->SpinLabelTop->setValue(300);
        dialog->SpinLabelWidth->setValue(90);
        dialog->SpinEditLeft->setValue(140);
        dialog->SpinEditTop->setValue(296);
        dialog->SpinEditWidth->setValue(260);
        dialog->accept();
    };
    // The field's name holds a quote: it stays inside its literal.
    doubleClickLabel("v'Note");
    EXPECT_EQ(openings, 1);
    const TPairPlace moved = PlaceOf(*frame.PairOf("v'Note"));
    EXPECT_EQ(moved.LabelTop, 300);
    EXPECT_EQ(moved.EditWidth, 260);
    EXPECT_EQ(column("select iLabelLeft || ',' || iLabelTop || ',' || iLabelWidth || ',' || iEditLeft || ',' || "
                     "iEditTop || ',' || iEditWidth from Sys_TableDictionary where vFieldName = 'v''Note'"),
        "40,300,90,140,296,260");
    EXPECT_TRUE(messages_.empty());

    // A fresh build, also after the client starts again with its local dictionary.
    build();
    EXPECT_EQ(PlaceOf(*frame.PairOf("v'Note")).LabelTop, 300);
    TDataEnvironment::ReleaseInstance();
    build();
    EXPECT_EQ(PlaceOf(*frame.PairOf("v'Note")).EditLeft, 140);

    // Cancelled: nothing moves; the pairs taking input change nothing.
    frame.LoadEditorsFromDataSet(data.get(), false);
    onModal = [&](QWidget* form) {
        ++openings;
        qobject_cast<QDialog*>(form)->reject();
    };
    doubleClickLabel("vPhone");
    EXPECT_EQ(openings, 2);
    EXPECT_EQ(PlaceOf(*frame.PairOf("vPhone")).LabelTop, 200);
    // A label without a dictionary row opens nothing.
    doubleClickLabel("bFirst");
    EXPECT_EQ(openings, 2);
}

TEST_F(FrameTest, AFailingUpdateShowsTheErrorAndThePairKeepsItsNewPlace)
{
    build();
    showFrame();
    exec("drop table Sys_TableDictionary");
    onModal = [](QWidget* form) {
        auto* dialog = qobject_cast<TFmControlPosition*>(form);
        dialog->SpinLabelTop->setValue(222);
        dialog->accept();
    };
    doubleClickLabel("vPhone");
    EXPECT_EQ(PlaceOf(*frame.PairOf("vPhone")).LabelTop, 222);
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0], "no such table: sys_TableDictionary"); // the connection's error
}

} // namespace
