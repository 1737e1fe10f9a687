#pragma once

// The utility API of the generic forms and the plug-ins, on top of the host services, the
// connection and the user context: options and receipt numbers through the host, lists and trees
// filled from SQL, action rights, the approval route of a workflow, internal messages, message
// boxes and small conversions. Class operations only; where one takes a connection or the
// services, the caller passes its form's.
//
// Texts read through the host's buffers come back whole: the customary buffer size is tried
// first, then once more with the full length the host reported.

#include "zaru/core/interfaces/platformtypes.h"
#include "zaru/core/zaru_global.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class IConnection;
class IServicesInterface;
class QTreeWidget;
class TKVBStringGrid;

class ZARU_EXPORT TClientUtils {
 public:
  TClientUtils() = delete;

  // ---- user and options
  static std::string GetCurrentUserCode(IConnection* Connection);
  static std::string GetCurrentUserName(IConnection* Connection);
  static std::string GetCurrentUserGroup(IConnection* Connection);
  static std::int32_t GetCurrentUserNo(IConnection* Connection);
  // The display name of a login name; the login name itself when there is no such user.
  static std::string GetUserName(const std::string& UserCode);
  // Default when the answer is empty or the host has no option callback.
  static std::string GetOptionValue(IServicesInterface* Services, const std::string& Name, const std::string& Default);
  static std::string GetOptionValueEx(IServicesInterface* Services, const std::string& UserCode,
                                      const std::string& Name, const std::string& Default);
  static void SetOptionValueEx(IServicesInterface* Services, const std::string& UserCode, const std::string& Name,
                               const std::string& Value);
  // The next receipt number; empty when the host gives none. Each call consumes a number, so a
  // number that would not fit the buffer raises instead of being asked for again.
  static std::string GetReceiptNo(IServicesInterface* Services, const std::string& ReceiptType);
  static void GetReceiptNoSetting(IServicesInterface* Services, const std::string& Name, std::string& Mark,
                                  std::string& Time, std::string& Length, std::string& CurrentValue);
  static void SetReceiptNoSetting(IServicesInterface* Services, const std::string& Name, const std::string& Mark,
                                  const std::string& Time, const std::string& Length,
                                  const std::string& CurrentValue);
  // True when no record of the table but number iNo carries ReceiptNo; the table name must be a
  // plain table name, anything else raises before a statement is sent.
  static bool CheckReceiptNo(IConnection* Connection, std::int32_t iNo, const std::string& TableName,
                             const std::string& ReceiptNo);
  // The option "CompanyCustomerNo" as an integer; 0 when missing or no number.
  static std::int32_t GetMyCustomerNo(IServicesInterface* Services);
  static std::string GetMyCustomerName(IServicesInterface* Services);
  static std::string GetImeName(IServicesInterface* Services);
  // The condition selecting the records the user may see.
  static std::string GetAuthorityString(IConnection* Connection);
  static std::string GetCurrrentGroups(IConnection* Connection);
  // The actions granted to the user on a function by role or by name, each once, bracketed and
  // run together in the order met: "[新增][修改][删除]".
  static std::string GetActionRight(IConnection* Connection, const std::string& FunctionName);
  // Every "[%Properties.Name%]" (letter case ignored) replaced by the user property's value.
  static std::string UpdateUserProperties(const std::string& Text);

  // ---- lists and trees
  // The list of a dictionary, cached per "Dic." + Part1 + "." + Part2: with OneRow the first
  // column of the first row split at ";", otherwise the first column of every row that is not
  // blank. Nothing happens for a blank SQL.
  static void SetItemsBySQL(const std::string& Part1, const std::string& Part2, const std::string& SQL,
                            TStringList& Items, bool OneRow);
  // The non-blank values of the first column of SQL, or of the second column of the table SQL
  // names when it holds no "SELECT".
  static void SetComboboxItemsBySQL(IConnection* Connection, const std::string& SQL, TStringList& Items);
  // The first column of the first row of SQL split at ";"; a text without "SELECT" is refused.
  static void SetComboboxItemsBySQLEx(IConnection* Connection, const std::string& SQL, TStringList& Items);

  struct TTreeRow {
    std::string Code;
    std::string Name;
  };
  // The parent of each row (its index, -1 at the top) when rows ordered by code become a tree:
  // a row hangs below the nearest preceding open node whose code occurs in its own, so 01, 0101,
  // 010102, 02 give -1, 0, 1, -1.
  static std::vector<int> TreeParents(const std::vector<TTreeRow>& Rows);
  // Fills the tree with one item "code|name" per row (code in column 1, name in column 2).
  static void LoadTreeView(IConnection* Connection, QTreeWidget* Tree, TDataSet* DataSet);
  // The same from the rows of SQL, every item with a check box.
  static void LoadCheckTree(IConnection* Connection, QTreeWidget* Tree, const std::string& SQL);
  // The keys (item text before "|") of the ticked items, joined by ";".
  static std::string GetCheckTreeItems(QTreeWidget* Tree);
  // Ticks every item whose key is one of Keys (joined by ";"); the others keep their state.
  static void SetCheckTree(QTreeWidget* Tree, const std::string& Keys);
  // The name=value lines of app-link parameters (owned by the caller).
  static std::unique_ptr<TStringList> GetAppLinkListValue(const std::string& Params);
  // Empties every cell of every data row (row 1 on, column 1 on) through its column's name, then
  // leaves one data row. Defined beside the grid (kvbstringgrid.cpp).
  static void ClearKVBStringGrid(TKVBStringGrid* Grid);

  // ---- panels of input controls and the current record: TPanelBinding, beside the controls it
  // binds (the input controls' panelbinding.h)
  static bool SavePanelData(TControl* Panel, TDataSet* DataSet, const std::string& Key);
  static bool ReadPanelData(TControl* Panel, TDataSet* DataSet, const std::string& Key);
  static bool ClearControl(TControl* Panel);
  static std::string GetInputValue(TForm* Form, const std::string& ControlName);

  // ---- messages and text
  // An internal message to Receiver, shown by the receiver's message polling.
  static void SendMsg(const std::string& Sender, const std::string& Receiver, const std::string& Title,
                      const std::string& Text, const std::string& App, TDateTime Time);
  // A message box in the old flag form: buttons from the low four bits (0 OK, 1 OK Cancel,
  // 2 Abort Retry Ignore, 3 Yes No Cancel, 4 Yes No, 5 Retry Cancel), the icon from bits 4-7
  // (0x10-0x30 information, 0x40 confirmation, other none). Caption is not shown. Answers the
  // modal result (OK 1 … No 7).
  static std::int32_t MsgBox(const std::string& Text, const std::string& Caption, std::int32_t Flags);
  // Letters, digits, "-", "." and "_" stay; a blank becomes "+" or "%20"; every other GB18030
  // byte becomes "%XX".
  static std::string URLEncode(const std::string& S, bool SpaceAsPlus);
  // True when one of the two-character codes of Codes occurs anywhere in Text.
  static bool IntersectStr(const std::string& Codes, const std::string& Text);
  static std::string DateTimeToSQLStr(TDateTime Value);
  static std::string GetExcelConnString(const std::string& FileName);
  // The running program's folder with its trailing separator.
  static std::string GetAppDir();

  // ---- approval route
  // The manager who approves for a department on behalf of UserCode: the department's manager
  // unless that is UserCode, else up the levels (two characters a level); at the top level (two
  // characters or fewer) its manager, or its superior when the manager is UserCode. DeptCode
  // becomes the level where the answer was found. A missing department or parent answers "".
  static std::string GetDepartManager(const std::string& UserCode, std::string& DeptCode);
  // The approval route of one record as lines "step=approver(s)". False when the receipt type
  // has no start step. The walk ends at the end step, at a code naming no step, or at a step
  // already visited.
  static bool GetSignUsers(const std::string& UserCode, const std::string& ReceiptType, const std::string& TableName,
                           std::int32_t iNo, std::string& DeptCode, TStringList& List);
};
