#pragma once

#include "platform/db/connection.h"
#include "platform/db/procedure.h"

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tarvix::db {

struct TranslatorOptions {
    // Functions registered on the connection besides the T-SQL built-ins (lower case), so calls
    // to them are accepted. Calls to any other unknown function are refused.
    std::set<std::string> extraFunctions;
    // The collation of joined texts and of the text columns a CREATE or ALTER TABLE declares.
    std::string textCollation = kSqliteTextCollation;
};

// One statement ready for SQLite, or a procedure call for the procedure registry.
struct TranslatedStatement {
    std::string sql; // empty for a procedure call
    std::string probeSql; // for "TOP 0" probes: the same query with LIMIT 1
    std::optional<ProcedureCall> call;
    // CREATE VIEW and ALTER VIEW define a view, DROP VIEW drops one: its name and, when defined,
    // its statement as written in T-SQL, for the database's catalogue behind sysobjects and
    // syscomments (SQLite keeps only the translated text).
    enum class ViewChange { None, Defined, Dropped };
    ViewChange viewChange = ViewChange::None;
    std::string viewName;
    std::string viewSource;

    bool isProcedure() const { return call.has_value(); }
    bool returnsRows() const; // SELECT-like text
};

// A whole T-SQL text: statements in order, run in one transaction.
struct Translation {
    std::vector<TranslatedStatement> statements;
    std::string text() const; // statements joined by ";\n"; translating it again gives the same
};

// Turns the system's T-SQL (SQL Server dialect) into SQLite SQL. Literals, comments and quoted
// names are never rewritten inside. Anything it does not support raises TranslationError naming
// the construct and its offset (in the text after double quotes were stripped, when they are).
Translation translateTsql(std::string_view tsql, const TranslatorOptions& options = {});

// Removes the double quotes of a query text, as clients have always relied on the server doing,
// but only outside string literals, [bracketed names] and comments: a quote inside a text value
// (a password, a message) is data and stays.
std::string stripDoubleQuotes(std::string_view text);

} // namespace tarvix::db
