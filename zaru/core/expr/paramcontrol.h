#pragma once

// Input controls of formula-function parameters and the factory that makes them by type name.

#include "zaru/core/expr/functionparam.h"
#include "zaru/core/zaru_global.h"

#include <QLabel>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QLineEdit;
class QWidget;
class TExpression;
class TFormulaEditorFm;
class TParamControl;

using TParamEnterHandler = std::function<void(TParamControl*)>;

class ZARU_EXPORT TParamControl : public QObject {
  Q_OBJECT
 public:
  // The input control is made by the concrete class; the label is common.
  TParamControl(TFormulaEditorFm* owner, QWidget* parent);
  ~TParamControl() override;

  virtual void InitControl(const std::string& settings);
  virtual void SetControlProperty(const std::string& name, const std::string& value);
  virtual std::string GetValue() const = 0;
  virtual void SetValue(const std::string& value) = 0;

  // Caption, settings and the default value (a "#" default is a formula evaluated by `expression`).
  void SetParam(TFunctionParam* param, TExpression& expression);
  void SetOnEnter(TParamEnterHandler handler, TFormulaEditorFm* editor);

  TFunctionParam* Param() const { return FParam; }
  QLabel* Label() const { return FLabel; }
  QWidget* Input() const { return FInput; }
  TFormulaEditorFm* Owner() const { return FOwner; }

 protected:
  void SetInput(QWidget* input);
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TFormulaEditorFm* FOwner;
  TParamEnterHandler FOnEnter;
  QPointer<QLabel> FLabel;
  QPointer<QWidget> FInput;
  TFunctionParam* FParam = nullptr;
};

// "文本": free text, inserted quoted. Accepts MaxLength=n.
class ZARU_EXPORT TTextParamControl : public TParamControl {
  Q_OBJECT
 public:
  TTextParamControl(TFormulaEditorFm* owner, QWidget* parent);
  void SetControlProperty(const std::string& name, const std::string& value) override;
  std::string GetValue() const override;
  void SetValue(const std::string& value) override;

 private:
  QLineEdit* FEdit;
};

// "数值": a number with "." whatever the locale, inserted unquoted. Accepts Decimals=n.
class ZARU_EXPORT TNumberParamControl : public TParamControl {
  Q_OBJECT
 public:
  TNumberParamControl(TFormulaEditorFm* owner, QWidget* parent);
  void SetControlProperty(const std::string& name, const std::string& value) override;
  std::string GetValue() const override;
  void SetValue(const std::string& value) override;

 private:
  void applyValidator(int decimals);
  QLineEdit* FEdit;
};

using TParamControlClass = std::function<std::unique_ptr<TParamControl>(TFormulaEditorFm* owner, QWidget* parent)>;

class ZARU_EXPORT TParamControlFactory {
 public:
  // Knows "文本" and "数值" from the start.
  static TParamControlFactory* GetInstance();
  TParamControlFactory();

  void RegisterControl(const std::string& typeName, TParamControlClass controlClass);
  bool IsRegistered(const std::string& typeName) const;
  // Raises "不存在的类型" + the type name for an unknown type.
  std::unique_ptr<TParamControl> CreateControl(TFormulaEditorFm* owner, QWidget* parent,
                                               const std::string& typeName) const;
  // The parameter's own type when registered, else "文本".
  std::unique_ptr<TParamControl> CreateParamControl(TFormulaEditorFm* owner, QWidget* parent, TFunctionParam* param,
                                                    TExpression& expression) const;

 private:
  struct Item {
    std::string typeName;
    TParamControlClass controlClass;
  };
  std::vector<Item> FItems;
};
