#pragma once

// Statements that differ only in the literals they compare with share one translation and one
// prepared statement: those literals become parameters bound when the statement runs, as the
// database server the system was written for parameterizes simple statements. Clients write their
// values into the text, so without this every key looked up is a text of its own.

#include "platform/db/value.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvix::db {

struct LiteralParameters {
    std::string text; // the text with each such literal replaced by its parameter
    std::vector<Value> values; // the literals' values: parameter k takes values[k - 1]
};

// A literal becomes a parameter only where its value is all that counts:
// - a text literal, or a whole number within 64 bits (fractions keep the spelling SQLite reads),
//   but not the flags 0 and 1 nor the empty text, which partial indexes name ("bShare = 1");
// - right after a comparison (=, <>, !=, <, >, <=, >=) or LIKE, in a WHERE, ON or HAVING
//   condition or an UPDATE's SET list: never in a select list, whose written numbers type
//   columns, nor in GROUP BY and ORDER BY, which must match the select list;
// - with nothing after it that binds to it (+, COLLATE, ESCAPE, ...): the translator decides
//   text joining and the text order from the operands it sees;
// - in a text that defines, drops or runs nothing (CREATE, ALTER, DROP, EXEC, ...), whose
//   literals are kept in the database's catalogue or passed to procedures, and that has no
//   parameters of its own.
// Nothing when no literal qualifies: the text then stands for itself.
// Throws the lexer's TranslationError for a text that does not lex.
std::optional<LiteralParameters> parameterizeLiterals(std::string_view tsql);

// Which literal a parameter name (":_3") stands for, from 1; 0 for any other name.
std::size_t literalParameterIndex(std::string_view name);

} // namespace tarvix::db
