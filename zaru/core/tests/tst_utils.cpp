// TUtils: amounts, lists, the scrambler, record parameters, the rights text, keyboard navigation
// in a form, links for the desktop, and what it reads from the context and the server.

#include "zaru/core/utils.h"

#include "platform/dataset/clientdataset.h"
#include "platform/text/encoding.h"
#include "platform/text/stringlist.h"
#include "zaru/core/global.h"
#include "zaru/core/tests/serversession.h"
#include "zaru/core/tests/testapp.h"
#include "zaru/core/tests/urlcatcher.h"

#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>

#include <set>
#include <stdexcept>

namespace {

// From the first digit on, each place is spelled with its unit, zeros included, and the sign is
// dropped. So 100 reads 壹佰零拾零元零角零分, where CurrencyToCapitalization2 would shorten it.
TEST(Utils, PlainCapitalNumerals) {
  const struct {
    double value;
    const char* expected;
  } cases[] = {
      {1234.5, "壹仟贰佰叁拾肆元伍角零分"},
      {100, "壹佰零拾零元零角零分"},
      {0, "零元零角零分"},
      {-5.5, "伍元伍角零分"},
      {10000, "壹万零仟零佰零拾零元零角零分"},
      {100000000, "壹亿零仟零佰零拾零万零仟零佰零拾零元零角零分"},
      {0.995, "零元玖角玖分"},  // 0.99499999…
      {0.999, "壹元零角零分"},
      {99999999999.99, "玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分"},
  };
  for (const auto& c : cases) EXPECT_EQ(TUtils::CurrencyToCapitalization(c.value), c.expected) << c.value;
  // Twelve integer places would lose the first one: refused instead.
  for (double v : {1e11, -1e11, 99999999999.999, 1e20})
    EXPECT_THROW(TUtils::CurrencyToCapitalization(v), std::invalid_argument) << v;
  EXPECT_EQ(TUtils::GetCaps(7), "柒");
}

TEST(Utils, ListsAndNumbersFromText) {
  EXPECT_GT(TUtils::ItemInStr("ab", "x,AB,y"), 0);
  // The result is the item's position in the list counted from 1: AB begins at the third character
  // of "x,AB,y". Case is ignored, but "a" does not match inside "ab".
  EXPECT_EQ(TUtils::ItemInStr("ab", "x,AB,y"), 3);
  EXPECT_EQ(TUtils::ItemInStr("a", "ab"), 0);
  // An empty item is found between two neighbouring commas.
  EXPECT_EQ(TUtils::ItemInStr("", "a,,b"), 3);

  const struct {
    const char* text;
    std::vector<std::string> pieces;
  } splits[] = {
      {"a;;b", {"a", "", "b"}},
      {"a;b;", {"a", "b", ""}},
      {"", {""}},
      {"客户;供应商", {"客户", "供应商"}},
  };
  // The list is reused for all rows, so a split that failed to clear it would show the pieces of
  // the row before.
  TStringList list{"old"};
  for (const auto& s : splits) {
    TUtils::StrSplit(s.text, ';', list);
    EXPECT_EQ(list.strings(), s.pieces) << s.text;
  }
  // After a separator the rest is cut to 10000 characters.
  std::string chinese;
  for (int i = 0; i < 10005; ++i) chinese += "字";
  TUtils::StrSplit("x;" + chinese, ';', list);
  ASSERT_EQ(list.count(), 2u);
  EXPECT_EQ(list[1].size(), 10000u * 3);

  EXPECT_EQ(TUtils::ExtStrToInt(""), 0);
  EXPECT_EQ(TUtils::ExtStrToInt("12a"), 0);
  EXPECT_EQ(TUtils::ExtStrToInt(" -12 "), -12);
  EXPECT_EQ(TUtils::ExtStrToFloat(""), 0);
  EXPECT_EQ(TUtils::ExtStrToFloat("1.5"), 1.5);
  // Unlike ExtStrToInt, which turns bad text into 0, this one forgives only the empty string.
  EXPECT_THROW(TUtils::ExtStrToFloat("1,5"), std::invalid_argument);
}

TEST(Scrambler, RoundTripsWithAndWithoutKey) {
  std::string longText;
  // Long enough for the running sum to wrap many times and for the key to be cycled through again
  // and again, with one-byte and multibyte characters mixed.
  for (int i = 0; i < 500; ++i) longText += "服务器 192.168.0." + std::to_string(i) + ";";
  for (const std::string& text : {std::string(), std::string("127.0.0.1:20800"), std::string("北京市海淀区"), longText})
    for (const std::string& key : {std::string(), std::string("k"), std::string("密钥key")}) {
      const std::string scrambled = TUtils::EncryptString(text, key);
      // Two digits for the seed and two for each GB18030 byte, so an empty text still gives two
      // digits.
      EXPECT_EQ(scrambled.size(), 2 + 2 * tarvix::text::toGb18030(text).size());
      EXPECT_EQ(scrambled.find_first_not_of("0123456789ABCDEF"), std::string::npos);
      EXPECT_EQ(TUtils::UnEncryptString(scrambled, key), text) << text.substr(0, 20) << " / " << key;
    }
}

TEST(Scrambler, FixedSeedVectorsAndFreshSeeds) {
  // Worked by hand over the GB18030 bytes: 中 is D6 D0.
  EXPECT_EQ(TUtils::EncryptString("ab", "", 0x10), "100B17");
  // Seed 254 plus D6 (214) is 468, which is 213 modulo 255, and xor with k gives BE. The third
  // byte is xored with k again, because the key has only two bytes.
  EXPECT_EQ(TUtils::EncryptString("中a", "k1", 0xFE), "FEBEBE4B");
  EXPECT_EQ(TUtils::UnEncryptString("FEBEBE4B", "k1"), "中a");
  // A seed with nothing after it is the empty text.
  EXPECT_EQ(TUtils::UnEncryptString("7F", "k1"), "");
  // The seed changes from call to call.
  std::set<std::string> seen;
  // Seeds are drawn from 256 values and may repeat, so the test asks for more than one distinct
  // result and not for eight.
  for (int i = 0; i < 8; ++i) seen.insert(TUtils::EncryptString("password", "k"));
  EXPECT_GT(seen.size(), 1u);
}

TEST(Scrambler, BadInputIsRefused) {
  EXPECT_THROW(TUtils::UnEncryptString("10XY", ""), std::invalid_argument);
  EXPECT_THROW(TUtils::UnEncryptString("100", ""), std::invalid_argument);
  // The length is given because a plain literal would end at the zero byte and the test would see
  // only "a".
  EXPECT_THROW(TUtils::EncryptString(std::string("a\0b", 3), ""), std::invalid_argument);
  EXPECT_EQ(TUtils::UnEncryptString("", "k"), "");
}

TEST(Utils, ParamListTakesNumericFieldsOnly) {
  TClientDataSet data;
  data.fieldDefs() = {
      {"iNo", tarvix::FieldType::Integer},  {"vName", tarvix::FieldType::String, 20},
      {"nAmount", tarvix::FieldType::Float}, {"mPrice", tarvix::FieldType::Currency},
      {"bShare", tarvix::FieldType::Boolean}, {"iBig", tarvix::FieldType::LargeInt},
  };
  data.createDataSet();
  // The two nulls stand in numeric fields and must appear as 0, while the string and boolean
  // fields are left out.
  data.appendRecord({7, "客户", nullptr, 2.5, true, nullptr});
  EXPECT_EQ(TUtils::GetParamList(&data), "iNo=7;nAmount=0;mPrice=2.5;iBig=0;");
  const auto captions = TUtils::GetFieldCaptions(&data);
  EXPECT_EQ(captions->text(), "iNo=iNo\r\nvName=vName\r\nnAmount=nAmount\r\nmPrice=mPrice\r\nbShare=bShare\r\niBig=iBig\r\n");
}

TEST(Utils, AuthorityTextQuotesTheUser) {
  // The user code is a variable shared by the whole process, so it is put back at the end for the
  // tests that follow.
  const std::string savedCode = szUserCode;
  szUserCode = "o'neil";
  TGlobal::GetInstance()->Group = "A0B'";
  EXPECT_EQ(TUtils::GetAuthorityString(),
            " ((1=1)  or (vOwner='o''neil')  or charindex(',o''neil,',vAllowedUsers )>0   or "
            "dbo.intersectstr(vAllowedGroups,'A0B''' )>0   or dbo.DepControl( vOwner,'o''neil' ) >0 )");
  szUserCode = savedCode;
  // Drops the instance together with the group set above.
  TGlobal::ReleaseInstance();
}

// A form with three line edits and a button. They are created in the order in which the focus
// should walk, and the form owns them as their parent.
class FormKeys : public ::testing::Test {
 protected:
  FormKeys() {
    auto* layout = new QVBoxLayout(&form);
    for (QLineEdit** e : {&first, &second, &third}) {
      *e = new QLineEdit(&form);
      layout->addWidget(*e);
    }
    button = new QPushButton("确定", &form);
    layout->addWidget(button);
    second->setText("abcdef");
    // Cuts the text to "abcd", so the cursor can stand at 4 at most.
    second->setMaxLength(4);
    third->setText("xyz");
    form.show();
  }
  QApplication& app = TestApp();  // before any widget
  QWidget form;
  QLineEdit *first = nullptr, *second = nullptr, *third = nullptr;
  QPushButton* button = nullptr;
};

TEST_F(FormKeys, EnterAndArrowsWalkTheFocusChain) {
  first->setFocus();
  std::uint16_t key = 13;
  TUtils::FormKeyDown(&form, key);
  EXPECT_EQ(key, 0);
  // Asks the form for its focus widget and not the application, so the test does not depend on the
  // window being active.
  EXPECT_EQ(form.focusWidget(), second);

  third->setFocus();
  key = 37;
  TUtils::FormKeyDown(&form, key);
  // Arrow keys stay in the variable, whereas Enter is set to 0 to mark it as handled.
  EXPECT_EQ(key, 37);
  EXPECT_EQ(form.focusWidget(), second);
  EXPECT_EQ(second->cursorPosition(), 3);  // its maximum length less one

  // The cursor stands at the end of the text, but FormKeyDown does not look at it: the arrow
  // leaves the field from any position.
  second->setCursorPosition(4);
  key = 39;
  TUtils::FormKeyDown(&form, key);
  EXPECT_EQ(key, 39);
  EXPECT_EQ(form.focusWidget(), third);
  EXPECT_EQ(third->cursorPosition(), 0);

  key = 13;
  TUtils::FormKeyDown(&form, key);
  EXPECT_EQ(form.focusWidget(), button);
  // Any other key must change neither the variable nor the focus.
  key = 65;
  TUtils::FormKeyDown(&form, key);
  EXPECT_EQ(key, 65);
  EXPECT_EQ(form.focusWidget(), button);
}

// What the context and the database answer: users, roles, combo-box rows and the own company.
TEST_F(ServerTest, UtilsReadTheContextAndTheDatabase) {
  TStringList items{"old"};
  TUtils::GetAllGroups(items);
  // Each entry is the first column of the group dataset followed by the second in brackets.
  EXPECT_EQ(items.strings(), (std::vector<std::string>{"1(A0)", "2(B0)", "3(B1)"}));
  TUtils::GetAllUsers(items);
  EXPECT_EQ(items.strings(), (std::vector<std::string>{"admin", "manager", "sales"}));
  TUtils::SetComboboxItemsSQL("select vPhoneKind from Dic_PhoneKind order by iNo", items);
  EXPECT_EQ(items.strings(), (std::vector<std::string>{"座机", "手机", "传真"}));
  EXPECT_EQ(TUtils::GetConnectionInterface(), connection_);
  EXPECT_EQ(TUtils::GetCurrentUserCode(), "admin");
  EXPECT_EQ(TUtils::GetCurrentUser(), "系统管理员");
  EXPECT_EQ(TUtils::GetCurrentUserID(), 1);
  EXPECT_EQ(TUtils::GetUserGroups(), "A0");
  EXPECT_EQ(TUtils::GetCurrentUserDepartment(), "总经办");

  EXPECT_EQ(TUtils::GetMyCompanyNo(), 0);
  server_.exec("update Sys_Options set vKeyValue = '7x' where vKeyName = 'CompanyCustomerNo'");
  // Without the refresh the cached number would still be read and nothing would be thrown.
  TSystemOptions::Refresh();
  EXPECT_THROW(TUtils::GetMyCompanyNo(), std::invalid_argument);
}

TEST(Utils, LinksAndHelpGoToTheDesktop) {
  TestApp();
  UrlCatcher catcher;
  for (const char* scheme : {"http", "file"}) QDesktopServices::setUrlHandler(scheme, &catcher, "open");
  TUtils::OpenURL("http://example.com/a?b=1");
  // A visible window with the help title, which OpenHelp must close before it opens the file.
  QWidget help;
  help.setWindowTitle("帮助");
  help.show();
  EXPECT_TRUE(TUtils::OpenHelp(nullptr, "帮助", "/opt/tarvix/help/index.html"));
  EXPECT_FALSE(help.isVisible());
  // The handlers refer to catcher, so they are removed before it goes out of scope, and ahead of
  // the ASSERT, which may leave the test early.
  for (const char* scheme : {"http", "file"}) QDesktopServices::unsetUrlHandler(scheme);
  ASSERT_EQ(catcher.urls.size(), 2u);
  EXPECT_EQ(catcher.urls[0].toString(), "http://example.com/a?b=1");
  EXPECT_EQ(catcher.urls[1].toLocalFile(), "/opt/tarvix/help/index.html");
}

}  // namespace

