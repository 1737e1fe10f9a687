#pragma once

// Small services for the client shell, the generic forms and the plug-ins: who is logged in, the
// connection, the machine's identity, amounts and texts, combo-box filling, keyboard navigation
// in forms and the reversible scrambler of stored settings. Class operations only.

#include "zaru/core/interfaces/platformtypes.h"
#include "zaru/core/streamutils.h"
#include "zaru/core/zaru_global.h"

#include <cstdint>
#include <memory>
#include <string>

class IConnection;

class ZARU_EXPORT TUtils {
 public:
  TUtils() = delete;

  // ---- user and environment
  // The user context's connection; raises before login.
  static IConnection* GetConnectionInterface();
  static std::string GetCurrentUser();
  static std::int32_t GetCurrentUserID();
  static std::string GetCurrentUserCode();
  static std::string GetCurrentUserDepartment();
  static std::string GetUserGroups();
  // Clears Items and adds "iNo(vGroupID)" for every role of the cached role dataset.
  static void GetAllGroups(TStringList& Items);
  // Clears Items and adds the login name of every user, in the order of the cached user
  // dataset (opened on first use).
  static void GetAllUsers(TStringList& Items);
  static std::string GetDatabaseName();
  // Today as "yyyy-mm-dd".
  static std::string GetTransDate();
  // The option "CompanyCustomerNo" (default "0"); a value that is no integer raises the
  // conversion error.
  static std::int32_t GetMyCompanyNo();
  static std::string GetStationName();
  static std::string GetUserComputerName();
  // The temporary folder with its trailing separator.
  static std::string GetTempDir();
  // There is no Windows folder here: always empty.
  static std::string GetWindowsDir();
  // The last physical Ethernet adapter's address, "00-1A-2B-3C-4D-5E"; sent with the login.
  static std::string GetUserMacAddress();
  // The permanent address of the first physical Ethernet adapter.
  static std::string GetUserMac();
  // The root volume's serial number as 8 upper-case hex digits.
  static std::string GetUserHDSerial();

  // ---- text and numbers
  // The capital numeral of a digit 0-9.
  static std::string GetCaps(std::int32_t Digit);
  // The plain writing: a numeral and a unit for each of 11 integer places and 2 decimals, zeros
  // written out (100 → 壹佰零拾零元零角零分); the sign is dropped. From 1e11 up it raises the
  // conversion error instead of losing places.
  static std::string CurrencyToCapitalization(double Value);
  static std::string CurrencyToCapitalization2(double Value) { return TUtils_Convert::CurrencyToCapitalization2(Value); }
  static std::string FloatToStrF(double Value, TFloatFormat Format, int Precision, int Digits) {
    return TUtils_Convert::FloatToStrF(Value, Format, Precision, Digits);
  }
  static std::string StrToPY(const std::string& S) { return TUtils_Convert::StrToPY(S); }
  static std::string GetCode(const std::string& S) { return TUtils_Convert::GetCode(S); }
  static std::string GetValue(const std::string& S) { return TUtils_Convert::GetValue(S); }
  // 0 for an empty text or one that is no integer.
  static std::int32_t ExtStrToInt(const std::string& S);
  // 0 for an empty text; a text that is no number raises the conversion error.
  static double ExtStrToFloat(const std::string& S);
  // Position (from 1) of "," + Item + "," in "," + List + ",", letter case ignored; 0 when absent.
  static std::int32_t ItemInStr(const std::string& Item, const std::string& List);
  // Clears List and adds the pieces of S between separators, the last one included; after each
  // separator the rest of the text is cut to 10000 characters.
  static void StrSplit(const std::string& S, char Separator, TStringList& List);
  // "yyyy-MM-dd HH:mm:ss".
  static std::string DateTimeToSQLStr(TDateTime Value);
  static std::string GetExcelConnString(const std::string& FileName);
  // The reversible scrambler of saved settings: a random seed and one byte per GB18030 byte of
  // S, all as upper-case hex, differing on every call. An empty Key uses "z" for every byte. A
  // text holding NUL cannot be scrambled and raises.
  static std::string EncryptString(const std::string& S, const std::string& Key);
  // The same with a chosen seed.
  static std::string EncryptString(const std::string& S, const std::string& Key, std::uint8_t Seed);
  // Its inverse; a character that is no hex digit, or an odd count of them, raises the
  // conversion error. An empty text answers empty.
  static std::string UnEncryptString(const std::string& S, const std::string& Key);

  // ---- data and user interface
  // "name=text;" for every numeric field of the current record in field order ("name=0;" when
  // its text is empty); other fields are left out.
  static std::string GetParamList(TDataSet* DataSet);
  // FieldName=Caption lines, owned by the caller. No dataset here is of the kind that takes its
  // captions from the field dictionary, so the caption is the field name.
  static std::unique_ptr<TStringList> GetFieldCaptions(TDataSet* DataSet);
  // A condition admitting every record ("(1=1)" comes first) with the user's ownership tests
  // after it; values are quoted.
  static std::string GetAuthorityString();
  // Clears Items and adds the first column of every row of SQL.
  static void SetComboboxItemsSQL(const std::string& SQL, TStringList& Items);
  // Keyboard navigation: Enter (13) moves to the next control in the focus chain and clears
  // Key; Left (37) moves to the previous control, putting a line edit's caret at its maximum
  // length less one; Right (39) moves to the next, a line edit's caret at its start.
  static void FormKeyDown(TForm* Form, std::uint16_t& Key);
  static bool MyInputQuery(const std::string& Caption, const std::string& Prompt, std::string& Value);
  static bool MyInputBox(const std::string& Caption, const std::string& Prompt, const std::string& Default,
                         std::string& Value);
  // Hands URL to the desktop.
  static void OpenURL(const std::string& URL);
  // Closes the top-level window titled WindowTitle when there is one, then opens FileName with
  // the desktop; true when the desktop took it.
  static bool OpenHelp(TForm* Handle, const std::string& WindowTitle, const std::string& FileName);
  static void LoadStringFromStream(TStream& Stream, std::string& S) { TUtils_Streams::LoadStringFromStream(Stream, S); }
  static void PeekStringFromStream(TStream& Stream, std::string& S) { TUtils_Streams::PeekStringFromStream(Stream, S); }
  static void SaveStringToStream(TStream& Stream, const std::string& S) { TUtils_Streams::SaveStringToStream(Stream, S); }
  static void LoadStringlistFromStream(TStream& Stream, TStringList& Strings) {
    TUtils_Streams::LoadStringsFromStream(Stream, Strings);
  }
};
