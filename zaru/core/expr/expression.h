#pragma once

// The process-wide formula service: the registry of formula functions, the built-ins, and the
// IExpress that plug-ins reach.

#include "platform/text/stringlist.h"
#include "zaru/core/expr/exprdate.h"
#include "zaru/core/expr/functionparam.h"
#include "zaru/core/interfaces/iexpress.h"
#include "zaru/core/zaru_global.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace pugi {
class xml_document;
}

class TFunctionObject;

// Builds the text the formula editor inserts for a function.
using TFunctionBuilderProc = std::function<std::string(const TFunctionObject&)>;

class ZARU_EXPORT TFunctionObject {
 public:
  TFunctionObject(TFunctionProc callback, int paramCount);

  TFunctionProc Callback;
  int ParamCount;
  std::string FunctionName;  // as registered, letter case kept
  std::string FuncGnsm;      // description
  std::vector<std::unique_ptr<TFunctionParam>> Params;
  std::string DefaultParamText;
  TFunctionBuilderProc Builder;

  // DefaultParamText, or when unset " " followed by ", " for every parameter after the first.
  std::string GetDefaultParamText() const;
};

enum TCellDataType { dtString, dtNumberic, dtMoney };

// Raised by functions and the registry (unknown function, bad argument, impossible date).
class ZARU_EXPORT EExpressionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ZARU_EXPORT TExpression final : public HostSingleton<IExpress> {
 public:
  // The one registry of the process, created with the built-ins on first use, never freed. Its
  // function descriptions come from FuncRem.xml beside the program.
  static TExpression* GetInstance();

  // A registry with the built-ins; descriptions from remarkFile when it exists.
  explicit TExpression(const std::string& remarkFile);
  ~TExpression();
  TExpression(const TExpression&) = delete;
  TExpression& operator=(const TExpression&) = delete;

  // IInterface
  HRESULT QueryInterface(const TGUID& iid, void** obj) noexcept override;

  // IExpress
  HRESULT GetValue(const QString& Expression, const QString& Reserved, QString& Result) noexcept override;
  HRESULT TransStrToList(const char* Str, tarvix::text::StringList& List) noexcept override;
  HRESULT ShowFormulaEditor(const QString& Title, const QString& Expression, QString& NewExpression,
                            std::int32_t& ModalResult) noexcept override;
  HRESULT RegisterExFunc(const QString& Name, TFunctionProc Func, std::int32_t ParamCount,
                         const QString& Caption) noexcept override;
  HRESULT UnRegisterExFunc(const QString& Name, const QString& Caption) noexcept override;

  // Adds "NAME(caption)" unless it exists; an existing entry wins and the new object is dropped.
  // Returns whether it was added.
  bool RegisterFunction(const std::string& name, std::unique_ptr<TFunctionObject> function,
                        const std::string& caption);
  // Removes the last entry equal to "NAME(caption)"; returns whether there was one.
  bool UnRegisterFunction(const std::string& name, const std::string& caption);

  std::string GetExpressionValue(const std::string& text);
  // Calls the first registered function whose code matches `name` with at most 10 parameters.
  std::string GetFunctionValue(const std::string& name, const std::vector<std::string>& params,
                               std::uint32_t& dataInfo, std::string& otherInfo);
  bool IsFunction(const std::string& name) const;
  void GetFunctionList(std::vector<std::string>& list) const;
  TFunctionObject* GetFunctionObject(const std::string& entry) const;
  std::string ExecuteFunctionBuilder(const std::string& entry) const;
  void LoadFunctionRemarks(TFunctionObject& function) const;

  // The older evaluation on texts (split at the last operator outside parentheses); a formula it
  // cannot compute shows one message and gives "0".
  std::string GetOldExpressionValue(const std::string& text);

  // Date text of the formulas: "2024-3-5", "2024/03/05", "20240305"; short or yearless texts give
  // today. Raises for an impossible date.
  exprdate::TDateTime MyStrToDateTime(const std::string& text) const;
  // The clock the date functions read (the local time unless replaced).
  void SetClock(std::function<exprdate::TDateTime()> clock);
  exprdate::TDateTime Today() const;

  static bool Func_Match(const std::string& name, const std::string& code);
  static std::string GetCode(const std::string& text);
  static void PropertiesStrToStrsInOrder(const std::string& text, tarvix::text::StringList& list);
  static void SetExpressionParam(std::string& expression, const tarvix::text::StringList& list);
  static bool IsNumber(const std::string& text);
  static bool IsString(const std::string& text);
  static bool IsValue(const std::string& text);
  static TCellDataType GetDataType(std::uint32_t dataInfo);

 private:
  struct Entry {
    std::string key;  // "NAME(caption)"
    std::unique_ptr<TFunctionObject> function;
  };
  void registerBuiltins();
  const Entry* findByName(const std::string& name) const;

  std::vector<Entry> FEntries;
  std::unique_ptr<pugi::xml_document> FRemarks;
  std::function<exprdate::TDateTime()> FClock;
};
