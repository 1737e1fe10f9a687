/*
 * Reads and writes the option table and the receipt-number rules by SQL, and keeps a copy of the
 * options in memory. GetInstance builds the one object, has LoadOptions fill the copy and hands
 * four static methods to TCRMFunctions as callbacks; ReleaseInstance undoes this. GetOptionValue
 * answers from the copy, while the setters and the Ex forms work on the database, so a stored
 * value shows up in GetOptionValue only after Refresh. The other operations call GetInstance
 * mainly for its effect, so that the first use of the class sets everything up.
 */
#include "zaru/core/systemoptions.h"

#include "platform/dataset/clientdataset.h"
#include "platform/text/numbertext.h"
#include "platform/text/sqlquote.h"
#include "platform/text/trim.h"
#include "zaru/core/crmfunctions.h"
#include "zaru/core/interfaces/databaseinterface.h"
#include "zaru/core/utils.h"

#include <stdexcept>

using tarvix::text::quoted;

namespace {

// Returns a reference to the pointer itself, so GetInstance and ReleaseInstance can set it through
// this function.
TSystemOptions*& optionsInstance() {
  static TSystemOptions* options = nullptr;
  return options;
}

// Building a std::string from a null pointer is undefined, so null arguments of the host-service
// forms become empty texts first.
std::string textOf(const char* text) { return text ? text : ""; }

IConnection* connection() { return TUtils::GetConnectionInterface(); }

std::unique_ptr<TClientDataSet> openRule(const std::string& receiptName) {
  return connection()->OpenQuery("select * from sys_ReceiptNoSetting where vReceiptName=" + quoted(receiptName));
}

std::unique_ptr<TClientDataSet> openOption(const std::string& optionName) {
  return connection()->OpenQuery("select * from Sys_Options where vKeyName=" + quoted(optionName));
}

// A column of a receipt rule that the statement writes unquoted.
std::string ruleNumber(const std::string& text, const char* what) {
  // The result is written anew from the parsed number, not copied from the input, so only digits
  // and a possible minus sign can enter the statement. Values outside 32 bits are refused along
  // with texts that are no number.
  const auto value = tarvix::text::tryParseInteger(text);
  if (!value || *value < INT32_MIN || *value > INT32_MAX)
    throw std::invalid_argument(std::string("单据编号的") + what + "必须是整数：" + text);
  return std::to_string(*value);
}

}  // namespace

TSystemOptions* TSystemOptions::GetInstance() {
  if (!optionsInstance()) {
    // The object becomes the instance only after its options have loaded. If loading throws, it is
    // freed and the pointer stays null, so the next call tries again. LoadOptions must therefore
    // not call GetInstance, which would find no instance yet and start over.
    auto* options = new TSystemOptions;
    try {
      options->LoadOptions();
    } catch (...) {
      delete options;
      throw;
    }
    optionsInstance() = options;
    TCRMFunctions::SetGetOptionValueExProc(&TSystemOptions::GetOptionValueEx);
    TCRMFunctions::SetSetOptionValueExProc(&TSystemOptions::SetOptionValueEx);
    TCRMFunctions::SetGetReceiptNoSettingProc(&TSystemOptions::GetReceiptNoSetting);
    TCRMFunctions::SetSetReceiptNoSettingProc(&TSystemOptions::SetReceiptNoSetting);
  }
  return optionsInstance();
}

void TSystemOptions::ReleaseInstance() {
  if (!optionsInstance()) return;
  // The host services must not reach a freed instance.
  TCRMFunctions::SetGetOptionValueExProc({});
  TCRMFunctions::SetSetOptionValueExProc({});
  TCRMFunctions::SetGetReceiptNoSettingProc({});
  TCRMFunctions::SetSetReceiptNoSettingProc({});
  delete optionsInstance();
  // Cleared so that a later GetInstance builds and loads a new object, and a second release does
  // nothing.
  optionsInstance() = nullptr;
}

void TSystemOptions::LoadOptions() {
  // The query runs before the old entries are cleared, so a failing one leaves the cache as it
  // was.
  auto dataset = connection()->OpenQuery("select vKeyName,vKeyValue from sys_options");
  options_.clear();
  // Each row becomes one "name=value" entry, the form in which the list looks values up by name.
  // Both parts are trimmed, so a value of blanks alone counts as empty and GetOptionValue gives
  // the default for it.
  for (dataset->first(); !dataset->eof(); dataset->next())
    options_.add(std::string(tarvix::text::trimmed(dataset->field(0).asString())) + "=" +
                 std::string(tarvix::text::trimmed(dataset->field(1).asString())));
}

void TSystemOptions::Refresh() { GetInstance()->LoadOptions(); }

std::string TSystemOptions::GetOptionValue(const std::string& Name, const std::string& Default) {
  const std::string value = GetInstance()->options_.value(Name);
  return value.empty() ? Default : value;
}

void TSystemOptions::SetOptionvalue(const std::string& Name, const std::string& Value, const std::string&) {
  GetInstance();
  auto dataset = connection()->OpenQuery("SELECT * FROM Sys_Options");
  // The database finds names without regard to case, so the test does too.
  if (!dataset->locate("vKeyName", Name, {.caseInsensitive = true})) return;
  // Compares the exact text, so a change of case or of surrounding blanks is still sent.
  if (dataset->fieldByName("vKeyValue").asString() == Value) return;
  connection()->ExecSQL(" update sys_options set vKeyValue=" + quoted(Value) + " where vKeyName=" + quoted(Name));
}

std::string TSystemOptions::GetReceiptNo(const std::string& ReceiptName) {
  GetInstance();
  auto dataset = connection()->OpenQuery("EXEC GetReceiptNo " + quoted(ReceiptName));
  dataset->first();
  // The end of the rows and the column count are tested first, because field(0) needs both a row
  // and a column.
  if (dataset->eof() || dataset->fieldCount() == 0) return {};
  return dataset->field(0).asString();
}

bool TSystemOptions::CheckReceiptNo(std::int32_t iNo, const std::string& TableName, const std::string& ReceiptNo) {
  // A table name cannot be passed as a quoted text, so its form is checked before it is joined
  // into the statement.
  if (!tarvix::text::isTableName(TableName)) throw std::invalid_argument("表名不合法：" + TableName);
  GetInstance();
  // Leaving out iNo keeps a saved record from clashing with itself: for record 7, its own row does
  // not count, but row 8 with the same number makes the answer false.
  auto dataset = connection()->OpenQuery(" SELECT * FROM " + TableName + " WHERE vReceiptNo = " + quoted(ReceiptNo) +
                                         " " + " AND iNo <> " + std::to_string(iNo));
  return dataset->isEmpty();
}

void TSystemOptions::GetOptionValueEx(const char*, const char* sOptionName, char* ResultValue, std::int32_t& Count) {
  GetInstance();
  auto dataset = openOption(textOf(sOptionName));
  dataset->first();
  // A missing option is copied out as an empty text, so the caller cannot tell it from an option
  // stored empty.
  CopyToTextBuffer(dataset->eof() ? std::string() : dataset->fieldByName("vKeyValue").asString(), ResultValue, Count);
}

void TSystemOptions::SetOptionValueEx(const char* szUserCode, const char* sOptionName, const char* OptionValue) {
  GetInstance();
  const std::string name = textOf(sOptionName);
  const std::string value = textOf(OptionValue);
  // Looks for the row first, then inserts or updates. The user code is stored only with a new row;
  // an update leaves vUserID alone.
  if (openOption(name)->isEmpty())
    connection()->ExecSQL("Insert into Sys_options (vKeyName,vKeyValue,vUserID)  Values (" + quoted(name) + "," +
                          quoted(value) + "," + quoted(textOf(szUserCode)) + ")");
  else
    connection()->ExecSQL("Update Sys_options set vKeyValue= " + quoted(value) + " where vKeyName=" + quoted(name));
}

void TSystemOptions::GetReceiptNoSetting(const char* ReceiptName, char* Mark, char* Time, char* Length,
                                         char* CurrentValue, std::int32_t& Count1, std::int32_t& Count2,
                                         std::int32_t& Count3, std::int32_t& Count4) {
  GetInstance();
  auto dataset = openRule(textOf(ReceiptName));
  dataset->first();
  const bool found = !dataset->eof();
  // Without a matching rule every column reads as empty, so all four buffers and counts are still
  // filled in.
  auto column = [&](const char* name) { return found ? dataset->fieldByName(name).asString() : std::string(); };
  CopyToTextBuffer(column("vMark"), Mark, Count1);
  CopyToTextBuffer(column("vTime"), Time, Count2);
  CopyToTextBuffer(column("iLength"), Length, Count3);
  CopyToTextBuffer(column("iCurrentValue"), CurrentValue, Count4);
}

void TSystemOptions::SetReceiptNoSetting(const char* ReceiptName, const char* Mark, const char* Time,
                                         const char* Length, const char* CurrentValue) {
  // Both numbers are converted ahead of GetInstance and the lookup, so a bad one stops the call
  // before the database is touched.
  const std::string length = ruleNumber(textOf(Length), "长度");
  const std::string current = ruleNumber(textOf(CurrentValue), "当前值");
  GetInstance();
  const std::string name = textOf(ReceiptName);
  // The update writes length and current value without quotes, which is why they went through
  // ruleNumber. It leaves vGenDate as it stands; only the insert sets that column.
  if (openRule(name)->isEmpty())
    connection()->ExecSQL(
        "Insert into sys_ReceiptNoSetting (vReceiptName,vMark ,vTime,iLength,vGenDate,iCurrentValue )  Values (" +
        quoted(name) + "," + quoted(textOf(Mark)) + "," + quoted(textOf(Time)) + "," + quoted(length) + "," +
        quoted("") + "," + quoted(current) + ")");
  else
    connection()->ExecSQL("Update sys_ReceiptNoSetting set  vMark= " + quoted(textOf(Mark)) + "," +
                          " vTime= " + quoted(textOf(Time)) + "," + " iLength= " + length + "," +
                          " iCurrentValue= " + current + " where vReceiptName=" + quoted(name));
}
