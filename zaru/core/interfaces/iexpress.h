#pragma once

// The expression evaluator as other modules reach it (handed out by the host services).

#include "zaru/core/interfaces/iinterface.h"
#include "zaru/core/interfaces/platformtypes.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// A formula function. FunctionName is the registry code the call matched (for a wildcard
// registration "FIELD*" that is "FIELD*", not the name written in the formula); ParaCount is the
// index of the last passed parameter; Datas holds the parameter texts. ADataInfo arrives 0 and
// receives the result's data-info flags.
using TFunctionProc = std::function<std::string(const std::string& FunctionName, std::int32_t ParaCount,
                                                const std::vector<std::string>& Datas,
                                                std::uint32_t& ADataInfo, std::string& strOtherInfo)>;

// All operations are guarded.
class ZARU_EXPORT IExpress : public IInterface {
 public:
  static constexpr TGUID IID = MakeGUID("{82CFC352-6E35-4DA8-B9A8-DE782D159CC2}");
  using Parent = IInterface;

  virtual HRESULT GetValue(const QString& Expression, const QString& Reserved, QString& Result) noexcept = 0;
  // Str is zero-terminated UTF-8.
  virtual HRESULT TransStrToList(const char* Str, TStringList& List) noexcept = 0;
  virtual HRESULT ShowFormulaEditor(const QString& Title, const QString& Expression, QString& NewExpression,
                                    std::int32_t& ModalResult) noexcept = 0;
  virtual HRESULT RegisterExFunc(const QString& Name, TFunctionProc Func, std::int32_t ParamCount,
                                 const QString& Caption) noexcept = 0;
  virtual HRESULT UnRegisterExFunc(const QString& Name, const QString& Caption) noexcept = 0;

 protected:
  ~IExpress() = default;
};
