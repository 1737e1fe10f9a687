#pragma once

// The installation's options (Sys_Options) and receipt numbers (sys_ReceiptNoSetting, the
// procedure GetReceiptNo). One instance per process; every operation is a class operation that
// reaches the database through the user context's connection, so none may run before login.

#include "zaru/core/zaru_global.h"
#include "platform/text/stringlist.h"

#include <cstdint>
#include <string>

class ZARU_EXPORT TSystemOptions {
 public:
  // The singleton: made on first use, which loads the option cache and installs the four option
  // and receipt-rule callbacks of the host services.
  static TSystemOptions* GetInstance();
  // Frees it (the main window closing) and empties the four callbacks again.
  static void ReleaseInstance();

  // Reloads the option cache.
  static void Refresh();
  // The cached value of an option (name without regard to case); Default when it is missing or
  // blank.
  static std::string GetOptionValue(const std::string& Name, const std::string& Default);
  // Stores a new value of an existing option; a missing option or an unchanged value sends
  // nothing. UserID is not used. The cache is not touched.
  static void SetOptionvalue(const std::string& Name, const std::string& Value, const std::string& UserID);
  // Issues the next number of a receipt rule; empty when the rule gives none.
  static std::string GetReceiptNo(const std::string& ReceiptName);
  // True when no record of the table but number iNo carries ReceiptNo. The table name must be a
  // plain table name (see isTableName); any other raises before a statement is sent.
  static bool CheckReceiptNo(std::int32_t iNo, const std::string& TableName, const std::string& ReceiptNo);

  // The host-service forms: one option or receipt rule straight from and to the database. Output
  // buffers follow the caller-capacity rule: the count carries the capacity in and the full
  // length out.
  static void GetOptionValueEx(const char* szUserCode, const char* sOptionName, char* ResultValue,
                               std::int32_t& Count);
  static void SetOptionValueEx(const char* szUserCode, const char* sOptionName, const char* OptionValue);
  static void GetReceiptNoSetting(const char* ReceiptName, char* Mark, char* Time, char* Length, char* CurrentValue,
                                  std::int32_t& Count1, std::int32_t& Count2, std::int32_t& Count3,
                                  std::int32_t& Count4);
  // Length and CurrentValue must be decimal integers; anything else raises before a statement is
  // sent.
  static void SetReceiptNoSetting(const char* ReceiptName, const char* Mark, const char* Time, const char* Length,
                                  const char* CurrentValue);

  // Set by the client shell after login.
  std::string ProductName = "Tarvix";
  std::string Version;
  std::string Date;

 private:
  TSystemOptions() = default;
  void LoadOptions();

  tarvix::text::StringList options_;
};
