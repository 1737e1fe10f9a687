/*
 * Builds a dialog in which a formula is typed or put together from registered functions, then
 * checked before it is accepted. InitUI hands over the registry and fills the function list; a
 * change of the current entry runs SelectFunction, which makes one input control per parameter.
 * InsertFunction turns the entered values into a call and puts it at the cursor of MemoExpression,
 * the one place where the formula text is held. Checking, testing and OK each build a new
 * TCalExpression from that text and the registry, so InitUI has to come first.
 */
#include "zaru/core/expr/formulaeditor.h"

#include "zaru/core/dialogs.h"
#include "zaru/core/expr/calexpression.h"
#include "zaru/core/expr/expression.h"

#include <QFile>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const char* const kOpenFilter = "文本文件(*.txt)|*.txt";
const char* const kSaveFilter = "本文件(*.txt)|*.txt";
}  // namespace

TFormulaEditorFm::TFormulaEditorFm(QWidget* parent) : QDialog(parent) {
  setObjectName("FormulaEditorFm");
  setWindowTitle("编辑器");
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setFixedSize(688, 471);

  auto* root = new QVBoxLayout(this);

  // Hidden tools; their actions stay reachable for hosts that show them.
  ToolBar = new QWidget(this);
  ToolBar->setObjectName("ToolBar");
  auto* tools = new QHBoxLayout(ToolBar);
  // Makes one tool button and connects it. The slots read MemoExpression through this when
  // clicked, so the tools can be built before the edit exists.
  auto tool = [&](const QString& caption, auto slot) {
    auto* b = new QToolButton(ToolBar);
    b->setText(caption);
    b->setObjectName("tb_" + caption);
    connect(b, &QToolButton::clicked, this, slot);
    tools->addWidget(b);
    return b;
  };
  tool("新建", [this] { MemoExpression->clear(); });
  tool("打开", [this] { openFile(); });
  // Both save tools run the same code: no current file is remembered, so each save asks for a
  // name.
  tool("保存", [this] { saveFile(); });
  tool("另存为文本", [this] { saveFile(); });
  tool("剪切", [this] { MemoExpression->cut(); });
  tool("复制", [this] { MemoExpression->copy(); });
  tool("粘贴", [this] { MemoExpression->paste(); });
  tool("校验语法", [this] { checkSyntax(); });
  tool("测试", [this] { testFormula(); });
  // The pointer op is captured by value; it points to a string literal and so stays valid after
  // the loop.
  for (const char* op : {"+", "-", "*", "/"}) tool(op, [this, op] { InsertText(op); });
  ToolBar->hide();
  root->addWidget(ToolBar);

  auto* panes = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  left->addWidget(new QLabel("预定义函数", this));
  lstFunction = new QListWidget(this);
  lstFunction->setObjectName("lstFunction");
  left->addWidget(lstFunction);
  panes->addLayout(left, 1);

  auto* right = new QVBoxLayout;
  // Adds a row with a fixed caption and an empty value label to the right column, and returns the
  // value label for SelectFunction to fill.
  auto labelled = [&](const QString& caption, const char* name) {
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(caption, this));
    auto* value = new QLabel(this);
    value->setObjectName(name);
    value->setWordWrap(true);
    row->addWidget(value, 1);
    right->addLayout(row);
    return value;
  };
  lblFuncName = labelled("函数: ", "lblFuncName");
  lblGnsm = labelled("功能: ", "lblGnsm");
  pnlParams = new QWidget(this);
  pnlParams->setObjectName("pnlParams");
  pnlParams->setMinimumHeight(150);
  right->addWidget(pnlParams, 1);
  lblParamGnsm = labelled("参数: ", "lblParamGnsm");
  panes->addLayout(right, 1);
  root->addLayout(panes, 3);

  auto* group = new QGroupBox("表达式", this);
  auto* groupLayout = new QHBoxLayout(group);
  MemoExpression = new QPlainTextEdit(group);
  MemoExpression->setObjectName("MemoExpression");
  groupLayout->addWidget(MemoExpression, 1);
  auto* buttons = new QVBoxLayout;
  auto* insert = new QPushButton("代入", group);
  insert->setObjectName("btnInsert");
  // Push buttons in a QDialog are auto-default, so Enter would press this one while it has the
  // focus. Switching that off here and on the other buttons leaves Enter to OK.
  insert->setAutoDefault(false);
  connect(insert, &QPushButton::clicked, this, [this] { InsertFunction(); });
  buttons->addWidget(insert);
  for (const char* op : {"+", "-", "*", "/"}) buttons->addWidget(addOperatorButton(group, op));
  groupLayout->addLayout(buttons);
  root->addWidget(group, 2);

  auto* bottom = new QHBoxLayout;
  bottom->addStretch();
  auto* ok = new QPushButton("确定", this);
  ok->setObjectName("btnOK");
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &TFormulaEditorFm::accept);
  auto* cancel = new QPushButton("取消", this);
  cancel->setObjectName("btnCancel");
  cancel->setAutoDefault(false);
  connect(cancel, &QPushButton::clicked, this, &TFormulaEditorFm::reject);
  bottom->addWidget(ok);
  bottom->addWidget(cancel);
  root->addLayout(bottom);

  // SelectFunction may evaluate formulas for default values, and these can throw. The exception is
  // caught here because Qt does not support exceptions passing through its signal delivery.
  connect(lstFunction, &QListWidget::currentTextChanged, this, [this](const QString& entry) {
    try {
      SelectFunction(entry);
    } catch (const std::exception& e) {
      ShowMessage(e.what());
    }
  });

  // The available geometry leaves out areas such as the taskbar. Without a primary screen the
  // window system chooses the position.
  if (QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

TFormulaEditorFm::~TFormulaEditorFm() = default;

QPushButton* TFormulaEditorFm::addOperatorButton(QWidget* parent, const QString& op) {
  auto* b = new QPushButton(op, parent);
  b->setObjectName("btnOp" + op);
  b->setAutoDefault(false);
  connect(b, &QPushButton::clicked, this, [this, op] { InsertText(op); });
  return b;
}

// The registry is borrowed: it must not be null and must outlive its use by the dialog. It is
// stored before the list changes, because a change of the current entry runs SelectFunction, which
// looks the entry up in it.
void TFormulaEditorFm::InitUI(TExpression* registry) {
  FRegistry = registry;
  std::vector<std::string> entries;
  registry->GetFunctionList(entries);
  lstFunction->clear();
  for (const std::string& e : entries) lstFunction->addItem(QString::fromStdString(e));
}

void TFormulaEditorFm::SetExpression(const QString& text) { MemoExpression->setPlainText(text); }

QString TFormulaEditorFm::Expression() const { return MemoExpression->toPlainText(); }

// An entry the registry does not know clears the descriptions and the controls, and InsertFunction
// then does nothing.
void TFormulaEditorFm::SelectFunction(const QString& entry) {
  lblFuncName->setText(entry);
  FFunction = FRegistry ? FRegistry->GetFunctionObject(entry.toStdString()) : nullptr;
  lblGnsm->setText(FFunction ? QString::fromStdString(FFunction->FuncGnsm) : QString());
  lblParamGnsm->clear();
  // Destroying the old controls also deletes their labels and inputs, which empties the panel
  // before new ones are placed at the same coordinates.
  FParamControls.clear();
  if (!FFunction) return;
  auto* factory = TParamControlFactory::GetInstance();
  for (std::size_t i = 0; i < FFunction->Params.size(); ++i) {
    // The parameter stays owned by the function object; the control keeps only this pointer to it.
    TFunctionParam* p = FFunction->Params[i].get();
    auto control = factory->CreateParamControl(this, pnlParams, p, *FRegistry);
    control->SetOnEnter([this](TParamControl* c) { lblParamGnsm->setText(QString::fromStdString(c->Param()->GNSM)); },
                        this);
    // Rows are 30 pixels apart, so the second input (i = 1) starts at 40 and its label at 44.
    const int top = 30 * static_cast<int>(i) + 10;
    QWidget* input = control->Input();
    input->setObjectName(QString("edtparm_%1").arg(i));
    input->setProperty("tag", static_cast<int>(i));
    input->setGeometry(100, top, 200, input->sizeHint().height());
    input->show();
    QLabel* label = control->Label();
    label->setObjectName(QString("lbl_%1").arg(i));
    label->setProperty("tag", 99999);
    // This replaces the Caption that SetParam put on the label. A first parameter without a name
    // shows "参数1".
    label->setText(p->Name.empty() ? QString("参数%1").arg(i + 1) : QString::fromStdString(p->Name));
    // The label must have its final size before the move, which uses its width to end the text 5
    // pixels left of the input.
    label->adjustSize();
    label->move(100 - 5 - label->width(), 30 * static_cast<int>(i) + 14);
    label->show();
    FParamControls.push_back(std::move(control));
  }
  if (!FParamControls.empty()) FParamControls.front()->Input()->setFocus();
}

// Number parameters and values holding both "(" and ")" go in bare, so that a nested call such as
// MAX(1,2) is evaluated; other values are quoted. A number 3 and a text abc give the argument list
// 3,"abc".
void TFormulaEditorFm::InsertFunction() {
  if (!FFunction) return;
  QString params;
  for (std::size_t i = 0; i < FParamControls.size(); ++i) {
    const TParamControl& c = *FParamControls[i];
    QString value = QString::fromStdString(c.GetValue());
    if (i > 0) params += ",";
    const bool nestedCall = value.contains('(') && value.contains(')');
    if (c.Param()->ControlType == "数值" || nestedCall)
      params += value;
    else
      params += "\"" + value + "\"";
  }
  InsertText(QString::fromStdString(FFunction->FunctionName) + "(" + params + ")");
}

void TFormulaEditorFm::InsertText(const QString& text) { MemoExpression->insertPlainText(text); }

// QDialog::accept runs only after a passed check; otherwise the dialog stays open with the text
// unchanged and shows the reason.
void TFormulaEditorFm::accept() {
  TCalExpression calc(Expression().toStdString(), FRegistry);
  if (calc.Check()) {
    QDialog::accept();
  } else {
    ShowMessage(calc.ErrorText());
  }
}

void TFormulaEditorFm::checkSyntax() {
  TCalExpression calc(Expression().toStdString(), FRegistry);
  if (calc.Check())
    ShowMessage("校验成功");
  else
    ShowMessage(calc.ErrorText() + "校验失败");
}

// Evaluates the formula, which can fail in two ways: an exception from a function, or a return
// with ErrorText set. Success is therefore read from ErrorText and not from the value.
void TFormulaEditorFm::testFormula() {
  TCalExpression calc(Expression().toStdString(), FRegistry);
  std::string value;
  bool ok = false;
  try {
    value = calc.ReducedExp();
    ok = calc.ErrorText().empty();
  } catch (const std::exception& e) {
    ShowMessage(std::string(e.what()) + "校验失败");
    return;
  }
  ShowMessage(ok ? "校验成功,表达式的值：" + value : calc.ErrorText() + "校验失败");
}

void TFormulaEditorFm::openFile() {
  std::string name;
  // The last argument chooses between the open dialog (false) and the save dialog (true). False as
  // the result leaves the editor as it is.
  if (!PromptForFileName(name, kOpenFilter, "txt", "", "", false)) return;
  QFile f(QString::fromStdString(name));
  if (!f.open(QIODevice::ReadOnly)) {
    ShowMessage("无法打开文件" + name);
    return;
  }
  MemoExpression->setPlainText(QString::fromUtf8(f.readAll()));
}

void TFormulaEditorFm::saveFile() {
  std::string name;
  if (!PromptForFileName(name, kSaveFilter, "txt", "", "", true)) return;
  QFile f(QString::fromStdString(name));
  // The write is tried only when the open succeeded. The text goes out as UTF-8, the encoding
  // openFile reads.
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(Expression().toUtf8()) < 0) {
    ShowMessage("无法保存文件" + name);
    return;
  }
}
