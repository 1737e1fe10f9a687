// Panel binding: records of a table of the test server read into and saved from a panel of every
// kind of input control, offscreen and never shown.

#include "zaru/controls/inputs/panelbinding.h"

#include "platform/text/datetime.h"
#include "zaru/controls/edits/kvbsuperedit.h"
#include "zaru/controls/inputs/choiceinputs.h"
#include "zaru/controls/inputs/containers.h"
#include "zaru/controls/inputs/controlhints.h"
#include "zaru/controls/inputs/dateinputs.h"
#include "zaru/controls/inputs/textinputs.h"
#include "zaru/controls/inputs/treeinputs.h"
#include "zaru/core/clientutils.h"
#include "zaru/core/tests/serversession.h"

#include <gtest/gtest.h>

#include <QDateEdit>
#include <QTabWidget>

#include <memory>

namespace {

using tarvix::text::encodeDate;
using tarvix::text::encodeDateTime;

// Builds a table with one full and one sparse record, and a form of two tab pages whose controls
// name its columns. The tests move values between the two with the dataset standing on record 1 at
// the start. The form is never shown.
class PanelBindingTest : public ServerTest {
protected:
    PanelBindingTest()
    {
        // Record 1 fills every column; record 2 leaves most of them null, so anything record 1
        // left in a control stands out. vTypes holds the ticked items of a check list joined by
        // "&". No control of the fixture is bound to vSpare, so its "留" shows whether a save
        // touches columns it should not.
        server_.exec(
            "create table T_Bind (iNo integer primary key, vName varchar(50), vKind varchar(20), vSex varchar(4), "
            "vTypes varchar(100), dDate datetime, dStart datetime, dDay datetime, bFlag bit, fAmount float, "
            "fMoney money, vMemo varchar(200), iCustomerNo integer, vCustomerName varchar(100), "
            "vShortName varchar(50), vSpare varchar(20)); "
            "insert into T_Bind values (1, '甲', '重要', '女', 'A&C', '2026-03-05', '2026-04-01 08:30:00', "
            "'2026-05-06', 1, 12.5, 99.5, '第一行', 2, '上海东方贸易有限公司', '东方贸易', '留'); "
            "insert into T_Bind (iNo, vName, vTypes, iCustomerNo) values (2, '乙', 'B', 0)");
        // The form is the Qt ancestor of all the controls made here and deletes them; the raw
        // pointers of the fixture only borrow them.
        form_ = std::make_unique<QWidget>();
        pages_ = new QTabWidget(form_.get());
        page1_ = new QWidget;
        page2_ = new QWidget;
        pages_->addTab(page1_, "基本信息");
        pages_->addTab(page2_, "其他");

        name_ = edit<TFieldEdit>(page1_, "EditName", "vName");
        amount_ = edit<TNumberEdit>(page1_, "EditAmount", "fAmount");
        kind_ = edit<TFieldComboBox>(page1_, "ComboKind", "vKind");
        kind_->addItems({"重要", "普通", ""});
        date_ = edit<TDateTextEdit>(page1_, "EditDate", "dDate");
        // Both buttons name vSex, and the caption is the value: "女" in the record ticks the second
        // one. They sit in a group box, so a walk of page 1 reaches them only by entering it.
        group_ = new TFieldGroupBox("性别", page1_);
        male_ = hinted<TFieldRadioButton>(group_, "RadioMale", "vSex");
        male_->setText("男");
        female_ = hinted<TFieldRadioButton>(group_, "RadioFemale", "vSex");
        female_->setText("女");
        types_ = hinted<TCheckListBox>(page2_, "ListTypes", "vTypes");
        types_->SetItems({"A", "B", "C"});
        start_ = hinted<TCheckDatePicker>(page2_, "PickStart", "dStart");
        start_->SetShowCheckbox(true);
        day_ = hinted<QDateEdit>(page2_, "PickDay", "dDay");
        flag_ = hinted<TFieldCheckBox>(page2_, "CheckFlag", "bFlag");
        money_ = hinted<TMoneyEdit>(page2_, "EditMoney", "fMoney");
        memo_ = hinted<TFieldMemo>(page2_, "MemoText", "vMemo");
        // The lookup edit has no hint. Its three field names serve both as columns of its own
        // query on Cust_Customer and as columns of T_Bind.
        customer_ = new TKVBSuperEdit(page2_);
        customer_->setObjectName("EditCustomer");
        customer_->ConnectionEx = connection_;
        customer_->SQLs = "select iCustomerNo, vShortName, vCustomerName from Cust_Customer";
        customer_->NoField = "iCustomerNo";
        customer_->CodeField = "vShortName";
        customer_->ValueField = "vCustomerName";
        // Names no column, so reading and saving have to pass it by.
        unbound_ = new TFieldEdit(page2_);
        unbound_->setObjectName("EditUnbound");
        // The order makes record 1 the first, and next() then goes to record 2.
        data_ = connection_->OpenQuery("select * from T_Bind order by iNo");
    }

    // Makes a control that names its column through the text hint. The object name is what
    // GetInputValue finds it by.
    template <class C> C* edit(QWidget* parent, const char* name, const char* field)
    {
        auto* control = new C(parent);
        control->setObjectName(name);
        SetTextHint(control, field);
        return control;
    }
    // As edit(), but the column goes into the ordinary hint, so both ways of naming a column are
    // covered by the fixture.
    template <class C> C* hinted(QWidget* parent, const char* name, const char* field)
    {
        auto* control = new C(parent);
        control->setObjectName(name);
        SetHint(control, field);
        return control;
    }

    // A failure on page 1 ends it, and page 2 is then not read. The key "iNo" is bound to no
    // control here, so it holds back none of the lookup edit's columns.
    bool readAll()
    {
        return TPanelBinding::ReadPanelData(page1_, data_.get(), "iNo")
            && TPanelBinding::ReadPanelData(page2_, data_.get(), "iNo");
    }
    // The caller puts the dataset into edit state first and afterwards posts or cancels; this only
    // fills the current record.
    bool saveAll()
    {
        return TPanelBinding::SavePanelData(page1_, data_.get(), "iNo")
            && TPanelBinding::SavePanelData(page2_, data_.get(), "iNo");
    }
    std::string field(const char* name) { return data_->fieldByName(name).asString(); }

    std::unique_ptr<QWidget> form_;
    QTabWidget* pages_;
    QWidget *page1_, *page2_;
    TFieldEdit* name_;
    TNumberEdit* amount_;
    TFieldComboBox* kind_;
    TDateTextEdit* date_;
    TFieldGroupBox* group_;
    TFieldRadioButton *male_, *female_;
    TCheckListBox* types_;
    TCheckDatePicker* start_;
    QDateEdit* day_;
    TFieldCheckBox* flag_;
    TMoneyEdit* money_;
    TFieldMemo* memo_;
    TKVBSuperEdit* customer_;
    TFieldEdit* unbound_;
    // Declared last and so destroyed first, before the form and its controls.
    std::unique_ptr<TClientDataSet> data_;
};

// Every kind reads its column, on the page not shown too, and saves it back unchanged.
TEST_F(PanelBindingTest, EveryKindReadsAndSavesItsColumn)
{
    int itemChanges = 0;
    customer_->OnItemChange = [&](QObject*) { ++itemChanges; };
    int comboChanges = 0;
    // The combo box has to report the new record exactly once, while the lookup edit may report
    // more than once.
    kind_->OnChange = [&](TFieldComboBox*) { ++comboChanges; };
    unbound_->setText("untouched");
    ASSERT_TRUE(readAll());

    EXPECT_EQ(name_->text(), "甲");
    EXPECT_DOUBLE_EQ(amount_->Value(), 12.5);
    EXPECT_EQ(kind_->currentText(), "重要");
    EXPECT_EQ(comboChanges, 1);
    EXPECT_EQ(date_->text(), "2026-03-05");
    EXPECT_TRUE(female_->isChecked());
    EXPECT_FALSE(male_->isChecked());
    EXPECT_EQ(types_->CheckedTexts(), QStringList({"A", "C"}));
    EXPECT_TRUE(start_->Checked());
    EXPECT_DOUBLE_EQ(start_->DateTime(), encodeDateTime({2026, 4, 1, 8, 30, 0, 0}));
    EXPECT_EQ(day_->date(), QDate(2026, 5, 6));
    EXPECT_TRUE(flag_->isChecked());
    EXPECT_DOUBLE_EQ(money_->Value(), 99.5);
    EXPECT_EQ(memo_->toPlainText(), "第一行");
    EXPECT_EQ(customer_->GetNo(), "2");
    EXPECT_EQ(customer_->text(), "上海东方贸易有限公司");
    EXPECT_GE(itemChanges, 1);
    EXPECT_EQ(unbound_->text(), "untouched");

    // The blanks around the name are cut when it is saved: "丙" is stored.
    name_->setText("  丙  ");
    // The buttons exclude each other, so this also unticks "女", and the caption of the ticked one
    // is saved.
    male_->setChecked(true);
    // Index 1 is "B". The result is "A&B&C", so the items are joined in the order of the list and
    // not in the order of ticking.
    types_->SetItemChecked(1, true);
    // An unticked picker saves null, in place of the 2026-04-01 08:30 that was read into it.
    start_->SetChecked(false);
    data_->edit();
    ASSERT_TRUE(saveAll());
    data_->post();
    EXPECT_EQ(field("vName"), "丙");
    EXPECT_EQ(field("vSex"), "男");
    EXPECT_EQ(field("vTypes"), "A&B&C");
    EXPECT_TRUE(data_->fieldByName("dStart").isNull());
    // From here on the columns were not changed by the test, so they check that a read followed by
    // a save loses nothing.
    EXPECT_EQ(field("vKind"), "重要");
    EXPECT_DOUBLE_EQ(data_->fieldByName("fAmount").asFloat(), 12.5);
    EXPECT_DOUBLE_EQ(data_->fieldByName("dDate").asDateTime(), encodeDate(2026, 3, 5));
    EXPECT_DOUBLE_EQ(data_->fieldByName("dDay").asDateTime(), encodeDate(2026, 5, 6));
    EXPECT_TRUE(data_->fieldByName("bFlag").asBoolean());
    EXPECT_EQ(field("vMemo"), "第一行");
    EXPECT_EQ(field("iCustomerNo"), "2");
    // The edit shows the long name, yet the short name from its CodeField is written along with
    // it.
    EXPECT_EQ(field("vShortName"), "东方贸易");
    EXPECT_EQ(field("vSpare"), "留");
}

// Reading the next record leaves nothing of the one before: ticks, radio buttons and dates of
// the first record would otherwise be saved into the second.
TEST_F(PanelBindingTest, ReadingARecordShowsOnlyThatRecord)
{
    // Fills the controls from record 1 on purpose, so the second read has old values to remove.
    ASSERT_TRUE(readAll());
    data_->next();
    ASSERT_TRUE(readAll());
    EXPECT_EQ(types_->CheckedTexts(), QStringList({"B"}));
    // A null vSex matches neither caption. Both buttons have to go off, a state the user cannot
    // reach by clicking an exclusive pair.
    EXPECT_FALSE(female_->isChecked());
    EXPECT_FALSE(male_->isChecked());
    EXPECT_EQ(date_->text(), "");
    EXPECT_FALSE(start_->Checked());
    EXPECT_EQ(kind_->currentText(), "");
    EXPECT_EQ(customer_->text(), "");

    data_->edit();
    ASSERT_TRUE(saveAll());
    data_->post();
    EXPECT_EQ(field("vTypes"), "B");
    // With neither button ticked and both dates empty, the save leaves nulls, not empty texts or a
    // zero date.
    EXPECT_TRUE(data_->fieldByName("vSex").isNull());
    EXPECT_TRUE(data_->fieldByName("dDate").isNull());
    EXPECT_TRUE(data_->fieldByName("dStart").isNull());
}

// What takes part: the control's own hidden and disabled settings decide, not whether the form
// (never shown here) or the page is on the screen.
TEST_F(PanelBindingTest, HiddenAndDisabledControls)
{
    // set changes the control or its group; read and saved tell whether the value should then pass
    // in each direction. Disabling stops saving alone, hiding stops both, and a group box hands
    // its state on to the controls inside it.
    struct Case {
        const char* what;
        std::function<void()> set;
        bool read, saved;
    } cases[] = {
        {"as designed", [] {}, true, true},
        {"disabled", [this] { name_->setEnabled(false); }, true, false},
        {"hidden", [this] { name_->hide(); }, false, false},
        {"in a disabled group",
            [this] {
                group_->setEnabled(false);
                name_->setParent(group_);
            },
            true, false},
        {"in a hidden group",
            [this] {
                group_->hide();
                name_->setParent(group_);
            },
            false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        data_->first();
        // Undoes the case before: the name edit goes back to the page, and it and the group are
        // enabled and not hidden.
        name_->setParent(page1_);
        name_->setEnabled(true);
        name_->setHidden(false);
        // setHidden(false) also marks the control as shown by code. Clearing the mark puts it back
        // to the state of a control whose visibility was never set; the same goes for the group
        // below.
        name_->setAttribute(Qt::WA_WState_ExplicitShowHide, false);
        group_->setEnabled(true);
        group_->setHidden(false);
        group_->setAttribute(Qt::WA_WState_ExplicitShowHide, false);
        c.set();
        // If the read skips the control this text stays, so "甲" can come only from the record.
        name_->setText("旧");
        ASSERT_TRUE(TPanelBinding::ReadPanelData(page1_, data_.get(), "iNo"));
        EXPECT_EQ(name_->text() == "甲", c.read);
        // Set whether or not the read took place, so the save is judged apart from it: the column
        // turns to "新" or keeps "甲".
        name_->setText("新");
        data_->edit();
        ASSERT_TRUE(TPanelBinding::SavePanelData(page1_, data_.get(), "iNo"));
        EXPECT_EQ(field("vName") == "新", c.saved);
        // Drops the edit, so "甲" is still stored when the next case reads.
        data_->cancel();
    }
    EXPECT_FALSE(form_->isVisible());
}

// With "iNo" as key the customer number is an ordinary column, written and used for reading. With
// "iCustomerNo" as key the same column must stay as it is, and the customer is found by name.
TEST_F(PanelBindingTest, LookupEditByNumberOrByValue)
{
    // The number names the row; value and code come with it.
    data_->edit();
    customer_->SetNo("1");
    ASSERT_TRUE(TPanelBinding::SavePanelData(page2_, data_.get(), "iNo"));
    EXPECT_EQ(field("iCustomerNo"), "1");
    EXPECT_EQ(field("vCustomerName"), "北京华天科技有限公司");
    EXPECT_EQ(field("vShortName"), "华天科技");
    data_->cancel();

    // A NoField that is the key is never written, and reading goes by the value.
    customer_->SetNo("3");
    data_->edit();
    ASSERT_TRUE(TPanelBinding::SavePanelData(page2_, data_.get(), "iCustomerNo"));
    // The number stays 2 while name and short name are those of customer 3: leaving out the key
    // column does not hold back the other two.
    EXPECT_EQ(field("iCustomerNo"), "2");
    EXPECT_EQ(field("vCustomerName"), "广州南方制造厂");
    EXPECT_EQ(field("vShortName"), "南方制造");
    data_->cancel();
    // Emptied first, so the name and number checked below come from this read. The number 2 is
    // found again through the name.
    customer_->Clear();
    ASSERT_TRUE(TPanelBinding::ReadPanelData(page2_, data_.get(), "iCustomerNo"));
    EXPECT_EQ(customer_->GetValue(), "上海东方贸易有限公司");
    EXPECT_EQ(customer_->GetNo(), "2");

    // Fields the dataset lacks are skipped.
    customer_->CodeField = "vNoSuchColumn";
    data_->edit();
    // Unlike a plain edit whose column is missing, the lookup edit neither fails the save nor
    // shows a message.
    EXPECT_TRUE(TPanelBinding::SavePanelData(page2_, data_.get(), "iNo"));
    data_->cancel();
    EXPECT_TRUE(messages_.empty());
}

// A date is saved as typed or refused with a message that names the text; nothing else is stored
// in its place, and the text stays for the user to put right.
TEST_F(PanelBindingTest, ADateTextIsSavedOnlyWhenItCanBeRead)
{
    // An empty stored text means the column becomes null. Blanks around the text and an unpadded
    // month or day are accepted, so " 2026-1-5 " is stored as 2026-01-05; digits without dashes,
    // slashes, words and days that do not exist are refused.
    const struct {
        const char* typed;
        const char* stored; // nullptr: refused
    } cases[] = {
        {"2026-12-14", "2026-12-14"},
        {" 2026-1-5 ", "2026-01-05"},
        {"", ""},
        {"2026-02-30", nullptr},
        {"20261214", nullptr},
        {"2026/12/14", nullptr},
        {"明天", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        messages_.clear();
        data_->first();
        // Accepted cases are posted, so this changes from case to case. By the time the refused
        // ones run, the empty text has already made the date null, and null is what they must
        // leave.
        const std::string before = field("dDate");
        date_->setText(c.typed);
        data_->edit();
        const bool saved = TPanelBinding::SavePanelData(page1_, data_.get(), "iNo");
        EXPECT_EQ(saved, c.stored != nullptr);
        if (c.stored) {
            EXPECT_TRUE(messages_.empty());
            data_->post();
            const tarvix::dataset::Field& date = data_->fieldByName("dDate");
            EXPECT_EQ(date.isNull() ? "" : tarvix::text::formatDate(date.asDateTime()), c.stored);
        } else {
            // Comparing the whole list shows that the date's own message is the only one, without
            // a general "保存错误！" after it.
            EXPECT_EQ(messages_,
                std::vector<std::string> {"日期“" + std::string(c.typed) + "”无法识别，请按YYYY-MM-DD格式输入！"});
            EXPECT_EQ(date_->text(), c.typed);
            data_->cancel();
            EXPECT_EQ(field("dDate"), before);
        }
    }
}

// A column the dataset lacks is one message; the walk of that panel stops there.
TEST_F(PanelBindingTest, AMissingColumnStopsThePanel)
{
    struct Case {
        bool save;
        const char* message;
    } cases[] = {{true, "字段：vNoSuch 保存错误！"}, {false, "字段：vNoSuch 读取错误！"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        messages_.clear();
        // Given its parent only now, it stands behind the fixture's controls in the walk of the
        // page.
        auto* broken = new TFieldEdit;
        broken->setParent(page1_);
        SetTextHint(broken, "vNoSuch");
        // Controls made after it come after it in the walk.
        auto* later = edit<TFieldEdit>(page1_, "EditLater", "vSpare");
        later->setText("后");
        // The name edit is walked before the broken control and the later edit after it. Saving
        // therefore writes "前" but leaves vSpare at "留"; reading replaces "前" by "甲" but leaves
        // "后" in the later edit.
        name_->setText("前");
        data_->edit();
        const bool answer = c.save ? TPanelBinding::SavePanelData(page1_, data_.get(), "iNo")
                                   : TPanelBinding::ReadPanelData(page1_, data_.get(), "iNo");
        EXPECT_FALSE(answer);
        // Stops the test here if there is no message, as the next line takes the first one.
        ASSERT_EQ(messages_.size(), 1u);
        EXPECT_EQ(messages_[0], c.message);
        if (c.save) {
            EXPECT_EQ(field("vName"), "前");
            EXPECT_EQ(field("vSpare"), "留");
        } else {
            EXPECT_EQ(name_->text(), "甲");
            EXPECT_EQ(later->text(), "后");
        }
        // A failed save does not take back what the controls before the failure wrote: "前" is in
        // the record by now, and it takes a cancel to drop it.
        data_->cancel();
        // Deleting a child also removes it from its page, so the second case does not meet the
        // broken control of the first.
        delete broken;
        delete later;
    }
}

TEST_F(PanelBindingTest, ClearControlEntersContainers)
{
    // Names no column, yet it is emptied below: clearing goes by the kind of control and not by
    // its binding.
    auto* tree = new TTreeComboBox(page2_);
    tree->SetText("01|北京");
    ASSERT_TRUE(readAll());
    // Starts at the form, so the controls are reached only through the tab control, its pages and
    // the group box.
    EXPECT_TRUE(TClientUtils::ClearControl(form_.get()));
    EXPECT_EQ(name_->text(), "");
    EXPECT_EQ(amount_->Value(), 0);
    // No entry is chosen at all, which is not the same as choosing the empty entry at index 2.
    EXPECT_EQ(kind_->currentIndex(), -1);
    EXPECT_EQ(date_->text(), "");
    EXPECT_TRUE(types_->CheckedTexts().isEmpty());
    EXPECT_FALSE(flag_->isChecked());
    EXPECT_EQ(money_->Value(), 0);
    EXPECT_EQ(memo_->toPlainText(), "");
    EXPECT_EQ(customer_->text(), "");
    EXPECT_EQ(tree->Text(), "");
    // Radio buttons and pickers are left as they are.
    EXPECT_TRUE(female_->isChecked());
    EXPECT_EQ(day_->date(), QDate(2026, 5, 6));
}

TEST_F(PanelBindingTest, InputValuesAsText)
{
    ASSERT_TRUE(readAll());
    // A number edit at 0 gives an empty text; the 3 set at the end gives "3".
    amount_->SetValue(0);
    // With "B" ticked too, the list gives "A;B;C;". Here each item is followed by a semicolon,
    // unlike the "A&B&C" saved to the column.
    types_->SetItemChecked(1, true);
    // The start picker gives its date without the 08:30 it holds, and a name that no control bears
    // gives an empty text.
    struct Case {
        const char* control;
        std::string value;
    } cases[] = {
        {"EditName", "甲"},
        {"EditAmount", ""},
        {"ComboKind", "重要"},
        {"EditDate", "2026-03-05"},
        {"ListTypes", "A;B;C;"},
        {"PickDay", "2026-05-06"},
        {"MemoText", "第一行"},
        {"EditCustomer", "上海东方贸易有限公司"},
        {"PickStart", "2026-04-01"},
        {"RadioMale", ""},
        {"NoSuchControl", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        EXPECT_EQ(TClientUtils::GetInputValue(form_.get(), c.control), c.value);
    }
    amount_->SetValue(3);
    EXPECT_EQ(TClientUtils::GetInputValue(form_.get(), "EditAmount"), "3");
}

} // namespace
