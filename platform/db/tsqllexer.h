#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace tarvix::db {

// Tokens of a T-SQL text. Whitespace and comments before a token are kept in `lead` so the text
// can be written back unchanged apart from what a rewrite touches.
struct Token {
    enum class Kind {
        Word, // identifier or keyword, unquoted
        QuotedName, // "name" (T-SQL QUOTED_IDENTIFIER) or [name] that must stay quoted
        String, // 'text' with '' inside; an N prefix is dropped
        Number,
        Variable, // @name, @@name
        Parameter, // :name
        Symbol, // operators and punctuation
        End, // trailing whitespace and comments
    };
    Kind kind = Kind::Symbol;
    std::string text; // as written back: a [name] becomes a bare name or "name"
    std::string name; // identifier content for Word/QuotedName, literal value for String
    std::string lead;
    std::size_t offset = 0; // where it starts in the text
    std::size_t end = 0; // one past its last character in the text

    bool is(std::string_view word) const; // Word equal to `word` without regard to case
    bool isSymbol(std::string_view symbol) const { return kind == Kind::Symbol && text == symbol; }
};

// A Word equal to one of `words` without regard to case.
bool isAny(const Token& t, std::initializer_list<std::string_view> words);

// Splits a text into tokens (the last one is End). Raises TranslationError for an unterminated
// literal, quoted name or comment, and for an unexpanded [$...$] macro or [%...%] placeholder.
std::vector<Token> lexTsql(std::string_view text);

// Writes tokens back as text.
std::string joinTokens(const std::vector<Token>& tokens);

// A name in double quotes, inner quotes doubled: safe as any identifier.
std::string doubleQuoted(std::string_view name);

// True for a name SQLite would read as a keyword.
bool isSqlKeyword(std::string_view word);

} // namespace tarvix::db
