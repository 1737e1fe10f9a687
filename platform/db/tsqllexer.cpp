/*
 * Cuts a T-SQL text into tokens and writes tokens back as text. lexTsql() makes one pass: it
 * gathers blanks and comments into lead, then picks the token kind from the next character, and
 * joinTokens() puts each lead and text together again. A token holds both the form to write (text)
 * and the bare content (name), so a bracketed name or an N-prefixed string already has a form
 * SQLite reads after lexing. The word and keyword tests serve the rewriting built on these tokens.
 */
#include "platform/db/tsqllexer.h"
#include "platform/text/sqlquote.h"

#include "platform/db/dberror.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>

namespace tarvix::db {

namespace {

bool identStart(unsigned char c)
{
    // Bytes from 0x80 up belong to UTF-8 sequences, so names outside ASCII stay in one token.
    return std::isalpha(c) || c == '_' || c == '#' || c >= 0x80;
}
bool identPart(unsigned char c)
{
    return std::isalnum(c) || c == '_' || c == '#' || c == '$' || c >= 0x80;
}

// Written back without quotes: a plain name that SQLite would not read as a keyword.
bool plainName(std::string_view s)
{
    return text::isPlainName(s) && !isSqlKeyword(s);
}

} // namespace

std::string doubleQuoted(std::string_view s)
{
    std::string r = "\"";
    for (char c : s) {
        // The name a"b comes out as "a""b".
        r += c;
        if (c == '"')
            r += '"';
    }
    return r + "\"";
}

bool Token::is(std::string_view word) const
{
    // The kind is checked first, so a string or a quoted name spelled like a keyword does not
    // match.
    return kind == Kind::Word && text.size() == word.size()
        && std::equal(text.begin(), text.end(), word.begin(),
            [](unsigned char a, unsigned char b) { return std::tolower(a) == std::tolower(b); });
}

bool isAny(const Token& t, std::initializer_list<std::string_view> words)
{
    return std::any_of(words.begin(), words.end(), [&](std::string_view w) { return t.is(w); });
}

bool isSqlKeyword(std::string_view word)
{
    // SQLite's own list decides, so T-SQL words it lacks, such as TOP or EXEC, are not keywords
    // here. The length is passed, so the view needs no terminating zero.
    return sqlite3_keyword_check(word.data(), static_cast<int>(word.size())) != 0;
}

std::vector<Token> lexTsql(std::string_view s)
{
    std::vector<Token> out;
    std::string lead;
    std::size_t i = 0;
    const std::size_t n = s.size();
    auto at = [&](std::size_t k) -> char { return k < n ? s[k] : '\0'; };

    while (true) {
        // Trivia: whitespace and comments.
        while (i < n) {
            if (std::isspace(static_cast<unsigned char>(s[i]))) {
                lead += s[i++];
            } else if (s[i] == '-' && at(i + 1) == '-') {
                std::size_t e = s.find('\n', i);
                // The line break goes with the comment; without it, a token written after the
                // comment would become part of it.
                e = e == std::string_view::npos ? n : e + 1;
                lead.append(s.substr(i, e - i));
                i = e;
            } else if (s[i] == '/' && at(i + 1) == '*') {
                // The search starts after the two opening characters, so the opening star cannot
                // also serve as the closing one.
                std::size_t e = s.find("*/", i + 2);
                if (e == std::string_view::npos)
                    throw TranslationError("unterminated comment", i);
                lead.append(s.substr(i, e + 2 - i));
                i = e + 2;
            } else {
                break;
            }
        }
        Token t;
        t.lead = std::move(lead);
        // A moved-from string has no promised content, so it is emptied before the next round.
        lead.clear();
        t.offset = i;
        if (i >= n) {
            t.kind = Token::Kind::End;
            out.push_back(std::move(t));
            return out;
        }
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // This test comes before the one for names, or the N of N'text' would be read as a word.
        if (c == '\'' || ((c == 'N' || c == 'n') && at(i + 1) == '\'')) {
            std::size_t k = i + (c == '\'' ? 1 : 2);
            std::string value;
            while (true) {
                if (k >= n)
                    throw TranslationError("unterminated string literal", i);
                if (s[k] == '\'') {
                    if (at(k + 1) == '\'') {
                        value += '\'';
                        k += 2;
                        continue;
                    }
                    ++k;
                    break;
                }
                value += s[k++];
            }
            t.kind = Token::Kind::String;
            t.name = std::move(value);
            // For N'it''s' the offset is at the N, text is 'it''s' and name is it's.
            t.text = std::string(s.substr(c == '\'' ? i : i + 1, k - (c == '\'' ? i : i + 1)));
            i = k;
        } else if (c == '[') {
            std::size_t k = i + 1;
            std::string content;
            while (true) {
                if (k >= n)
                    throw TranslationError("unterminated [name]", i);
                if (s[k] == ']') {
                    if (at(k + 1) == ']') {
                        content += ']';
                        k += 2;
                        continue;
                    }
                    ++k;
                    break;
                }
                content += s[k++];
            }
            if (!content.empty() && content[0] == '$')
                throw TranslationError("unexpanded rights macro [$...$]", i);
            if (!content.empty() && content[0] == '%')
                throw TranslationError("unexpanded placeholder [" + content + "]", i);
            t.name = content;
            // [Dept] becomes the word Dept, while [Order] becomes "Order", as SQLite would read
            // the bare form as a keyword.
            if (plainName(content)) {
                t.kind = Token::Kind::Word;
                t.text = content;
            } else {
                t.kind = Token::Kind::QuotedName;
                t.text = doubleQuoted(content);
            }
            i = k;
        } else if (c == '"') {
            std::size_t k = i + 1;
            std::string content;
            while (true) {
                if (k >= n)
                    throw TranslationError("unterminated \"name\"", i);
                if (s[k] == '"') {
                    if (at(k + 1) == '"') {
                        content += '"';
                        k += 2;
                        continue;
                    }
                    ++k;
                    break;
                }
                content += s[k++];
            }
            t.kind = Token::Kind::QuotedName;
            t.name = content;
            t.text = std::string(s.substr(i, k - i));
            i = k;
        } else if (std::isdigit(c) || (c == '.' && std::isdigit(static_cast<unsigned char>(at(i + 1))))) {
            std::size_t k = i;
            if (c == '0' && (at(i + 1) == 'x' || at(i + 1) == 'X')) {
                k += 2;
                while (k < n && std::isxdigit(static_cast<unsigned char>(s[k])))
                    ++k;
            } else {
                // Dots are not counted, so 1.2.3 is one Number token; whoever needs its value must
                // check it.
                while (k < n && (std::isdigit(static_cast<unsigned char>(s[k])) || s[k] == '.'))
                    ++k;
                // An e is an exponent only with a digit after it or after its sign: 1e5 and 1e-5
                // are one token, 1e is the number 1 and the word e.
                if (k < n && (s[k] == 'e' || s[k] == 'E')
                    && (std::isdigit(static_cast<unsigned char>(at(k + 1)))
                        || ((at(k + 1) == '+' || at(k + 1) == '-')
                            && std::isdigit(static_cast<unsigned char>(at(k + 2)))))) {
                    k += 2;
                    while (k < n && std::isdigit(static_cast<unsigned char>(s[k])))
                        ++k;
                }
            }
            t.kind = Token::Kind::Number;
            t.text = std::string(s.substr(i, k - i));
            i = k;
        } else if (identStart(c)) {
            std::size_t k = i + 1;
            while (k < n && identPart(static_cast<unsigned char>(s[k])))
                ++k;
            t.kind = Token::Kind::Word;
            t.text = std::string(s.substr(i, k - i));
            t.name = t.text;
            i = k;
        } else if (c == '@' || (c == ':' && identStart(static_cast<unsigned char>(at(i + 1))))) {
            std::size_t k = i + 1;
            // @@name takes both signs into its text, by which callers tell it from @name.
            if (c == '@' && at(k) == '@')
                ++k;
            while (k < n && identPart(static_cast<unsigned char>(s[k])))
                ++k;
            t.kind = c == '@' ? Token::Kind::Variable : Token::Kind::Parameter;
            t.text = std::string(s.substr(i, k - i));
            t.name = t.text;
            i = k;
        } else {
            static const char* const two[] = {"<>", "!=", "<=", ">=", "||", "==", "!<", "!>", "<<", ">>"};
            t.kind = Token::Kind::Symbol;
            t.text = std::string(1, static_cast<char>(c));
            // A two-character operator replaces the single character, so <= is not split into <
            // and =.
            for (const char* op : two)
                if (s.substr(i, 2) == op)
                    t.text = op;
            i += t.text.size();
        }
        t.end = i;
        out.push_back(std::move(t));
    }
}

std::string joinTokens(const std::vector<Token>& tokens)
{
    // No blank is added between tokens, so a token made by a rewrite must bring its own lead.
    std::string r;
    for (const auto& t : tokens) {
        r += t.lead;
        r += t.text;
    }
    return r;
}

} // namespace tarvix::db
