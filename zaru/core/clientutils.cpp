/*
 * Gives client code simple calls over the host's services, the database connection and the data
 * TGlobal keeps for the logged-in user. Host functions that fill a caller's buffer are mostly read
 * through readBuffer, which tries again with more room when the text was cut. Tree nodes are
 * written as code|name, and the code is later read back from that text to collect or set the check
 * marks. GetSignUsers walks the approval steps of a receipt type, with GetDepartManager climbing
 * the departments and nextStepCode picking the step that follows.
 */
#include "zaru/core/clientutils.h"

#include "platform/dataset/clientdataset.h"
#include "platform/text/encoding.h"
#include "platform/text/sqlquote.h"
#include "platform/text/stringlist.h"
#include "platform/text/textcompare.h"
#include "platform/text/trim.h"
#include "zaru/core/dialogs.h"
#include "zaru/core/expr/exprtext.h"
#include "zaru/core/global.h"
#include "zaru/core/interfaces/databaseinterface.h"
#include "zaru/core/interfaces/servicesinterface.h"
#include "zaru/core/utils.h"

#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <cstring>
#include <functional>
#include <set>
#include <stdexcept>

using tarvix::text::quoted;
using tarvix::text::quotesDoubled;

namespace {

// Sizes in bytes with the terminator included, so 512 leaves room for 511 bytes of text.
constexpr std::int32_t kTextBuffer = 512;
constexpr std::int32_t kFilterBuffer = 4096;

// The text of a filled buffer: up to its terminator and never beyond the length reported.
std::string bufferText(const std::vector<char>& buffer, std::int32_t reported) {
  // A negative length counts as 0 and gives an empty text. strnlen keeps the read inside the
  // buffer even when no terminator was written.
  const std::size_t limit = std::min<std::size_t>(buffer.size(), static_cast<std::size_t>(std::max(reported, 0)));
  return std::string(buffer.data(), ::strnlen(buffer.data(), limit));
}

// A buffer the host wrote into and whose reported length shows the text did not fit. A host
// without the callback leaves both untouched.
bool wasCut(const std::vector<char>& buffer, std::int32_t reported) {
  // A length equal to the buffer's size already counts as cut, because the terminator no longer
  // fits: for 512 bytes, 511 is whole and 512 is cut.
  return reported >= static_cast<std::int32_t>(buffer.size()) && buffer[0] != '\0';
}

// Calls fill with a buffer of `size` bytes; when the text was cut, once more with room for all of
// it. Answers what fill answered and the text.
template <class Fill>
auto readBuffer(std::int32_t size, Fill fill) {
  // fill may run twice, so it has to be a call that can be repeated without changing anything.
  std::vector<char> buffer(static_cast<std::size_t>(size), '\0');
  std::int32_t len = size;
  auto answer = fill(buffer.data(), len);
  if (wasCut(buffer, len)) {
    // The reported length does not include the terminator, hence the extra byte: 700 reported for
    // a 512-byte buffer leads to a second call with 701. There is no third call; bufferText then
    // limits the text to what the buffer holds.
    buffer.assign(static_cast<std::size_t>(len) + 1, '\0');
    size = len + 1;
    len = size;
    answer = fill(buffer.data(), len);
  }
  return std::make_pair(answer, bufferText(buffer, len));
}

bool isBlank(const std::string& text) { return tarvix::text::trimmed(text).empty(); }

// Lines of a text split at ";".
void splitLines(const std::string& text, TStringList& Items) {
  std::string lines = text;
  std::replace(lines.begin(), lines.end(), ';', '\n');
  Items.setText(lines);
}

bool containsSelect(const std::string& SQL) { return exprtext::UpperCase(SQL).find("SELECT") != std::string::npos; }

// The part before the first bar, or the whole text when there is none.
std::string codeOf(const QString& itemText) { return itemText.section('|', 0, 0).toStdString(); }

void fillTree(QTreeWidget* Tree, TDataSet* DataSet, bool checkable) {
  std::vector<TClientUtils::TTreeRow> rows;
  // All rows are read before the tree is built because TreeParents works on the complete list.
  // They must come in code order, each parent ahead of its children.
  for (DataSet->first(); !DataSet->eof(); DataSet->next())
    rows.push_back({DataSet->field(0).asString(), DataSet->fieldCount() > 1 ? DataSet->field(1).asString() : ""});
  Tree->clear();
  const std::vector<int> parents = TClientUtils::TreeParents(rows);
  std::vector<QTreeWidgetItem*> items;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const QString text = QString::fromStdString(rows[i].Code + "|" + rows[i].Name);
    // A parent's index is always lower than its child's, so its item is already in the list here.
    auto* item = parents[i] < 0 ? new QTreeWidgetItem(Tree, QStringList{text})
                                : new QTreeWidgetItem(items[static_cast<std::size_t>(parents[i])], QStringList{text});
    if (checkable) {
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      item->setCheckState(0, Qt::Unchecked);
    }
    items.push_back(item);
  }
}

// One row of WF_FlowSetup, copied out because the walk through the steps jumps between rows in the
// order the scripts give.
struct FlowStep {
  std::string Code, Name, AllowedUsers, Script;
  bool Start = false, End = false, DepartManager = false, Redo = false;
};

// The step a script chooses: the code of the first pair whose condition selects the record, else
// the code of the last pair. Each pair is split at its last ":", so a condition may hold ":".
std::string nextStepCode(const std::string& script, const std::string& tableName, std::int32_t iNo) {
  // For the script iAmount>100:02&03 a record with the amount 150 gives 02, and one with 50
  // matches nothing and gives the last code, 03.
  std::vector<std::pair<std::string, std::string>> pairs;
  std::size_t start = 0;
  // Because start may equal the size, a script that ends in an ampersand yields one more, empty
  // pair, and the fallback code is then empty.
  while (start <= script.size() && !script.empty()) {
    std::size_t end = script.find('&', start);
    if (end == std::string::npos) end = script.size();
    const std::string pair = script.substr(start, end - start);
    const std::size_t colon = pair.rfind(':');
    if (colon == std::string::npos)
      pairs.emplace_back("", pair);
    else
      pairs.emplace_back(pair.substr(0, colon), pair.substr(colon + 1));
    start = end + 1;
  }
  if (pairs.empty()) return {};
  IConnection* connection = TUtils::GetConnectionInterface();
  std::string code = pairs.back().second;
  for (const auto& [condition, target] : pairs) {
    // A pair without a condition is not tested. It matters only in the last place, where its code
    // is the fallback set above.
    if (condition.empty()) continue;
    auto rows = connection->OpenQuery(" Select * from " + tableName + " Where iNo=" + std::to_string(iNo) + " And " +
                                      condition);
    // The query is limited to the one record, so any row at all means that the condition holds for
    // it. The first match wins, which makes the order of the pairs matter.
    if (!rows->isEmpty()) {
      code = target;
      break;
    }
  }
  return exprtext::CopyChars(code, 1, 20);
}

}  // namespace

std::string TClientUtils::GetCurrentUserCode(IConnection*) { return TGlobal::GetInstance()->UserName; }

std::string TClientUtils::GetCurrentUserName(IConnection*) { return TGlobal::GetInstance()->Name; }

std::string TClientUtils::GetCurrentUserGroup(IConnection*) { return TGlobal::GetInstance()->Group; }

std::int32_t TClientUtils::GetCurrentUserNo(IConnection*) { return UserNoVar; }

// Searches the user dataset held by TGlobal, which is not freed here and whose current row moves.
// An unknown code is returned unchanged, so the caller still has something to show.
std::string TClientUtils::GetUserName(const std::string& UserCode) {
  TClientDataSet* users = TGlobal::GetInstance()->GetUserDataset(false);
  for (users->first(); !users->eof(); users->next())
    if (users->fieldByName("vUserName").asString() == UserCode) return users->fieldByName("vName").asString();
  return UserCode;
}

std::string TClientUtils::GetOptionValue(IServicesInterface* Services, const std::string& Name,
                                         const std::string& Default) {
  const auto [answered, value] =
      readBuffer(kTextBuffer, [&](char* buffer, std::int32_t& len) { return Services->GetOptionValue(Name.c_str(), buffer, len); });
  // An empty value counts as not set, so Default also stands in for an option that was stored
  // empty.
  return answered && !value.empty() ? value : Default;
}

std::string TClientUtils::GetOptionValueEx(IServicesInterface* Services, const std::string& UserCode,
                                           const std::string& Name, const std::string& Default) {
  const auto [answered, value] = readBuffer(kTextBuffer, [&](char* buffer, std::int32_t& len) {
    Services->GetOptionValueEx(UserCode.c_str(), Name.c_str(), buffer, len);
    // This host call gives no answer of its own; the constant only satisfies readBuffer, and the
    // emptiness of the value alone decides on Default.
    return true;
  });
  return value.empty() ? Default : value;
}

void TClientUtils::SetOptionValueEx(IServicesInterface* Services, const std::string& UserCode,
                                    const std::string& Name, const std::string& Value) {
  Services->SetOptionValueEx(UserCode.c_str(), Name.c_str(), Value.c_str());
}

std::string TClientUtils::GetReceiptNo(IServicesInterface* Services, const std::string& ReceiptType) {
  // Asked just once, not through readBuffer, which might repeat the call. A number that does not
  // fit raises an error, so a cut one is never handed out; a refusal by the host gives an empty
  // text.
  std::vector<char> buffer(kTextBuffer, '\0');
  std::int32_t len = kTextBuffer;
  if (!Services->GetReceiptNo(ReceiptType.c_str(), buffer.data(), len)) return {};
  if (len >= kTextBuffer) throw std::runtime_error("单据编号超过了" + std::to_string(kTextBuffer - 1) + "字节：" + ReceiptType);
  return bufferText(buffer, len);
}

void TClientUtils::GetReceiptNoSetting(IServicesInterface* Services, const std::string& Name, std::string& Mark,
                                       std::string& Time, std::string& Length, std::string& CurrentValue) {
  std::int32_t size = kTextBuffer;
  for (int attempt = 0; attempt < 2; ++attempt) {
    // The host fills four buffers in one call, so the retry of readBuffer is repeated here for all
    // of them together. One cut text is enough to ask again.
    std::vector<std::vector<char>> buffers(4, std::vector<char>(static_cast<std::size_t>(size), '\0'));
    std::int32_t counts[4] = {size, size, size, size};
    Services->GetReceiptNoSetting(Name.c_str(), buffers[0].data(), buffers[1].data(), buffers[2].data(),
                                  buffers[3].data(), counts[0], counts[1], counts[2], counts[3]);
    bool cut = false;
    for (int i = 0; i < 4; ++i) cut = cut || wasCut(buffers[static_cast<std::size_t>(i)], counts[i]);
    // The second round is accepted as it is, which is why the loop always leaves through this
    // branch.
    if (!cut || attempt == 1) {
      Mark = bufferText(buffers[0], counts[0]);
      Time = bufferText(buffers[1], counts[1]);
      Length = bufferText(buffers[2], counts[2]);
      CurrentValue = bufferText(buffers[3], counts[3]);
      return;
    }
    // The longest text sets the size for all four: lengths of 3, 600, 2 and 5 give buffers of 601
    // bytes.
    size = *std::max_element(std::begin(counts), std::end(counts)) + 1;
  }
}

void TClientUtils::SetReceiptNoSetting(IServicesInterface* Services, const std::string& Name,
                                       const std::string& Mark, const std::string& Time, const std::string& Length,
                                       const std::string& CurrentValue) {
  Services->SetReceiptNoSetting(Name.c_str(), Mark.c_str(), Time.c_str(), Length.c_str(), CurrentValue.c_str());
}

bool TClientUtils::CheckReceiptNo(IConnection* Connection, std::int32_t iNo, const std::string& TableName,
                                  const std::string& ReceiptNo) {
  // A table name cannot be quoted like a value, so it is checked before it becomes part of the
  // statement.
  if (!tarvix::text::isTableName(TableName)) throw std::invalid_argument("表名不合法：" + TableName);
  std::unique_ptr<TClientDataSet> dataset(Connection->NewClientDataSet(nullptr));
  // The record's own number is left out of the search, so a receipt saved again under its old
  // number does not clash with itself. True means that no other record uses the number.
  Connection->RefreshQuery(dataset.get(), " SELECT * FROM " + TableName + " WHERE vReceiptNo = " + quoted(ReceiptNo) +
                                              " " + " AND iNo <> " + std::to_string(iNo));
  return dataset->isEmpty();
}

std::int32_t TClientUtils::GetMyCustomerNo(IServicesInterface* Services) {
  // Both a missing option and one that is not a number end up as 0.
  return exprtext::StrToIntDef(GetOptionValue(Services, "CompanyCustomerNo", "0"), 0);
}

std::string TClientUtils::GetMyCustomerName(IServicesInterface* Services) {
  return GetOptionValue(Services, "CompanyCustomerName", "");
}

std::string TClientUtils::GetImeName(IServicesInterface* Services) {
  return readBuffer(kTextBuffer, [&](char* buffer, std::int32_t& len) { return Services->GetImeName(buffer, len); })
      .second;
}

std::string TClientUtils::GetAuthorityString(IConnection* Connection) {
  return readBuffer(kFilterBuffer, [&](char* buffer, std::int32_t& len) {
           return Connection->GetDataRightFilter(buffer, len);
         }).second;
}

std::string TClientUtils::GetCurrrentGroups(IConnection* Connection) {
  return readBuffer(kTextBuffer, [&](char* buffer, std::int32_t& len) { return Connection->GetLastGroup(buffer, len); })
      .second;
}

std::string TClientUtils::GetActionRight(IConnection* Connection, const std::string& FunctionName) {
  TGlobal* global = TGlobal::GetInstance();
  // A row counts when its group ID occurs in the user's group text or when it names the user, so
  // group rights and personal rights are merged.
  auto rows = Connection->OpenQuery(" SELECT vActions FROM Sys_ActionRight WHERE vFunctionName = '" +
                                    quotesDoubled(FunctionName) + "' and (charindex(vGroupID,'" +
                                    quotesDoubled(global->Group) + "')>0  OR vUserName='" +
                                    quotesDoubled(global->UserName) + "')");
  std::string result;
  for (rows->first(); !rows->eof(); rows->next()) {
    std::string actions = rows->field(0).asString();
    // "][" is the border between two items.
    std::size_t start = 0;
    while (start < actions.size()) {
      std::size_t border = actions.find("][", start);
      // The + 1 leaves the closing bracket with its item: in [Add][Edit] the border is found at 4,
      // the first item covers 0 to 4 and the next starts at 5.
      const std::size_t end = border == std::string::npos ? actions.size() : border + 1;
      const std::string item = actions.substr(start, end - start);
      // Several rows may grant the same action, and each is kept once. The brackets are part of
      // the comparison, so [Add] is not mistaken for the start of [AddAll].
      if (!isBlank(item) && result.find(item) == std::string::npos) result += item;
      start = end;
    }
  }
  return result;
}

std::string TClientUtils::UpdateUserProperties(const std::string& Text) {
  std::string result = Text;
  const tarvix::text::StringList& properties = TGlobal::GetInstance()->GetProperties();
  // The replacements are made one after another on the same text, so a value that contains the
  // placeholder of a later property has that replaced too.
  for (std::size_t i = 0; i < properties.count(); ++i)
    result = exprtext::ReplaceTextIgnoreCase(result, "[%Properties." + properties.nameAt(i) + "%]",
                                             properties.valueFromIndex(i));
  return result;
}

void TClientUtils::SetItemsBySQL(const std::string& Part1, const std::string& Part2, const std::string& SQL,
                                 TStringList& Items, bool OneRow) {
  // A blank query leaves Items as they were, whereas a query without rows empties them.
  if (isBlank(SQL)) return;
  // The dataset is asked for under a name built from both parts, such as Dic.Color.Name, and stays
  // with TGlobal; it must not be deleted here.
  TClientDataSet* dataset =
      TGlobal::GetInstance()->GetDictDataset(QString::fromStdString("Dic." + Part1 + "." + Part2), SQL);
  Items.clear();
  if (!dataset || dataset->fieldCount() == 0) return;
  dataset->first();
  if (OneRow) {
    // The whole list sits in the first field of the first row: A;B;C there gives three items.
    if (!dataset->eof()) splitLines(dataset->field(0).asString(), Items);
    return;
  }
  for (; !dataset->eof(); dataset->next())
    if (!isBlank(dataset->field(0).asString())) Items.add(dataset->field(0).asString());
}

void TClientUtils::SetComboboxItemsBySQL(IConnection* Connection, const std::string& SQL, TStringList& Items) {
  if (isBlank(SQL)) return;
  // Text without the word SELECT is taken as a table name. The items then come from the table's
  // second column, while a query supplies them in its first.
  const bool tableName = !containsSelect(SQL);
  auto rows = Connection->OpenQuery(tableName ? "select * from " + SQL : SQL);
  const std::size_t column = tableName ? 1 : 0;
  Items.clear();
  // A table with a single column has nothing at index 1, so the list stays empty.
  if (rows->fieldCount() <= column) return;
  for (rows->first(); !rows->eof(); rows->next())
    if (!isBlank(rows->field(column).asString())) Items.add(rows->field(column).asString());
}

void TClientUtils::SetComboboxItemsBySQLEx(IConnection* Connection, const std::string& SQL, TStringList& Items) {
  if (isBlank(SQL)) return;
  // Unlike SetComboboxItemsBySQL, a bare table name is refused here, and the items come from one
  // field split at semicolons instead of one per row.
  if (!containsSelect(SQL)) throw std::invalid_argument("不是查询语句：" + SQL);
  auto rows = Connection->OpenQuery(SQL);
  Items.clear();
  rows->first();
  if (!rows->eof() && rows->fieldCount() > 0) splitLines(rows->field(0).asString(), Items);
}

// Gives each row the index of its parent, or -1 at the top level. Starting from the row before, it
// climbs until it meets an ancestor whose code occurs in the row's own code. The codes 01, 0101,
// 0102, 02 give -1, 0, 0, -1: 0102 does not contain 0101 but does contain 01, and 02 contains
// neither.
std::vector<int> TClientUtils::TreeParents(const std::vector<TTreeRow>& Rows) {
  std::vector<int> parents;
  if (Rows.empty()) return parents;
  std::string previous = Rows.front().Code;
  int parent = -1;
  for (const TTreeRow& row : Rows) {
    while (parent >= 0 && row.Code.find(previous) == std::string::npos) {
      parent = parents[static_cast<std::size_t>(parent)];
      // At -1 there is no row to read a code from; the loop ends and previous is set anew below.
      if (parent >= 0) previous = Rows[static_cast<std::size_t>(parent)].Code;
    }
    parents.push_back(parent);
    // The row just placed is the first candidate for the next one, which is how the levels get
    // deeper.
    parent = static_cast<int>(parents.size()) - 1;
    previous = row.Code;
  }
  return parents;
}

void TClientUtils::LoadTreeView(IConnection*, QTreeWidget* Tree, TDataSet* DataSet) { fillTree(Tree, DataSet, false); }

void TClientUtils::LoadCheckTree(IConnection* Connection, QTreeWidget* Tree, const std::string& SQL) {
  auto rows = Connection->OpenQuery(SQL);
  fillTree(Tree, rows.get(), true);
}

std::string TClientUtils::GetCheckTreeItems(QTreeWidget* Tree) {
  std::string keys;
  // The iterator visits nested items too, each parent before its children. Only fully checked
  // items count; a partly checked one is left out.
  for (QTreeWidgetItemIterator it(Tree); *it; ++it) {
    if ((*it)->checkState(0) != Qt::Checked) continue;
    if (!keys.empty()) keys += ';';
    keys += codeOf((*it)->text(0));
  }
  return keys;
}

void TClientUtils::SetCheckTree(QTreeWidget* Tree, const std::string& Keys) {
  // Semicolons around the list and around each code make the search match whole codes: 01 is found
  // in ;01;02; but not in ;0101;.
  const QString list = ";" + QString::fromStdString(Keys) + ";";
  // Marks are only added, never removed, so for an exact result the tree must start unchecked, as
  // LoadCheckTree leaves it.
  for (QTreeWidgetItemIterator it(Tree); *it; ++it)
    if (list.contains(";" + (*it)->text(0).section('|', 0, 0) + ";")) (*it)->setCheckState(0, Qt::Checked);
}

std::unique_ptr<TStringList> TClientUtils::GetAppLinkListValue(const std::string& Params) {
  auto list = std::make_unique<TStringList>();
  std::string lines = Params;
  // Each parameter becomes a line of its own: a=1&b=2 turns into a=1 and b=2, which the list can
  // look up by name.
  std::replace(lines.begin(), lines.end(), '&', '\n');
  list->setText(lines);
  return list;
}

void TClientUtils::SendMsg(const std::string& Sender, const std::string& Receiver, const std::string& Title,
                           const std::string& Text, const std::string& App, TDateTime Time) {
  // Title and text share the one message column, joined by a full-width colon, and the sender is
  // stored as the owner too.
  TUtils::GetConnectionInterface()->ExecSQL(
      " Insert into Msg_Message (iPosition, vSender, vReceiver, vMessage, vApp, iColor,bImmediate, dTime, vOwner)  "
      "Values (4," +
      quoted(Sender) + ", " + quoted(Receiver) + ", " + quoted(Title + "：" + Text) + ", " + quoted(App) +
      ", 25, 0," + quoted(DateTimeToSQLStr(Time)) + ", " + quoted(Sender) + ") ");
}

std::int32_t TClientUtils::MsgBox(const std::string& Text, const std::string&, std::int32_t Flags) {
  // The position in this table is the low four bits of Flags: 0x24 picks entry 4, yes and no, and
  // its 0x20 makes the type information.
  static const TMsgDlgButtons kButtonSets[] = {
      mbOK, mbOK | mbCancel, mbAbort | mbRetry | mbIgnore, mbYes | mbNo | mbCancel, mbYes | mbNo, mbRetry | mbCancel,
  };
  const int set = Flags & 0x0F;
  // Values from 6 up have no entry; they pass no buttons rather than read beyond the table.
  const TMsgDlgButtons buttons = set < 6 ? kButtonSets[set] : 0;
  TMsgDlgType type = TMsgDlgType::mtCustom;
  switch (Flags & 0xF0) {
    case 0x10:
    case 0x20:
    case 0x30: type = TMsgDlgType::mtInformation; break;
    case 0x40: type = TMsgDlgType::mtConfirmation; break;
    default: break;
  }
  return MessageDlg(Text, type, buttons, 0);
}

std::string TClientUtils::URLEncode(const std::string& S, bool SpaceAsPlus) {
  static const char* kHex = "0123456789ABCDEF";
  std::string out;
  // The escapes stand for GB18030 bytes, not UTF-8, so the receiver must decode them that way: 中
  // becomes %D6%D0.
  for (char c : tarvix::text::toGb18030(S)) {
    // Bytes from 0x80 up would be negative in a signed char and the shift below would give a
    // negative index.
    const auto b = static_cast<unsigned char>(c);
    if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-' || b == '.' || b == '_')
      out += c;
    else if (b == ' ')
      out += SpaceAsPlus ? "+" : "%20";
    else
      out += {'%', kHex[b >> 4], kHex[b & 0xF]};
  }
  return out;
}

bool TClientUtils::IntersectStr(const std::string& Codes, const std::string& Text) {
  // Codes is a run of two-byte pieces: 0102 looks for 01 and then 02 anywhere in Text. A single
  // byte left over at the end is ignored.
  for (std::size_t i = 0; i + 1 < Codes.size(); i += 2)
    if (Text.find(Codes.substr(i, 2)) != std::string::npos) return true;
  return false;
}

std::string TClientUtils::DateTimeToSQLStr(TDateTime Value) { return TUtils::DateTimeToSQLStr(Value); }

std::string TClientUtils::GetExcelConnString(const std::string& FileName) {
  // HDR=YES takes the first row of a sheet as column names, and IMEX=1 has columns of mixed types
  // read as text.
  return "Provider=Microsoft.Jet.OLEDB.4.0;Data Source= '" + FileName + "'" +
         ";Extended Properties=\"Excel 8.0;HDR=YES;IMEX=1\"" + ";Persist Security Info=False";
}

std::string TClientUtils::GetAppDir() { return TGlobal::ProgramFolder(); }

// Finds who stands above a user, starting at DeptCode and climbing while a department has no
// manager or is managed by the user. DeptCode is changed on the way and ends at the department
// that gave the answer, so that a caller can go on from there. An empty or unknown department
// gives an empty text.
std::string TClientUtils::GetDepartManager(const std::string& UserCode, std::string& DeptCode) {
  TClientDataSet* departments = TGlobal::GetInstance()->GetDepartmentDataset(false);
  auto find = [&](const std::string& code) { return !code.empty() && departments->locate("vCode", code); };
  if (!find(DeptCode)) return {};
  while (true) {
    const std::string manager = departments->fieldByName("vManager").asString();
    if (DeptCode.size() <= 2) {
      // The top level: its manager, or the superior when the manager is the user.
      return manager != UserCode ? manager : departments->fieldByName("vSuperior").asString();
    }
    if (!manager.empty() && manager != UserCode) return manager;
    // Codes grow by two characters per level, so dropping two leads to the parent: 010203, then
    // 0102, then 01.
    DeptCode.resize(DeptCode.size() - 2);
    if (!find(DeptCode)) return {};
  }
}

bool TClientUtils::GetSignUsers(const std::string& UserCode, const std::string& ReceiptType,
                                const std::string& TableName, std::int32_t iNo, std::string& DeptCode,
                                TStringList& List) {
  List.clear();
  auto rows = TUtils::GetConnectionInterface()->OpenQuery("Select * from WF_FlowSetup where vReceiptType=" +
                                                          quoted(ReceiptType));
  std::vector<FlowStep> steps;
  for (rows->first(); !rows->eof(); rows->next()) {
    FlowStep s;
    s.Code = rows->fieldByName("vWFCode").asString();
    s.Name = rows->fieldByName("vName").asString();
    s.AllowedUsers = rows->fieldByName("vAllowedUsers").asString();
    s.Script = rows->fieldByName("vScript").asString();
    s.Start = rows->fieldByName("bStart").asBoolean();
    s.End = rows->fieldByName("bEnd").asBoolean();
    s.DepartManager = rows->fieldByName("bDepartManager").asBoolean();
    s.Redo = rows->fieldByName("bRedo").asBoolean();
    steps.push_back(std::move(s));
  }
  auto step = std::find_if(steps.begin(), steps.end(), [](const FlowStep& s) { return s.Start; });
  // False means only that the receipt type has no start step; List has been emptied by then.
  if (step == steps.end()) return false;

  // Compares the whole value after the equals sign, so an entry that names several users does not
  // count as listing one of them.
  auto approverListed = [&](const std::string& user) {
    for (std::size_t i = 0; i < List.count(); ++i)
      if (List.valueFromIndex(i) == user) return true;
    return false;
  };
  std::set<std::string, tarvix::text::TextLess> visited;
  // The walk stops at an end step, which adds nobody, at a code that no step has, or at a step
  // already visited. The last keeps scripts that lead back to an earlier step from looping
  // forever.
  while (step != steps.end() && !step->End && visited.insert(step->Code).second) {
    if (step->DepartManager) {
      // DeptCode is not reset between steps, so a later manager step starts from the department
      // where the earlier one stopped.
      std::string manager = GetDepartManager(UserCode, DeptCode);
      while (!manager.empty()) {
        // A manager who is already listed is left out unless the step is marked Redo, which lets
        // the same person sign again.
        if (step->Redo || !approverListed(manager)) List.add(step->Name + "=" + manager);
        // One or two characters mean the top level. Asking further there would give its manager
        // and its superior in turn, and the loop would not end.
        if (DeptCode.size() < 3) break;
        // The manager just found becomes the user to be passed over: with A managing 0102 and B
        // managing 01, the first call gives A and this one climbs to 01 and gives B.
        manager = GetDepartManager(manager, DeptCode);
      }
    }
    if (!step->AllowedUsers.empty()) List.add(step->Name + "=" + step->AllowedUsers);
    // Chosen by testing the record itself, so two records of the same receipt type can take
    // different paths and get different approvers.
    const std::string next = nextStepCode(step->Script, TableName, iNo);
    step = std::find_if(steps.begin(), steps.end(),
                        [&](const FlowStep& s) { return tarvix::text::sameText(s.Code, next); });
  }
  return true;
}
