/*
 * Implements the input controls for function parameters and the factory that picks one by type
 * name. CreateParamControl makes the control and calls SetParam, which applies the caption, then
 * the settings, then the default value. A concrete control creates its own edit and passes it to
 * SetInput, so that the base class can report when the edit gets the focus. The factory is a
 * single shared object, and types registered with it are available to every later caller of
 * GetInstance.
 */
#include "zaru/core/expr/paramcontrol.h"

#include "zaru/core/expr/expression.h"
#include "zaru/core/expr/exprtext.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

TParamControl::TParamControl(TFormulaEditorFm* owner, QWidget* parent) : FOwner(owner), FLabel(new QLabel(parent)) {}

// The widgets belong to their parent panel; free them with the control that shows them.
TParamControl::~TParamControl() {
  // Both members are QPointers, which turn null when the parent panel has already deleted the
  // widgets, so nothing is deleted twice.
  delete FLabel;
  delete FInput;
}

// Concrete constructors must call this once their edit exists; the event filter set here is what
// makes the enter handler run.
void TParamControl::SetInput(QWidget* input) {
  FInput = input;
  FInput->installEventFilter(this);
}

bool TParamControl::eventFilter(QObject* watched, QEvent* event) {
  if (watched == FInput && event->type() == QEvent::FocusIn && FOnEnter) FOnEnter(this);
  // The event is passed on, so the edit still handles its own focus change.
  return QObject::eventFilter(watched, event);
}

// Splits the settings at "&" and each pair at its first "=". "MaxLength=10&Decimals=2" gives two
// calls; empty pairs are skipped, and a name without "=" gets an empty value.
void TParamControl::InitControl(const std::string& settings) {
  std::size_t start = 0;
  while (start <= settings.size()) {
    std::size_t amp = settings.find('&', start);
    if (amp == std::string::npos) amp = settings.size();
    std::string pair = settings.substr(start, amp - start);
    if (!pair.empty()) {
      std::size_t eq = pair.find('=');
      SetControlProperty(pair.substr(0, eq), eq == std::string::npos ? "" : pair.substr(eq + 1));
    }
    start = amp + 1;
  }
}

void TParamControl::SetControlProperty(const std::string&, const std::string&) {}

// The settings come before the value because SetValue depends on them: a number is tested against
// the validator that Decimals has set. A default of "#1+2" is evaluated as 1+2, while one without
// "#" is taken as it stands.
void TParamControl::SetParam(TFunctionParam* param, TExpression& expression) {
  FParam = param;
  FLabel->setText(QString::fromStdString(param->Caption));
  InitControl(param->ControlInitParam);
  const std::string& def = param->DefaultValueExp;
  SetValue(!def.empty() && def[0] == '#' ? expression.GetExpressionValue(def.substr(1)) : def);
}

void TParamControl::SetOnEnter(TParamEnterHandler handler, TFormulaEditorFm* editor) {
  FOnEnter = std::move(handler);
  FOwner = editor;
}

TTextParamControl::TTextParamControl(TFormulaEditorFm* owner, QWidget* parent)
    : TParamControl(owner, parent), FEdit(new QLineEdit(parent)) {
  SetInput(FEdit);
}

void TTextParamControl::SetControlProperty(const std::string& name, const std::string& value) {
  if (exprtext::SameText(name, "MaxLength")) {
    // Zero, a negative number or text that is no integer leaves the edit's own limit in place.
    int n = exprtext::StrToIntDef(value, 0);
    if (n > 0) FEdit->setMaxLength(n);
  }
}

std::string TTextParamControl::GetValue() const { return FEdit->text().toStdString(); }
void TTextParamControl::SetValue(const std::string& value) { FEdit->setText(QString::fromStdString(value)); }

TNumberParamControl::TNumberParamControl(TFormulaEditorFm* owner, QWidget* parent)
    : TParamControl(owner, parent), FEdit(new QLineEdit(parent)) {
  SetInput(FEdit);
  FEdit->setAlignment(Qt::AlignRight);
  applyValidator(-1);
}

// A negative count allows any number of decimals, and 0 allows no point at all. With 2, -1.25 is
// accepted and 1.255 refused.
void TNumberParamControl::applyValidator(int decimals) {
  // Written out rather than a locale validator: formulas always use ".".
  QString fraction = decimals < 0 ? QStringLiteral("(\\.\\d*)?")
                     : decimals == 0 ? QString()
                                     : QStringLiteral("(\\.\\d{0,%1})?").arg(decimals);
  auto* validator = new QRegularExpressionValidator(QRegularExpression("-?\\d*" + fraction), FEdit);
  // The old validator is a child of the edit and would otherwise stay until the edit is destroyed.
  delete FEdit->validator();
  FEdit->setValidator(validator);
}

void TNumberParamControl::SetControlProperty(const std::string& name, const std::string& value) {
  // A negative or unreadable setting counts as 0, which allows whole numbers only.
  if (exprtext::SameText(name, "Decimals")) applyValidator(std::max(0, exprtext::StrToIntDef(value, 0)));
}

std::string TNumberParamControl::GetValue() const { return FEdit->text().toStdString(); }

void TNumberParamControl::SetValue(const std::string& value) {
  // A value the edit would refuse (a formula result that is no number) leaves it empty.
  QString text = QString::fromStdString(value);
  int pos = 0;
  // setText does not apply the validator, so the test is made here. With Decimals=0 a value of 2.5
  // leaves the edit empty.
  FEdit->setText(FEdit->validator()->validate(text, pos) == QValidator::Acceptable ? text : QString());
}

TParamControlFactory* TParamControlFactory::GetInstance() {
  // Created on the first call and kept until the process ends.
  static TParamControlFactory* instance = new TParamControlFactory;
  return instance;
}

TParamControlFactory::TParamControlFactory() {
  RegisterControl("文本", [](TFormulaEditorFm* owner, QWidget* parent) {
    return std::make_unique<TTextParamControl>(owner, parent);
  });
  RegisterControl("数值", [](TFormulaEditorFm* owner, QWidget* parent) {
    return std::make_unique<TNumberParamControl>(owner, parent);
  });
}

// Registering a known name replaces its maker, so a built-in type can be overridden. Names are
// compared exactly, including letter case.
void TParamControlFactory::RegisterControl(const std::string& typeName, TParamControlClass controlClass) {
  for (Item& item : FItems) {
    if (item.typeName == typeName) {
      item.controlClass = std::move(controlClass);
      return;
    }
  }
  FItems.push_back({typeName, std::move(controlClass)});
}

bool TParamControlFactory::IsRegistered(const std::string& typeName) const {
  return std::any_of(FItems.begin(), FItems.end(), [&](const Item& i) { return i.typeName == typeName; });
}

std::unique_ptr<TParamControl> TParamControlFactory::CreateControl(TFormulaEditorFm* owner, QWidget* parent,
                                                                   const std::string& typeName) const {
  for (const Item& item : FItems)
    if (item.typeName == typeName) return item.controlClass(owner, parent);
  throw EExpressionError("不存在的类型" + typeName);
}

std::unique_ptr<TParamControl> TParamControlFactory::CreateParamControl(TFormulaEditorFm* owner, QWidget* parent,
                                                                        TFunctionParam* param,
                                                                        TExpression& expression) const {
  // The fallback keeps an unknown ControlType from reaching the throw in CreateControl.
  const std::string type = IsRegistered(param->ControlType) ? param->ControlType : "文本";
  auto control = CreateControl(owner, parent, type);
  control->SetParam(param, expression);
  return control;
}
