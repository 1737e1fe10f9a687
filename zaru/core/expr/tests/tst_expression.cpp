#include "zaru/core/expr/expression.h"

#include "zaru/core/dialogs.h"
#include "zaru/core/expr/calexpression.h"
#include "zaru/core/expr/exprdate.h"
#include "tests/support/testpaths.h"

#include <gtest/gtest.h>

namespace {

class ExpressionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    registry.SetClock([] { return exprdate::EncodeDate(2024, 3, 5) + 0.4375; });  // 10:30
  }
  TExpression registry{""};
};

TEST_F(ExpressionTest, BuiltinsTable) {
  const std::pair<const char*, const char*> cases[] = {
      {"CodeLevel(\"1234\",\"2-2-3\")", "1"},
      {"CodeLevel(\"12\",\"2-2-3\")", "0"},
      {"CodeLevel(\"1234567\",\"2-2-3\")", "2"},
      {"GetCode(\"01 北京;02 上海\")", "'01','02'"},
      {"GetCode(\" 01 北京 \")", "01"},
      {"GetCode(\"\")", ""},
      {"GetValue(\" 01 北京 \")", "北京"},
      {"GetValue(\"北京\")", "北京"},
      {"IF(0,1,2)", "2"},
      {"IF(0.000001,1,2)", "2"},
      {"IF(3,1,2)", "1"},
      {"IF(x,1,2)", "2"},
      {"SubString(abcdef,2,3)", "bcd"},
      {"SubString(abcdef,x,y)", "abcdef"},
      {"SubString(\"中文字符\",2,2)", "文字"},
      {"AddMonth(\"2024-01-31\",1)", "2024-02-29"},
      {"AddMonth(\"2023-01-31\",1)", "2023-02-28"},
      {"AddMonth(\"2024-01-31\",-2)", "2023-11-30"},
      {"AddYear(\"2024-02-29\",1)", "2025-02-28"},
      {"AddDay(\"2024-02-28\",2)", "2024-03-01"},
      {"AddDay(\"2024-02-28\",x)", "2024-02-28"},
      {"Today()", "2024-03-05"},
      {"FormatDateTime(\"yyyy年mm月dd日\",\"2024-3-5\")", "2024年03月05日"},
      {"FormatDateTime(\"yy/m/d dddd\",\"20240305\")", "24-3-5 星期二"},
      {"BuildStr(\"ab\",3)", "ababab"},
      {"BuildStr(\"1\",2)+1", "111"},  // marked as text, so "+" joins
      {"BuildStr(\"ab\",x)", ""},
      {"Equal(\"a\",\"a\")", "1"},
      {"Equal(\"a\",\"A\")", "0"},
      {"GreaterThan(\"b\",\"a\")", "1"},
      {"LessThan(\"a\",\"b\")", "1"},
      // GBK puts 啊 (B0A1) before 一 (D2BB); code points would order them the other way.
      {"LessThan(\"啊\",\"一\")", "1"},
      {"GreaterThan(\"啊\",\"一\")", "0"},
      {"IsBlank(\"  \",\"x\")", "x"},
      {"IsBlank(\"y\",\"x\")", "y"},
      {"IsZero(0,5)", "5"},
      {"IsZero(2,5)", "2"},
      {"MAX(2,10)", "10"},
      {"MIN(2,10)", "2"},
  };
  for (auto [formula, value] : cases) EXPECT_EQ(registry.GetExpressionValue(formula), value) << formula;
}

TEST_F(ExpressionTest, BuiltinErrorsPropagate) {
  for (const char* formula : {"MAX(1,x)", "MIN(y,1)", "CodeLevel(\"1234\",\"2-x\")", "AddDay(\"2024-02-30\",1)",
                              "BuildStr(\"abcdefgh\",100000000)"})
    EXPECT_ANY_THROW(registry.GetExpressionValue(formula)) << formula;
  std::uint32_t info = 0;
  std::string other;
  try {
    registry.GetFunctionValue("NOPE", {}, info, other);
    FAIL();
  } catch (const EExpressionError& e) {
    EXPECT_STREQ(e.what(), "无法找到的函数NOPE");
  }
}

TEST_F(ExpressionTest, BuiltinsInRegistrationOrder) {
  std::vector<std::string> list;
  registry.GetFunctionList(list);
  const std::vector<std::string> expected = {
      "MAX(最大值)",           "MIN(最小值)",         "GETCODE(取编码)",     "GETVALUE(取值)",
      "IF(条件选择)",          "FORMATDATETIME(格式化日期)", "ADDYEAR(添加年)", "ADDMONTH(添加月)",
      "ADDDAY(添加日)",        "TODAY(当前日期)",     "SUBSTRING(取子串)",   "EQUAL(等于)",
      "GREATERTHAN(大于)",     "LESSTHAN(小于)",      "CODELEVEL(代码级数)", "BUILDSTR(构造字符串)",
      "ISBLANK(为空转化)",     "ISZERO(为零转化)"};
  EXPECT_EQ(list, expected);
  EXPECT_EQ(registry.GetFunctionObject("addmonth(添加月)")->FunctionName, "AddMonth");
  EXPECT_EQ(registry.GetFunctionObject("TODAY(当前日期)")->ParamCount, 0);
  EXPECT_EQ(registry.ExecuteFunctionBuilder("MAX(最大值)"), "MAX( , )");
  EXPECT_EQ(registry.ExecuteFunctionBuilder("NOPE(x)"), "");
}

TEST(FunctionMatch, WildcardsTable) {
  struct Case {
    const char* name;
    const char* code;
    bool match;
  };
  const Case cases[] = {
      {"ABC", "ABC", true},    {"abc", "ABC", true},   {"ABCD", "ABC", false}, {"FIELDX", "FIELD*", true},
      {"FIELD", "FIELD*", true}, {"FIELX", "FIELD*", false}, {"ABCX", "*ABC", true}, {"XABC", "*ABC", false},
      {"ABCX", "*ABC*", true}, {"ANY", "*", false},    {"A*B", "A*B", true},   {"AXB", "A*B", false},
  };
  for (const Case& c : cases) EXPECT_EQ(TExpression::Func_Match(c.name, c.code), c.match) << c.name << " " << c.code;
}

TEST_F(ExpressionTest, WildcardFunctionReceivesItsCode) {
  std::string seenName;
  int seenCount = -2;
  registry.RegisterFunction("FIELD*",
                            std::make_unique<TFunctionObject>(
                                [&](const std::string& name, int count, const std::vector<std::string>& p,
                                    std::uint32_t& info, std::string&) {
                                  seenName = name;
                                  seenCount = count;
                                  info = CONST_DATAINFO_ISSTRING;
                                  return p[0] + "!";
                                },
                                1),
                            "字段");
  EXPECT_TRUE(registry.IsFunction("FieldName"));
  EXPECT_EQ(registry.GetExpressionValue("FieldName(\"x\")+1"), "x!1");
  EXPECT_EQ(seenName, "FIELD*");
  EXPECT_EQ(seenCount, 0);
}

TEST_F(ExpressionTest, FirstRegistrationWinsAndUnregisterIsExact) {
  auto constant = [](const char* v) {
    return std::make_unique<TFunctionObject>(
        [v](const std::string&, int, const std::vector<std::string>&, std::uint32_t&, std::string&) {
          return std::string(v);
        },
        0);
  };
  EXPECT_TRUE(registry.RegisterFunction("Pick", constant("first"), "选"));
  EXPECT_FALSE(registry.RegisterFunction("PICK", constant("second"), "选"));
  EXPECT_EQ(registry.GetExpressionValue("Pick()"), "first");
  // Another caption is another entry, but the first in order answers the name.
  EXPECT_TRUE(registry.RegisterFunction("Pick", constant("third"), "另"));
  EXPECT_EQ(registry.GetExpressionValue("Pick()"), "first");

  EXPECT_FALSE(registry.UnRegisterFunction("Pick", "选 "));
  EXPECT_TRUE(registry.UnRegisterFunction("pick", "选"));
  EXPECT_EQ(registry.GetExpressionValue("Pick()"), "third");
  EXPECT_TRUE(registry.UnRegisterFunction("Pick", "另"));
  EXPECT_FALSE(registry.IsFunction("Pick"));
}

TEST_F(ExpressionTest, AtMostTenParametersReachTheFunction) {
  std::vector<std::string> seen;
  int seenCount = 0;
  registry.RegisterFunction("Many",
                            std::make_unique<TFunctionObject>(
                                [&](const std::string&, int count, const std::vector<std::string>& p, std::uint32_t&,
                                    std::string&) {
                                  seen = p;
                                  seenCount = count;
                                  return std::string("ok");
                                },
                                12),
                            "多");
  EXPECT_EQ(registry.GetExpressionValue("Many(1,2,3,4,5,6,7,8,9,10,11,12)"), "ok");
  EXPECT_EQ(seenCount, 9);
  ASSERT_EQ(seen.size(), 11u);
  EXPECT_EQ(seen[9], "10");
  EXPECT_EQ(seen[10], "");
}

TEST_F(ExpressionTest, DateTextForms) {
  const double march5 = exprdate::EncodeDate(2024, 3, 5);
  const std::pair<const char*, double> cases[] = {
      {"2024-3-5", march5},
      {"2024/03/05", march5},
      {"20240305", march5},
      {"2024.3.5", march5},
      {"2024\\3\\5", march5},
      {"2024 3 5", march5},
      {"2024-03-05 10:00", march5},
      {"2024", exprdate::EncodeDate(2024, 1, 1)},
      {"2024-x-5", exprdate::EncodeDate(2024, 1, 5)},
      {"abc", march5},      // short: today
      {"ab12345", march5},  // no year: today
      {"", march5},
  };
  for (auto [text, value] : cases) EXPECT_EQ(registry.MyStrToDateTime(text), value) << text;
  EXPECT_THROW(registry.MyStrToDateTime("2024-02-30"), EExpressionError);
  EXPECT_THROW(registry.MyStrToDateTime("2023-13-01"), EExpressionError);
}

TEST(DateFormat, PatternLanguage) {
  // Tuesday 5 March 2024, 14:07:09.045
  const double t = exprdate::EncodeDate(2024, 3, 5) + (14 * 3600000.0 + 7 * 60000.0 + 9045.0) / 86400000.0;
  const std::pair<const char*, const char*> cases[] = {
      {"yyyy-mm-dd hh:nn:ss", "2024-03-05 14:07:09"},
      {"yy/m/d", "24-3-5"},
      {"h:m", "14:7"},  // m right after an hour is minutes
      {"hh:mm:ss.zzz", "14:07:09.045"},
      {"mmm mmmm", "3月 三月"},
      {"ddd dddd", "周二 星期二"},
      {"ddddd", "2024-03-05"},
      {"dddddd", "2024年3月5日"},
      {"h am/pm", "2 pm"},
      {"hh a/p", "02 p"},
      {"ampm h", "下午 2"},
      {"'yyyy' \"mm\" yyyy", "yyyy mm 2024"},
      {"c", "2024-03-05 14:07:09"},
      {"t", "14:07"},
      {"", "2024-03-05 14:07:09"},
  };
  for (auto [format, text] : cases) EXPECT_EQ(exprdate::FormatDateTime(format, t), text) << format;
  EXPECT_EQ(exprdate::FormatDateTime("c", exprdate::EncodeDate(2024, 3, 5)), "2024-03-05");
}

TEST(PropertyList, OrderedByNameLengthAndReplacedLongestFirst) {
  tarvix::text::StringList list;
  TExpression::PropertiesStrToStrsInOrder("AB=3;A=2;ABC='x;y';", list);
  EXPECT_EQ(list.strings(), (std::vector<std::string>{"A=2", "AB=3", "ABC='x;y'"}));
  std::string formula = "ab*a+abc";
  TExpression::SetExpressionParam(formula, list);
  EXPECT_EQ(formula, "3*2+'x;y'");
  std::string untouched = "a+b";
  TExpression::SetExpressionParam(untouched, tarvix::text::StringList{"=5", "novalue"});
  EXPECT_EQ(untouched, "a+b");
}

TEST(ExpressionStatics, Classifiers) {
  EXPECT_TRUE(TExpression::IsNumber("2.5"));
  EXPECT_FALSE(TExpression::IsNumber("2,5"));
  EXPECT_TRUE(TExpression::IsString("\"ab\""));
  EXPECT_FALSE(TExpression::IsString("\"a\"b\""));
  EXPECT_FALSE(TExpression::IsString("\""));
  EXPECT_TRUE(TExpression::IsValue("abc"));
  EXPECT_FALSE(TExpression::IsValue("a-b"));
  EXPECT_EQ(TExpression::GetCode("MAX(最大值)"), "MAX");
  EXPECT_EQ(TExpression::GetCode("MAX"), "MAX");
  EXPECT_EQ(TExpression::GetDataType(CONST_DATAINFO_ISSTRING | 4), dtString);
  EXPECT_EQ(TExpression::GetDataType(4), dtMoney);
  EXPECT_EQ(TExpression::GetDataType(0), dtNumberic);
}

TEST(FunctionRemarks, ReadFromGbkAndUtf8Files) {
  TExpression registry(TARVIX_TEST_DATA_DIR + "/FuncRem.xml");
  TFunctionObject* max = registry.GetFunctionObject("MAX(最大值)");
  EXPECT_EQ(max->FuncGnsm, "取两个数中较大的一个");
  ASSERT_EQ(max->Params.size(), 2u);
  EXPECT_EQ(max->Params[0]->Name, "数一");
  EXPECT_EQ(max->Params[0]->ControlType, "数值");
  EXPECT_EQ(max->Params[0]->GNSM, "第一个数");
  EXPECT_EQ(max->Params[1]->ControlInitParam, "Decimals=2");
  // Only as many parameters as the function has are taken.
  TFunctionObject* today = registry.GetFunctionObject("TODAY(当前日期)");
  EXPECT_EQ(today->FuncGnsm, "今天的日期");
  EXPECT_TRUE(today->Params.empty());
  EXPECT_EQ(registry.GetFunctionObject("MIN(最小值)")->FuncGnsm, "");

  TExpression utf8(TARVIX_TEST_DATA_DIR + "/FuncRemUtf8.xml");
  EXPECT_EQ(utf8.GetFunctionObject("MIN(最小值)")->FuncGnsm, "取两个数中较小的一个");

  TExpression missing(TARVIX_TEST_DATA_DIR + "/none.xml");
  EXPECT_EQ(missing.GetFunctionObject("MAX(最大值)")->FuncGnsm, "");
}

TEST_F(ExpressionTest, OldTextEvaluator) {
  std::vector<std::string> messages;
  auto previous = SetMessageDialogHook([&](const TMessageDialogRequest& r) {
    messages.push_back(r.Msg);
    return mrOk;
  });
  const std::pair<const char*, const char*> cases[] = {
      {"1+2", "3"}, {"a+b", "ab"}, {"8-2-1", "5"}, {"8/0", "0"}, {"(1+2)*3", "9"}, {"MAX(1,2)", "0"},
  };
  for (auto [formula, value] : cases) EXPECT_EQ(registry.GetOldExpressionValue(formula), value) << formula;
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(registry.GetOldExpressionValue("(1+2"), "0");
  EXPECT_EQ(messages, std::vector<std::string>{"您编辑的公式不可以被正确计算，请重新设置公式"});
  SetMessageDialogHook(previous);
}

class ExpressInterfaceTest : public ::testing::Test {
 protected:
  TExpression registry{""};
  IExpress* express = &registry;
};

TEST_F(ExpressInterfaceTest, AnswersOnlyItsInterfacesAndIsNotCounted) {
  void* obj = nullptr;
  EXPECT_EQ(express->QueryInterface(IExpress::IID, &obj), S_OK);
  EXPECT_EQ(obj, express);
  EXPECT_EQ(express->QueryInterface(IInterface::IID, &obj), S_OK);
  EXPECT_EQ(express->QueryInterface(MakeGUID("{2334BD8C-FD05-48C6-BA14-C845DFE8B3F0}"), &obj), E_NOINTERFACE);
  EXPECT_EQ(obj, nullptr);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(express->_AddRef(), 999);
    EXPECT_EQ(express->_Release(), 1);
  }
  EXPECT_EQ(Supports<IExpress>(express), express);
}

TEST_F(ExpressInterfaceTest, GetValueDropsBlanksOutsideQuotes) {
  QString result;
  GuardedCheck(express->GetValue(" 1 + 2 * 3 ", "", result));
  EXPECT_EQ(result, "7");
  GuardedCheck(express->GetValue("\"a b\" + \" c\"", "", result));
  EXPECT_EQ(result, "\"a b c\"");
}

TEST_F(ExpressInterfaceTest, FailuresArriveWithTheirMessage) {
  QString result = "kept";
  HRESULT hr = express->GetValue("MAX(1,x)", "", result);
  EXPECT_FALSE(Succeeded(hr));
  EXPECT_EQ(result, "kept");
  try {
    GuardedCheck(hr);
    FAIL();
  } catch (const EGuardedCallError& e) {
    EXPECT_STREQ(e.what(), "'x' is not a valid floating point value");
  }
  // No window system in this process: the editor refuses instead of aborting.
  QString newExpression;
  std::int32_t modal = 0;
  EXPECT_FALSE(Succeeded(express->ShowFormulaEditor("", "1", newExpression, modal)));
  EXPECT_EQ(TakeGuardedErrorText(), "公式编辑器需要窗口环境");
}

TEST_F(ExpressInterfaceTest, PluginRegistersAndWithdrawsAFunction) {
  GuardedCheck(express->RegisterExFunc(
      "Twice",
      [](const std::string&, int, const std::vector<std::string>& p, std::uint32_t&, std::string&) {
        return p[0] + p[0];
      },
      1, "两次"));
  QString result;
  GuardedCheck(express->GetValue("Twice(\"ab\")", "", result));
  EXPECT_EQ(result, "abab");
  EXPECT_EQ(registry.GetFunctionObject("TWICE(两次)")->ParamCount, 1);
  GuardedCheck(express->UnRegisterExFunc("Twice", "两次"));
  EXPECT_FALSE(registry.IsFunction("Twice"));

  tarvix::text::StringList list{"stale"};
  GuardedCheck(express->TransStrToList("AB=1;A=2", list));
  EXPECT_EQ(list.strings(), (std::vector<std::string>{"A=2", "AB=1"}));
}

// The descriptions shipped beside the program cover every built-in and its parameters.
TEST(FunctionRemarks, ShippedFileDescribesEveryBuiltin) {
  TExpression registry(TARVIX_SOURCE_DIR + "/stage/tarvix/bin/FuncRem.xml");
  std::vector<std::string> entries;
  registry.GetFunctionList(entries);
  for (const std::string& entry : entries) {
    TFunctionObject* f = registry.GetFunctionObject(entry);
    EXPECT_FALSE(f->FuncGnsm.empty()) << entry;
    for (const auto& p : f->Params) {
      EXPECT_FALSE(p->Name.empty()) << entry;
      EXPECT_TRUE(p->ControlType == "文本" || p->ControlType == "数值") << entry;
    }
  }
}

TEST(ExpressionSingleton, OneInstanceWithBuiltins) {
  TExpression* a = TExpression::GetInstance();
  EXPECT_EQ(a, TExpression::GetInstance());
  EXPECT_TRUE(a->IsFunction("MAX"));
}

}  // namespace
