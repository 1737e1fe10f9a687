#pragma once

// The older IExpress: numbers only, parameters substituted by name, functions listed but not
// computed. Kept so the library offers the same classes; the host hands out TExpression.

#include "platform/text/stringlist.h"
#include "zaru/core/interfaces/iexpress.h"
#include "zaru/core/zaru_global.h"

#include <functional>
#include <string>
#include <vector>

class ZARU_EXPORT TExpression_V1 final : public HostSingleton<IExpress> {
 public:
  static TExpression_V1* GetInstance();
  TExpression_V1();
  ~TExpression_V1();

  HRESULT QueryInterface(const TGUID& iid, void** obj) noexcept override;

  // Reserved carries the parameters as "name=value;name=value"; a formula that cannot be computed
  // shows one message and gives 0.
  HRESULT GetValue(const QString& Expression, const QString& Reserved, QString& Result) noexcept override;
  HRESULT TransStrToList(const char* Str, tarvix::text::StringList& List) noexcept override;
  HRESULT ShowFormulaEditor(const QString& Title, const QString& Expression, QString& NewExpression,
                            std::int32_t& ModalResult) noexcept override;
  HRESULT RegisterExFunc(const QString& Name, TFunctionProc Func, std::int32_t ParamCount,
                         const QString& Caption) noexcept override;
  HRESULT UnRegisterExFunc(const QString& Name, const QString& Caption) noexcept override;

  void RegisterFunction(const std::string& name, const std::string& caption, TFunctionProc function);
  void RegisterParam(const std::string& owner, const std::string& name, const std::string& caption);
  void GetParamList(const std::string& owner, std::vector<std::string>& list) const;
  void GetFunctionList(std::vector<std::string>& list) const;

  // Raises for a formula that cannot be computed (unbalanced parentheses, division by 0).
  double GetExpressionValue(const std::string& text) const;

  // The same splitting on texts: "+" adds numbers and otherwise joins, "/" by 0 gives "0".
  // isFunction tells a function call (which gives "0").
  static std::string EvaluateOnTexts(const std::string& text, const std::function<bool(const std::string&)>& isFunction);

 private:
  struct FunctionEntry {
    std::string key;
    TFunctionProc function;
  };
  std::vector<FunctionEntry> FFunctions;
  std::vector<std::string> FParams;
};
