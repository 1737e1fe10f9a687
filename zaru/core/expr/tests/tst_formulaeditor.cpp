#include "zaru/core/expr/formulaeditor.h"

#include "zaru/core/dialogs.h"
#include "zaru/core/expr/expression.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace {

int argc = 1;
char arg0[] = "tst_formulaeditor";
char* argv[] = {arg0, nullptr};

class FormulaEditorTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!QApplication::instance()) new QApplication(argc, argv);
  }

  void SetUp() override {
    previous = SetMessageDialogHook([this](const TMessageDialogRequest& r) {
      messages.push_back(r.Msg);
      return mrOk;
    });
    auto f = std::make_unique<TFunctionObject>(
        [](const std::string&, int, const std::vector<std::string>& p, std::uint32_t&, std::string&) {
          return p[0] + p[1];
        },
        3);
    registry.RegisterFunction("F", std::move(f), "测试");
    TFunctionObject* fo = registry.GetFunctionObject("F(测试)");
    fo->Params[0]->Name = "名称";
    fo->Params[0]->ControlType = "文本";
    fo->Params[0]->GNSM = "要找的名称";
    fo->Params[1]->ControlType = "数值";
    fo->Params[1]->GNSM = "个数";
    fo->Params[2]->ControlType = "日期";  // not registered: a text input
    fo->Params[2]->DefaultValueExp = "#1+1";
    editor.InitUI(&registry);
    editor.show();
    QApplication::setActiveWindow(&editor);
  }
  void TearDown() override { SetMessageDialogHook(previous); }

  void choose(const QString& entry) {
    auto* list = editor.findChild<QListWidget*>("lstFunction");
    auto items = list->findItems(entry, Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1);
    list->setCurrentItem(items.first());
  }
  template <class T>
  T* child(const QString& name) {
    T* w = editor.findChild<T*>(name);
    EXPECT_NE(w, nullptr) << name.toStdString();
    return w;
  }
  QString memo() { return child<QPlainTextEdit>("MemoExpression")->toPlainText(); }

  TExpression registry{""};
  TFormulaEditorFm editor;
  std::vector<std::string> messages;
  TMessageDialogHook previous;
};

TEST_F(FormulaEditorTest, DialogLayout) {
  EXPECT_EQ(editor.windowTitle(), "编辑器");
  EXPECT_EQ(editor.size(), QSize(688, 471));
  EXPECT_EQ(child<QListWidget>("lstFunction")->count(), 19);
  EXPECT_TRUE(child<QPushButton>("btnOK")->isDefault());
  EXPECT_EQ(child<QPushButton>("btnOK")->text(), "确定");
  EXPECT_EQ(child<QPushButton>("btnCancel")->text(), "取消");
  EXPECT_EQ(child<QPushButton>("btnInsert")->text(), "代入");
  EXPECT_FALSE(child<QToolButton>("tb_校验语法")->isVisible());
}

TEST_F(FormulaEditorTest, ChoosingAFunctionBuildsItsParameterControls) {
  choose("F(测试)");
  EXPECT_EQ(child<QLabel>("lblFuncName")->text(), "F(测试)");
  ASSERT_EQ(editor.ParamControls().size(), 3u);
  for (int i = 0; i < 3; ++i) {
    auto* edit = child<QLineEdit>(QString("edtparm_%1").arg(i));
    EXPECT_EQ(edit->geometry().left(), 100);
    EXPECT_EQ(edit->geometry().top(), 30 * i + 10);
    EXPECT_EQ(edit->width(), 200);
    EXPECT_EQ(edit->property("tag").toInt(), i);
    auto* label = child<QLabel>(QString("lbl_%1").arg(i));
    EXPECT_EQ(label->property("tag").toInt(), 99999);
    EXPECT_EQ(label->geometry().right() + 1, 95);
    EXPECT_EQ(label->y(), 30 * i + 14);
  }
  EXPECT_EQ(child<QLabel>("lbl_0")->text(), "名称");
  EXPECT_EQ(child<QLabel>("lbl_1")->text(), "参数2");
  EXPECT_EQ(child<QLineEdit>("edtparm_2")->text(), "2");  // "#" default evaluated

  QTest::mouseClick(child<QLineEdit>("edtparm_1"), Qt::LeftButton);
  child<QLineEdit>("edtparm_1")->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(child<QLabel>("lblParamGnsm")->text(), "个数");

  // Another function replaces the controls.
  choose("TODAY(当前日期)");
  EXPECT_TRUE(editor.ParamControls().empty());
  EXPECT_EQ(editor.findChild<QLineEdit*>("edtparm_0"), nullptr);
  EXPECT_EQ(child<QLabel>("lblParamGnsm")->text(), "");
}

TEST_F(FormulaEditorTest, InsertQuotesTextsButNotNumbersOrNestedCalls) {
  choose("F(测试)");
  QTest::keyClicks(child<QLineEdit>("edtparm_0"), "abc");
  QTest::keyClicks(child<QLineEdit>("edtparm_1"), "5,5x");  // the numeric input takes digits and "." only
  child<QLineEdit>("edtparm_2")->setText("Today()");
  QTest::mouseClick(child<QPushButton>("btnInsert"), Qt::LeftButton);
  EXPECT_EQ(memo(), "F(\"abc\",55,Today())");

  child<QPlainTextEdit>("MemoExpression")->clear();
  choose("TODAY(当前日期)");
  QTest::mouseClick(child<QPushButton>("btnInsert"), Qt::LeftButton);
  QTest::mouseClick(child<QPushButton>("btnOp+"), Qt::LeftButton);
  EXPECT_EQ(memo(), "Today()+");
}

TEST_F(FormulaEditorTest, OkChecksTheFormula) {
  editor.SetExpression("1+");
  QTest::mouseClick(child<QPushButton>("btnOK"), Qt::LeftButton);
  EXPECT_TRUE(editor.isVisible());
  EXPECT_EQ(messages, std::vector<std::string>{"表达式的结束符号不正确."});

  editor.SetExpression("F(\"a\",1,2)");
  QTest::mouseClick(child<QPushButton>("btnOK"), Qt::LeftButton);
  EXPECT_FALSE(editor.isVisible());
  EXPECT_EQ(editor.result(), QDialog::Accepted);
}

TEST_F(FormulaEditorTest, HiddenToolsCheckAndKeepFiles) {
  editor.SetExpression("1)");
  child<QToolButton>("tb_校验语法")->click();
  editor.SetExpression("1+2");
  child<QToolButton>("tb_校验语法")->click();
  child<QToolButton>("tb_测试")->click();
  EXPECT_EQ(messages, (std::vector<std::string>{"第2位的闭括号）没有与之匹配的开括号（。校验失败", "校验成功",
                                                "校验成功,表达式的值：3"}));

  QTemporaryDir dir;
  const std::string file = dir.filePath("公式.txt").toStdString();
  std::vector<std::string> filters;
  auto previousFile = SetFileDialogHook([&](std::string& name, const std::string& filter, bool) {
    filters.push_back(filter);
    name = file;
    return true;
  });
  editor.SetExpression("MAX(1,2)");
  child<QToolButton>("tb_保存")->click();
  child<QToolButton>("tb_新建")->click();
  EXPECT_EQ(memo(), "");
  child<QToolButton>("tb_打开")->click();
  EXPECT_EQ(memo(), "MAX(1,2)");
  EXPECT_EQ(filters, (std::vector<std::string>{"本文件(*.txt)|*.txt", "文本文件(*.txt)|*.txt"}));
  SetFileDialogHook(previousFile);
}

TEST(ParamControlFactory, UnknownTypeIsRefused) {
  if (!QApplication::instance()) new QApplication(argc, argv);
  QWidget parent;
  try {
    TParamControlFactory::GetInstance()->CreateControl(nullptr, &parent, "日期");
    FAIL();
  } catch (const EExpressionError& e) {
    EXPECT_STREQ(e.what(), "不存在的类型日期");
  }
}

TEST(ShowFormulaEditor, ReturnsTheEditedFormulaOnOk) {
  if (!QApplication::instance()) new QApplication(argc, argv);
  TExpression registry("");
  QTimer::singleShot(0, [] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* editor = qobject_cast<TFormulaEditorFm*>(w); editor && editor->isVisible()) {
        EXPECT_EQ(editor->Expression(), "1+");
        editor->SetExpression("1+2");
        editor->accept();
      }
    }
  });
  QString newExpression;
  std::int32_t modal = 0;
  GuardedCheck(static_cast<IExpress&>(registry).ShowFormulaEditor("标题", "1+", newExpression, modal));
  EXPECT_EQ(modal, mrOk);
  EXPECT_EQ(newExpression, "1+2");
}

}  // namespace
