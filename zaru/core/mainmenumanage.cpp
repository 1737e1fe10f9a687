/*
 * Maintains the function menu: which functions appear, under which group, name and order, and
 * whether the user may run them. UpdateDefaultFuncList builds the entries and their defaults from
 * the registry, InitFunctionsOutSide passes the Sys_Functions rows to the registry, and
 * InitFuncState brings those values into the entries and narrows them to the user's rights.
 * Building the entries after the table was read would make the table's values the defaults. The
 * list getters and right checks work on that state, and UpdateDataBase or UpdateIniFile writes it
 * out.
 */
#include "zaru/core/mainmenumanage.h"

#include "platform/dataset/clientdataset.h"
#include "platform/text/inifile.h"
#include "platform/text/pathresolver.h"
#include "platform/text/sqlquote.h"
#include "platform/text/stringlist.h"
#include "platform/text/textcompare.h"
#include "platform/text/trim.h"
#include "zaru/core/crmfunctions.h"
#include "zaru/core/global.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <stdexcept>

using tarvix::text::compareGbkText;
using tarvix::text::quoted;
using tarvix::text::sameText;

namespace {

// GetGroupName leaves out functions whose name contains this text, wherever in the name it stands.
constexpr std::string_view OptionPages = "选项编辑.";

// The registry's split: the platform's delimited text at ".".
std::string PartOf(std::string_view text, int index) {
  // "客户管理.客户" gives "客户管理" for index 0 and "客户" for 1; an index outside the parts gives an empty
  // string.
  TStringList parts;
  parts.setDelimiter('.');
  parts.setDelimitedText(text);
  return index >= 0 && static_cast<std::size_t>(index) < parts.count() ? parts.at(static_cast<std::size_t>(index))
                                                                          : std::string();
}

bool Holds(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// Asked for anew on each use, so the connection is not cached here; it must exist before a method
// that queries is called.
IConnection* Connection() { return TGlobal::GetInstance()->GetConnection(); }

// The rows of a statement, first column as text.
void AddFirstColumn(const std::string& SQL, const std::string& FieldName, TStringList& List) {
  // Reads the column called FieldName, which need not be the first, as some callers select *. Rows
  // are appended, so callers clear List themselves.
  std::unique_ptr<TClientDataSet> rows = Connection()->OpenQuery(SQL);
  for (rows->first(); !rows->eof(); rows->next()) List.add(rows->fieldByName(FieldName).asString());
}

}  // namespace

// Escapes the LIKE wildcards in Text only; Before and After keep theirs. "%,", "a_b" and ",%" give
// "%,a\_b,%". The statement must name the backslash in an ESCAPE clause, and the result still has
// to be quoted.
std::string LikeLiteral(std::string_view Before, std::string_view Text, std::string_view After) {
  std::string pattern(Before);
  for (char c : Text) {
    if (c == '%' || c == '_' || c == '[' || c == '\\') pattern += '\\';
    pattern += c;
  }
  pattern += After;
  return pattern;
}

// ---- TMenuAttrib

std::string TMenuAttrib::GetItemName(int Index, bool UseDefault) const {
  // A function without an alias is shown under its own name. Order has no such fallback, so a
  // missing order part is an empty sort key.
  const std::string& alias = UseDefault ? DefaultAlias : Alias;
  return PartOf(alias.empty() ? FunctionName : alias, Index);
}

std::string TMenuAttrib::GetItemOrder(int Index, bool UseDefault) const {
  return PartOf(UseDefault ? DefaultOrder : Order, Index);
}

// ---- TMainMenuManage

TMainMenuManage::TMainMenuManage(TCRMFunctions* Registry)
    : FRegistry(Registry ? Registry : TCRMFunctions::GetInstance()) {}

TMainMenuManage::~TMainMenuManage() = default;

// Compares exactly, case included. The entry stays owned by FList, so the pointer is good only
// until the list is rebuilt.
TMenuAttrib* TMainMenuManage::Find(std::string_view FunctionName) const {
  for (const auto& entry : FList)
    if (entry->FunctionName == FunctionName) return entry.get();
  return nullptr;
}

void TMainMenuManage::UpdateDefaultFuncList() {
  // Destroys the old entries, and with them the targets of pointers handed out by
  // GetFunctionNameData and GetGroupItem.
  FList.clear();
  for (const auto& function : FRegistry->GetList()) {
    const std::string& name = function->GetFunctionName();
    // Only names of the form group.item are menu entries. A function hidden at this moment gets no
    // entry, and later updates do not add one; that takes another rebuild.
    if (!Holds(name, ".") || function->GetAttribValue("Visible") == "FALSE") continue;
    auto entry = std::make_unique<TMenuAttrib>();
    entry->FunctionName = name;
    entry->Order = entry->DefaultOrder = function->GetAttribValue("Order");
    entry->Alias = entry->DefaultAlias = function->GetAttribValue("Alias");
    FList.push_back(std::move(entry));
  }
}

void TMainMenuManage::InitFunctionsOutSide() {
  std::unique_ptr<TClientDataSet> rows = Connection()->OpenQuery("select * from Sys_Functions");
  // Cleared only after the query has returned, so a query that throws leaves the earlier names in
  // place.
  FTableNames.clear();
  for (rows->first(); !rows->eof(); rows->next()) {
    const std::string name = rows->fieldByName("vFunctionName").asString();
    // CheckRights uses these names to tell which functions without a dot are subject to rights at
    // all.
    FTableNames.add(name);
    FRegistry->RegisterFunctionAttribute(name, "Order", rows->fieldByName("vOrder").asString());
    if (!rows->fieldByName("bVisible").asBoolean()) FRegistry->RegisterFunctionAttribute(name, "Visible", "False");
    FRegistry->RegisterFunctionAttribute(name, "Alias", rows->fieldByName("vAlias").asString());
  }
}

void TMainMenuManage::UpdateFunctionsList() {
  for (const auto& function : FRegistry->GetList()) {
    TMenuAttrib* entry = Find(function->GetFunctionName());
    if (!entry) continue;
    entry->Order = function->GetAttribValue("Order");
    entry->Alias = function->GetAttribValue("Alias");
    // Sets the flag afresh from the registry and so drops any narrowing by rights; InitFuncState
    // has to apply that again afterwards.
    entry->Visible = function->GetAttribValue("Visible") != "FALSE";
  }
}

void TMainMenuManage::CheckDBFuncsValue() {
  std::unique_ptr<TClientDataSet> count = Connection()->OpenQuery("SELECT COUNT(*) FROM Sys_Group");
  count->first();
  // The group is added only while Sys_Group has no rows, so existing groups are never touched.
  if (count->isEmpty() || count->field(0).asInteger() != 0) return;
  std::unique_ptr<TClientDataSet> admin =
      Connection()->OpenQuery(" SELECT iUserNo FROM sys_SystemUser WHERE vUserName = 'ADMIN' ");
  admin->first();
  // Without an ADMIN user the group is still created, with 0 as its user number.
  const std::string number = admin->eof() ? "0" : admin->fieldByName("iUserNo").asString();
  Connection()->ExecSQL(
      " INSERT INTO Sys_Group (vGroupName, vDescript, vGroupID, vAllowedUsers) VALUES ('管理员组','管理员','A0','," +
      number + ",')");
}

void TMainMenuManage::InitFuncState() {
  // The order matters: this resets Visible, the next call reloads FGranted, and the loop combines
  // the two. An entry ends up visible only if it is both switched on and granted.
  UpdateFunctionsList();
  GetUserFuncations(UserNoVar, "Sys_Functions", "vFunctionName", FGranted);
  for (const auto& entry : FList)
    entry->Visible = entry->Visible && FGranted.indexOf(entry->FunctionName) >= 0;
}

bool TMainMenuManage::UpdateDataBase() {
  std::unique_ptr<TClientDataSet> rows = Connection()->OpenQuery("SELECT * FROM Sys_Functions");
  std::string batch;
  for (const auto& entry : FList) {
    // A blank alias is replaced by the function name, so a new row never gets an empty one.
    const std::string alias = tarvix::text::trimmed(entry->Alias).empty() ? entry->FunctionName : entry->Alias;
    bool found = false;
    for (rows->first(); !rows->eof(); rows->next())
      if (rows->fieldByName("vFunctionName").asString() == entry->FunctionName) {
        found = true;
        break;
      }
    if (!found) {
      // New rows are granted to group A0, the id CheckDBFuncsValue gives the administrators'
      // group.
      batch += "INSERT INTO Sys_Functions (vFunctionName, vAllowedGroups, vAlias, vOrder, bVisible) VALUES (" +
               quoted(entry->FunctionName) + ", 'A0', " + quoted(alias) + ", " + quoted(entry->Order) + ", " +
               (entry->Visible ? "1" : "0") + "); ";
      continue;
    }
    // Only what differs from what the row shows is written, so the columns the list does not
    // change keep their texts ('' and NULL read differently). The registry answers aliases and
    // orders upper-cased, so they compare without regard to case; an empty alias shows the name.
    std::vector<std::string> changes;
    const std::string storedAlias = rows->fieldByName("vAlias").asString();
    // Both sides fall back to the name, so an empty alias over an empty column is no change and
    // the column stays as it is.
    if (!sameText(alias, storedAlias.empty() ? entry->FunctionName : storedAlias))
      changes.push_back("vAlias=" + quoted(alias));
    if (!sameText(entry->Order, rows->fieldByName("vOrder").asString()))
      changes.push_back("vOrder=" + quoted(entry->Order));
    // Visible was narrowed to the user's rights: the list showed a row's own flag only for the
    // functions the user may use.
    const bool shown = rows->fieldByName("bVisible").asBoolean() && FGranted.indexOf(entry->FunctionName) >= 0;
    if (entry->Visible != shown) changes.push_back(std::string("bVisible=") + (entry->Visible ? "1" : "0"));
    if (changes.empty()) continue;
    std::string set;
    for (const std::string& change : changes) set += (set.empty() ? "" : ", ") + change;
    batch += "UPDATE Sys_Functions SET " + set + " WHERE iNo=" + std::to_string(rows->fieldByName("iNo").asInteger()) +
             "; ";
  }
  // One batch: the server runs it all or nothing.
  if (!batch.empty() && !Connection()->ExecSQL(batch)) throw std::runtime_error("保存菜单失败");
  // A failed save leaves by exception, so false is never returned, unlike in UpdateIniFile.
  return true;
}

bool TMainMenuManage::UpdateIniFile() {
  try {
    namespace fs = std::filesystem;
    const fs::path folder = tarvix::text::PathResolver(sParDir).resolve("REDav");
    fs::create_directories(folder);
    const fs::path file = tarvix::text::PathResolver(folder).resolve("MainMenu.ini");
    // A missing file is no error for this call. The new content starts from an empty IniFile, so
    // entries of functions no longer listed do not survive.
    fs::remove(file);
    tarvix::text::IniFile ini;
    for (const auto& entry : FList) {
      if (!Holds(entry->FunctionName, ".")) continue;
      ini.writeString("Order", entry->FunctionName, entry->Order);
      // Written only for hidden entries, so a missing key stands for visible. Entries hidden by
      // default are not recorded here.
      if (!entry->Visible && entry->DefaultVisible) ini.writeString("Visible", entry->FunctionName, "False");
      ini.writeString("Alias", entry->FunctionName, entry->Alias);
    }
    ini.saveToFile(file);
    return true;
  } catch (const std::exception&) {
    // A standard exception from any step above ends up here; the caller learns that saving failed
    // but not why.
    return false;
  }
}

// DefaultVisible false rules an entry out even with ShowHidden. With UseDefault the current
// Visible flag is not consulted, and ShowHidden alone decides.
bool TMainMenuManage::Listed(const TMenuAttrib& Entry, bool ShowHidden, bool UseDefault) {
  if (!Entry.DefaultVisible) return false;
  return UseDefault ? ShowHidden : (Entry.Visible || ShowHidden);
}

void TMainMenuManage::GetGroupName(TStringList& List, bool ShowHidden, bool UseDefault) const {
  List.clear();
  struct Group {
    std::string Name;
    std::string Key;
  };
  std::vector<Group> groups;
  for (const auto& entry : FList) {
    if (!Holds(entry->FunctionName, ".") || Holds(entry->FunctionName, OptionPages)) continue;
    if (!Listed(*entry, ShowHidden, UseDefault)) continue;
    std::string name = entry->GetItemName(0, UseDefault);
    // Names differing only in case form one group; the first entry met supplies both the spelling
    // and the sort key.
    const bool known = std::any_of(groups.begin(), groups.end(), [&](const Group& g) { return sameText(g.Name, name); });
    if (!known) groups.push_back({std::move(name), entry->GetItemOrder(0, UseDefault)});
  }
  // Keys are compared as text, not as numbers. For an Order of "02.05" the group sorts by "02" and
  // the item, in GetGroupItem, by "05"; equal keys keep the order of FList.
  std::stable_sort(groups.begin(), groups.end(),
                   [](const Group& a, const Group& b) { return compareGbkText(a.Key, b.Key) < 0; });
  for (const Group& group : groups) List.add(group.Name);
}

void TMainMenuManage::GetGroupItem(std::string_view GroupName, TStringList& List, bool ShowHidden,
                                   bool UseDefault) const {
  // GroupName is a view and is read after this line, so it must not point into List's own text. It
  // is compared exactly, case included.
  List.clear();
  std::vector<TMenuAttrib*> items;
  for (const auto& entry : FList)
    if (Listed(*entry, ShowHidden, UseDefault) && entry->GetItemName(0, UseDefault) == GroupName)
      items.push_back(entry.get());
  std::stable_sort(items.begin(), items.end(), [UseDefault](const TMenuAttrib* a, const TMenuAttrib* b) {
    return compareGbkText(a->GetItemOrder(1, UseDefault), b->GetItemOrder(1, UseDefault)) < 0;
  });
  // The entry travels with its text as the list item's object. FList still owns it, so it must not
  // be freed or kept across a rebuild.
  for (TMenuAttrib* item : items) List.add(item->GetItemName(1, UseDefault), item);
}

bool TMainMenuManage::CheckRights(const std::string& FunctionName) const {
  // Names with a dot are decided by their entry, the others by table and registry. One that
  // Sys_Functions does not list is open to everybody; a listed one must be granted and not hidden.
  if (Holds(FunctionName, ".")) return CheckFunctionName(FunctionName);
  if (FTableNames.indexOf(FunctionName) < 0) return true;
  const TCRMAbstractor* function = FRegistry->GetFunction(FunctionName);
  const bool hidden = function && function->GetAttribValue("Visible") == "FALSE";
  return !hidden && FGranted.indexOf(FunctionName) >= 0;
}

bool TMainMenuManage::CheckFunctionName(const std::string& FunctionName) const {
  return GetFunctionNameData(FunctionName) != nullptr;
}

// An unknown function and a hidden one both give null, so callers cannot tell them apart.
TMenuAttrib* TMainMenuManage::GetFunctionNameData(const std::string& FunctionName) const {
  TMenuAttrib* entry = Find(FunctionName);
  return entry && entry->Visible ? entry : nullptr;
}

void TMainMenuManage::GetUserGroups(const std::string& UserName, TStringList& List) {
  List.clear();
  // The commas make the name match as a whole: "li" searches for ",li,", which "alice" does not
  // contain. Wildcards in the name are escaped, hence the ESCAPE clause.
  AddFirstColumn(" SELECT vGroupID  FROM Sys_Group  WHERE vAllowedUsers LIKE " +
                     quoted(LikeLiteral("%,", UserName, ",%")) + " ESCAPE '\\' ORDER BY vGroupID ",
                 "vGroupID", List);
}

void TMainMenuManage::GetUserGroups(std::int32_t UserNo, TStringList& List) { GetUserGroups(GetUserName(UserNo), List); }

// The user number is ignored; the answer is the global Group text whoever is asked about.
void TMainMenuManage::GetUserGroups(std::int32_t, std::string& Groups) { Groups = TGlobal::GetInstance()->Group; }

std::string TMainMenuManage::GetUserName(std::int32_t UserNo) {
  // The search moves the current row of a dataset that TGlobal hands out. An unknown number gives
  // an empty name.
  TClientDataSet* users = TGlobal::GetInstance()->GetUserDataset(false);
  for (users->first(); !users->eof(); users->next())
    if (users->fieldByName("iUserNo").asInteger() == UserNo) return users->fieldByName("vUserName").asString();
  return {};
}

std::string TMainMenuManage::GetGroutID(std::int32_t iNo) {
  TClientDataSet* groups = TGlobal::GetInstance()->GetGroupDataset(false);
  for (groups->first(); !groups->eof(); groups->next())
    if (groups->fieldByName("iNo").asInteger() == iNo) return groups->fieldByName("vGroupID").asString();
  return {};
}

// TableName and FieldName enter the query unquoted or as a column lookup, so they must be fixed
// identifiers. The groups come from TGlobal and not from UserNo, so the result fits only the user
// whose groups are held there.
void TMainMenuManage::GetUserFuncations(std::int32_t UserNo, const std::string& TableName,
                                        const std::string& FieldName, TStringList& List) {
  List.clear();
  const std::string name = GetUserName(UserNo);
  const std::string groups = TGlobal::GetInstance()->Group;
  // A row counts when it is shared, names the user or shares a group. CHARINDEX searches
  // literally, so the name needs no wildcard escaping here.
  AddFirstColumn(" SELECT * FROM " + TableName + " WHERE" + "  (bShare=1" + "    or CHARINDEX(" +
                     quoted("," + name + ",") + " ,vAllowedUsers)>0" + "    or dbo.intersectstr(vAllowedGroups," +
                     quoted(groups) + " )>0)",
                 FieldName, List);
}

void TMainMenuManage::GetUserRight(std::int32_t UserNo, std::int32_t Mode, TStringList& List) const {
  TStringList roles;
  GetUserGroups(UserNo, roles);
  // Codes stand two characters each, so a code must match at a code's place, not across two.
  std::string byRole;
  for (std::size_t i = 0; i < roles.count(); ++i)
    if (!roles[i].empty()) byRole += " OR (dbo.intersectstr(vAllowedGroups," + quoted(roles[i]) + ")>0) ";
  const std::string byUser = " (vAllowedUsers LIKE " + quoted("%," + std::to_string(UserNo) + ",%") + ") ";
  // The condition that is never true lets each part below start with OR. Mode 2 for user 7 ends in
  // WHERE (1 <> 1) OR (vAllowedUsers LIKE '%,7,%').
  std::string sql = " SELECT * FROM Sys_Functions WHERE (1 <> 1) ";
  if (Mode == 1) {
    // A user without roles has nothing to look up by role; List is then left as the caller passed
    // it, because it is cleared only further down.
    if (byRole.empty()) return;
    sql += " OR(1<>1 " + byRole + ")";
  } else if (Mode == 2) {
    sql += " OR " + byUser;
  } else {
    sql += " OR((1<>1 " + byRole + ") OR " + byUser + ")";
  }
  List.clear();
  AddFirstColumn(sql, "vFunctionName", List);
}
