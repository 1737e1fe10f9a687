/*
 * Builds the lookup list's filter statement by editing the SELECT text, and works out where the
 * list fits on the screen; no state is kept between calls. A filter text is classified first, its
 * class picks a column, and the LIKE condition is put in ahead of a trailing ORDER BY. That clause
 * is found by a small scan that skips quoted text and counts brackets, not by a full SQL parser.
 */
#include "zaru/controls/edits/lookupsql.h"

#include "platform/text/sqlquote.h"
#include "zaru/core/expr/exprtext.h"

#include <cctype>

namespace {

// The cast is needed because isalnum is undefined for negative values, which a plain char may
// hold.
bool isWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Where a trailing top-level ORDER BY begins; npos when the statement has none.
std::size_t trailingOrderBy(const std::string& sql) {
  std::size_t found = std::string::npos;
  int depth = 0;
  char quote = 0;
  for (std::size_t i = 0; i < sql.size(); ++i) {
    const char c = sql[i];
    // A doubled quote, as in 'it''s', closes and reopens at once, so the whole literal is still
    // skipped.
    if (quote) {
      if (c == quote) quote = 0;
      continue;
    }
    if (c == '\'' || c == '"' || c == '[') {
      quote = c == '[' ? ']' : c;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      --depth;
      // A closing bracket after it: the ORDER BY was inside.
      if (depth < 0) found = std::string::npos;
    } else if (depth == 0 && (i == 0 || !isWordChar(sql[i - 1])) &&
               exprtext::SameText(std::string_view(sql).substr(i, 5), "order")) {
      // A word border before and whitespace after are required, so neither "reorder by" nor
      // "order_no" matches.
      std::size_t j = i + 5;
      if (j < sql.size() && !std::isspace(static_cast<unsigned char>(sql[j]))) continue;
      while (j < sql.size() && std::isspace(static_cast<unsigned char>(sql[j]))) ++j;
      if (exprtext::SameText(std::string_view(sql).substr(j, 2), "by") &&
          (j + 2 == sql.size() || !isWordChar(sql[j + 2])))
        found = i;
    }
  }
  return found;
}

}  // namespace

// A letter decides at once: "12a" searches the value, "123" a number, and "12-3" nothing.
TLookupSearch LookupSearchOf(std::string_view Text) {
  bool digits = !Text.empty();
  for (const char c : Text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte > 128 || std::isalpha(byte)) return TLookupSearch::Value;
    if (!std::isdigit(byte)) digits = false;
  }
  return digits ? TLookupSearch::Number : TLookupSearch::None;
}

std::string AddLookupCondition(const std::string& SQL, const std::string& Condition, std::string_view Where,
                               std::string_view And) {
  const bool hasWhere = exprtext::UpperCase(SQL).find("WHERE") != std::string::npos;
  const std::size_t order = trailingOrderBy(SQL);
  // With " where " and the condition "a=1", "select * from t order by n" is cut before "order",
  // trimmed, and becomes "select * from t where a=1 order by n". Where and And bring their own
  // blanks.
  std::string joined = order == std::string::npos ? SQL : SQL.substr(0, order);
  if (order != std::string::npos)
    while (!joined.empty() && std::isspace(static_cast<unsigned char>(joined.back()))) joined.pop_back();
  joined.append(hasWhere ? And : Where);
  joined.append(Condition);
  if (order != std::string::npos) {
    joined.push_back(' ');
    joined.append(SQL, order, std::string::npos);
  }
  return joined;
}

std::string LookupFilterSQL(const std::string& SQLs, const TLookupFields& Fields, const std::string& Text) {
  std::string field;
  switch (LookupSearchOf(Text)) {
    case TLookupSearch::None: return {};
    case TLookupSearch::Value: field = Fields.ValueField; break;
    case TLookupSearch::Number:
      field = !Fields.CodeField.empty() && exprtext::CharCount(Text) > 5 ? Fields.CodeField : Fields.NoField;
      break;
  }
  if (field.empty()) return {};
  std::string condition = field;
  condition.append(" like '%");
  // Doubling keeps an apostrophe in Text from ending the literal.
  condition.append(tarvix::text::quotesDoubled(Text));
  condition.append("%'");
  return AddLookupCondition(SQLs, condition, " where ", " and ");
}

QPoint LookupListPlacement(const QRect& EditRect, const QSize& ListSize, const QRect& Screen) {
  // QRect's bottom and right are the last pixels inside: an edit at y = 100 and 20 high has bottom
  // 119, so the list starts at 120.
  QPoint at = EditRect.bottomLeft() + QPoint(0, 1);
  if (at.x() + ListSize.width() > Screen.right() + 1) at.setX(EditRect.right() + 1 - ListSize.width());
  if (at.y() + ListSize.height() > Screen.bottom() + 1) at.setY(EditRect.top() - ListSize.height());
  return at;
}
