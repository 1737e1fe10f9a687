#pragma once

#include "platform/dataset/fieldvalue.h"
#include "platform/dataset/recordstore.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarvix::dataset {

struct FilterOptions {
    bool caseInsensitive = false; // texts compare with ASCII letters folded
    bool noPartialCompare = false; // a trailing '*' in a text literal is an ordinary character

    friend bool operator==(const FilterOptions&, const FilterOptions&) = default;
};

// A dataset's filter text, compiled once against its fields and then tested on stored records.
//
// Syntax: field names (letters, digits, '_' and Chinese characters; any other name in [brackets]),
// text literals in single quotes with a quote doubled inside, numbers with an optional sign and
// decimals, the comparisons = <> < > <= >=, IS NULL and IS NOT NULL, AND, OR, NOT and
// parentheses; keywords in any case. A text literal ending in '*' compared with = or <> matches
// every text that starts with the rest. A literal compared with a field is read as the field's
// type, so dates are written as 'yyyy-mm-dd' or 'yyyy-mm-dd hh:nn:ss'. A text field without
// value compares as empty text (the dataset keeps empty text as null); any other comparison with
// a null value is false. An empty text accepts every record.
class FilterExpression {
public:
    // Throws FilterError naming the position of the first fault.
    FilterExpression(std::string_view text, const std::vector<FieldDef>& fields, FilterOptions options = {});

    bool empty() const { return nodes_.empty(); }
    bool accepts(const RecordStore& store, std::uint32_t slot) const;

private:
    friend class FilterParser;

    enum class Domain : std::uint8_t { Text, Number, Money };
    enum class Op : std::uint8_t { And, Or, Not, Eq, Ne, Lt, Gt, Le, Ge, IsNull, IsNotNull };

    struct Operand {
        bool isField = false;
        std::size_t column = 0;
        RecordStore::Storage storage = RecordStore::Storage::Integer;
        bool moneyColumn = false; // an integer column holding units of 1/10,000
        // A literal, in the form its comparison needs:
        std::string text;
        long double number = 0;
        std::int64_t units = 0;
    };

    struct Node {
        Op op;
        Domain domain = Domain::Text;
        bool prefix = false; // text equality on the leading part only (the literal's '*' dropped)
        int left = -1; // node, or operand for comparisons and null tests
        int right = -1;
    };

    bool eval(int node, const RecordStore& store, std::uint32_t slot) const;
    bool compare(const Node& n, const RecordStore& store, std::uint32_t slot) const;

    std::vector<Node> nodes_;
    std::vector<Operand> operands_;
    int root_ = -1;
    bool caseInsensitive_ = false;
};

} // namespace tarvix::dataset
