/*
 * Tests formula evaluation from the tokenizer and the priority table up to whole formulas, along
 * with the number reading and writing beneath it. Most tests build a TCalExpression on the
 * fixture's registry, call ReducedExp and compare the value with ErrorText, since a malformed
 * formula gives "" and a reason. Refused function arguments come out as exceptions instead. The
 * last two tests feed random formulas to the evaluator to check that it ends in one of these ways.
 */
#include "zaru/core/expr/calexpression.h"
#include "zaru/core/expr/expression.h"
#include "zaru/core/expr/exprtext.h"

#include <gtest/gtest.h>

#include <clocale>
#include <locale>
#include <random>

namespace {

// One row of the formula table. A row with an error expects an empty value, and its isText is not
// looked at.
struct FormulaCase {
  const char* formula;
  const char* value;
  const char* error;  // "" when the formula is sound
  bool isText;
};

// GoogleTest builds a new fixture for each test, so no test sees a registry that another one has
// used.
class CalExpressionTest : public ::testing::Test {
 protected:
  TExpression registry{""};
};

TEST_F(CalExpressionTest, FormulaTable) {
  // Some rows fix choices that are easy to break: 7/0 gives 0, and abc+1 gives 1 because an
  // operand that is no number adds nothing. Error positions count characters and not bytes: in
  // "中")+(2 the closing parenthesis is the 4th character, although it is the 6th byte in UTF-8.
  const FormulaCase cases[] = {
      {"1+2*3", "7", "", false},
      {"(1+2)*3", "9", "", false},
      {"7/0", "0", "", false},
      {"-5+2", "-3", "", false},
      {"2-5", "-3", "", false},
      {"2*-3", "-6", "", false},
      {"8-2-1", "5", "", false},
      {"\"a\"+\"b\"", "ab", "", true},
      {"\"a\"+1", "a1", "", true},
      {"abc+1", "1", "", false},
      {"MAX(1,MIN(5,3))", "3", "", false},
      {"MAX(2,3)*2", "6", "", false},
      {"IF(0,2+1,MAX(4,5))*2", "10", "", false},
      {"1+\r\n2", "3", "", false},
      {"\"a\nb\"", "a b", "", true},
      {"5/2", "2.5", "", false},
      {"2.5*2", "5", "", false},
      {"0.1+0.2", "0.3", "", false},
      {"1/3", "0.333333333333333", "", false},
      {"1000000*1000000000", "1E15", "", false},
      {"1/100000", "0.00001", "", false},
      {"1/1000000", "1E-6", "", false},
      {"+1", "", "表达式的开始符号不正确.", false},
      {")1", "", "表达式的开始符号不正确.", false},
      {"1,", "", "表达式的结束符号不正确.", false},
      {"1*", "", "表达式的结束符号不正确.", false},
      {"1+(2", "", "括号没有匹配。", false},
      {"1)+(2", "", "第2位的闭括号）没有与之匹配的开括号（。", false},
      {"\"中\")+(2", "", "第4位的闭括号）没有与之匹配的开括号（。", false},
      {"()", "", "表达式非法！", false},
      {"(", "", "表达式的结束符号不正确.", false},
      {"-", "", "表达式的结束符号不正确.", false},
      {",1", "", "表达式的开始符号不正确.", false},
      {"-(2)", "", "表达式非法！", false},
      // A second parenthesised operand is not an error; the last operand is the value.
      {"(1)(2)", "2", "", false},
  };
  for (const FormulaCase& c : cases) {
    TCalExpression calc(c.formula, &registry);
    EXPECT_EQ(calc.ReducedExp(), c.value) << c.formula;
    EXPECT_EQ(calc.ErrorText(), c.error) << c.formula;
    // The text flag of the result is compared only for sound formulas.
    if (*c.error == 0) {
      EXPECT_EQ((calc.ResultDataInfo() & CONST_DATAINFO_ISSTRING) != 0, c.isText) << c.formula;
    }
  }
}

// A process whose locale writes decimal commas still writes and reads results with ".", so a
// result carried into the next formula keeps its value.
TEST_F(CalExpressionTest, DecimalCommaLocaleDoesNotChangeNumbers) {
  struct Comma : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
  };
  // The locale takes ownership of the facet and deletes it, so Comma needs no delete here.
  const std::locale previousCpp = std::locale::global(std::locale(std::locale::classic(), new Comma));
  // A null argument only asks for the current setting. It is copied because later setlocale calls
  // may overwrite the returned buffer.
  const std::string previousC = std::setlocale(LC_NUMERIC, nullptr);
  // The German locale may not be installed; the test then still covers the C++ locale, and the
  // message below tells which case ran.
  const bool haveCommaC = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
  TCalExpression half("5/2", &registry);
  const std::string first = half.ReducedExp();
  TCalExpression next(first + "*2", &registry);
  const std::string second = next.ReducedExp();
  // Both locales are restored before the comparisons, so a failed one leaves later tests
  // unaffected.
  std::setlocale(LC_NUMERIC, previousC.c_str());
  std::locale::global(previousCpp);
  EXPECT_EQ(first, "2.5") << (haveCommaC ? "with a decimal-comma C locale" : "");
  EXPECT_EQ(second, "5");
}

TEST_F(CalExpressionTest, QuotedFormulaKeepsItsQuotes) {
  // GetExpressionValue returns a text result in quotes, while ReducedExp gives the bare ab for the
  // same formula. That way the result can be used as a text operand again.
  EXPECT_EQ(registry.GetExpressionValue("\"a\"+\"b\""), "\"ab\"");
  EXPECT_EQ(registry.GetExpressionValue("   "), "");
}

TEST_F(CalExpressionTest, FunctionErrorsReachTheCaller) {
  TCalExpression calc("MAX(1,x)", &registry);
  // MAX needs numbers, so x makes it throw and ReducedExp lets the exception through, unlike
  // abc+1, which evaluates to 1.
  EXPECT_THROW(calc.ReducedExp(), std::invalid_argument);
}

TEST_F(CalExpressionTest, TokensInReadingOrder) {
  // The formula has "-" in both roles: after "(" it belongs to the operand -1, and after ")" it is
  // an operator. The quoted text loses its quotes but keeps its blank, and 中 shows up in no token.
  TCalExpression calc("MAX(-1, \"a b\")-2 x中", &registry);
  std::vector<std::pair<std::string, TOpType>> seen;
  while (auto t = calc.GetToken()) seen.emplace_back(t->Text(), t->Kind());
  // "(" after a function is only a call start once the evaluator has pushed the function; the
  // bare tokenizer sees an ordinary parenthesis.
  const std::vector<std::pair<std::string, TOpType>> expected = {
      {"MAX", otFunction}, {"(", otLeftPh}, {"-1", otOpnd}, {",", otComma}, {"a b", otOpnd},
      {")", otRightPh},    {"-", otMinus},  {"2", otOpnd},  {"x", otOpnd},  {"#", otSharp}};
  EXPECT_EQ(seen, expected);
}

TEST(PrecedenceTable, ExactlyAsPublished) {
  // Each character is one cell of conPRI, with the row and column in the same order as the table's
  // indexes.
  const char* rows[9] = {">><<<><>>", ">><<<><>>", ">>>><><>>", ">>>><><>>", "<<<<<=<><",
                         ">>>>0>0>>", "<<<<<=<0<", "<<<<<<<=<", "<<<<<><>>"};
  for (int r = 0; r < 9; ++r)
    for (int c = 0; c < 9; ++c) EXPECT_EQ(std::string(conPRI[r][c]), std::string(1, rows[r][c])) << r << "," << c;
  // "+" gives way to "*", which is why 1+2*3 multiplies first. A pair that includes an operand has
  // no priority and gives "".
  EXPECT_EQ(TToken("+", otPlus, 1).CalcPRI(TToken("*", otMultiply, 2)), "<");
  EXPECT_EQ(TToken("+", otPlus, 1).CalcPRI(TToken("1", otOpnd, 2)), "");
}

TEST_F(CalExpressionTest, OperateOnNonArithmeticOperatorIsAnError) {
  // The formula is empty because Operate is called directly with tokens made by hand.
  TCalExpression calc("", &registry);
  auto r = calc.Operate(TToken("1", otOpnd, 1), TToken("(", otLeftPh, 2), TToken("2", otOpnd, 3));
  // Operate reports a wrong operator through a flag in its result and does not throw.
  EXPECT_NE(r->DataInfo() & CONST_DATAINFO_ISERROR, 0u);
  // With a text operand "+" joins. The result keeps the text flag and the 4 from the first
  // operand, and has order 5 like the second.
  auto sum = calc.Operate(TToken("a", otOpnd, 1, CONST_DATAINFO_ISSTRING | 4), TToken("+", otPlus, 2),
                          TToken("b", otOpnd, 5));
  EXPECT_EQ(sum->Text(), "ab");
  EXPECT_EQ(sum->DataInfo(), CONST_DATAINFO_ISSTRING | 4);
  EXPECT_EQ(sum->Order(), 5);
  // "*" makes a number even from an operand marked as text, so the text flag is dropped and only
  // the 4 remains.
  auto product = calc.Operate(TToken("2", otOpnd, 1, CONST_DATAINFO_ISSTRING), TToken("*", otMultiply, 2),
                              TToken("3", otOpnd, 3, 4));
  EXPECT_EQ(product->Text(), "6");
  EXPECT_EQ(product->DataInfo(), 4u);  // union of the inputs, marked as a number
}

TEST_F(CalExpressionTest, DebugTraceShowsEachReduction) {
  TCalExpression calc("1+2*3", &registry);
  // Debug has to be set before ReducedExp, because the trace is recorded during evaluation.
  calc.Debug = true;
  EXPECT_EQ(calc.ReducedExp(), "7");
  // One entry per reduction: 2*3 becomes 6 first, then 1+6 becomes 7.
  EXPECT_EQ(calc.Trace(), (std::vector<std::string>{"# 1 + 6 | ", "# 7 | "}));
  TCalExpression quiet("1+2*3", &registry);
  quiet.ReducedExp();
  EXPECT_TRUE(quiet.Trace().empty());
}

TEST(NumberText, GeneralFormatWith15Digits) {
  // These cases sit on the limits of the format: 123456789012345 has 15 digits and stays fixed,
  // while 1e15 has 16 and turns scientific. Rounding to 15 digits also hides the binary remainder
  // of 0.1+0.2.
  const std::pair<double, const char*> cases[] = {
      {0, "0"},
      {3, "3"},
      {-2.5, "-2.5"},
      {100, "100"},
      {0.1 + 0.2, "0.3"},
      {1.0 / 3, "0.333333333333333"},
      {2.0 / 3, "0.666666666666667"},
      {123456789012345, "123456789012345"},
      {1234567890123456, "1.23456789012346E15"},
      {1e15, "1E15"},
      {1e20, "1E20"},
      {1e-5, "0.00001"},
      {1.5e-10, "1.5E-10"},
      {-1e-6, "-1E-6"},
  };
  for (auto [v, text] : cases) EXPECT_EQ(exprtext::FloatToStr(v), text) << v;
}

TEST(NumberText, ReadingAcceptsOnlyDecimalNumbers) {
  // "2,5" is refused as a whole and not read as 2. A number too large for a double is refused too,
  // while 1e-999 is too small and becomes 0.
  const std::pair<const char*, std::optional<double>> cases[] = {
      {"2.5", 2.5},   {" -3 ", -3.0},   {"+4", 4.0},        {".5", 0.5},          {"5.", 5.0},
      {"1E15", 1e15}, {"1e-5", 1e-5},   {"2,5", std::nullopt}, {"abc", std::nullopt}, {"", std::nullopt},
      {"inf", std::nullopt}, {"nan", std::nullopt}, {"1e", std::nullopt}, {"1.2.3", std::nullopt},
      {"1e999", std::nullopt}, {"1e-999", 0.0},
  };
  for (auto [text, value] : cases) EXPECT_EQ(exprtext::TryStrToFloat(text), value) << text;
}

// Random operator soup must end in a value or in "" with a reason, never in a crash.
TEST_F(CalExpressionTest, RandomOperatorStringsNeverCrash) {
  // The alphabet has no quotation mark, so an empty quoted text cannot be the cause of an empty
  // value; the check below can thus demand an error text.
  const std::string alphabet = "+-*/()#,1.a ";
  // The fixed seed repeats the same formulas on each run, so a failure can be reproduced.
  std::mt19937 rng(20261212);
  // Both bounds are inclusive, hence the size() - 1. A length of 0 tests the empty formula as
  // well.
  std::uniform_int_distribution<std::size_t> len(0, 14), pick(0, alphabet.size() - 1);
  for (int i = 0; i < 20000; ++i) {
    std::string text;
    for (std::size_t n = len(rng); n > 0; --n) text += alphabet[pick(rng)];
    TCalExpression calc(text, &registry);
    std::string value;
    ASSERT_NO_THROW(value = calc.ReducedExp()) << text;
    if (value.empty()) {
      EXPECT_FALSE(calc.ErrorText().empty()) << "'" << text << "'";
    }
  }
}

// With function names and texts in the mix a function may refuse its arguments, which reaches
// the caller as an error; anything else must still end in a value or "".
TEST_F(CalExpressionTest, RandomCallsEndInAValueOrAnError) {
  // Whole names are used because single random letters would hardly ever form one. The lone
  // quotation mark at the end produces texts that are never closed.
  const std::vector<std::string> pieces = {"MAX", "SubString", "Today", "IF", "(", ")", ",", "-", "+",
                                           "*",   "/",         "1",     "0.5", "\"a\"", "#", " ", "\""};
  std::mt19937 rng(1899);
  std::uniform_int_distribution<std::size_t> len(0, 12), pick(0, pieces.size() - 1);
  for (int i = 0; i < 20000; ++i) {
    std::string text;
    for (std::size_t n = len(rng); n > 0; --n) text += pieces[pick(rng)];
    TCalExpression calc(text, &registry);
    // Only these two exception types count as a refusal; another type leaves the test body and
    // fails it. The value is not compared, since a quoted text may be empty.
    try {
      calc.ReducedExp();
    } catch (const std::invalid_argument&) {
    } catch (const EExpressionError&) {
    }
  }
}

}  // namespace
