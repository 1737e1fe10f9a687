/*
 * Keeps an ordered registry of formula functions and evaluates formula text against it. Text
 * enters through GetValue, loses its unquoted blanks and goes to TCalExpression together with this
 * registry, where IsFunction and GetFunctionValue look names up through findByName and Func_Match.
 * The constructor loads the remarks before it registers the built-ins, so each entry can pick up
 * its descriptions, and the built-ins stand first in every lookup. The date functions share FClock
 * through Today. GetOldExpressionValue takes a separate path through TExpression_V1 and uses the
 * registry only to recognise function names.
 */
#include "zaru/core/expr/expression.h"

#include "platform/text/encoding.h"
#include "zaru/core/dialogs.h"
#include "zaru/core/expr/calexpression.h"
#include "zaru/core/expr/expression_v1.h"
#include "zaru/core/expr/exprtext.h"
#include "zaru/core/expr/formulaeditor.h"

#include <QApplication>

#include <pugixml.hpp>

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <fstream>
#include <iterator>

using exprtext::CharCount;
using exprtext::FloatToStr;
using exprtext::StrToFloatDef;
using exprtext::StrToIntDef;
using exprtext::Trim;
using exprtext::UpperCase;

namespace {

// A built-in's result text is capped so a formula cannot exhaust memory.
constexpr std::size_t kMaxBuiltTextBytes = 16u << 20;

std::string programDir() {
  char buf[4096];
  // readlink does not terminate the buffer, so the path is built from the returned length. When
  // the link cannot be read, the current directory "." stands in.
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  std::string path(buf, static_cast<std::size_t>(n));
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

std::string isoDate(exprdate::TDateTime d) { return exprdate::FormatDateTime("yyyy-mm-dd", d); }

std::string param(const std::vector<std::string>& p, std::size_t i) { return i < p.size() ? p[i] : std::string(); }

bool isDateSeparator(char c) { return c == '.' || c == '-' || c == '/' || c == '\\' || c == ' '; }

// XML files written by the older tools are GBK; the parser wants UTF-8.
std::unique_ptr<pugi::xml_document> loadRemarks(const std::string& file) {
  // A file that cannot be opened or parsed gives null, and LoadFunctionRemarks then leaves the
  // descriptions empty.
  std::ifstream in(file, std::ios::binary);
  if (!in) return nullptr;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Declared as a GB encoding, or not UTF-8 at all (saved by an older tool without a declaration).
  const std::string head = UpperCase(bytes.substr(0, std::min<std::size_t>(bytes.size(), 200)));
  // The head is upper-cased above, so the declaration is matched in any letter case. Without a
  // closing "?>" in the first 200 bytes the whole head counts as the declaration.
  const std::string declaration = head.rfind("<?XML", 0) == 0 ? head.substr(0, head.find("?>")) : "";
  const bool declaredGb = declaration.find("ENCODING") != std::string::npos &&
                          (declaration.find("\"GB") != std::string::npos || declaration.find("'GB") != std::string::npos);
  if (declaredGb || !tarvix::text::isValidUtf8(bytes)) bytes = tarvix::text::fromGb18030(bytes);
  auto doc = std::make_unique<pugi::xml_document>();
  // The bytes are UTF-8 by now whatever the declaration says, so the encoding is forced rather
  // than detected.
  if (!doc->load_buffer(bytes.data(), bytes.size(), pugi::parse_default, pugi::encoding_utf8)) return nullptr;
  return doc;
}

}  // namespace

TFunctionObject::TFunctionObject(TFunctionProc callback, int paramCount)
    : Callback(std::move(callback)), ParamCount(std::max(0, paramCount)) {
  // Params gets exactly ParamCount objects, and a negative count has become 0. LoadFunctionRemarks
  // fills these objects by position and does not add more.
  for (int i = 0; i < ParamCount; ++i) Params.push_back(std::make_unique<TFunctionParam>());
}

std::string TFunctionObject::GetDefaultParamText() const {
  if (!DefaultParamText.empty()) return DefaultParamText;
  std::string text = " ";
  for (int i = 1; i < ParamCount; ++i) text += ", ";
  return text;
}

TExpression* TExpression::GetInstance() {
  // Deliberately not deleted, so the registry stays usable while other static objects are being
  // destroyed.
  static TExpression* instance = new TExpression(programDir() + "/FuncRem.xml");
  return instance;
}

TExpression::TExpression(const std::string& remarkFile)
    : FRemarks(loadRemarks(remarkFile)), FClock([] { return exprdate::Now(); }) {
  registerBuiltins();
}

TExpression::~TExpression() = default;

HRESULT TExpression::QueryInterface(const TGUID& iid, void** obj) noexcept {
  return QueryInterfaceOf<IExpress>(this, iid, obj);
}

HRESULT TExpression::GetValue(const QString& Expression, const QString& /*Reserved*/, QString& Result) noexcept {
  return GuardedBody([&] {
    // Blanks are dropped only outside double quotes: "a b" + 1 becomes "a b"+1 with the quoted
    // blank kept. After an unclosed quote the remaining blanks stay. Result is assigned last, so
    // it keeps its old value if the evaluation throws.
    std::string text = Expression.toStdString();
    std::string compact;
    bool inside = false;
    for (char c : text) {
      if (c == '"') inside = !inside;
      if (c == ' ' && !inside) continue;
      compact += c;
    }
    Result = QString::fromStdString(GetExpressionValue(compact));
  });
}

HRESULT TExpression::TransStrToList(const char* Str, tarvix::text::StringList& List) noexcept {
  return GuardedBody([&] { PropertiesStrToStrsInOrder(Str ? Str : "", List); });
}

HRESULT TExpression::ShowFormulaEditor(const QString& /*Title*/, const QString& Expression, QString& NewExpression,
                                       std::int32_t& ModalResult) noexcept {
  return GuardedBody([&] {
    // The cast gives null both without an application object and with a console-only one; widgets
    // can be created only under a QApplication.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
      throw EExpressionError("公式编辑器需要窗口环境");
    TFormulaEditorFm editor;
    editor.InitUI(this);
    editor.SetExpression(Expression);
    ModalResult = editor.exec() == QDialog::Accepted ? mrOk : mrCancel;
    // NewExpression is written only on acceptance, so a cancelled dialog leaves the caller's text
    // as it was.
    if (ModalResult == mrOk) NewExpression = editor.Expression();
  });
}

HRESULT TExpression::RegisterExFunc(const QString& Name, TFunctionProc Func, std::int32_t ParamCount,
                                    const QString& Caption) noexcept {
  return GuardedBody([&] {
    RegisterFunction(Name.toStdString(), std::make_unique<TFunctionObject>(std::move(Func), ParamCount),
                     Caption.toStdString());
  });
}

HRESULT TExpression::UnRegisterExFunc(const QString& Name, const QString& Caption) noexcept {
  return GuardedBody([&] { UnRegisterFunction(Name.toStdString(), Caption.toStdString()); });
}

bool TExpression::RegisterFunction(const std::string& name, std::unique_ptr<TFunctionObject> function,
                                   const std::string& caption) {
  // The name is upper-cased and the caption kept, so "max" with "最大值" gives "MAX(最大值)". One name
  // may therefore be registered under several captions, and lookup by name alone finds the
  // earliest of them.
  std::string key = UpperCase(name) + "(" + caption + ")";
  for (const Entry& e : FEntries)
    if (exprtext::SameText(e.key, key)) return false;
  // The name must be set before LoadFunctionRemarks, which finds the XML element by FunctionName.
  function->FunctionName = name;
  LoadFunctionRemarks(*function);
  FEntries.push_back({key, std::move(function)});
  return true;
}

bool TExpression::UnRegisterFunction(const std::string& name, const std::string& caption) {
  std::string key = UpperCase(name) + "(" + caption + ")";
  for (auto it = FEntries.rbegin(); it != FEntries.rend(); ++it) {
    if (it->key == key) {
      // base() of a reverse iterator points one element past it, so next(it).base() is the forward
      // iterator to the same entry. Erasing destroys the function object, and pointers obtained
      // from GetFunctionObject for it become invalid.
      FEntries.erase(std::next(it).base());
      return true;
    }
  }
  return false;
}

std::string TExpression::GetExpressionValue(const std::string& text) {
  if (Trim(text).empty()) return "";
  TCalExpression calc(text, this);
  std::string value = calc.ReducedExp();
  // A formula that begins with a double quote gets its value wrapped in quotes again. Only the
  // very first character is tested, so a leading blank switches this off.
  if (!text.empty() && text[0] == '"') return "\"" + value + "\"";
  return value;
}

// The star belongs to the registered code, not to the name used in the formula. A star at either
// end makes the rest a prefix: code "GET*" matches name "getcode". A lone "*" matches nothing, and
// a code with its first star in the middle must equal the name.
bool TExpression::Func_Match(const std::string& name, const std::string& code) {
  const std::string n = UpperCase(name), c = UpperCase(code);
  const std::size_t star = c.find('*');
  if (star == std::string::npos) return n == c;
  if (c == "*") return false;
  if (star == 0 || (star == c.size() - 1 && star > 0)) {
    std::string prefix;
    for (char ch : c)
      if (ch != '*') prefix += ch;
    return n.rfind(prefix, 0) == 0;
  }
  return n == c;
}

const TExpression::Entry* TExpression::findByName(const std::string& name) const {
  for (const Entry& e : FEntries)
    if (Func_Match(name, GetCode(e.key))) return &e;
  return nullptr;
}

bool TExpression::IsFunction(const std::string& name) const { return findByName(name) != nullptr; }

std::string TExpression::GetFunctionValue(const std::string& name, const std::vector<std::string>& params,
                                          std::uint32_t& dataInfo, std::string& otherInfo) {
  const Entry* e = findByName(name);
  if (!e) throw EExpressionError("无法找到的函数" + name);
  // There are 11 slots for at most 10 values, so a callback can read indexes 0 to 10 without a
  // range check and finds empty text where nothing was passed. Values beyond the tenth are
  // dropped.
  std::vector<std::string> datas(11);
  const std::size_t passed = std::min<std::size_t>(params.size(), 10);
  std::copy_n(params.begin(), passed, datas.begin());
  dataInfo = 0;
  if (!e->function->Callback) return "";
  // The second argument is the index of the last passed value, not the count: three values give 2,
  // none gives -1. dataInfo was cleared above, so the flags the caller sees come from this call
  // alone.
  return e->function->Callback(GetCode(e->key), static_cast<int>(passed) - 1, datas, dataInfo, otherInfo);
}

void TExpression::GetFunctionList(std::vector<std::string>& list) const {
  list.clear();
  for (const Entry& e : FEntries) list.push_back(e.key);
}

// The registry keeps ownership; the pointer is valid until the entry is unregistered.
TFunctionObject* TExpression::GetFunctionObject(const std::string& entry) const {
  for (const Entry& e : FEntries)
    if (exprtext::SameText(e.key, entry)) return e.function.get();
  return nullptr;
}

// A Builder takes precedence over the default text. Without one, the entry "MAX(最大值)" with two
// parameters gives "MAX( , )".
std::string TExpression::ExecuteFunctionBuilder(const std::string& entry) const {
  TFunctionObject* f = GetFunctionObject(entry);
  if (!f) return "";
  if (f->Builder) return f->Builder(*f);
  return GetCode(entry) + "(" + f->GetDefaultParamText() + ")";
}

// Uses the first element whose Name matches and then stops. Its child elements are assigned to
// Params by position: surplus children are ignored, and parameters without a child keep their
// defaults. A missing attribute reads as empty text.
void TExpression::LoadFunctionRemarks(TFunctionObject& function) const {
  if (!FRemarks) return;
  pugi::xml_node root = FRemarks->child("Functions");
  for (pugi::xml_node node : root.children()) {
    if (node.type() != pugi::node_element) continue;
    if (!exprtext::SameText(node.attribute("Name").as_string(), function.FunctionName)) continue;
    function.FuncGnsm = node.attribute("Remark").as_string();
    std::size_t i = 0;
    for (pugi::xml_node p : node.children()) {
      if (p.type() != pugi::node_element) continue;
      if (i >= function.Params.size()) break;
      TFunctionParam& fp = *function.Params[i++];
      fp.Name = p.attribute("Name").as_string();
      fp.ControlType = p.attribute("Type").as_string();
      fp.GNSM = p.attribute("Remark").as_string();
      fp.ControlInitParam = p.attribute("ControlInitParam").as_string();
    }
    return;
  }
}

// Without a "(" find returns npos and the whole text is the code.
std::string TExpression::GetCode(const std::string& text) { return text.substr(0, text.find('(')); }

void TExpression::PropertiesStrToStrsInOrder(const std::string& text, tarvix::text::StringList& list) {
  list.clear();
  std::vector<std::string> items;
  std::string item;
  bool inside = false;
  for (char c : text) {
    // Both quote characters flip the same flag, so a semicolon between quotes of either kind stays
    // in its item.
    if (c == '\'' || c == '"') inside = !inside;
    if (c == ';' && !inside) {
      items.push_back(item);
      item.clear();
    } else {
      item += c;
    }
  }
  if (!item.empty()) items.push_back(item);
  auto nameLength = [](const std::string& s) { return s.substr(0, s.find('=')).size(); };
  // Each item goes before the first one whose name is at least as long, giving ascending name
  // length with later items ahead of earlier ones of equal length. "AB=1;C=2;DE=3" becomes C=2,
  // DE=3, AB=1. SetExpressionParam relies on this order.
  for (const std::string& it : items) {
    std::size_t pos = 0;
    while (pos < list.count() && nameLength(list[pos]) < nameLength(it)) ++pos;
    list.insert(pos, it);
  }
}

void TExpression::SetExpressionParam(std::string& expression, const tarvix::text::StringList& list) {
  // Walking backwards replaces the longest names first. With A=1 and AB=2, "AB+A" becomes "2+1";
  // starting with A would break AB into "1B". Values already inserted are searched again for the
  // shorter names that follow.
  for (std::size_t i = list.count(); i-- > 0;) {
    const std::string name = list.nameAt(i);
    // A nameless pair would match everywhere.
    if (name.empty()) continue;
    expression = exprtext::ReplaceTextIgnoreCase(expression, name, list.valueFromIndex(i));
  }
}

bool TExpression::IsNumber(const std::string& text) { return exprtext::TryStrToFloat(text).has_value(); }

bool TExpression::IsString(const std::string& text) {
  // The second quote must be the last character, so "a"+"b" is not taken for one string although
  // it starts and ends with quotes.
  return text.size() >= 2 && text.front() == '"' && text.back() == '"' &&
         text.find('"', 1) == text.size() - 1;
}

// Tests only for operator characters: "abc" passes, while "-5" does not because of its sign.
bool TExpression::IsValue(const std::string& text) { return text.find_first_of("+-*/") == std::string::npos; }

TCellDataType TExpression::GetDataType(std::uint32_t dataInfo) {
  // The string flag is tested first and wins when the money bit is set as well.
  if (dataInfo & CONST_DATAINFO_ISSTRING) return dtString;
  return (dataInfo & 4u) ? dtMoney : dtNumberic;
}

void TExpression::SetClock(std::function<exprdate::TDateTime()> clock) {
  // An empty function restores the local time. FClock must never be left empty, because Today
  // calls it without a check.
  FClock = clock ? std::move(clock) : [] { return exprdate::Now(); };
}

exprdate::TDateTime TExpression::Today() const { return exprdate::DateOf(FClock()); }

exprdate::TDateTime TExpression::MyStrToDateTime(const std::string& text) const {
  if (CharCount(text) <= 3) return Today();
  auto year = exprtext::TryStrToInt(exprtext::CopyChars(text, 1, 4));
  if (!year) return Today();
  std::size_t i = exprtext::CopyChars(text, 1, 4).size();
  // Reads the next part from the shared position i: skips one separator, then takes up to two
  // bytes. "20240305" and "2024-3-5" both give 3 and 5. A missing part counts as 1, so "2024"
  // means 2024-1-1, and text after the day is ignored.
  auto readPart = [&] {
    if (i < text.size() && isDateSeparator(text[i])) ++i;
    std::size_t start = i;
    while (i < text.size() && i - start < 2 && !isDateSeparator(text[i])) ++i;
    return StrToIntDef(text.substr(start, i - start), 1);
  };
  int month = readPart();
  int day = readPart();
  if (!exprdate::IsValidDate(*year, month, day)) throw EExpressionError("无效的日期: " + text);
  return exprdate::EncodeDate(*year, month, day);
}

// Registered functions are recognised but not run, so "1+MAX(2,3)" is computed as 1+0. Exceptions
// other than EExpressionError pass through to the caller.
std::string TExpression::GetOldExpressionValue(const std::string& text) {
  try {
    return TExpression_V1::EvaluateOnTexts(text, [this](const std::string& name) { return IsFunction(name); });
  } catch (const EExpressionError& e) {
    ShowMessage(e.what());
    return "0";
  }
}

void TExpression::registerBuiltins() {
  // Adapts a short body(p, info) to the full callback signature, dropping the code, the last index
  // and the extra text that the built-ins do not use.
  auto add = [this](const char* name, const char* caption, int count, auto body) {
    RegisterFunction(name,
                     std::make_unique<TFunctionObject>(
                         [body](const std::string&, int, const std::vector<std::string>& p, std::uint32_t& info,
                                std::string&) { return body(p, info); },
                         count),
                     caption);
  };
  using P = const std::vector<std::string>&;
  using I = std::uint32_t&;

  add("MAX", "最大值", 2, [](P p, I) {
    return FloatToStr(std::max(exprtext::StrToFloat(param(p, 0)), exprtext::StrToFloat(param(p, 1))));
  });
  add("MIN", "最小值", 2, [](P p, I) {
    return FloatToStr(std::min(exprtext::StrToFloat(param(p, 0)), exprtext::StrToFloat(param(p, 1))));
  });
  add("GetCode", "取编码", 1, [](P p, I) {
    std::string text = param(p, 0);
    std::vector<std::string> lines;
    std::size_t start = 0;
    // A trailing semicolon adds no empty line, so "01 Cash;" still counts as one line and gives
    // plain 01. Two lines such as "01 Cash;02 Bank" give '01','02'.
    while (start < text.size()) {
      std::size_t semi = text.find(';', start);
      if (semi == std::string::npos) semi = text.size();
      lines.push_back(text.substr(start, semi - start));
      start = semi + 1;
    }
    auto codeOf = [](const std::string& line) {
      std::string t = Trim(line);
      return t.substr(0, t.find(' '));
    };
    if (lines.empty()) return std::string();
    if (lines.size() == 1) return codeOf(lines[0]);
    std::string out;
    for (const std::string& line : lines) {
      if (!out.empty()) out += ",";
      out.append("'").append(codeOf(line)).append("'");
    }
    return out;
  });
  add("GetValue", "取值", 1, [](P p, I) {
    std::string t = Trim(param(p, 0));
    std::size_t blank = t.find(' ');
    return blank == std::string::npos ? t : Trim(t.substr(blank + 1));
  });
  add("IF", "条件选择", 3, [](P p, I) {
    // Anything closer to zero than 0.00001 counts as false, and so does text that is not a number;
    // the third parameter is then returned.
    return std::fabs(StrToFloatDef(param(p, 0), 0)) < 0.00001 ? param(p, 2) : param(p, 1);
  });
  add("FormatDateTime", "格式化日期", 2,
      [this](P p, I) { return exprdate::FormatDateTime(param(p, 0), MyStrToDateTime(param(p, 1))); });
  add("AddYear", "添加年", 2, [this](P p, I) {
    // Computed in 64 bits and checked before narrowing: 200000000 years are 2400000000 months,
    // more than an int holds.
    long long months = 12LL * StrToIntDef(param(p, 1), 0);
    if (months > INT_MAX || months < INT_MIN) throw EExpressionError("无效的日期: 年份超出范围");
    return isoDate(exprdate::IncMonth(MyStrToDateTime(param(p, 0)), static_cast<int>(months)));
  });
  add("AddMonth", "添加月", 2, [this](P p, I) {
    return isoDate(exprdate::IncMonth(MyStrToDateTime(param(p, 0)), StrToIntDef(param(p, 1), 0)));
  });
  add("AddDay", "添加日", 2, [this](P p, I) {
    // A TDateTime counts in days, so plain addition moves the date. The result is decoded and
    // checked because a large offset can leave the valid calendar range.
    exprdate::TDateTime d = MyStrToDateTime(param(p, 0)) + StrToIntDef(param(p, 1), 0);
    int y, m, dd;
    exprdate::DecodeDate(d, y, m, dd);
    if (!exprdate::IsValidDate(y, m, dd)) throw EExpressionError("无效的日期: 年份超出范围");
    return isoDate(d);
  });
  add("Today", "当前日期", 0, [this](P, I) { return isoDate(Today()); });
  add("SubString", "取子串", 3, [](P p, I) {
    // A missing start means 1, and a missing length means the rest of the text.
    return exprtext::CopyChars(param(p, 0), StrToIntDef(param(p, 1), 1), StrToIntDef(param(p, 2), INT_MAX));
  });
  // Compares texts, not numbers: "1" and "1.0" are not equal.
  add("Equal", "等于", 2, [](P p, I) { return std::string(param(p, 0) == param(p, 1) ? "1" : "0"); });
  add("GreaterThan", "大于", 2,
      [](P p, I) { return std::string(exprtext::CompareGbk(param(p, 0), param(p, 1)) > 0 ? "1" : "0"); });
  add("LessThan", "小于", 2,
      [](P p, I) { return std::string(exprtext::CompareGbk(param(p, 0), param(p, 1)) < 0 ? "1" : "0"); });
  add("CodeLevel", "代码级数", 2, [](P p, I) {
    const std::size_t length = CharCount(param(p, 0));
    std::size_t sum = 0;
    int level = 0;
    // Each digit is the width of one level and "-" is only decoration. With "2-2-3" a code of 4
    // characters gives level 1, since 2+2 reaches 4 at the second digit; levels count from 0. A
    // code longer than all widths together gives the number of digits, here 3.
    for (char c : param(p, 1)) {
      if (c == '-') continue;
      sum += static_cast<std::size_t>(exprtext::StrToInt(std::string(1, c)));
      if (sum >= length) return std::to_string(level);
      ++level;
    }
    return std::to_string(level);
  });
  add("BuildStr", "构造字符串", 2, [](P p, I info) {
    // Set before the early return, so an empty result is still marked as a string.
    info |= CONST_DATAINFO_ISSTRING;
    const std::string unit = param(p, 0);
    const int times = StrToIntDef(param(p, 1), 0);
    if (times <= 0 || unit.empty()) return std::string();
    // The count is known to be positive here, so the cast cannot wrap. The check comes before
    // reserve, so an oversized request allocates nothing.
    if (unit.size() * static_cast<std::size_t>(times) > kMaxBuiltTextBytes)
      throw EExpressionError("构造字符串的结果太长");
    std::string out;
    out.reserve(unit.size() * static_cast<std::size_t>(times));
    for (int i = 0; i < times; ++i) out += unit;
    return out;
  });
  add("IsBlank", "为空转化", 2, [](P p, I) { return Trim(param(p, 0)).empty() ? param(p, 1) : param(p, 0); });
  // Compares with exactly 0, without the tolerance of IF: 0.000001 is kept here. Text that is not
  // a number counts as zero.
  add("IsZero", "为零转化", 2, [](P p, I) { return StrToFloatDef(param(p, 0), 0) != 0 ? param(p, 0) : param(p, 1); });
}
