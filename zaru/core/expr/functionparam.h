#pragma once

// Descriptions of formula-function parameters, as the formula editor shows and edits them.

#include "zaru/core/zaru_global.h"

#include <string>

class ZARU_EXPORT TBaseParam {
 public:
  virtual ~TBaseParam() = default;

  std::string Name;
  std::string Caption;
  std::string ControlType;
  std::string ControlInitParam;  // name=value pairs joined by "&"
  std::string DataGetterName;
  std::string DefaultValueExp;   // a leading "#" makes the rest a formula
  std::string TestValueExp;
  bool MustInput = false;

  const std::string& Value() const { return FValue; }
  void SetValue(const std::string& value) {
    FValue = value;
    FHasAssignedValue = true;
  }
  bool HasAssignedValue() const { return FHasAssignedValue; }
  const std::string& GetCurrentValue() const { return FValue; }

 private:
  std::string FValue;
  bool FHasAssignedValue = false;
};

class ZARU_EXPORT TFunctionParam : public TBaseParam {
 public:
  std::string GNSM;  // the parameter's description
};
