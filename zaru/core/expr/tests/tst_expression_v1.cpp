#include "zaru/core/expr/expression_v1.h"

#include "zaru/core/dialogs.h"

#include <gtest/gtest.h>

namespace {

class ExpressionV1Test : public ::testing::Test {
 protected:
  void SetUp() override {
    previous = SetMessageDialogHook([this](const TMessageDialogRequest& r) {
      messages.push_back(r.Msg);
      return mrOk;
    });
  }
  void TearDown() override { SetMessageDialogHook(previous); }

  QString value(const char* formula, const char* params = "") {
    QString result;
    GuardedCheck(v1.GetValue(formula, params, result));
    return result;
  }

  TExpression_V1 v1;
  std::vector<std::string> messages;
  TMessageDialogHook previous;
};

TEST_F(ExpressionV1Test, NumericFormulas) {
  v1.RegisterFunction("Rate", "汇率", nullptr);
  struct Case {
    const char* formula;
    const char* params;
    const char* value;
  };
  const Case cases[] = {
      {"AB*A", "A=2;AB=3", "6"},      // the longer name is replaced first
      {"ab * a", "A=2;AB=3", "6"},    // names ignore case, blanks go
      {"8-2-1", "", "5"},             // (8-2)-1
      {"8/4/2", "", "1"},
      {"(1+2)*3", "", "9"},
      {"(1)+(2)", "", "3"},           // parentheses that do not enclose the whole text stay
      {"-5+2", "", "-3"},
      {"abc", "", "0"},
      {"", "", "0"},
      {"Rate(1)+2", "", "2"},         // functions are listed, not computed
      {"1/3", "", "0.333333333333333"},
  };
  for (const Case& c : cases) EXPECT_EQ(value(c.formula, c.params), c.value) << c.formula;
  EXPECT_TRUE(messages.empty());
}

TEST_F(ExpressionV1Test, BadFormulaGivesZeroAndOneMessage) {
  for (const char* formula : {"1/0", "(1+2", "1+2)", "((1)*(2/0))"}) {
    messages.clear();
    EXPECT_EQ(value(formula), "0") << formula;
    EXPECT_EQ(messages, std::vector<std::string>{"您编辑的公式不可以被正确计算，请重新设置公式"}) << formula;
  }
  std::string deep(5000, '(');
  deep += "1" + std::string(5000, ')');
  messages.clear();
  EXPECT_EQ(value(deep.c_str()), "0");
  EXPECT_EQ(messages.size(), 1u);
}

TEST_F(ExpressionV1Test, RegistryLists) {
  v1.RegisterFunction("Rate", "汇率", nullptr);
  v1.RegisterFunction("rate", "汇率", nullptr);
  v1.RegisterFunction("fx", "Spot rate", nullptr);
  v1.RegisterParam("Order", "Qty", "数量");
  v1.RegisterParam("ORDER", "qty", "数量");
  v1.RegisterParam("Order", "Price", "单价");
  v1.RegisterParam("Item", "Qty", "数量");
  std::vector<std::string> list;
  v1.GetFunctionList(list);
  // Only the name is upper-cased; the caption stays as given.
  EXPECT_EQ(list, (std::vector<std::string>{"RATE(汇率)", "FX(Spot rate)"}));
  v1.GetParamList("order", list);
  EXPECT_EQ(list, (std::vector<std::string>{"QTY(数量)", "PRICE(单价)"}));

  // The editor and registration calls of the older interface do nothing and succeed.
  QString out;
  std::int32_t modal = 0;
  EXPECT_EQ(v1.ShowFormulaEditor("", "", out, modal), S_OK);
  EXPECT_EQ(v1.RegisterExFunc("X", nullptr, 0, ""), S_OK);
  EXPECT_EQ(v1.UnRegisterExFunc("X", ""), S_OK);
  v1.GetFunctionList(list);
  EXPECT_EQ(list.size(), 2u);
  void* obj = nullptr;
  EXPECT_EQ(v1.QueryInterface(IExpress::IID, &obj), S_OK);
  EXPECT_EQ(v1.QueryInterface(MakeGUID("{71041C3C-11E2-49EE-8081-0204B5E05A81}"), &obj), E_NOINTERFACE);
}

}  // namespace
