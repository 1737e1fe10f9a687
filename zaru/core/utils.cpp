/*
 * Answers questions about the session and the machine, converts amounts, lists and records to
 * text, and handles keys, input boxes and links for forms. The session part reads process-wide
 * variables and the TGlobal instance, and options come from the TSystemOptions cache, so results
 * follow whatever these hold at the time of the call. The scrambler is a pair: EncryptString puts
 * its seed in front of the text, and UnEncryptString needs that seed and the same key to undo the
 * chain byte by byte.
 */
#include "zaru/core/utils.h"
#include "zaru/core/capitalnumerals.h"

#include "platform/dataset/clientdataset.h"
#include "platform/sysinfo/sysinfo.h"
#include "platform/text/datetime.h"
#include "platform/text/encoding.h"
#include "platform/text/format.h"
#include "platform/text/sqlquote.h"
#include "platform/text/stringlist.h"
#include "zaru/core/dialogs.h"
#include "zaru/core/expr/exprtext.h"
#include "zaru/core/global.h"
#include "zaru/core/systemoptions.h"

#include <QApplication>
#include <QDesktopServices>
#include <QLineEdit>
#include <QUrl>
#include <QWidget>

#include <random>
#include <stdexcept>

namespace {


// The key bytes the scrambler cycles through; an empty key means "z" for every byte.
std::string scramblerKey(const std::string& Key) { return Key.empty() ? std::string("z") : tarvix::text::toGb18030(Key); }

// Each thread seeds its own generator once, so no lock is needed. The distribution works on int
// because the standard does not allow it a byte type.
std::uint8_t randomSeed() {
  thread_local std::mt19937 generator{std::random_device{}()};
  return static_cast<std::uint8_t>(std::uniform_int_distribution<int>(0, 255)(generator));
}

// Only the low four bits count, so a caller can pass a whole byte to get its second digit.
char hexDigit(unsigned v) { return "0123456789ABCDEF"[v & 0xF]; }

// Takes lower case too, although hexDigit writes only capitals; -1 marks a character that is no
// hex digit.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The next widget in the focus chain of Form that takes the focus by keyboard.
QWidget* focusNeighbour(QWidget* Form, bool forward) {
  QWidget* start = Form->focusWidget() ? Form->focusWidget() : Form;
  QWidget* w = start;
  // The focus chain is a ring, so the walk ends when it comes back to the start. The candidate is
  // tested before the loop condition: if the focused widget is the only one that qualifies, it is
  // returned itself. Only when none qualifies is the result null.
  do {
    w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
    if (w && w != Form && Form->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() &&
        w->isVisibleTo(Form))
      return w;
  } while (w && w != start);
  return nullptr;
}

}  // namespace

IConnection* TUtils::GetConnectionInterface() { return TGlobal::GetInstance()->GetConnection(); }

// Name, number and code of the user come from variables outside TGlobal; department and groups
// come from its instance.
std::string TUtils::GetCurrentUser() { return UserNameVar; }

std::int32_t TUtils::GetCurrentUserID() { return UserNoVar; }

std::string TUtils::GetCurrentUserCode() { return szUserCode; }

std::string TUtils::GetCurrentUserDepartment() { return TGlobal::GetInstance()->Department; }

std::string TUtils::GetUserGroups() { return TGlobal::GetInstance()->Group; }

void TUtils::GetAllGroups(TStringList& Items) {
  Items.clear();
  TClientDataSet* groups = TGlobal::GetInstance()->GetGroupDataset(false);
  // Columns are taken by position, so the order of columns in the group dataset decides what is
  // shown outside and inside the brackets. The loop leaves the dataset at its end.
  for (groups->first(); !groups->eof(); groups->next())
    Items.add(groups->field(0).asString() + "(" + groups->field(1).asString() + ")");
}

void TUtils::GetAllUsers(TStringList& Items) {
  Items.clear();
  TClientDataSet* users = TGlobal::GetInstance()->GetUserDataset(false);
  for (users->first(); !users->eof(); users->next()) Items.add(users->fieldByName("vUserName").asString());
}

std::string TUtils::GetDatabaseName() { return {}; }

std::string TUtils::GetTransDate() { return tarvix::text::formatDate(tarvix::text::today()); }

// A missing or blank option counts as 0, but text that is no integer, such as "7x", throws. A
// change in the database shows only after TSystemOptions::Refresh.
std::int32_t TUtils::GetMyCompanyNo() {
  return exprtext::StrToInt(TSystemOptions::GetOptionValue("CompanyCustomerNo", "0"));
}

std::string TUtils::GetStationName() { return tarvix::sysinfo::computerName(); }

std::string TUtils::GetUserComputerName() { return tarvix::sysinfo::computerName(); }

std::string TUtils::GetTempDir() { return tarvix::sysinfo::tempFolder(); }

std::string TUtils::GetWindowsDir() { return {}; }

// Takes the last physical address, while GetUserMac takes the first permanent one, so the two can
// differ on one machine.
std::string TUtils::GetUserMacAddress() { return tarvix::sysinfo::NetworkAdapters().lastPhysicalAddress(); }

std::string TUtils::GetUserMac() { return tarvix::sysinfo::NetworkAdapters().firstPermanentAddress(); }

std::string TUtils::GetUserHDSerial() { return tarvix::sysinfo::volumeSerial("/"); }

// The range is checked because Digit is used directly as an array index.
std::string TUtils::GetCaps(std::int32_t Digit) {
  if (Digit < 0 || Digit > 9) throw std::invalid_argument("'" + std::to_string(Digit) + "' 不是一位数字");
  return kCapitalNumerals[Digit];
}

std::string TUtils::CurrencyToCapitalization(double Value) {
  // 11 integer places and 2 decimals, right-aligned, blanks on the left.
  const std::string digits = [&] {
    std::string text = tarvix::text::formatFixed(Value, 2, false);
    if (!text.empty() && text.front() == '-') text.erase(0, 1);
    // Refuses text that is no plain number, such as infinity, and more than 13 digits without the
    // point. The check must come before the padding below, where 13 minus a larger size would wrap
    // round to a huge count.
    if (text.find_first_not_of("0123456789.") != std::string::npos || text.size() - 1 > 13)
      throw std::invalid_argument("'" + text + "' 超出了大写金额的范围");
    text.erase(text.find('.'), 1);
    // 1234.5 becomes "1234.50", then "123450", and gets seven blanks in front, so that its last
    // digit always falls on 分.
    return std::string(13 - text.size(), ' ') + text;
  }();
  // The unit of each place, from the first to the last.
  static constexpr const char* kUnits[] = {"佰", "拾", "亿", "仟", "佰", "拾", "万",
                                           "仟", "佰", "拾", "元", "角", "分"};
  std::string result;
  // Blanks are skipped together with their units, zeros are not: 1234.5 starts at the eighth
  // place, 仟, and ends with 零分.
  for (std::size_t p = 0; p < 13; ++p)
    if (digits[p] != ' ') result += std::string(kCapitalNumerals[digits[p] - '0']) + kUnits[p];
  return result;
}

std::int32_t TUtils::ExtStrToInt(const std::string& S) { return exprtext::StrToIntDef(S, 0); }

double TUtils::ExtStrToFloat(const std::string& S) { return S.empty() ? 0 : exprtext::StrToFloat(S); }

std::int32_t TUtils::ItemInStr(const std::string& Item, const std::string& List) {
  // Commas around both texts make only whole items match, the first and last included. The comma
  // added before List shifts everything by one, so the offset of the found comma plus 1 is the
  // item's own position in List, counted in bytes from 1.
  const std::size_t at = exprtext::UpperCase("," + List + ",").find(exprtext::UpperCase("," + Item + ","));
  return at == std::string::npos ? 0 : static_cast<std::int32_t>(at) + 1;
}

// S must not refer to an item of List, because the list is cleared before S is read.
void TUtils::StrSplit(const std::string& S, char Separator, TStringList& List) {
  List.clear();
  std::string rest = S;
  for (std::size_t at = rest.find(Separator); at != std::string::npos; at = rest.find(Separator)) {
    List.add(rest.substr(0, at));
    // The remainder is cut after each separator, counted in characters so that none is split. The
    // first piece is never cut, nor is a text without a separator.
    rest = exprtext::CopyChars(std::string_view(rest).substr(at + 1), 1, 10000);
  }
  // Whatever follows the last separator is a piece even when empty: "a;b;" gives three pieces and
  // an empty text gives one.
  List.add(rest);
}

std::string TUtils::DateTimeToSQLStr(TDateTime Value) { return tarvix::text::formatDateTime(Value); }

std::string TUtils::GetExcelConnString(const std::string& FileName) {
  return "Provider=Microsoft.Jet.OLEDB.4.0;Data Source= '" + FileName + "'" + ";" + "Extended Properties=Excel 8.0;" +
         "Persist Security Info=False";
}

std::string TUtils::EncryptString(const std::string& S, const std::string& Key) {
  return EncryptString(S, Key, randomSeed());
}

// The same text, key and seed always give the same result; the overload above draws a new seed for
// each call. The seed is written first, in clear hex, because decoding starts from it.
std::string TUtils::EncryptString(const std::string& S, const std::string& Key, std::uint8_t Seed) {
  const std::string bytes = tarvix::text::toGb18030(S);
  // A zero byte would read back as 255: the mod-255 step cannot tell them apart.
  if (bytes.find('\0') != std::string::npos) throw std::invalid_argument("含有空字符的文本不能加密");
  const std::string key = scramblerKey(Key);
  std::string result{hexDigit(Seed >> 4), hexDigit(Seed)};
  unsigned previous = Seed;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const unsigned b = static_cast<unsigned char>(bytes[i]);
    const unsigned k = static_cast<unsigned char>(key[i % key.size()]);
    // The output byte becomes the next previous, so each byte depends on the seed and on all bytes
    // before it. The sum is at most 510, and the key is applied after the modulo, so the result
    // still fits two hex digits.
    previous = ((previous + b) % 255) ^ k;
    result += hexDigit(previous >> 4);
    result += hexDigit(previous);
  }
  return result;
}

std::string TUtils::UnEncryptString(const std::string& S, const std::string& Key) {
  if (S.empty()) return {};
  if (S.size() % 2 != 0) throw std::invalid_argument("'" + S + "' is not a valid integer value");
  std::vector<unsigned> values;
  for (std::size_t i = 0; i < S.size(); i += 2) {
    const int high = hexValue(S[i]), low = hexValue(S[i + 1]);
    if (high < 0 || low < 0) throw std::invalid_argument("'$" + S.substr(i, 2) + "' is not a valid integer value");
    values.push_back(static_cast<unsigned>(high * 16 + low));
  }
  const std::string key = scramblerKey(Key);
  std::string bytes;
  unsigned previous = values[0];
  // Value 0 is the seed, so the key index is i - 1 to line up with the byte index used when
  // encrypting.
  for (std::size_t i = 1; i < values.size(); ++i) {
    const unsigned a = values[i];
    const unsigned b = a ^ static_cast<unsigned char>(key[(i - 1) % key.size()]);
    // Undoes the modulo: a sum that did not wrap lies above previous, otherwise 255 is added back.
    // With seed FE, BE xor k gives 213, and 213 + 255 - 254 is 214, the byte D6. Equal values
    // decode to 255, never to 0.
    bytes += static_cast<char>(b > previous ? b - previous : b + 255 - previous);
    // The chain runs over the scrambled bytes, so a is kept here and not the decoded byte.
    previous = a;
  }
  return tarvix::text::fromGb18030(bytes);
}

std::string TUtils::GetParamList(TDataSet* DataSet) {
  std::string result;
  for (std::size_t i = 0; i < DataSet->fieldCount(); ++i) {
    const auto& field = DataSet->field(i);
    // Field types not listed here, such as strings and booleans, are passed over without leaving
    // an empty entry.
    switch (field.dataType()) {
      case tarvix::FieldType::SmallInt:
      case tarvix::FieldType::Integer:
      case tarvix::FieldType::LargeInt:
      case tarvix::FieldType::AutoInc:
      case tarvix::FieldType::Float:
      case tarvix::FieldType::Currency:
      case tarvix::FieldType::BCD:
      case tarvix::FieldType::Bytes: {
        // A null field gives empty text and is written as 0, so each name keeps a value.
        const std::string text = field.asString();
        result += field.fieldName() + "=" + (text.empty() ? std::string("0") : text) + ";";
        break;
      }
      default: break;
    }
  }
  return result;
}

std::unique_ptr<TStringList> TUtils::GetFieldCaptions(TDataSet* DataSet) {
  auto list = std::make_unique<TStringList>();
  for (std::size_t i = 0; i < DataSet->fieldCount(); ++i)
    list->add(DataSet->field(i).fieldName() + "=" + DataSet->field(i).fieldName());
  return list;
}

std::string TUtils::GetAuthorityString() {
  // Both values end up inside SQL string literals, so their quotes are doubled first: o'neil
  // becomes o''neil.
  const std::string code = tarvix::text::quotesDoubled(szUserCode);
  const std::string groups = tarvix::text::quotesDoubled(TGlobal::GetInstance()->Group);
  // The code is searched for with a comma on each side, so a user does not match as part of a
  // longer name. The names in vAllowedUsers therefore need commas around them, the first and last
  // too.
  return " ((1=1)  or (vOwner='" + code + "') " + " or charindex('," + code + ",',vAllowedUsers )>0  " +
         " or dbo.intersectstr(vAllowedGroups,'" + groups + "' )>0  " + " or dbo.DepControl( vOwner,'" + code +
         "' ) >0 )";
}

void TUtils::SetComboboxItemsSQL(const std::string& SQL, TStringList& Items) {
  // The query runs before the items are cleared, so if it throws, the old items are still there.
  // Only the first column is used.
  auto dataset = GetConnectionInterface()->OpenQuery(SQL);
  Items.clear();
  for (dataset->first(); !dataset->eof(); dataset->next()) Items.add(dataset->field(0).asString());
}

void TUtils::FormKeyDown(TForm* Form, std::uint16_t& Key) {
  if (!Form || (Key != 13 && Key != 37 && Key != 39)) return;
  // Only the left arrow walks backwards; Enter and the right arrow go forwards.
  QWidget* target = focusNeighbour(Form, Key != 37);
  if (target) target->setFocus(Qt::TabFocusReason);
  // Setting Key to 0 tells the caller that Enter is used up. The arrows are passed on unchanged.
  if (Key == 13) {
    Key = 0;
    return;
  }
  // Asks for the focus widget again, since the focus may have moved just above. The left arrow
  // goes by the maximum length, not by the text: a limit of 4 gives position 3. Widgets other than
  // line edits only receive the focus.
  if (auto* edit = qobject_cast<QLineEdit*>(Form->focusWidget()))
    edit->setCursorPosition(Key == 37 ? edit->maxLength() - 1 : 0);
}

bool TUtils::MyInputQuery(const std::string& Caption, const std::string& Prompt, std::string& Value) {
  return InputQuery(Caption, Prompt, Value);
}

bool TUtils::MyInputBox(const std::string& Caption, const std::string& Prompt, const std::string& Default,
                        std::string& Value) {
  // Value holds the default before the dialog opens, so the caller's earlier text is gone whatever
  // the user answers.
  Value = Default;
  return MyInputQuery(Caption, Prompt, Value);
}

// fromUserInput also accepts an address typed without a scheme and completes it.
void TUtils::OpenURL(const std::string& URL) { QDesktopServices::openUrl(QUrl::fromUserInput(QString::fromStdString(URL))); }

bool TUtils::OpenHelp(TForm*, const std::string& WindowTitle, const std::string& FileName) {
  const QString title = QString::fromStdString(WindowTitle);
  // Closes at most one window, the first visible one with this title, whether or not the file can
  // be opened afterwards. The result tells only about the opening.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->windowTitle() == title) {
      w->close();
      break;
    }
  return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(FileName)));
}
