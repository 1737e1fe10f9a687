#pragma once

// The modal formula editor: registered functions with their descriptions, an input per parameter
// of the chosen function, and a syntax check before OK.

#include "zaru/core/expr/paramcontrol.h"
#include "zaru/core/zaru_global.h"

#include <QDialog>

#include <memory>
#include <vector>

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QWidget;
class TExpression;
class TFunctionObject;

class ZARU_EXPORT TFormulaEditorFm : public QDialog {
  Q_OBJECT
 public:
  explicit TFormulaEditorFm(QWidget* parent = nullptr);
  ~TFormulaEditorFm() override;

  void InitUI(TExpression* registry);
  void SetExpression(const QString& text);
  QString Expression() const;

  // Shows the chosen entry's description and builds its parameter controls.
  void SelectFunction(const QString& entry);
  // Replaces the selection with the chosen function's call built from the entered values.
  void InsertFunction();
  void InsertText(const QString& text);
  const std::vector<std::unique_ptr<TParamControl>>& ParamControls() const { return FParamControls; }

  void accept() override;

 private:
  void checkSyntax();
  void testFormula();
  void openFile();
  void saveFile();
  QPushButton* addOperatorButton(QWidget* parent, const QString& op);

  TExpression* FRegistry = nullptr;
  TFunctionObject* FFunction = nullptr;
  std::vector<std::unique_ptr<TParamControl>> FParamControls;
  QListWidget* lstFunction;
  QLabel* lblFuncName;
  QLabel* lblGnsm;
  QLabel* lblParamGnsm;
  QWidget* pnlParams;
  QPlainTextEdit* MemoExpression;
  QWidget* ToolBar;
};
