/*
 * Evaluates a formula string with two stacks, one for operators and one for operands. ReducedExp
 * drives the work: it runs Check, resets the stacks and the read position, then pulls tokens one
 * by one from GetToken and lets conPRI decide whether the incoming operator is pushed, closes a
 * pair, or first makes the stacked one be applied. GetToken reads state that ReducedExp sets up,
 * namely the position, the kind of the previous token and the top operand, so the order of calls
 * matters. Faults of the formula end as an empty result with FErrorText set, while other
 * exceptions pass through to the caller.
 */
#include "zaru/core/expr/calexpression.h"

#include "zaru/core/expr/expression.h"
#include "zaru/core/expr/exprtext.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

// "<" pushes the incoming operator, "=" closes a pair, and ">" applies the stacked operator first.
// Row + column * is "<", so 1+2*3 multiplies before it adds; row - column - is ">", so 8-3-2 runs
// from the left and gives 3. Rows and columns must keep the numbering of priIndex.
const char* const conPRI[9][9] = {
    //  +    -    *    /    (    )    Fb   #    ,
    {">", ">", "<", "<", "<", ">", "<", ">", ">"},  // +
    {">", ">", "<", "<", "<", ">", "<", ">", ">"},  // -
    {">", ">", ">", ">", "<", ">", "<", ">", ">"},  // *
    {">", ">", ">", ">", "<", ">", "<", ">", ">"},  // /
    {"<", "<", "<", "<", "<", "=", "<", ">", "<"},  // (
    {">", ">", ">", ">", "0", ">", "0", ">", ">"},  // )
    {"<", "<", "<", "<", "<", "=", "<", "0", "<"},  // Fb
    {"<", "<", "<", "<", "<", "<", "<", "=", "<"},  // #
    {"<", "<", "<", "<", "<", ">", "<", ">", ">"},  // ,
};

namespace {

const char* const kIllegal = "表达式非法！";

// Raised for faults of the formula itself; ReducedExp turns it into "".
struct FormulaError {
  std::string text;
};

// Functions and operands have no row or column in conPRI; they get -1, which CalcPRI tests before
// it indexes the table.
int priIndex(TOpType kind) {
  switch (kind) {
    case otPlus: return 0;
    case otMinus: return 1;
    case otMultiply: return 2;
    case otDivide: return 3;
    case otLeftPh: return 4;
    case otRightPh: return 5;
    case otFuncBegin: return 6;
    case otSharp: return 7;
    case otComma: return 8;
    default: return -1;
  }
}

bool isOperatorChar(char c) { return std::string_view("+-*/()#,").find(c) != std::string_view::npos; }
bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Expects a character that isOperatorChar accepts, so only the comma reaches the default. The
// character alone can't tell a function's bracket from a plain one; GetToken settles that before
// it builds the token.
TOpType kindOfOperator(char c) {
  switch (c) {
    case '+': return otPlus;
    case '-': return otMinus;
    case '*': return otMultiply;
    case '/': return otDivide;
    case '(': return otLeftPh;
    case ')': return otRightPh;
    case '#': return otSharp;
    default: return otComma;
  }
}

}  // namespace

TToken::TToken(const std::string& text, int order, TExpression* expression) : FText(text), FKind(otOpnd), FOrder(order) {
  if (text.size() == 1 && isOperatorChar(text[0])) {
    FKind = kindOfOperator(text[0]);
  } else if (expression && expression->IsFunction(text)) {
    FKind = otFunction;
  } else if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
    // Two characters are the minimum because in a lone quote the front and the back are the same
    // character, and size() - 2 would wrap around.
    FText = text.substr(1, text.size() - 2);
    FDataInfo = CONST_DATAINFO_ISSTRING;
  }
}

TToken::TToken(const std::string& text, TOpType kind, int order, std::uint32_t dataInfo)
    : FText(text), FKind(kind), FOrder(order), FDataInfo(dataInfo) {}

std::string TToken::CalcPRI(const TToken& incoming) const {
  int row = priIndex(FKind), col = priIndex(incoming.FKind);
  if (row < 0 || col < 0) return "";
  return conPRI[row][col];
}

// Line breaks become spaces, inside quoted texts as well. The closing "#" is added only when
// absent, so FText is never empty and Check can drop its last byte without testing.
TCalExpression::TCalExpression(const std::string& text, TExpression* expression) : FText(text), FExpression(expression) {
  std::replace(FText.begin(), FText.end(), '\r', ' ');
  std::replace(FText.begin(), FText.end(), '\n', ' ');
  if (FText.empty() || FText.back() != '#') FText += '#';
}

TCalExpression::~TCalExpression() = default;

bool TCalExpression::Check() {
  std::string_view t(FText);
  t.remove_suffix(1);  // the final "#"
  if (t.empty()) return true;
  // The minus is missing from this list because a formula may start with a negative number.
  if (std::string_view(",+*/)=").find(t.front()) != std::string_view::npos) {
    FErrorText = "表达式的开始符号不正确.";
    return false;
  }
  if (std::string_view("+-*/(,=").find(t.back()) != std::string_view::npos) {
    FErrorText = "表达式的结束符号不正确.";
    return false;
  }
  int open = 0;
  int position = 0;  // in characters, as the user counts them
  for (char c : t) {
    // UTF-8 continuation bytes (10xxxxxx) are not counted, so a Chinese character of three bytes
    // advances the position by one.
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++position;
    if (c == '(') {
      ++open;
    } else if (c == ')') {
      // Testing at each closing bracket rejects "1)+(2", whose totals would balance at the end.
      if (open == 0) {
        FErrorText = "第" + std::to_string(position) + "位的闭括号）没有与之匹配的开括号（。";
        return false;
      }
      --open;
    }
  }
  if (open != 0) {
    FErrorText = "括号没有匹配。";
    return false;
  }
  return true;
}

// Returns the next token, or nullptr once the text is used up. Order numbers rise by one per
// token, starting at 1 because the "#" at the bottom of the operator stack has 0.
std::unique_ptr<TToken> TCalExpression::GetToken() {
  while (FPos < FText.size()) {
    char c = FText[FPos];
    if (c == ' ' || c == '\t') {
      ++FPos;
      continue;
    }
    std::string text;
    TOpType kind = otOpnd;
    bool classify = true;
    if (!isOperatorChar(c)) {
      std::size_t start = FPos;
      if (c == '"') {
        // An unclosed quote swallows the rest, the final "#" included. The next call then returns
        // nullptr, which ReducedExp reports as an illegal formula.
        std::size_t end = FText.find('"', FPos + 1);
        FPos = end == std::string::npos ? FText.size() : end + 1;
      } else if (isLetter(c) || c == ':') {
        ++FPos;
        while (FPos < FText.size() && (isLetter(FText[FPos]) || FText[FPos] == ':' || isDigit(FText[FPos]) ||
                                       FText[FPos] == '.'))
          ++FPos;
      } else if (isDigit(c) || c == '.') {
        ++FPos;
        while (FPos < FText.size() && (isDigit(FText[FPos]) || FText[FPos] == '.')) ++FPos;
      } else {
        // Anything else is not part of a formula; skip the whole character.
        ++FPos;
        while (FPos < FText.size() && (static_cast<unsigned char>(FText[FPos]) & 0xC0) == 0x80) ++FPos;
        continue;
      }
      text = FText.substr(start, FPos - start);
    } else if (c == '(') {
      ++FPos;
      text = "(";
      // A bracket met while a function is the top operand opens its argument list. This works only
      // if ReducedExp has already pushed the function when it asks for the next token.
      kind = !FOperands.empty() && FOperands.back()->Kind() == otFunction ? otFuncBegin : otLeftPh;
      classify = false;
    } else if (c == '-') {
      ++FPos;
      text = "-";
      // A minus after a value or a closing bracket subtracts; at the start, or after another
      // operator, an opening bracket or a comma, it is a sign. So 5-3 gives three tokens, while
      // 2*-3 gives 2, * and the single operand -3.
      bool binary = FHasPrevious && (FPreviousKind == otOpnd || FPreviousKind == otFunction ||
                                     FPreviousKind == otRightPh || FPreviousKind == otSharp);
      if (!binary) {
        std::size_t start = FPos;
        while (FPos < FText.size() && (isDigit(FText[FPos]) || FText[FPos] == '.')) ++FPos;
        if (FPos > start) {
          text += FText.substr(start, FPos - start);
          kind = otOpnd;
          classify = false;
        }
      }
    } else {
      ++FPos;
      text = std::string(1, c);
    }
    std::unique_ptr<TToken> token = classify ? std::make_unique<TToken>(text, ++FOrder, FExpression)
                                             : std::make_unique<TToken>(text, kind, ++FOrder);
    FHasPrevious = true;
    FPreviousKind = token->Kind();
    return token;
  }
  return nullptr;
}

// Computes one binary step. The result takes the higher order number of its operands, so it sorts
// into their place in the trace.
std::unique_ptr<TToken> TCalExpression::Operate(const TToken& left, const TToken& op, const TToken& right) {
  const std::uint32_t flags = left.DataInfo() | right.DataInfo();
  const int order = std::max(left.Order(), right.Order());
  const bool numbers = !left.IsString() && !right.IsString();
  // One text operand is enough to make + join. As evaluation runs from the left, "a"+1+2 becomes
  // a12, but 1+2+"a" adds first and becomes 3a.
  if (op.Kind() == otPlus && !numbers)
    return std::make_unique<TToken>(left.Text() + right.Text(), otOpnd, order, flags | CONST_DATAINFO_ISSTRING);
  const double a = exprtext::StrToFloatDef(left.Text(), 0);
  const double b = exprtext::StrToFloatDef(right.Text(), 0);
  double v = 0;
  switch (op.Kind()) {
    case otPlus: v = a + b; break;
    case otMinus: v = a - b; break;
    case otMultiply: v = a * b; break;
    // Division by zero yields 0 instead of an infinity or an error.
    case otDivide: v = b == 0 ? 0 : a / b; break;
    default:
      // Not an arithmetic operator: the result carries the error flag and ends the evaluation.
      return std::make_unique<TToken>("", otOpnd, order, flags | CONST_DATAINFO_ISERROR);
  }
  // The result is a number even if the operands were quoted ("2"*"3" gives 6), so the text flag is
  // dropped. Other flags carry on, and an error flag among them makes ReducedExp reject the
  // formula.
  return std::make_unique<TToken>(exprtext::FloatToStr(v), otOpnd, order, flags & ~CONST_DATAINFO_ISSTRING);
}

std::unique_ptr<TToken> TCalExpression::FuncOp(const TToken& function, std::vector<std::unique_ptr<TToken>> params) {
  std::vector<std::string> texts;
  int order = function.Order();
  for (const auto& p : params) {
    texts.push_back(p->Text());
    order = std::max(order, p->Order());
  }
  // This type is not caught in ReducedExp, so it reaches the caller. Tokens read by GetToken
  // become functions only through a registry, so the test matters for direct calls.
  if (!FExpression) throw EExpressionError("无法找到的函数" + function.Text());
  std::uint32_t dataInfo = 0;
  std::string otherInfo;
  std::string value = FExpression->GetFunctionValue(function.Text(), texts, dataInfo, otherInfo);
  return std::make_unique<TToken>(value, otOpnd, order, dataInfo);
}

// Merges both stacks back into reading order and appends the unread text. For 1+2*3 the line after
// the multiplication starts with "# 1 + 6 |". The token being compared is already read but not yet
// stacked, so it shows in neither part.
void TCalExpression::traceStep() {
  std::vector<const TToken*> all;
  for (const auto& t : FOperators) all.push_back(t.get());
  for (const auto& t : FOperands) all.push_back(t.get());
  std::stable_sort(all.begin(), all.end(), [](const TToken* a, const TToken* b) { return a->Order() < b->Order(); });
  std::string line;
  for (const TToken* t : all) {
    if (!line.empty()) line += ' ';
    line += t->Text();
  }
  line += " | " + FText.substr(std::min(FPos, FText.size()));
  FTrace.push_back(line);
}

std::string TCalExpression::ReducedExp() {
  FErrorText.clear();
  FResultDataInfo = 0;
  if (!Check()) return "";
  FOperators.clear();
  FOperands.clear();
  FPos = 0;
  FOrder = 0;
  FHasPrevious = false;

  auto popOperand = [this] {
    if (FOperands.empty()) throw FormulaError{kIllegal};
    auto t = std::move(FOperands.back());
    FOperands.pop_back();
    return t;
  };
  try {
    // This bottom marker gives the first real operator something to be compared with. It stays
    // until the closing "#" arrives and the two meet, which ends the loop.
    FOperators.push_back(std::make_unique<TToken>("#", otSharp, 0));
    FCurrent = GetToken();
    while (true) {
      if (!FCurrent || FOperators.empty()) throw FormulaError{kIllegal};
      if (FCurrent->Kind() == otSharp && FOperators.back()->Kind() == otSharp) {
        if (FOperands.empty()) throw FormulaError{kIllegal};
        FResultDataInfo = FOperands.back()->DataInfo();
        return FOperands.back()->Text();
      }
      if (FCurrent->IsOperand()) {
        FOperands.push_back(std::move(FCurrent));
        FCurrent = GetToken();
        continue;
      }
      const std::string r = FOperators.back()->CalcPRI(*FCurrent);
      if (r == "<") {
        FOperators.push_back(std::move(FCurrent));
        FCurrent = GetToken();
      } else if (r == "=") {
        if (FOperators.back()->Kind() == otFuncBegin) {
          std::vector<std::unique_ptr<TToken>> params;
          std::unique_ptr<TToken> function;
          // Operands come off last argument first, so inserting at the front restores the written
          // order: F(1,2) passes 1, then 2. F() meets the function at once and passes an empty
          // list.
          while (!function) {
            auto t = popOperand();
            if (t->Kind() == otFunction)
              function = std::move(t);
            else
              params.insert(params.begin(), std::move(t));
          }
          FOperands.push_back(FuncOp(*function, std::move(params)));
        }
        // The opening bracket goes, and the closing one is dropped when the next token replaces
        // it.
        FOperators.pop_back();
        if (Debug) traceStep();
        FCurrent = GetToken();
      } else if (r == ">") {
        // FCurrent is kept, because the same token must now be compared with the operator below.
        // In 1+2*3 the final "#" first triggers the product, then the sum, and only then meets the
        // bottom "#".
        auto op = std::move(FOperators.back());
        FOperators.pop_back();
        // A comma computes nothing; popping it leaves the arguments on the operand stack for the
        // closing bracket to collect.
        if (op->Kind() != otComma) {
          auto right = popOperand();
          auto left = popOperand();
          auto result = Operate(*left, *op, *right);
          if (result->DataInfo() & CONST_DATAINFO_ISERROR) throw FormulaError{kIllegal};
          FOperands.push_back(std::move(result));
        }
        if (Debug) traceStep();
      } else {
        throw FormulaError{kIllegal};
      }
    }
  } catch (const FormulaError& e) {
    FErrorText = e.text;
    FOperators.clear();
    FOperands.clear();
    FCurrent.reset();
    return "";
  }
}
