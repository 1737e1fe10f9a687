// The lookup edit against the real server: customers of Cust_Customer read through the real
// provider connection, the list shown offscreen.

#include "zaru/controls/controlhooks.h"
#include "zaru/controls/edits/kvbsuperedit.h"
#include "zaru/controls/edits/supereditdbfm.h"
#include "zaru/core/clientutils.h"
#include "zaru/core/tests/serversession.h"
#include "zaru/core/tests/tracingconnection.h"

#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include <memory>
#include <string>

namespace {

// The order matters to the tests that count rows: O'Neil 公司 is row 0, 李四商行 row 1, 张家口机械 row 2 and
// 张三贸易 row 3.
const std::string kCustomers = "select iCustomerNo, vReceiptNo, vCustomerName from Cust_Customer order by vCustomerName";

// Gives each test four customers and a shown form with the lookup edit focused. The edit queries
// through tracing_, whose log the tests read, while the setup goes through server_. The second
// line edit is there to take the focus away.
class LookupTest : public ServerTest {
 protected:
  LookupTest() : tracing_(connection_) {
    server_.exec("delete from Cust_Customer");
    server_.exec(
        "insert into Cust_Customer (vCustomerName, vReceiptNo, vOwner, bShare) values "
        "('张三贸易', 'KH100001', 'admin', 0), ('张家口机械', 'KH100002', 'admin', 0), "
        "('李四商行', 'KH200003', 'admin', 0), ('O''Neil 公司', 'KH300004', 'admin', 0)");
    SetBeepHook([] {});
    form_.resize(400, 300);
    edit_ = new TKVBSuperEdit(&form_);
    edit_->setGeometry(20, 20, 200, 24);
    other_ = new QLineEdit(&form_);
    other_->setGeometry(20, 200, 200, 24);
    edit_->SQLs = kCustomers;
    edit_->NoField = "iCustomerNo";
    edit_->CodeField = "vReceiptNo";
    edit_->ValueField = "vCustomerName";
    edit_->ConnectionEx = &tracing_;
    edit_->OnItemChange = [this](QObject*) { ++changes_; };
    form_.show();
    QApplication::setActiveWindow(&form_);
    // Focus takes effect only in an active window. A constructor cannot use ASSERT, which returns
    // from the function, hence EXPECT.
    EXPECT_TRUE(QTest::qWaitForWindowActive(&form_));
    edit_->setFocus();
  }
  // Both hooks are set globally and would otherwise stay in force for the next test.
  ~LookupTest() override {
    SetBeepHook({});
    TKVBSuperEdit::SetCheckAuthorityFunc({});
  }

  // Typed as an input method would: key events carrying the text, Chinese included.
  void type(const QString& text) {
    // The key code is unknown, so the edit has just the text to go by. One event pair is sent per
    // QChar, which suits characters of a single UTF-16 unit.
    for (const QChar c : text) {
      QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
      QApplication::sendEvent(edit_, &press);
      QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
      QApplication::sendEvent(edit_, &release);
    }
  }

  TSuperEditDBFm& list() { return *edit_->DropDownList(); }
  // Needs a dataset, so the list must have been opened at least once before.
  TDataSet& rows() { return *list().DataSet(); }
  std::vector<std::string> column(const char* name) {
    std::vector<std::string> values;
    // Walks the list's own cursor and leaves it past the last row, so the row that was current is
    // lost.
    for (rows().first(); !rows().eof(); rows().next()) values.push_back(rows().fieldByName(name).asString());
    return values;
  }
  int customerNo(const std::string& name) {
    // The name goes into the statement as it is, so a caller must double its quotes, as in
    // "O''Neil 公司".
    return static_cast<int>(scalar("select iCustomerNo from Cust_Customer where vCustomerName='" + name + "'").asInteger());
  }

  // Declared before form_ and so destroyed after it: edit_, a child of form_, points to this
  // connection until form_ deletes it.
  TracingConnection tracing_;
  QWidget form_;
  TKVBSuperEdit* edit_ = nullptr;
  QLineEdit* other_ = nullptr;
  int changes_ = 0;
};

}  // namespace

// Takes a filter text through its three outcomes: several matches only narrow the list, symbols
// send no query, and a single match is chosen at once.
TEST_F(LookupTest, TypingNarrowsTheListByTheValueAndChoosesASingleRow) {
  QTest::keyClick(edit_, Qt::Key_F4);
  ASSERT_TRUE(edit_->ListShown());
  EXPECT_TRUE(edit_->hasFocus()) << "typing stays in the edit";
  EXPECT_TRUE(list().windowFlags() & Qt::WindowDoesNotAcceptFocus);
  EXPECT_NE(list().windowType(), Qt::Popup) << "a pop-up would grab the keyboard";
  EXPECT_EQ(rows().recordCount(), 4);
  // The fixture sets no widths, so these are the defaults: 40 for the number, 180 for the value
  // and 50 for the code, which is neither.
  EXPECT_EQ(edit_->ColumnWidths[0], 40);
  EXPECT_EQ(edit_->ColumnWidths[1], 50);
  EXPECT_EQ(edit_->ColumnWidths[2], 180);
  EXPECT_EQ(list().pos(), edit_->mapToGlobal(QPoint(0, edit_->height())));

  // Drops the statement that opened the list, so the count below covers the typing alone.
  tracing_.statements.clear();
  type(QStringLiteral("张"));
  ASSERT_EQ(tracing_.statements.size(), 1u);
  EXPECT_EQ(tracing_.statements[0],
            "select iCustomerNo, vReceiptNo, vCustomerName from Cust_Customer where vCustomerName like '%张%' "
            "order by vCustomerName");
  EXPECT_EQ(column("vCustomerName"), (std::vector<std::string>{"张家口机械", "张三贸易"}));
  // Two rows match, so nothing is chosen and nobody is notified.
  EXPECT_EQ(changes_, 0);
  EXPECT_TRUE(edit_->GetValue().empty());

  edit_->clear();
  tracing_.statements.clear();
  type(QStringLiteral("#-"));
  EXPECT_TRUE(tracing_.statements.empty()) << "symbols ask nothing";
  // setText sends no key event, so it is F12 that starts this search. The quote is doubled on the
  // way: O'N is searched as O''N.
  edit_->setText(QStringLiteral("O'N"));
  QTest::keyClick(edit_, Qt::Key_F12);
  ASSERT_FALSE(tracing_.statements.empty());
  EXPECT_NE(tracing_.statements.back().find("like '%O''N%'"), std::string::npos);
  EXPECT_EQ(edit_->text(), QStringLiteral("O'Neil 公司")) << "one row is chosen without Enter";
  EXPECT_EQ(edit_->GetNo(), std::to_string(customerNo("O''Neil 公司")));
  EXPECT_EQ(edit_->GetCode(), "KH300004");
  EXPECT_EQ(changes_, 1);
}

// Nothing starts the deferred refresh; made by hand it refilters only while its text is still the
// list's filter text, and frees itself.
TEST_F(LookupTest, ADeferredRefreshFiltersOnlyWhileItsTextIsStillTheListsFilterText) {
  QTest::keyClick(edit_, Qt::Key_F4);
  ASSERT_EQ(rows().recordCount(), 4);
  // Sets the text without a query, so the four rows stay and any statement logged later comes from
  // the thread object.
  list().SetFilterText(QStringLiteral("李"));
  tracing_.statements.clear();
  QPointer<TRefreshDataThread> stale = new TRefreshDataThread(&list(), QStringLiteral("张"));
  stale->Execute();
  // Waiting runs the event loop, which the queued refilter and the deletion both need. The pointer
  // turns null at the deletion, by which time the refilter has had its turn.
  ASSERT_TRUE(QTest::qWaitFor([&] { return stale.isNull(); }, 5000));
  EXPECT_TRUE(tracing_.statements.empty()) << "the list has moved on to another text";
  EXPECT_EQ(rows().recordCount(), 4);

  list().SetFilterText(QStringLiteral("张"));
  QPointer<TRefreshDataThread> current = new TRefreshDataThread(&list(), QStringLiteral("张"));
  current->Execute();
  ASSERT_TRUE(QTest::qWaitFor([&] { return current.isNull(); }, 5000));
  // The text still matches this time, so exactly one filter statement is sent.
  ASSERT_EQ(tracing_.statements.size(), 1u);
  EXPECT_EQ(column("vCustomerName"), (std::vector<std::string>{"张家口机械", "张三贸易"}));
  EXPECT_EQ(list().FilterText(), QStringLiteral("张"));
}

TEST_F(LookupTest, DigitsSearchTheCodeFromSixCharactersOnAndTheNumberBelow) {
  QTest::keyClick(edit_, Qt::Key_F4);
  tracing_.statements.clear();
  type(QStringLiteral("200003"));
  // Only the last statement is checked, because the texts typed on the way have fewer than six
  // digits and do not search the code.
  EXPECT_NE(tracing_.statements.back().find("where vReceiptNo like '%200003%'"), std::string::npos);
  EXPECT_EQ(edit_->GetValue(), "李四商行");
  EXPECT_EQ(edit_->GetCode(), "KH200003");

  edit_->clear();
  // The insert gives no number, so it is read back from the server. The check below relies on it
  // having fewer than six digits.
  const std::string number = std::to_string(customerNo("张三贸易"));
  tracing_.statements.clear();
  type(QString::fromStdString(number));
  EXPECT_NE(tracing_.statements.back().find("where iCustomerNo like '%" + number + "%'"), std::string::npos);
}

TEST_F(LookupTest, EnterEscapeAndTheArrowsWorkOnTheList) {
  QTest::keyClick(edit_, Qt::Key_Return);
  ASSERT_TRUE(edit_->ListShown()) << "Enter drops the list down when it is hidden";
  // The cursor goes from row 0 to 1, to 2 and back to 1, which is 李四商行.
  QTest::keyClick(edit_, Qt::Key_Down);
  QTest::keyClick(edit_, Qt::Key_Down);
  QTest::keyClick(edit_, Qt::Key_Up);
  QTest::keyClick(edit_, Qt::Key_Return);
  EXPECT_FALSE(edit_->ListShown());
  EXPECT_EQ(edit_->text(), QStringLiteral("李四商行")) << "the second row in name order";
  EXPECT_EQ(changes_, 1);

  QTest::keyClick(edit_, Qt::Key_F4);
  QTest::keyClick(edit_, Qt::Key_Escape);
  EXPECT_FALSE(edit_->ListShown());
  EXPECT_TRUE(edit_->text().isEmpty());
  EXPECT_TRUE(edit_->GetNo().empty());
  // Escape drops the choice made above, and that counts as a second change.
  EXPECT_EQ(changes_, 2);
}

TEST_F(LookupTest, AClickChoosesThePaintedRowAndBelowTheRowsNothing) {
  QTest::keyClick(edit_, Qt::Key_F4);
  QWidget* image = list().ScrollBox()->widget();
  // y is 4 * 16 + 3 = 67, which is row 4, while the four customers fill rows 0 to 3.
  QTest::mouseClick(image, Qt::LeftButton, {}, QPoint(5, 4 * TSuperEditDBFm::RowHeight + 3));
  EXPECT_TRUE(edit_->ListShown());
  EXPECT_TRUE(edit_->GetNo().empty());
  EXPECT_EQ(changes_, 0);
  // The right button on row 2 must do nothing; the left button at the same point then chooses the
  // row.
  QTest::mouseClick(image, Qt::RightButton, {}, QPoint(5, 2 * TSuperEditDBFm::RowHeight + 3));
  EXPECT_TRUE(edit_->GetNo().empty());
  QTest::mouseClick(image, Qt::LeftButton, {}, QPoint(5, 2 * TSuperEditDBFm::RowHeight + 3));
  EXPECT_FALSE(edit_->ListShown());
  EXPECT_EQ(edit_->GetValue(), "张家口机械");
  EXPECT_EQ(changes_, 1);
}

TEST_F(LookupTest, TheChosenRowIsPaintedWhiteOnBlueAndAClosedListSaysSo) {
  // With every width set, no default is filled in.
  edit_->ColumnWidths = {40, 60, 180};
  QTest::keyClick(edit_, Qt::Key_F4);
  QTest::keyClick(edit_, Qt::Key_Down);
  // A copy, so it keeps the painted state after the list is closed below.
  const QImage image = list().Image();
  EXPECT_EQ(image.height(), 4 * TSuperEditDBFm::RowHeight);
  // Down moved the cursor to row 1, which starts at y 16. Cell text begins two pixels in, so x 1
  // shows pure background.
  EXPECT_EQ(image.pixelColor(1, TSuperEditDBFm::RowHeight + 1), QColor(Qt::blue));
  EXPECT_NE(image.pixelColor(1, 1), QColor(Qt::blue));
  EXPECT_EQ(list().ScrollBox()->widget()->toolTip(), QStringLiteral("按F12可以进行查找"));
  // F4 on a shown list hides it.
  QTest::keyClick(edit_, Qt::Key_F4);
  EXPECT_FALSE(edit_->ListShown());
  EXPECT_FALSE(rows().active()) << "hiding the list closes its rows";
}

TEST_F(LookupTest, SetCodeNoAndValueChooseExactlyAndTellOnlyAChange) {
  // The list has not been dropped down here; setting a code opens the rows by itself.
  edit_->SetCode("KH100002");
  EXPECT_EQ(edit_->text(), QStringLiteral("张家口机械"));
  EXPECT_EQ(edit_->GetNo(), std::to_string(customerNo("张家口机械")));
  EXPECT_EQ(changes_, 1);
  edit_->SetNo(std::to_string(customerNo("张家口机械")));
  EXPECT_EQ(changes_, 1) << "the same row again changes nothing";
  // This is the start of both KH100001 and KH100002, so a partial search would have found rows.
  edit_->SetCode("KH10000");
  EXPECT_TRUE(edit_->GetCode().empty()) << "no partial match";
  EXPECT_EQ(edit_->text(), QStringLiteral("张家口机械")) << "a code not found leaves the text";
  edit_->SetValue("李四商行");
  EXPECT_EQ(edit_->GetCode(), "KH200003");
  // One more than before: the code that was not found told nobody, and the new value told once.
  EXPECT_EQ(changes_, 2);

  edit_->SetNo("");
  EXPECT_TRUE(edit_->GetValue().empty()) << "an empty number is 0, which no customer has yet";
  server_.exec("insert into Cust_Customer (iCustomerNo, vCustomerName, vOwner) values (0, '零号客户', 'admin')");
  // The customer was inserted past the edit, so rows that are already open do not hold it until
  // they are read again.
  edit_->RefreshData();
  edit_->SetNo("");
  EXPECT_EQ(edit_->GetValue(), "零号客户");
  EXPECT_EQ(edit_->GetNo(), "0");

  // A value lookup without number or code keeps a value it does not find.
  edit_->NoField.clear();
  edit_->CodeField.clear();
  edit_->SetValue("别的公司");
  EXPECT_EQ(edit_->text(), QStringLiteral("别的公司"));
  EXPECT_EQ(edit_->GetValue(), "别的公司");

  edit_->Clear();
  EXPECT_TRUE(edit_->text().isEmpty());
  EXPECT_TRUE(edit_->GetValue().empty());
}

TEST_F(LookupTest, LeavingWithATextNotChosenEmptiesIt) {
  edit_->SetCode("KH100001");
  // Drops the notification from SetCode, so that only those from the focus changes are counted.
  changes_ = 0;
  other_->setFocus();
  EXPECT_EQ(edit_->text(), QStringLiteral("张三贸易")) << "a chosen text stays";
  EXPECT_EQ(changes_, 0);
  edit_->setFocus();
  // The typed letter makes the text differ from the chosen one, so leaving the edit now empties
  // text and number and notifies once.
  type(QStringLiteral("x"));
  other_->setFocus();
  EXPECT_TRUE(edit_->text().isEmpty());
  EXPECT_TRUE(edit_->GetNo().empty());
  EXPECT_EQ(changes_, 1);
}

TEST_F(LookupTest, ALongListIsNarrowedOnlyByF12) {
  std::string values;
  // Names run from 客户0 to 客户599. With the four from the fixture that makes 604 rows, above the
  // typing limit of 500.
  for (int i = 0; i < 600; ++i)
    values += (i ? ",('" : "('") + std::string("客户") + std::to_string(i) + "', 'admin')";
  server_.exec("insert into Cust_Customer (vCustomerName, vOwner) values " + values);
  QTest::keyClick(edit_, Qt::Key_F4);
  ASSERT_EQ(rows().recordCount(), 604);
  tracing_.statements.clear();
  type(QStringLiteral("客户59"));
  EXPECT_TRUE(tracing_.statements.empty());
  EXPECT_EQ(rows().recordCount(), 604);
  QTest::keyClick(edit_, Qt::Key_F12);
  ASSERT_EQ(tracing_.statements.size(), 1u);
  // 客户59 itself and 客户590 to 客户599 make 11.
  EXPECT_EQ(rows().recordCount(), 11);
  // Eleven rows are under the limit, so this key filters at once; 客户599 is the single match and is
  // chosen.
  type(QStringLiteral("9"));
  EXPECT_EQ(edit_->text(), QStringLiteral("客户599")) << "a short list narrows while typing again";
}

TEST_F(LookupTest, TheRightsConditionJoinsOnlyCustomerLookupsAndAFailureShowsNoRows) {
  const std::string condition = TClientUtils::GetAuthorityString(connection_);
  ASSERT_FALSE(condition.empty());
  struct Case {
    bool installed, autoCheck;
    const char* noField;
    bool joined;
  };
  // The first three cases each miss one requirement: no function installed, the check turned off,
  // or a field name in another case. The last meets all three.
  for (const Case& c : {Case{false, true, "iCustomerNo", false}, Case{true, false, "iCustomerNo", false},
                        Case{true, true, "icustomerno", false}, Case{true, true, "iCustomerNo", true}}) {
    // What the function returns does not matter here; the joined condition comes from
    // GetAuthorityString.
    TKVBSuperEdit::SetCheckAuthorityFunc(c.installed ? TKVBSuperEdit::TCheckAuthorityFunc([] { return "x"; })
                                                     : nullptr);
    edit_->AutoCheckAuthority = c.autoCheck;
    edit_->NoField = c.noField;
    EXPECT_EQ(list().BuildSQL(kCustomers),
              c.joined ? "select iCustomerNo, vReceiptNo, vCustomerName from Cust_Customer where " + condition +
                             " order by vCustomerName"
                       : kCustomers)
        << c.installed << c.autoCheck << c.noField;
  }

  login("sales", "sales");
  // The last case left the function installed and the check turned on, so the condition applies to
  // the queries below.
  edit_->NoField = "iCustomerNo";
  server_.exec("update Cust_Customer set vOwner='sales'");
  // One of the four customers goes to another owner, which leaves three for this user.
  server_.exec("update Cust_Customer set vOwner='manager' where vCustomerName='李四商行'");
  QTest::keyClick(edit_, Qt::Key_F4);
  EXPECT_EQ(column("vCustomerName"), (std::vector<std::string>{"O'Neil 公司", "张家口机械", "张三贸易"}))
      << "the other owner's customer is not listed";
  // Hides the list, so that the next F4 opens it with the new statement.
  QTest::keyClick(edit_, Qt::Key_F4);

  // A statement that fails under the condition shows no rows rather than all of them.
  edit_->SQLs = "select iUserNo as iCustomerNo, vName from Sys_SystemUser";
  // The alias keeps iCustomerNo as the number field, so the customer condition is still added, and
  // it makes the statement fail on this table.
  edit_->ValueField = "vName";
  QTest::keyClick(edit_, Qt::Key_F4);
  EXPECT_FALSE(rows().active());
  // Typing refills the rows by another path than F4, and that path must leave them closed too.
  type(QStringLiteral("a"));
  EXPECT_FALSE(rows().active());
  try {
    edit_->SetCode("1");
    FAIL() << "SetCode opens the rows and must report that it cannot";
  } catch (const ELookupOpenError& e) {
    // The message holds the statement as it was sent, with the condition in it.
    EXPECT_EQ(std::string(e.what()), "无法打开数据集" + list().BuildSQL(edit_->SQLs));
  }
  TKVBSuperEdit::SetCheckAuthorityFunc({});
  // The list is still shown although its rows are closed, so the first F4 hides it and the second
  // opens it again.
  QTest::keyClick(edit_, Qt::Key_F4);
  QTest::keyClick(edit_, Qt::Key_F4);
  EXPECT_TRUE(rows().active()) << "without the condition the statement works";
}

TEST_F(LookupTest, TheButtonBarShowsTheButtonsAskedForAndTheirHandlers) {
  edit_->HasAddButton = false;
  edit_->HasSearchButton = false;
  int searched = 0;
  // The edit has no search handler of its own, so the shared one must run, with the edit as
  // sender.
  TKVBSuperEdit::SetDefaultOnSearchButtonClick([&](QObject* sender) {
    EXPECT_EQ(sender, edit_);
    ++searched;
  });
  QTest::keyClick(edit_, Qt::Key_F4);
  EXPECT_FALSE(list().AddButton()->isVisible());
  EXPECT_TRUE(list().ClearButton()->isVisible());
  EXPECT_EQ(list().ClearButton()->width(), list().RefreshButton()->width());
  // Two equal buttons fill the bar; two pixels are allowed for rounding.
  EXPECT_GE(list().ClearButton()->width() * 2, list().ButtonBar()->width() - 2);
  // click() works on a hidden button as well, so the handler can be tried while the button is not
  // shown.
  list().SearchButton()->click();
  EXPECT_EQ(searched, 1);
  EXPECT_FALSE(edit_->ListShown());
  // The handler refers to a local variable and is shared by all lookup edits, so it must not
  // outlast this test.
  TKVBSuperEdit::SetDefaultOnSearchButtonClick({});

  edit_->SetCode("KH100001");
  changes_ = 0;
  QTest::keyClick(edit_, Qt::Key_F4);
  // No handler is installed for emptying, so the edit drops its choice itself and notifies once.
  list().ClearButton()->click();
  EXPECT_TRUE(edit_->text().isEmpty());
  EXPECT_TRUE(edit_->GetCode().empty());
  EXPECT_EQ(changes_, 1);

  edit_->HasClearButton = false;
  edit_->HasRefreshButton = false;
  // Emptying left the list open, so this F4 hides it and the next one shows it with the new flags.
  // All four buttons are off by then.
  QTest::keyClick(edit_, Qt::Key_F4);
  QTest::keyClick(edit_, Qt::Key_F4);
  EXPECT_FALSE(list().ButtonBar()->isVisible());
}
