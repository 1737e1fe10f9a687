/*
 * Reads a whole statement into memory and gives a field type to the columns for which the schema
 * declares none, such as expressions. The evidence comes from three places: the stored values, the
 * column name, and rewritten "twins" of the query in which an expression is replaced by the column
 * it reads. readResult gathers rows first and consults twins only for columns still untyped;
 * typeColumn then weighs the evidence for one column. The token-based rewriting in
 * sourceColumnsSql feeds both the probes and typedWithoutLookingBack, which tells a streaming
 * caller whether typeByValues alone will do.
 */
#include "platform/db/resultset.h"
#include "platform/text/textcompare.h"

#include "platform/db/dberror.h"
#include "platform/db/tsqllexer.h"
#include "platform/text/datetime.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <limits>
#include <optional>

namespace tarvix::db {

namespace {

// The lambda takes unsigned char because std::toupper is undefined for negative values, which a
// plain char may hold for non-ASCII bytes.
std::string upper(std::string_view s)
{
    std::string r(s);
    std::transform(r.begin(), r.end(), r.begin(), [](unsigned char c) { return std::toupper(c); });
    return r;
}

// ValueSummary::add looks at the kind, and at the number for integers, so a text's content need
// not be fetched here. A NULL falls through to the default view.
CellView viewOf(const Value& v)
{
    if (v.isInteger())
        return CellView::integer(v.asInteger());
    if (v.isFloat())
        return CellView::real(v.asFloat());
    if (v.isBlob())
        return CellView::blob({reinterpret_cast<const char*>(v.asBlob().data()), v.asBlob().size()});
    if (v.isText())
        return CellView::text({}); // only the kind counts here
    return {};
}

// What the values of one column hold, NULLs aside.
class ValueKinds {
public:
    // Keeps a reference to the rows, since datesOnly and longestText scan them again later; the
    // rows must outlive this object. The summary is gathered once here, so the cheap questions
    // need no further scan.
    ValueKinds(const std::vector<std::vector<Value>>& rows, int column)
        : rows_(rows)
        , column_(column)
    {
        for (const auto& row : rows)
            summary_.add(viewOf(row[column]));
    }

    bool any() const { return summary_.any(); }
    bool wide() const { return summary_.wide(); }
    bool type(FieldType& type) const { return summary_.type(type); }
    const ValueSummary& summary() const { return summary_; }

    // Every value could be one of that type, texts within the size when there is one (no
    // values fit every type).
    bool fit(FieldType type, int size = 0) const
    {
        // With no values every case below answers true, because the summary starts with no kind
        // seen and flags_ set. That lets a source column type an empty result.
        const ValueSummary& v = summary_;
        const bool numbers = !v.texts() && !v.blobs();
        switch (type) {
        case FieldType::Integer:
            return numbers && !v.reals();
        case FieldType::Boolean:
            // Integers 0, 1, 1 fit a flag; a single 2 clears flagsOnly and the column is typed
            // some other way.
            return numbers && !v.reals() && v.flagsOnly();
        case FieldType::Float:
            return numbers;
        case FieldType::DateTime:
            return !v.integers() && !v.reals() && !v.blobs() && datesOnly();
        case FieldType::Text:
            // Numbers are accepted in a text column, but only texts are measured. A size of 0
            // means no limit.
            return !v.blobs() && (size <= 0 || longestText() <= static_cast<std::size_t>(size));
        case FieldType::Blob:
            return !v.integers() && !v.reals() && !v.texts();
        }
        return false;
    }

private:
    // Dates are stored as texts, so only a type from elsewhere says a text column holds them.
    bool datesOnly() const
    {
        // fit has ruled out numbers and blobs before this runs, so a value that is not text is a
        // NULL here and does not count against the dates.
        return std::all_of(rows_.begin(), rows_.end(), [&](const std::vector<Value>& row) {
            const Value& v = row[column_];
            return !v.isText() || text::tryParseDateTime(v.asText()).has_value();
        });
    }

    // In the units a client's text field counts: GBK bytes.
    std::size_t longestText() const
    {
        std::size_t longest = 0;
        for (const auto& row : rows_) {
            const Value& v = row[column_];
            if (!v.isText())
                continue;
            std::size_t length = 0;
            // Counts from the UTF-8 lead byte alone: ASCII is 1, a two- or three-byte character 2,
            // a four-byte character 4, and continuation bytes add nothing. "a次" is four bytes in
            // UTF-8 and gives 1 + 2 = 3.
            for (unsigned char c : v.asText())
                length += c < 0x80 ? 1 : (c >= 0xF0 ? 4 : (c >= 0xC0 ? 2 : 0));
            longest = std::max(longest, length);
        }
        return longest;
    }

    const std::vector<std::vector<Value>>& rows_;
    int column_;
    ValueSummary summary_;
};

// Columns of a prepared twin; an empty list when there is none or it does not prepare.
std::vector<ColumnInfo> columnsOf(const ResultProbes::Make& make)
{
    // The twin is prepared and described but never stepped, so this costs a compile and no reading
    // of rows. An empty list also results when make answers null, which is how a query with
    // nothing to replace arrives here.
    std::vector<ColumnInfo> columns;
    if (!make)
        return columns;
    try {
        if (auto twin = make())
            for (int i = 0; i < twin->columnCount(); ++i)
                columns.push_back(twin->column(i));
    } catch (const DbError&) {
        columns.clear(); // a twin the database refuses (a HAVING left without aggregates) types nothing
    }
    return columns;
}

// What a SUM over a column of that type answers.
const ColumnInfo* summed(const ColumnInfo* column, ColumnInfo& scratch)
{
    // The answer is either null or points at scratch, so the caller must keep scratch alive as
    // long as it uses the pointer. The copy is needed because the type may change, while the
    // twin's column list stays as it was.
    if (!column || !column->typeDeclared)
        return nullptr;
    if (column->type != FieldType::Integer && column->type != FieldType::Float && column->type != FieldType::Boolean)
        return nullptr;
    scratch = *column;
    if (scratch.type == FieldType::Boolean)
        scratch.type = FieldType::Integer; // flags counted
    return &scratch;
}

// Tries the evidence in order of strength: a declared source column that the values fit, then a
// date name confirmed by the values, then the values alone. The fit test matters because an
// expression can leave its source's type: IFNULL(iNo, 'none') reads an integer column yet may
// answer a text.
void typeColumn(ColumnInfo& c, const ValueKinds& values, const ColumnInfo* source)
{
    if (source && source->typeDeclared && values.fit(source->type, source->size)) {
        c.type = source->type;
        c.size = source->size;
        c.declaredType = source->declaredType;
        c.wide = c.type == FieldType::Integer && values.wide();
        return;
    }
    FieldType byName = FieldType::Text;
    // A "d" name is a hint that the values must confirm. With "dStart", texts that all parse
    // become a date-time, one "n/a" among them leaves the column a text, and integers stay
    // integers. Without values this branch is skipped and typeByValues lets the name decide.
    if (values.any() && fieldTypeFromName(c.name, byName) && byName == FieldType::DateTime) {
        values.type(c.type);
        if (c.type == FieldType::Text && values.fit(FieldType::DateTime))
            c.type = FieldType::DateTime;
        c.size = 0;
        c.wide = c.type == FieldType::Integer && values.wide();
        return;
    }
    typeByValues(c, values.summary());
}

} // namespace

// Each flag only ever moves one way, so the order of the values does not matter and the summary
// can be asked at any point. A NULL changes nothing.
void ValueSummary::add(const CellView& cell)
{
    switch (cell.kind) {
    case CellView::Kind::Integer: {
        integer_ = true;
        const std::int64_t i = cell.integerValue;
        // 2147483647 still fits 32 bits; 2147483648 makes the column wide for good.
        wide_ = wide_ || i < std::numeric_limits<std::int32_t>::min() || i > std::numeric_limits<std::int32_t>::max();
        // Only integers touch this flag, so a column of floats still reports flagsOnly. Callers
        // have to rule out the other kinds themselves, as ValueKinds::fit does.
        flags_ = flags_ && (i == 0 || i == 1);
        break;
    }
    case CellView::Kind::Float:
        real_ = true;
        break;
    case CellView::Kind::Text:
        text_ = true;
        break;
    case CellView::Kind::Blob:
        blob_ = true;
        break;
    case CellView::Kind::Null:
        break;
    }
}

bool ValueSummary::type(FieldType& type) const
{
    // Leaves the caller's type untouched, so typeByValues can fall back on the name.
    if (!any())
        return false;
    // Integers mixed with floats give a float, blobs alone give a blob, and any other mixture,
    // such as 5 and "x" or a blob and a text, gives a text.
    if (!text_ && !blob_)
        type = real_ ? FieldType::Float : FieldType::Integer;
    else if (blob_ && !text_ && !integer_ && !real_)
        type = FieldType::Blob;
    else
        type = FieldType::Text;
    return true;
}

void typeByValues(ColumnInfo& c, const ValueSummary& values)
{
    FieldType byName = FieldType::Text;
    const bool named = fieldTypeFromName(c.name, byName);
    // Values outrank the name: "iRate" holding 1.5 becomes a float, and its "i" counts only when
    // no value was seen.
    if (!values.type(c.type))
        c.type = named ? byName : FieldType::Text;
    c.size = 0;
    c.wide = c.type == FieldType::Integer && values.wide();
}

bool typedWithoutLookingBack(const Statement& statement, std::string_view sql, bool hasProbe)
{
    bool untyped = false;
    for (int i = 0; i < statement.columnCount(); ++i) {
        const ColumnInfo c = statement.column(i);
        if (c.typeDeclared)
            continue;
        // A date name needs each text parsed, and the summary keeps only kinds, so such a column
        // cannot be settled from it.
        FieldType byName = FieldType::Text;
        if (fieldTypeFromName(c.name, byName) && byName == FieldType::DateTime)
            return false;
        untyped = true;
    }
    if (!untyped)
        return true;
    // Both readings have to come back empty: a twin of either sort could supply a source column
    // whose type readResult would prefer to the values. The rewriting runs last, since it lexes
    // the whole query and is needless when all columns are declared.
    return !hasProbe && sourceColumnsSql(sql, SourceReading::Values).empty()
        && sourceColumnsSql(sql, SourceReading::Sums).empty();
}

int ResultSet::columnIndex(std::string_view name) const
{
    // When several columns share a name the first one is found.
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (text::sameText(columns[i].name, name))
            return static_cast<int>(i);
    return -1;
}

bool fieldTypeFromDeclared(std::string_view declared, FieldType& type, int& size)
{
    const std::string d = upper(declared);
    size = 0;
    // atoi stops at the first character that is not a digit: "VARCHAR(8)" gives 8, and
    // "VARCHAR(MAX)" gives 0, which fit reads as no limit. "DECIMAL(10,2)" gives 10 here, but the
    // size is dropped again below because the type is not text.
    if (auto open = d.find('('); open != std::string::npos)
        size = std::atoi(d.c_str() + open + 1);
    auto has = [&](const char* word) { return d.find(word) != std::string::npos; };
    // Order matters: "DATETIME" holds "INT"-free "TIME", "BIGINT" holds "INT".
    if (has("FLAG") || has("BIT") || has("BOOL"))
        type = FieldType::Boolean;
    else if (has("DATE") || has("TIME"))
        type = FieldType::DateTime;
    else if (has("INT"))
        type = FieldType::Integer;
    else if (has("CHAR") || has("CLOB") || has("TEXT") || has("CITEXT"))
        type = FieldType::Text;
    else if (has("BLOB") || has("IMAGE") || has("BINARY"))
        type = FieldType::Blob;
    else if (has("REAL") || has("FLOA") || has("DOUB") || has("NUMERIC") || has("DECIMAL") || has("MONEY"))
        type = FieldType::Float;
    else
        return false;
    if (type != FieldType::Text)
        size = 0;
    return true;
}

bool fieldTypeFromName(std::string_view name, FieldType& type)
{
    // The upper-case letter after the prefix is what separates a type letter from an ordinary
    // word: "iCount" is an integer, while "id" and "name" match nothing. It also keeps "imgLogo"
    // from matching "i", because an "m" follows.
    auto prefixed = [&](std::string_view p) {
        return name.size() > p.size() && name.substr(0, p.size()) == p
            && std::isupper(static_cast<unsigned char>(name[p.size()]));
    };
    if (prefixed("img"))
        type = FieldType::Blob;
    else if (prefixed("i"))
        type = FieldType::Integer;
    else if (prefixed("n"))
        type = FieldType::Float;
    else if (prefixed("d"))
        type = FieldType::DateTime;
    else if (prefixed("b"))
        type = FieldType::Boolean;
    else if (prefixed("v"))
        type = FieldType::Text;
    else
        return false;
    return true;
}

// Works on tokens but splices the original text by byte offsets, so whatever is not replaced keeps
// its exact spelling. For Values, "SELECT MAX(t.iNo) AS n FROM t" becomes "SELECT t.iNo AS n FROM
// t". The result is meant for preparing and reading column types; its rows would differ from the
// query's.
std::string sourceColumnsSql(std::string_view sql, SourceReading reading)
{
    std::vector<Token> t;
    try {
        t = lexTsql(sql);
    } catch (const DbError&) {
        // A text the lexer refuses counts as having nothing to replace.
        return {};
    }
    auto plainName = [&](std::size_t k) {
        return t[k].kind == Token::Kind::QuotedName || (t[k].kind == Token::Kind::Word && !isSqlKeyword(t[k].text));
    };
    // Last token of the (qualified) column name starting at k, or npos when none starts there.
    auto columnAt = [&](std::size_t k) {
        if (k >= t.size() || !plainName(k))
            return std::string::npos;
        // Steps over a dot and a name together, so for "t.iNo" starting at k the answer is k + 2.
        while (k + 2 < t.size() && t[k + 1].isSymbol(".") && plainName(k + 2))
            k += 2;
        return k;
    };
    // The ')' closing the '(' at k, or the END closing the CASE at k; npos when unbalanced.
    auto closing = [&](std::size_t k) {
        // Parentheses and CASE share one depth counter, so a CASE inside parentheses, or the
        // reverse, is skipped as a whole.
        int depth = 0;
        for (std::size_t q = k; q < t.size(); ++q) {
            if (t[q].isSymbol("(") || t[q].is("case"))
                ++depth;
            else if ((t[q].isSymbol(")") || t[q].is("end")) && --depth == 0)
                return q;
        }
        return std::string::npos;
    };

    std::string out;
    // Byte offset in sql up to which the text has been dealt with, either copied to out or
    // replaced.
    std::size_t copied = 0;
    bool changed = false;
    // The shortest call that can be replaced, such as MAX(a), takes four tokens, hence the + 3.
    // When a candidate is rejected the loop goes on with the next token, so a MAX inside a refused
    // CASE is still found.
    for (std::size_t k = 0; k + 3 < t.size(); ++k) {
        std::size_t first = std::string::npos, last = 0, end = 0;
        if (t[k].is("case") && reading == SourceReading::Values) {
            // CASE answering only NULL or plain columns reads the first of them.
            end = closing(k);
            if (end == std::string::npos)
                continue;
            bool plain = true;
            for (std::size_t q = k + 1; q < end && plain; ++q) {
                if (t[q].is("case") || t[q].isSymbol("(")) {
                    // Conditions and nested expressions are jumped over, so that the THEN and ELSE
                    // met by this loop belong to this CASE.
                    q = closing(q);
                    if (q == std::string::npos || q >= end)
                        plain = false;
                    continue;
                }
                if (!t[q].is("then") && !t[q].is("else"))
                    continue;
                const std::size_t answer = q + 1;
                const std::size_t answerEnd = t[answer].is("null") ? answer : columnAt(answer);
                // The token after an answer must open the next branch or end the CASE. That is how
                // "THEN a + 1" is refused: the column a is found, but a "+" follows it.
                const Token& next = t[answerEnd == std::string::npos ? answer : answerEnd + 1];
                if (answerEnd == std::string::npos || !(next.is("when") || next.is("else") || next.is("end"))) {
                    plain = false;
                } else if (!t[answer].is("null") && first == std::string::npos) {
                    first = answer;
                    last = answerEnd;
                }
                // This is npos when the answer was no column; plain is false by then, so the loop
                // ends before the wrapped index is used.
                q = answerEnd;
            }
            // A CASE that answers nothing but NULL has no column to stand in for it.
            if (!plain || first == std::string::npos)
                continue;
        } else {
            const bool aggregate = reading == SourceReading::Values ? t[k].is("min") || t[k].is("max") : t[k].is("sum");
            const bool replacement
                = reading == SourceReading::Values && (t[k].is("ifnull") || t[k].is("coalesce") || t[k].is("nullif"));
            // A name after a dot is a member of something, not a call, even when a parenthesis
            // follows.
            if ((!aggregate && !replacement) || !t[k + 1].isSymbol("(") || (k > 0 && t[k - 1].isSymbol(".")))
                continue;
            first = k + 2;
            if (aggregate && (t[first].is("distinct") || t[first].is("all")))
                ++first;
            last = columnAt(first);
            if (last == std::string::npos)
                continue;
            // An aggregate of one column; a replacement's first argument decides its type.
            if (!(t[last + 1].isSymbol(")") || (replacement && t[last + 1].isSymbol(","))))
                continue;
            end = closing(k + 1);
            if (end == std::string::npos || t[end + 1].is("over") || t[end + 1].is("filter"))
                continue; // a window function keeps its shape
        }
        out.append(sql.substr(copied, t[k].offset - copied));
        out.append(sql.substr(t[first].offset, t[last].end - t[first].offset));
        copied = t[end].end;
        changed = true;
        // Continues behind the replaced expression; looking inside it again would copy text that
        // is already dealt with.
        k = end;
    }
    if (!changed)
        return {};
    out.append(sql.substr(copied));
    return out;
}

namespace {

// The items of the top-level select list of a SELECT text, and where its FROM begins; nothing
// for another statement.
struct SelectList {
    std::vector<std::vector<Token>> items;
    std::size_t from = 0; // token index of FROM, or of End
};

// Commas and FROM count only outside parentheses, so a subquery or a function's arguments stay
// within one item. The list holds at least one item, which may be empty, so readers must check an
// item's size before indexing it.
std::optional<SelectList> selectListOf(const std::vector<Token>& t)
{
    if (t.empty() || !t[0].is("select"))
        return std::nullopt;
    SelectList list;
    std::size_t k = 1;
    if (k < t.size() && (t[k].is("distinct") || t[k].is("all")))
        ++k;
    int depth = 0;
    list.items.emplace_back();
    for (; k < t.size() && t[k].kind != Token::Kind::End; ++k) {
        if (t[k].isSymbol("("))
            ++depth;
        else if (t[k].isSymbol(")"))
            --depth;
        if (depth == 0 && t[k].is("from"))
            break;
        if (depth == 0 && t[k].isSymbol(","))
            list.items.emplace_back();
        else
            list.items.back().push_back(t[k]);
    }
    list.from = k;
    return list;
}

// Appends the columns of one select list and, for a lone "*", calls itself on the text of the view
// behind it. Whatever it cannot follow adds nothing and raises no error of its own.
void addNumberColumns(Connection& connection, std::string_view sql, int depth, std::vector<ColumnInfo>& out)
{
    std::vector<Token> t;
    try {
        t = lexTsql(sql);
    } catch (const DbError&) {
        return;
    }
    const std::optional<SelectList> list = selectListOf(t);
    if (!list)
        return;
    for (const auto& item : list->items) {
        std::size_t k = 0;
        if (k < item.size() && (item[k].isSymbol("-") || item[k].isSymbol("+")))
            ++k;
        if (k >= item.size() || item[k].kind != Token::Kind::Number)
            continue;
        const std::string& number = item[k++].text;
        if (k < item.size() && item[k].is("as"))
            ++k;
        // Exactly one token, the name, may be left. "-2.5 x" passes with its sign skipped, whereas
        // in "1 + 2 AS n" the "+" stands where the name should be, and the item is ignored.
        if (k + 1 != item.size() || (item[k].kind != Token::Kind::Word && item[k].kind != Token::Kind::QuotedName))
            continue;
        ColumnInfo c;
        c.name = item[k].name;
        c.type = number.find_first_of(".eE") == std::string::npos ? FieldType::Integer : FieldType::Float;
        // typeColumn accepts a source only when its type counts as declared.
        c.typeDeclared = true;
        out.push_back(std::move(c));
    }
    // "*" from one view: the view's own select list.
    const std::size_t from = list->from;
    const bool star = list->items.size() == 1 && list->items[0].size() == 1 && list->items[0][0].isSymbol("*");
    // The depth limit bounds the recursion: views are looked up at depths 0 to 4, so a chain of
    // more than five is not followed further.
    if (!star || depth > 4 || from + 1 >= t.size())
        return;
    const Token& name = t[from + 1];
    const Token& after = t[from + 2 < t.size() ? from + 2 : from + 1];
    // An alias, a join or a second table after the name ends the search, because "*" would then no
    // longer be that one view's columns.
    if ((name.kind != Token::Kind::Word && name.kind != Token::Kind::QuotedName)
        || !(after.kind == Token::Kind::End || after.is("where") || after.is("limit") || after.is("order")))
        return;
    auto view = connection.prepare("SELECT sql FROM sqlite_master WHERE type = 'view' AND name = ?1 COLLATE NOCASE");
    view->bind(1, Value(name.name));
    // No row means that the name is a table or unknown, and a table's columns are described by the
    // schema.
    if (!view->step())
        return;
    const std::string definition = view->value(0).asText();
    std::vector<Token> v;
    try {
        v = lexTsql(definition);
    } catch (const DbError&) {
        return;
    }
    for (std::size_t k = 0; k < v.size(); ++k)
        if (v[k].is("as") && k + 1 < v.size() && v[k + 1].is("select")) {
            // The view query above is still alive during this call, so a nested lookup of the same
            // text gets a statement of its own. definition must also stay alive, as the view
            // passed down points into it.
            addNumberColumns(connection, std::string_view(definition).substr(v[k + 1].offset), depth + 1, out);
            return;
        }
}

} // namespace

std::vector<ColumnInfo> numberLiteralColumns(Connection& connection, std::string_view sql)
{
    std::vector<ColumnInfo> columns;
    addNumberColumns(connection, sql, 0, columns);
    return columns;
}

ResultProbes sourceColumnProbe(Connection& connection, std::string_view sql)
{
    // The rewriting is done when a probe is called, not here, so building the probes costs next to
    // nothing for a result that never needs them. They hold the connection by reference, so it has
    // to outlive them. firstRow stays unset for the caller to fill.
    auto twin = [&connection, sql](SourceReading reading) {
        return [&connection, sql, reading]() -> std::unique_ptr<Statement> {
            const std::string text = sourceColumnsSql(sql, reading);
            return text.empty() ? nullptr : connection.prepare(text);
        };
    };
    ResultProbes probes;
    probes.sourceColumns = twin(SourceReading::Values);
    probes.summedColumns = twin(SourceReading::Sums);
    probes.numberColumns = [&connection, sql] { return numberLiteralColumns(connection, sql); };
    return probes;
}

ResultSet readResult(Statement& statement, const ResultProbes& probes)
{
    ResultSet rs;
    const int n = statement.columnCount();
    rs.columns.reserve(n);
    for (int i = 0; i < n; ++i)
        rs.columns.push_back(statement.column(i));
    while (statement.step()) {
        std::vector<Value> row;
        row.reserve(n);
        for (int i = 0; i < n; ++i)
            row.push_back(statement.value(i));
        rs.rows.push_back(std::move(row));
    }

    std::vector<int> untyped;
    for (int i = 0; i < n; ++i)
        if (!rs.columns[i].typeDeclared)
            untyped.push_back(i);
    // With all columns declared no probe is called.
    if (untyped.empty())
        return rs;

    // A zero-row probe answers with the values of its twin's first row.
    std::vector<std::vector<Value>> sample;
    if (rs.rows.empty() && probes.firstRow) {
        // The twin's column count must match, since its values are taken over by position.
        if (auto twin = probes.firstRow(); twin && twin->step() && twin->columnCount() == n) {
            sample.emplace_back();
            for (int i = 0; i < n; ++i)
                sample.back().push_back(twin->value(i));
        }
    }
    const auto& values = rs.rows.empty() ? sample : rs.rows;
    const std::vector<ColumnInfo> sources = columnsOf(probes.sourceColumns);
    std::optional<std::vector<ColumnInfo>> sums; // prepared only when some column still needs it
    auto at = [n](const std::vector<ColumnInfo>& columns, int i) {
        // Twins are matched by position as well; a list of another length, including the empty one
        // of a failed twin, answers null for each column.
        return columns.size() == static_cast<std::size_t>(n) ? &columns[i] : nullptr;
    };
    std::optional<std::vector<ColumnInfo>> numbers; // read only when a column has no values
    for (int i : untyped) {
        const ColumnInfo* source = at(sources, i);
        // Declared per column and outside the block below, because source may point at it until
        // typeColumn has run.
        ColumnInfo scratch;
        if (!source || !source->typeDeclared) {
            if (!sums)
                sums = columnsOf(probes.summedColumns);
            source = summed(at(*sums, i), scratch);
        }
        const ValueKinds kinds(values, i);
        // Literals are consulted last, and only without values, since a value would show the type
        // by itself.
        if ((!source || !source->typeDeclared) && !kinds.any() && probes.numberColumns) {
            if (!numbers)
                numbers = probes.numberColumns();
            // Matched by name, because the list leaves out the columns that are not plain numbers
            // and positions would be shifted.
            for (const ColumnInfo& number : *numbers)
                if (text::sameText(number.name, rs.columns[i].name))
                    source = &number;
        }
        typeColumn(rs.columns[i], kinds, source);
    }
    return rs;
}

} // namespace tarvix::db
