/*
 * Stores lines with an attached object and offers them as an indexed list, as Name=Value pairs and
 * as delimited text. The sorted_ flag changes how much of it works: add() then chooses the place
 * itself, indexOf() searches by halves, and changes at a given position are refused because they
 * could break the order. Ordering and equality go through compare(), which follows the case
 * setting, so a sorted list is sorted again when that setting changes. The text splitters feed
 * their pieces to add(), which makes the sorting and duplicates settings hold for them too.
 */
#include "platform/text/stringlist.h"

#include "platform/text/textcompare.h"

#include <algorithm>

namespace tarvix::text {

namespace {

bool isBlank(char c)
{
    // Covers 1 to 32, so tabs and line breaks count as well as the space. Zero is left out;
    // joined() tests for it separately.
    const auto u = static_cast<unsigned char>(c);
    return u >= 1 && u <= ' ';
}

} // namespace

StringList::StringList(std::initializer_list<std::string_view> lines)
{
    // The list still has its default settings here, unsorted, so the lines keep their order and
    // duplicates stay.
    for (std::string_view line : lines)
        add(std::string(line));
}

int StringList::compare(std::string_view a, std::string_view b) const
{
    return caseSensitive_ ? compareStr(a, b) : compareText(a, b);
}

bool StringList::equalNames(std::string_view a, std::string_view b) const
{
    // Folding ASCII letters does not change a length, so different sizes settle the answer without
    // comparing.
    return a.size() == b.size() && compare(a, b) == 0;
}

void StringList::checkIndex(std::size_t index, std::size_t limit) const
{
    // The limit itself is out of range. Callers pass the line count, except insert(), which passes
    // one more so that a line can go at the very end.
    if (index >= limit)
        throw StringListError("list index out of bounds (" + std::to_string(index) + ")");
}

void StringList::refuseWhenSorted(const char* operation) const
{
    if (sorted_)
        throw StringListError(std::string(operation) + " is not allowed on a sorted list");
}

const std::string& StringList::at(std::size_t index) const
{
    checkIndex(index, items_.size());
    return items_[index].text;
}

void StringList::set(std::size_t index, std::string text)
{
    checkIndex(index, items_.size());
    // A new text in the old place could break the order that lowerBound() relies on.
    refuseWhenSorted("changing a line in place");
    items_[index].text = std::move(text);
}

const std::any& StringList::objectAt(std::size_t index) const
{
    checkIndex(index, items_.size());
    return items_[index].object;
}

std::any& StringList::objectAt(std::size_t index)
{
    checkIndex(index, items_.size());
    return items_[index].object;
}

void StringList::setObject(std::size_t index, std::any object)
{
    checkIndex(index, items_.size());
    items_[index].object = std::move(object);
}

std::size_t StringList::lowerBound(std::string_view text, bool& found) const
{
    // Searches by halves, which gives the right place just while items_ is ordered by the current
    // compare(). When every line is smaller the result is the line count with found false, still a
    // valid place to insert.
    const auto it = std::lower_bound(items_.begin(), items_.end(), text,
        [this](const Item& item, std::string_view t) { return compare(item.text, t) < 0; });
    found = it != items_.end() && compare(it->text, text) == 0;
    return static_cast<std::size_t>(it - items_.begin());
}

std::size_t StringList::add(std::string text, std::any object)
{
    // Unsorted lists take every line at the end; duplicates_ is not looked at.
    if (!sorted_) {
        items_.push_back({std::move(text), std::move(object)});
        return items_.size() - 1;
    }
    bool found = false;
    std::size_t at = lowerBound(text, found);
    if (found) {
        // Equality follows the case setting: with case ignored and "Abc" present, adding "abc"
        // returns the index of "Abc" and drops the new text and its object.
        if (duplicates_ == Duplicates::Ignore)
            return at;
        if (duplicates_ == Duplicates::Error)
            throw StringListError("string list does not allow duplicates: " + text);
        // Accepted duplicates go after their equals, so equal lines keep their adding order.
        while (at < items_.size() && compare(items_[at].text, text) == 0)
            ++at;
    }
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(at), {std::move(text), std::move(object)});
    return at;
}

void StringList::insert(std::size_t index, std::string text, std::any object)
{
    checkIndex(index, items_.size() + 1);
    refuseWhenSorted("inserting at a position");
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(index), {std::move(text), std::move(object)});
}

void StringList::remove(std::size_t index)
{
    checkIndex(index, items_.size());
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
}

long StringList::indexOf(std::string_view text) const
{
    if (sorted_) {
        bool found = false;
        // With several equal lines this is the first of them, the same one a scan from the front
        // would meet.
        const std::size_t at = lowerBound(text, found);
        return found ? static_cast<long>(at) : -1;
    }
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (equalNames(items_[i].text, text))
            return static_cast<long>(i);
    return -1;
}

long StringList::indexOfName(std::string_view name) const
{
    // Scans even a sorted list, since the lines are ordered by their whole text and not by the
    // name alone.
    for (std::size_t i = 0; i < items_.size(); ++i) {
        const std::string& line = items_[i].text;
        const size_t eq = line.find('=');
        // A line without '=' has no name and is passed over, while "=x" has an empty name and is
        // found by one. "a=b=c" has the name "a" and the value "b=c".
        if (eq != std::string::npos && equalNames(std::string_view(line).substr(0, eq), name))
            return static_cast<long>(i);
    }
    return -1;
}

std::string StringList::value(std::string_view name) const
{
    const long i = indexOfName(name);
    return i < 0 ? std::string() : valueFromIndex(static_cast<std::size_t>(i));
}

void StringList::setValue(std::string_view name, std::string_view value)
{
    const long i = indexOfName(name);
    if (value.empty()) {
        if (i >= 0)
            remove(static_cast<std::size_t>(i));
        return;
    }
    std::string line;
    line.reserve(name.size() + 1 + value.size());
    line.append(name).append("=").append(value);
    if (i < 0) {
        add(std::move(line));
    } else if (sorted_) {
        // The new text may belong elsewhere in the order; the line's object goes with it.
        std::any object = std::move(items_[static_cast<std::size_t>(i)].object);
        // Taken out before the new line is added, or setting an unchanged value would meet the old
        // line as a duplicate of itself.
        remove(static_cast<std::size_t>(i));
        add(std::move(line), std::move(object));
    } else {
        items_[static_cast<std::size_t>(i)].text = std::move(line);
    }
}

std::string StringList::nameAt(std::size_t index) const
{
    const std::string& line = at(index);
    const size_t eq = line.find('=');
    return eq == std::string::npos ? std::string() : line.substr(0, eq);
}

std::string StringList::valueFromIndex(std::size_t index) const
{
    const std::string& line = at(index);
    const size_t eq = line.find('=');
    return eq == std::string::npos ? std::string() : line.substr(eq + 1);
}

std::string StringList::text() const
{
    std::string out;
    for (const Item& item : items_)
        out.append(item.text).append("\r\n");
    return out;
}

void StringList::setText(std::string_view text)
{
    // Swapped out, not copied: add() starts from an empty list, and the old lines stay alive until
    // the end, so the text may even be a view of one of them.
    std::vector<Item> old;
    old.swap(items_);
    try {
        splitLines(text);
    } catch (...) {
        items_.swap(old); // a refused duplicate leaves the list as it was
        throw;
    }
}

void StringList::splitLines(std::string_view text)
{
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            add(std::string(text.substr(start)));
            break;
        }
        add(std::string(text.substr(start, end - start)));
        start = end + 1;
        // CR LF counts as one break. In "a\r\n\r\nb" the second pair directly follows the first,
        // which gives the lines "a", "" and "b".
        if (text[end] == '\r' && start < text.size() && text[start] == '\n')
            ++start;
    }
}

std::string StringList::delimitedText() const
{
    return joined(delimiter_, quoteChar_, strictDelimiter_);
}

std::string StringList::joined(char delimiter, char quote, bool strict) const
{
    // Without the quotes, a list with one empty line would give the same text as a list with no
    // lines and would be read back as empty.
    if (items_.size() == 1 && items_[0].text.empty())
        return std::string(2, quote);
    std::string out;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        const std::string& s = items_[i].text;
        const bool needsQuotes = std::any_of(s.begin(), s.end(),
            [&](char c) { return c == '\0' || c == quote || c == delimiter || (!strict && isBlank(c)); });
        if (i > 0)
            out += delimiter;
        if (!needsQuotes) {
            out += s;
            continue;
        }
        out += quote;
        for (char c : s) {
            // Inner quotes are doubled: say "hi" becomes "say ""hi""" with the default quote
            // character.
            if (c == quote)
                out += quote;
            out += c;
        }
        out += quote;
    }
    return out;
}

void StringList::setDelimitedText(std::string_view text)
{
    split(text, delimiter_, quoteChar_, strictDelimiter_);
}

void StringList::split(std::string_view text, char delimiter, char quote, bool strict)
{
    std::vector<Item> old;
    old.swap(items_);
    try {
        splitInto(text, delimiter, quote, strict);
    } catch (...) {
        items_.swap(old); // a refused duplicate leaves the list as it was
        throw;
    }
}

// Each round of the loop reads one item, then steps over the blanks and at most one delimiter
// behind it. With the default settings a,"b ""c""", gives three items: a, then b "c", then an
// empty one for the final delimiter.
void StringList::splitInto(std::string_view text, char delimiter, char quote, bool strict)
{
    size_t p = 0;
    const size_t n = text.size();
    auto skipBlanks = [&] {
        // In strict mode blanks belong to the items, so nothing is skipped.
        if (!strict)
            while (p < n && isBlank(text[p]))
                ++p;
    };
    skipBlanks();
    while (p < n) {
        std::string item;
        if (text[p] == quote) {
            // Quoted item: a doubled quote stands for one; an unclosed quote runs to the end.
            ++p;
            while (p < n) {
                if (text[p] == quote) {
                    if (p + 1 < n && text[p + 1] == quote) {
                        item += quote;
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                item += text[p++];
            }
        } else {
            // The item is empty when a delimiter stands right here: the second comma of "a,,b"
            // gives the empty middle item.
            const size_t start = p;
            while (p < n && text[p] != delimiter && (strict || !isBlank(text[p])))
                ++p;
            item.assign(text.substr(start, p - start));
        }
        add(std::move(item));
        skipBlanks();
        // A delimiter is not required after an item: behind a closing quote the loop just starts
        // the next one, so "a"b gives a and b.
        if (p < n && text[p] == delimiter) {
            if (p + 1 == n)
                add(std::string()); // a final delimiter ends with an empty item
            ++p;
            skipBlanks();
        }
    }
}

std::string StringList::commaText() const
{
    return joined(',', '"', false);
}

void StringList::setCommaText(std::string_view text)
{
    // The characters are passed as arguments, so the list's own delimiter, quote and strict
    // settings stay as they are.
    split(text, ',', '"', false);
}

void StringList::sort()
{
    // Stable, so equal lines keep their order, and whole items move, so each object stays with its
    // line.
    std::stable_sort(
        items_.begin(), items_.end(), [this](const Item& a, const Item& b) { return compare(a.text, b.text) < 0; });
}

void StringList::setSorted(bool sorted)
{
    // Sorting is needed just when the flag goes on, as add() keeps the order afterwards.
    // Duplicates already in the list stay, whatever the duplicates setting; switching the flag off
    // leaves the lines where they are.
    if (sorted && !sorted_)
        sort();
    sorted_ = sorted;
}

void StringList::setCaseSensitive(bool sensitive)
{
    caseSensitive_ = sensitive;
    // The case rule is part of the order, so without sorting again lowerBound() would search lines
    // arranged by the old rule. An unsorted list keeps its arrangement.
    if (sorted_)
        sort();
}

std::vector<std::string> StringList::strings() const
{
    // Copies the texts without their objects. operator== compares these copies, so objects and
    // settings do not count there, and letter case does.
    std::vector<std::string> out;
    out.reserve(items_.size());
    for (const Item& item : items_)
        out.push_back(item.text);
    return out;
}

} // namespace tarvix::text
