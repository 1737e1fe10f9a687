/*
 * Evaluates formulas by cutting the text at one operator and recursing into both halves.
 * evaluateNumber works in doubles and raises on division by zero; evaluateText carries texts and
 * can join them. Both rest on splitFormula for precedence and on isFunctionCall, whose matches
 * count as zero instead of being run. GetValue substitutes the parameters, removes blanks and then
 * uses the numeric evaluator, while EvaluateOnTexts exposes the text one without needing an
 * instance. FFunctions serves to recognise names and to list them; FParams is only listed.
 */
#include "zaru/core/expr/expression_v1.h"

#include "zaru/core/dialogs.h"
#include "zaru/core/expr/expression.h"
#include "zaru/core/expr/exprtext.h"

#include <algorithm>

using exprtext::Trim;
using exprtext::UpperCase;

namespace {

const char* const kCannotCompute = "您编辑的公式不可以被正确计算，请重新设置公式";
// Nesting beyond this is not a formula anyone writes; it would only exhaust the stack.
constexpr int kMaxDepth = 500;

struct Split {
  std::string text;  // without enclosing parentheses
  // Indexes the text stored here, which may be shorter than the one passed in.
  std::size_t pos;   // the operator to split at, npos when none
};

// Drops parentheses that enclose the whole text (only a pair that matches each other) and finds
// the operator outside parentheses: the last "+" or "-", else the last "*" or "/".
Split splitFormula(std::string text) {
  text = Trim(text);
  auto depthCheck = [](const std::string& t) {
    int depth = 0;
    for (char c : t) {
      if (c == '(') ++depth;
      // Raises as soon as a ")" has no partner, so ")(" is rejected although its counts agree. The
      // scans below depend on this balance.
      if (c == ')' && --depth < 0) throw EExpressionError(kCannotCompute);
    }
    if (depth != 0) throw EExpressionError(kCannotCompute);
  };
  depthCheck(text);
  auto enclosed = [](const std::string& t) {
    if (t.size() < 2 || t.front() != '(' || t.back() != ')') return false;
    int depth = 0;
    // Stops before the last character: "(1)+(2)" returns to depth 0 early and keeps its
    // parentheses, "(1+2)" does not and loses them.
    for (std::size_t i = 0; i + 1 < t.size(); ++i) {
      if (t[i] == '(') ++depth;
      if (t[i] == ')' && --depth == 0) return false;  // the first "(" closes before the end
    }
    return true;
  };
  if (enclosed(text)) text = Trim(text.substr(1, text.size() - 2));
  std::size_t additive = std::string::npos, multiplicative = std::string::npos;
  int depth = 0;
  // Later operators overwrite earlier ones, so the cut falls at the last, which makes evaluation
  // run left to right: "8-3-2" is cut into "8-3" and "2" and gives 3. Preferring the additive
  // position leaves products whole: "1+2*3" is cut at "+".
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '(') ++depth;
    else if (c == ')') --depth;
    else if (depth == 0 && (c == '+' || c == '-')) additive = i;
    else if (depth == 0 && (c == '*' || c == '/')) multiplicative = i;
  }
  return {text, additive != std::string::npos ? additive : multiplicative};
}

// "NAME(...)" with a registered NAME and the parentheses enclosing the rest.
bool isFunctionCall(const std::string& text, const std::function<bool(const std::string&)>& isFunction) {
  std::size_t open = text.find('(');
  if (open == std::string::npos || open == 0 || text.back() != ')') return false;
  std::string name = Trim(text.substr(0, open));
  // Rejects "1+MAX(2)", where the text before the parenthesis is more than a name.
  if (name.find_first_of("+-*/()") != std::string::npos) return false;
  int depth = 0;
  for (std::size_t i = open; i + 1 < text.size(); ++i) {
    if (text[i] == '(') ++depth;
    // Rejects "MAX(1)+MIN(2)", whose first parenthesis closes before the end.
    if (text[i] == ')' && --depth == 0) return false;
  }
  return isFunction(name);
}

double evaluateNumber(const std::string& raw, const std::function<bool(const std::string&)>& isFunction, int depth) {
  // Depth grows with each cut as well as with each pair of parentheses, so a flat sum of more than
  // 500 operators is refused too.
  if (depth > kMaxDepth) throw EExpressionError(kCannotCompute);
  std::string text = Trim(raw);
  // An empty operand counts as 0, which is what makes a leading sign work: "-5" is computed as
  // 0-5.
  if (text.empty()) return 0;
  if (isFunctionCall(text, isFunction)) return 0;
  Split s = splitFormula(text);
  if (s.pos == std::string::npos) {
    // splitFormula removes one enclosing pair at a time. If the text changed but no operator
    // showed up, as with "((1+2))", another pass is needed to reach the inner formula.
    if (s.text != text) return evaluateNumber(s.text, isFunction, depth + 1);
    return exprtext::StrToFloatDef(s.text, 0);
  }
  double left = evaluateNumber(s.text.substr(0, s.pos), isFunction, depth + 1);
  double right = evaluateNumber(s.text.substr(s.pos + 1), isFunction, depth + 1);
  switch (s.text[s.pos]) {
    case '+': return left + right;
    case '-': return left - right;
    case '*': return left * right;
    default:
      if (right == 0) throw EExpressionError(kCannotCompute);
      return left / right;
  }
}

std::string evaluateText(const std::string& raw, const std::function<bool(const std::string&)>& isFunction, int depth) {
  if (depth > kMaxDepth) throw EExpressionError(kCannotCompute);
  std::string text = Trim(raw);
  if (text.empty()) return "";
  if (isFunctionCall(text, isFunction)) return "0";
  Split s = splitFormula(text);
  if (s.pos == std::string::npos) {
    if (s.text != text) return evaluateText(s.text, isFunction, depth + 1);
    // Text without an operator is returned as it is, whether or not it is a number.
    return s.text;
  }
  std::string left = evaluateText(s.text.substr(0, s.pos), isFunction, depth + 1);
  std::string right = evaluateText(s.text.substr(s.pos + 1), isFunction, depth + 1);
  auto l = exprtext::TryStrToFloat(left), r = exprtext::TryStrToFloat(right);
  switch (s.text[s.pos]) {
    case '+':
      // Adds only when both sides are numbers, so the order matters: "1+2+a" gives "3a", but
      // "a+1+2" gives "a12".
      if (l && r) return exprtext::FloatToStr(*l + *r);
      return left + right;
    case '-': return exprtext::FloatToStr(l.value_or(0) - r.value_or(0));
    case '*': return exprtext::FloatToStr(l.value_or(0) * r.value_or(0));
    default:
      // A divisor that is not a number counts as 0 here. Past this line r holds a value, so
      // reading it is valid.
      if (r.value_or(0) == 0) return "0";
      return exprtext::FloatToStr(l.value_or(0) / *r);
  }
}

}  // namespace

TExpression_V1* TExpression_V1::GetInstance() {
  static TExpression_V1* instance = new TExpression_V1;
  return instance;
}

TExpression_V1::TExpression_V1() = default;
TExpression_V1::~TExpression_V1() = default;

HRESULT TExpression_V1::QueryInterface(const TGUID& iid, void** obj) noexcept {
  return QueryInterfaceOf<IExpress>(this, iid, obj);
}

HRESULT TExpression_V1::GetValue(const QString& Expression, const QString& Reserved, QString& Result) noexcept {
  return GuardedBody([&] {
    tarvix::text::StringList params;
    // The list must come from this sorting, since SetExpressionParam needs the longest names last.
    // Substitution runs before the blanks are removed, so names containing blanks still match.
    // With "A=1;AB=2" the formula "AB + A" turns into "2+1" and gives 3.
    TExpression::PropertiesStrToStrsInOrder(Reserved.toStdString(), params);
    std::string text = Expression.toStdString();
    TExpression::SetExpressionParam(text, params);
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    double value = 0;
    try {
      value = GetExpressionValue(text);
    } catch (const std::exception&) {
      ShowMessage(kCannotCompute);
      value = 0;
    }
    Result = QString::fromStdString(exprtext::FloatToStr(value));
  });
}

HRESULT TExpression_V1::TransStrToList(const char* Str, tarvix::text::StringList& List) noexcept {
  return GuardedBody([&] { TExpression::PropertiesStrToStrsInOrder(Str ? Str : "", List); });
}

// Succeeds without doing anything: the new expression and the modal result keep whatever the
// caller put in them.
HRESULT TExpression_V1::ShowFormulaEditor(const QString&, const QString&, QString&, std::int32_t&) noexcept {
  return S_OK;
}

// Accepts and ignores the function; only RegisterFunction adds to FFunctions.
HRESULT TExpression_V1::RegisterExFunc(const QString&, TFunctionProc, std::int32_t, const QString&) noexcept {
  return S_OK;
}

HRESULT TExpression_V1::UnRegisterExFunc(const QString&, const QString&) noexcept { return S_OK; }

void TExpression_V1::RegisterFunction(const std::string& name, const std::string& caption, TFunctionProc function) {
  std::string key = UpperCase(name) + "(" + caption + ")";
  for (FunctionEntry& e : FFunctions) {
    if (e.key == key) {
      // A repeated key replaces the stored function, unlike TExpression, where the first
      // registration wins.
      e.function = std::move(function);
      return;
    }
  }
  FFunctions.push_back({key, std::move(function)});
}

void TExpression_V1::RegisterParam(const std::string& owner, const std::string& name, const std::string& caption) {
  // The caption is upper-cased too, so entries differing only in letter case are one parameter.
  std::string key = UpperCase(owner + "." + name + "(" + caption + ")");
  if (std::find(FParams.begin(), FParams.end(), key) == FParams.end()) FParams.push_back(key);
}

void TExpression_V1::GetParamList(const std::string& owner, std::vector<std::string>& list) const {
  list.clear();
  // Entries are matched by containing the owner's name, as the older evaluator always did.
  const std::string upperOwner = UpperCase(owner);
  for (const std::string& p : FParams) {
    const auto at = p.find(upperOwner);
    if (at == std::string::npos) continue;
    std::string entry = p;
    // The dot after the owner is removed with it: owner "cash" turns "CASH.SUM(TOTAL)" into
    // "SUM(TOTAL)". An empty owner is found at position 0 of every entry.
    const bool dot = at + upperOwner.size() < p.size() && p[at + upperOwner.size()] == '.';
    entry.erase(at, upperOwner.size() + (dot ? 1 : 0));
    list.push_back(entry);
  }
}

void TExpression_V1::GetFunctionList(std::vector<std::string>& list) const {
  list.clear();
  for (const FunctionEntry& e : FFunctions) list.push_back(e.key);
}

double TExpression_V1::GetExpressionValue(const std::string& text) const {
  return evaluateNumber(text, [this](const std::string& name) {
    const std::string upper = UpperCase(name);
    // Codes are compared whole, without the star matching of TExpression. The keys hold upper-case
    // names, hence the upper-cased query.
    return std::any_of(FFunctions.begin(), FFunctions.end(),
                       [&](const FunctionEntry& e) { return TExpression::GetCode(e.key) == upper; });
  }, 0);
}

std::string TExpression_V1::EvaluateOnTexts(const std::string& text,
                                            const std::function<bool(const std::string&)>& isFunction) {
  return evaluateText(text, isFunction, 0);
}
