#pragma once

#include "platform/db/connection.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tarvix::db {

// A fully read result: field definitions and rows.
struct ResultSet {
    std::vector<ColumnInfo> columns;
    std::vector<std::vector<Value>> rows;

    int columnIndex(std::string_view name) const; // without regard to case; -1 when absent
};

// Twins of a query that help type the columns the schema does not type (expressions).
struct ResultProbes {
    using Make = std::function<std::unique_ptr<Statement>()>;
    // For a zero-row "TOP 0" query: the same query with LIMIT 1, whose first row stands in for
    // the missing values.
    Make firstRow = {};
    // The same query with each expression that answers one column's values replaced by that
    // column (sourceColumnsSql); prepared only, for the declared types of those columns.
    Make sourceColumns = {};
    // The same with each SUM over a column replaced by the column: a number column gives its
    // type, a flag column an integer. (An average is a float whenever there are values.)
    Make summedColumns = {};
    // The columns given as a plain number by the select list, of the query or of the one view it
    // reads "*" from ("1 AS 次数"): such a column has its number's type even without rows.
    std::function<std::vector<ColumnInfo>()> numberColumns = {};
};

// Reads every row of a stepped-from-the-start statement and types its columns. A column
// without a declared type is typed, in order:
// - by the column a MIN, MAX, IFNULL, COALESCE or NULLIF over one column reads, or the first
//   column a CASE answering only columns and NULL reads, or a SUM of a number column sums,
//   when every value fits that column's type (a date-time stays a date-time, a text keeps its
//   size);
// - by all of its values: integer only when every value is one (beyond 32 bits: wide), float
//   when numbers mix, date-time for texts that all read as dates under a "d" name, else text;
// - without values, by the number literal that gives the column (numberColumns);
// - by the type letter of its name (i integer, n float, d date-time, b flag, v text, img blob);
// - text.
ResultSet readResult(Statement& statement, const ResultProbes& probes = {});

// Twins of a query: for ResultProbes::sourceColumns (Values: MIN, MAX, IFNULL, COALESCE and NULLIF
// over a plain column, CASE answering only plain columns and NULL) and for
// ResultProbes::summedColumns (Sums: SUM over a plain column); "" when there is nothing
// to replace.
enum class SourceReading { Values, Sums };
std::string sourceColumnsSql(std::string_view sql, SourceReading reading = SourceReading::Values);
// Probes preparing those twins of a native statement on the connection, and reading the number
// columns of its select list (or of the view it reads "*" from); the statement's text must
// outlive them.
ResultProbes sourceColumnProbe(Connection& connection, std::string_view sql);

// The columns a native SELECT gives as a plain number ("1 AS n", "-2.5 x"), by name, typed
// integer or float; when it selects "*" from one view, those of the view's select list.
std::vector<ColumnInfo> numberLiteralColumns(Connection& connection, std::string_view sql);

// What the values of one column hold, gathered one value at a time.
class ValueSummary {
public:
    void add(const CellView& cell);
    bool any() const { return integer_ || real_ || text_ || blob_; }
    bool wide() const { return wide_; }
    bool flagsOnly() const { return flags_; }
    bool integers() const { return integer_; }
    bool reals() const { return real_; }
    bool texts() const { return text_; }
    bool blobs() const { return blob_; }
    // The type the values themselves show; false when there are none.
    bool type(FieldType& type) const;

private:
    bool integer_ = false, real_ = false, text_ = false, blob_ = false;
    bool wide_ = false;
    bool flags_ = true;
};

// Whether readResult would type every untyped column of the statement by its values alone (no
// twin of the query names a source column and no name asks for dates), so that rows may be
// handed on as they are read and the types settled after the last (typeByValues). hasProbe:
// the query has a first-row twin (ResultProbes::firstRow).
bool typedWithoutLookingBack(const Statement& statement, std::string_view sql, bool hasProbe);
// Types an untyped column as readResult does from the summary of its values, for the columns
// typedWithoutLookingBack accepts.
void typeByValues(ColumnInfo& column, const ValueSummary& values);

// Field type from a declared column type such as "VARCHAR(8)", "FLAG" or "DATETIME"; size set for texts.
bool fieldTypeFromDeclared(std::string_view declared, FieldType& type, int& size);
// Field type from the system's naming rule (type letter followed by an upper-case letter).
bool fieldTypeFromName(std::string_view name, FieldType& type);

} // namespace tarvix::db
