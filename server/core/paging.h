#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tarvix::server {

// The paging and counting statements the server writes itself. They use derived tables with
// aliases, ORDER BY with LIMIT and OFFSET and plain comparisons, so the same text runs on every
// backend; the source statement must already be in the backend's dialect.

// A sort column or expression of columns ("iNo", "a.vName, iNo DESC", "isnull(dDate, dCreateDate)").
// Answers it trimmed; throws ServerError for anything else (quotes, ';', comments, subqueries,
// unbalanced brackets, an empty text).
std::string ValidateOrderField(std::string_view orderField);

// " ASC", " DESC" or empty, letter case and surrounding blanks aside. Answers the canonical form;
// throws ServerError for anything else.
std::string ValidateOrderType(std::string_view orderType);

// Rows startId + 1 .. startId + recordCount of the source filtered by the condition (none when
// empty), in order. Only the page is read off the ordered source (LIMIT and OFFSET); the reader
// numbers its rows from startId + 1 as they come (NumberRows), which is what row_number() over the
// order gives them, at no cost beyond the page. A tie-breaker (a column unique in the source, see
// ReadsOneTable) orders rows whose order values are equal, so the pages of a list tile: each row
// comes on exactly one page. Validates the order and refuses negative bounds.
std::string PageStatement(std::string_view source, std::string_view condition, std::string_view orderField,
    std::string_view orderType, std::int64_t startId, std::int64_t recordCount, std::string_view tieBreaker = {});

// Whether the source reads one table and keeps its rows apart: a single SELECT of one table
// without joins, grouping or set operators, so that table's identity key is unique among them.
bool ReadsOneTable(std::string_view source);

// One row, one column: how many rows of the source satisfy the condition (all when empty).
std::string CountStatement(std::string_view source, std::string_view condition);

// Whether a client's condition holds for every row: blank, "1=1", or only such terms joined by
// AND, in any blanks and brackets. Anything else, a comment included, is taken to filter.
bool ConditionAlwaysTrue(std::string_view condition);

// The table a source reads whole, as written ("Cust_Customer", "dbo.[Cust Customer]"), when the
// source is "SELECT * FROM <table>" and nothing more; else empty.
std::string WholeTable(std::string_view source);

// The count of a named source under a client's condition, in T-SQL, where it needs no row read:
// "SELECT COUNT(*) FROM <table>" when the condition holds for every row and the source reads a
// table whole, which SQLite answers from the pages of its smallest index. Empty otherwise: the
// rows of the source that satisfy the condition are counted (CountStatement).
std::string WholeTableCount(std::string_view named, std::string_view condition);

} // namespace tarvix::server
