#pragma once

#include <any>
#include <cstddef>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tarvix::text {

// Misuse of a string list: an index out of range, a refused duplicate, a positional change of a
// sorted list.
class StringListError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What adding a string that is already present does to a sorted list.
enum class Duplicates { Ignore, Accept, Error };

// The platform's string list: lines with an object each, Name=Value access, delimited text.
// Comparisons fold ASCII letters only (names are ASCII or Chinese in practice).
class StringList {
public:
    StringList() = default;
    StringList(std::initializer_list<std::string_view> lines);

    std::size_t count() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    void clear() { items_.clear(); }

    const std::string& at(std::size_t index) const;
    const std::string& operator[](std::size_t index) const { return at(index); }
    void set(std::size_t index, std::string text); // refused on a sorted list

    const std::any& objectAt(std::size_t index) const;
    std::any& objectAt(std::size_t index);
    void setObject(std::size_t index, std::any object);

    // Index of the new line; on a sorted list its sorted place, or the existing line's index
    // when duplicates are ignored.
    std::size_t add(std::string text, std::any object = {});
    void insert(std::size_t index, std::string text, std::any object = {}); // refused on a sorted list
    void remove(std::size_t index);

    // -1 when not found.
    long indexOf(std::string_view text) const;

    // Name=Value lines: the name is the text before the first '=', compared per caseSensitive().
    long indexOfName(std::string_view name) const;
    std::string value(std::string_view name) const; // "" when there is no such line
    // Replaces the value of the line named `name` or appends the line; an empty value deletes it.
    void setValue(std::string_view name, std::string_view value);
    std::string nameAt(std::size_t index) const; // "" for a line without '='
    std::string valueFromIndex(std::size_t index) const; // "" for a line without '='

    // Lines each followed by CR LF; setText splits at CR LF, LF or CR (no empty line for a
    // final break) and adds line by line.
    std::string text() const;
    void setText(std::string_view text);

    // Platform delimited text. Without strictDelimiter, blanks and control characters also
    // separate items and surround them; an item is quoted on output when it holds the
    // delimiter, the quote character or (not strict) a blank or control character.
    char delimiter() const { return delimiter_; }
    void setDelimiter(char c) { delimiter_ = c; }
    char quoteChar() const { return quoteChar_; }
    void setQuoteChar(char c) { quoteChar_ = c; }
    bool strictDelimiter() const { return strictDelimiter_; }
    void setStrictDelimiter(bool strict) { strictDelimiter_ = strict; }
    std::string delimitedText() const;
    void setDelimitedText(std::string_view text);
    // Delimited text with ',' and '"', blanks separating.
    std::string commaText() const;
    void setCommaText(std::string_view text);

    bool sorted() const { return sorted_; }
    void setSorted(bool sorted);
    Duplicates duplicates() const { return duplicates_; }
    void setDuplicates(Duplicates d) { duplicates_ = d; }
    bool caseSensitive() const { return caseSensitive_; }
    void setCaseSensitive(bool sensitive);
    void sort();

    std::vector<std::string> strings() const;

    friend bool operator==(const StringList& a, const StringList& b) { return a.strings() == b.strings(); }

private:
    struct Item {
        std::string text;
        std::any object;
    };

    int compare(std::string_view a, std::string_view b) const;
    bool equalNames(std::string_view a, std::string_view b) const;
    // Sorted lists: the first index whose text is not less than `text`, and whether it is equal.
    std::size_t lowerBound(std::string_view text, bool& found) const;
    std::string joined(char delimiter, char quote, bool strict) const;
    void split(std::string_view text, char delimiter, char quote, bool strict);
    void splitInto(std::string_view text, char delimiter, char quote, bool strict);
    void splitLines(std::string_view text);
    void checkIndex(std::size_t index, std::size_t limit) const;
    void refuseWhenSorted(const char* operation) const;

    std::vector<Item> items_;
    char delimiter_ = ',';
    char quoteChar_ = '"';
    bool strictDelimiter_ = false;
    bool sorted_ = false;
    Duplicates duplicates_ = Duplicates::Ignore;
    bool caseSensitive_ = false;
};

} // namespace tarvix::text
