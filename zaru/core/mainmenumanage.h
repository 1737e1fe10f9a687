#pragma once

// Menu management and function rights: the functions the plug-ins registered, merged with what
// administrators stored in Sys_Functions and narrowed to what the logged-in user may use. Its
// CheckRights is the right test the registry asks before it opens anything; the main window owns
// one instance and builds its menus from it.

#include "platform/text/stringlist.h"
#include "zaru/core/interfaces/platformtypes.h"
#include "zaru/core/zaru_global.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TCRMFunctions;

// One menu function. Alias and Order hold "."-separated parts: group, then item.
class ZARU_EXPORT TMenuAttrib {
 public:
  std::string FunctionName;
  std::string Order;
  std::string Alias;  // empty: the function name stands for it
  bool Visible = true;
  std::string DefaultAlias;
  std::string DefaultOrder;
  bool DefaultVisible = true;

  // Part Index (from 0) of the alias (the registered one with UseDefault), or of the function
  // name when that alias is empty; empty when there is no such part. Split as the registry
  // splits its names.
  std::string GetItemName(int Index, bool UseDefault) const;
  // Part Index of Order (of DefaultOrder with UseDefault).
  std::string GetItemOrder(int Index, bool UseDefault) const;
};

class ZARU_EXPORT TMainMenuManage {
 public:
  // Over the registry of the process unless another is given; the database through TGlobal's
  // connection.
  explicit TMainMenuManage(TCRMFunctions* Registry = nullptr);
  ~TMainMenuManage();
  TMainMenuManage(const TMainMenuManage&) = delete;
  TMainMenuManage& operator=(const TMainMenuManage&) = delete;

  // The start-up steps, in the order the shell runs them once every plug-in has registered.
  void InitFunctionsDefault() {}
  // The list anew from the registry: every function whose name holds "." and that was not
  // registered invisible, in registration order.
  void UpdateDefaultFuncList();
  // Order, visibility and alias of each Sys_Functions row into the registry's attributes; the
  // names the table holds are kept for the right test.
  void InitFunctionsOutSide();
  // The registry's current attributes into the list.
  void UpdateFunctionsList();
  // An empty Sys_Group gets the administrators' role A0.
  void CheckDBFuncsValue();
  // Visible only for the functions the logged-in user may use; that list is kept for the right
  // test.
  void InitFuncState();

  // Writes into Sys_Functions what differs between the entries and the rows (alias, order,
  // visibility), and a row for every entry that has none, granted to A0 only; all in one batch,
  // so an error, raised again with its message, leaves the table as it was.
  bool UpdateDataBase();
  // Rewrites REDav\MainMenu.ini below the installation root; false when that fails.
  bool UpdateIniFile();

  // Group names in menu order: each group once, ordered by the order key of its first function.
  void GetGroupName(TStringList& List, bool ShowHidden, bool UseDefault) const;
  // The item names of a group ordered by their item order keys, each with its TMenuAttrib* as
  // object.
  void GetGroupItem(std::string_view GroupName, TStringList& List, bool ShowHidden, bool UseDefault) const;

  // The right test: a name with "." only when it is a visible entry. A name without "." has no
  // entry and is allowed, unless Sys_Functions holds a row for it: then, as the administrators
  // set it there, it is allowed when the row grants it to the user and does not hide it.
  bool CheckRights(const std::string& FunctionName) const;
  bool CheckFunctionName(const std::string& FunctionName) const;
  TMenuAttrib* GetFunctionNameData(const std::string& FunctionName) const;

  const std::vector<std::unique_ptr<TMenuAttrib>>& GetList() const { return FList; }

  // Role codes whose Sys_Group.vAllowedUsers holds the user's name between commas.
  static void GetUserGroups(const std::string& UserName, TStringList& List);
  static void GetUserGroups(std::int32_t UserNo, TStringList& List);
  // The logged-in user's codes run together; UserNo is not used.
  static void GetUserGroups(std::int32_t UserNo, std::string& Groups);
  // vUserName of that number in the context's user dataset; empty when there is none.
  static std::string GetUserName(std::int32_t UserNo);
  // vGroupID of the role row with that number; empty when there is none.
  static std::string GetGroutID(std::int32_t iNo);
  // FieldName of every row of TableName the user may use: shared, the user's name between
  // commas in vAllowedUsers, or a role code in common with the logged-in user's.
  static void GetUserFuncations(std::int32_t UserNo, const std::string& TableName, const std::string& FieldName,
                                TStringList& List);
  static std::string GetAccessedUsers(const std::string&) { return {}; }
  // Function names granted through a role of the user (Mode 1), through the user's number
  // (Mode 2) or either (any other Mode). Role codes match whole codes only.
  void GetUserRight(std::int32_t UserNo, std::int32_t Mode, TStringList& List) const;

 private:
  TMenuAttrib* Find(std::string_view FunctionName) const;
  // Whether the entry takes part in the group lists.
  static bool Listed(const TMenuAttrib& Entry, bool ShowHidden, bool UseDefault);

  TCRMFunctions* FRegistry;
  std::vector<std::unique_ptr<TMenuAttrib>> FList;
  TStringList FTableNames;  // the functions Sys_Functions holds a row for
  TStringList FGranted;     // the functions the logged-in user may use
};

// A LIKE pattern that matches Text literally between Before and After ("%" wildcards put by the
// caller), to be followed by " ESCAPE '\'": "%", "_", "[" and "\" of Text are escaped.
ZARU_EXPORT std::string LikeLiteral(std::string_view Before, std::string_view Text, std::string_view After);
