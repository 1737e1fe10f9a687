/*
 * Turns a filter condition such as Age >= 18 AND Name = 'A*' into a small tree and tests stored
 * records against it. The parser splits the text into tokens, checks names and types against the
 * field definitions, and appends nodes and operands straight into the expression, linked by index.
 * Literals are converted while parsing, so testing a record parses nothing, and mistakes in the
 * condition surface as FilterError during construction. Testing walks the tree from its root,
 * reads fields by slot and column, and compares each pair as text, as money units or as numbers.
 */
#include "platform/dataset/filterexpression.h"

#include "platform/dataset/dataseterror.h"
#include "platform/dataset/recordorder.h"
#include "platform/text/numbertext.h"
#include "platform/text/textcompare.h"

#include <cmath>
#include <utility>

namespace tarvix::dataset {

namespace {

// Minus is a token of its own: the tokenizer does not join it to a number, parseOperand does.
enum class Tok { End, Name, String, Number, LParen, RParen, Eq, Ne, Lt, Gt, Le, Ge, And, Or, Not, Is, Null, Minus };

// Messages quote the source between begin and end, so quotes and brackets appear as typed, while
// text holds the content without them. Operators leave text empty.
struct Token {
    Tok kind = Tok::End;
    std::size_t begin = 0; // bytes into the text
    std::size_t end = 0;
    std::string text; // a name, a literal's content or a number as written
};

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Every byte from 0x80 up counts as a letter, so Chinese field names work without brackets.
// Full-width punctuation is therefore read as part of a name too, not as an operator. The cast
// matters where char is signed and such bytes would be negative.
bool isNameStart(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '_' || u >= 0x80;
}

bool isNamePart(char c)
{
    return isNameStart(c) || isDigit(c);
}

} // namespace

// Recursive descent over the token list, one method per precedence level: OR, AND, NOT, then a
// comparison or a parenthesis. It writes into the private members of the expression under
// construction and is needed only until run() returns.
class FilterParser {
public:
    FilterParser(
        FilterExpression& out, std::string_view text, const std::vector<FieldDef>& fields, FilterOptions options)
        : out_(out)
        , text_(text)
        , fields_(fields)
        , options_(options)
    { }

    void run()
    {
        tokenize();
        // The list holds at least the End token, so front() exists. A blank text leaves root_
        // untouched, which accepts() takes as no condition at all.
        if (tokens_.front().kind == Tok::End)
            return;
        out_.root_ = parseOr();
        // parseOr stops at the first token it cannot use, so whatever remains here is an error.
        // For "a = 1) " that is the parenthesis, which gets its own message.
        if (peek().kind == Tok::RParen)
            fail(peek().begin, "多余的右括号");
        if (peek().kind != Tok::End)
            fail(peek().begin, "多余的内容'" + std::string(text_.substr(peek().begin)) + "'");
    }

private:
    using Op = FilterExpression::Op;
    using Domain = FilterExpression::Domain;
    using Operand = FilterExpression::Operand;

    // How a field takes part in comparisons. Number covers whatever is neither text nor money,
    // dates and Booleans included.
    enum class Class { Text, Number, Money };

    // One side of a comparison before it becomes an operand. Either field is set, pointing into
    // fields_, or the side is a literal; number is filled only for number literals.
    struct Side {
        std::size_t begin = 0;
        std::string shown; // as written, for messages
        const FieldDef* field = nullptr;
        Class cls = Class::Text; // a field's class
        bool stringLiteral = false;
        std::string literal; // a text literal's content or a number as written
        long double number = 0; // a number literal's value
    };

    [[noreturn]] void fail(std::size_t byte, const std::string& reason) const
    {
        throw FilterError(position(byte), reason);
    }

    // Turns a byte offset into a character position counted from 1. UTF-8 continuation bytes are
    // skipped: in "姓名=1" the '=' is at byte 6 but at position 3.
    std::size_t position(std::size_t byte) const
    {
        std::size_t chars = 0;
        for (std::size_t i = 0; i < byte && i < text_.size(); ++i)
            if ((static_cast<unsigned char>(text_[i]) & 0xC0) != 0x80)
                ++chars;
        return chars + 1;
    }

    // Splits the whole text before parsing starts. The list ends with exactly one End token, on
    // which peek() and take() rely.
    void tokenize()
    {
        std::size_t i = 0;
        while (true) {
            while (i < text_.size() && (text_[i] == ' ' || text_[i] == '\t' || text_[i] == '\r' || text_[i] == '\n'))
                ++i;
            Token t;
            t.begin = i;
            if (i == text_.size()) {
                t.end = i;
                tokens_.push_back(t);
                return;
            }
            const char c = text_[i];
            if (c == '\'') {
                t.kind = Tok::String;
                ++i;
                while (true) {
                    if (i == text_.size())
                        fail(t.begin, "字符串缺少结束的单引号");
                    if (text_[i] == '\'') {
                        // A doubled quote stands for one quote inside the literal: 'O''Neil' gives
                        // O'Neil. It has to be tested before a single quote is taken as the end.
                        if (i + 1 < text_.size() && text_[i + 1] == '\'') {
                            t.text.push_back('\'');
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    t.text.push_back(text_[i++]);
                }
            } else if (c == '[') {
                const std::size_t close = text_.find(']', i + 1);
                if (close == std::string_view::npos)
                    fail(t.begin, "方括号中的字段名缺少']'");
                // A bracketed name skips the keyword lookup, so [Order No] and [And] can both name
                // fields. Brackets holding nothing or only spaces are refused.
                t.kind = Tok::Name;
                t.text = std::string(text_.substr(i + 1, close - i - 1));
                if (t.text.find_first_not_of(' ') == std::string::npos)
                    fail(t.begin, "方括号中没有字段名");
                i = close + 1;
            } else if (isDigit(c) || (c == '.' && i + 1 < text_.size() && isDigit(text_[i + 1]))) {
                t.kind = Tok::Number;
                while (i < text_.size() && isDigit(text_[i]))
                    ++i;
                if (i < text_.size() && text_[i] == '.') {
                    ++i;
                    while (i < text_.size() && isDigit(text_[i]))
                        ++i;
                }
                // A number running straight into a letter or another dot is refused as a whole, so
                // 1e5, 1.2.3 and 5元 are quoted complete in the message instead of being split into
                // odd tokens.
                if (i < text_.size() && (isNameStart(text_[i]) || text_[i] == '.')) {
                    std::size_t end = i;
                    while (end < text_.size() && (isNamePart(text_[end]) || text_[end] == '.'))
                        ++end;
                    fail(t.begin, "数字'" + std::string(text_.substr(t.begin, end - t.begin)) + "'无效");
                }
                t.text = std::string(text_.substr(t.begin, i - t.begin));
            } else if (isNameStart(c)) {
                while (i < text_.size() && isNamePart(text_[i]))
                    ++i;
                t.text = std::string(text_.substr(t.begin, i - t.begin));
                t.kind = keyword(t.text);
            } else {
                ++i;
                switch (c) {
                case '(':
                    t.kind = Tok::LParen;
                    break;
                case ')':
                    t.kind = Tok::RParen;
                    break;
                case '=':
                    t.kind = Tok::Eq;
                    break;
                case '-':
                    t.kind = Tok::Minus;
                    break;
                case '<':
                    t.kind = Tok::Lt;
                    if (i < text_.size() && text_[i] == '>')
                        t.kind = Tok::Ne, ++i;
                    else if (i < text_.size() && text_[i] == '=')
                        t.kind = Tok::Le, ++i;
                    break;
                case '>':
                    t.kind = Tok::Gt;
                    if (i < text_.size() && text_[i] == '=')
                        t.kind = Tok::Ge, ++i;
                    break;
                default: {
                    std::size_t end = i;
                    while (end < text_.size() && (static_cast<unsigned char>(text_[end]) & 0xC0) == 0x80)
                        ++end;
                    fail(t.begin, "无法识别的字符'" + std::string(text_.substr(t.begin, end - t.begin)) + "'");
                }
                }
            }
            t.end = i;
            tokens_.push_back(std::move(t));
        }
    }

    // Matches whole words with letter case aside, so "and" works like "AND" while "Android" stays
    // a name.
    static Tok keyword(std::string_view word)
    {
        static const std::pair<std::string_view, Tok> words[]
            = {{"AND", Tok::And}, {"OR", Tok::Or}, {"NOT", Tok::Not}, {"IS", Tok::Is}, {"NULL", Tok::Null}};
        for (const auto& [w, tok] : words)
            if (text::sameText(w, word))
                return tok;
        return Tok::Name;
    }

    const Token& peek() const { return tokens_[next_]; }
    // Never moves past the End token, so peek() stays valid however often this is called. The
    // returned reference lasts, since the list no longer changes once tokenize() has finished.
    const Token& take() { return tokens_[next_ == tokens_.size() - 1 ? next_ : next_++]; }

    std::string found(const Token& t) const
    {
        if (t.kind == Tok::End)
            return "条件不完整";
        return "却是'" + std::string(text_.substr(t.begin, t.end - t.begin)) + "'";
    }

    // Appends a node and returns its index. Children are built before their parent, and links are
    // indexes rather than pointers because the vector may move as it grows. Comparisons set domain
    // and prefix afterwards.
    int node(Op op, int left, int right = -1)
    {
        out_.nodes_.push_back({op, Domain::Text, false, left, right});
        return static_cast<int>(out_.nodes_.size()) - 1;
    }

    // The loosest level: a = 1 OR b = 2 AND c = 3 groups as a = 1 OR (b = 2 AND c = 3). Repeated
    // ORs nest to the left.
    int parseOr()
    {
        int left = parseAnd();
        while (peek().kind == Tok::Or) {
            take();
            left = node(Op::Or, left, parseAnd());
        }
        return left;
    }

    int parseAnd()
    {
        int left = parseNot();
        while (peek().kind == Tok::And) {
            take();
            left = node(Op::And, left, parseNot());
        }
        return left;
    }

    // Binds tighter than AND: NOT a = 1 AND b = 2 negates only the first comparison. The recursion
    // allows NOT NOT.
    int parseNot()
    {
        if (peek().kind == Tok::Not) {
            take();
            return node(Op::Not, parseNot());
        }
        return parsePrimary();
    }

    int parsePrimary()
    {
        // Parentheses group conditions, not operands: (a) = 1 fails at the ')' because a
        // comparison operator is expected after a.
        if (peek().kind == Tok::LParen) {
            take();
            const int inner = parseOr();
            if (peek().kind != Tok::RParen)
                fail(peek().begin, "缺少右括号，" + found(peek()));
            take();
            return inner;
        }
        Side left = parseOperand();
        const Token& t = peek();
        if (t.kind == Tok::Is) {
            take();
            bool negated = false;
            if (peek().kind == Tok::Not) {
                take();
                negated = true;
            }
            if (peek().kind != Tok::Null)
                fail(peek().begin, "IS 后应为 NULL 或 NOT NULL，" + found(peek()));
            take();
            // The operand is built in the Text domain so that a literal is stored as it is, with
            // no field to convert for. The node's left is an index into operands_, not nodes_.
            return node(negated ? Op::IsNotNull : Op::IsNull, operand(left, Domain::Text, nullptr));
        }
        Op op;
        switch (t.kind) {
        case Tok::Eq:
            op = Op::Eq;
            break;
        case Tok::Ne:
            op = Op::Ne;
            break;
        case Tok::Lt:
            op = Op::Lt;
            break;
        case Tok::Gt:
            op = Op::Gt;
            break;
        case Tok::Le:
            op = Op::Le;
            break;
        case Tok::Ge:
            op = Op::Ge;
            break;
        default:
            fail(t.begin, "此处应为比较运算符或 IS，" + found(t));
        }
        // The operator's position is kept for type mismatch messages, which concern both sides.
        const std::size_t opBegin = take().begin;
        Side right = parseOperand();
        return comparison(op, std::move(left), std::move(right), opBegin);
    }

    Side parseOperand()
    {
        // Takes one field, string or number, with an optional minus before the number. Binary
        // fields and the word NULL are refused here, NULL with a hint to use IS NULL.
        const Token t = take();
        Side s;
        s.begin = t.begin;
        s.shown = std::string(text_.substr(t.begin, t.end - t.begin));
        switch (t.kind) {
        case Tok::Name: {
            const int index = fieldIndexOf(fields_, t.text);
            if (index < 0)
                fail(t.begin, "字段'" + t.text + "'不存在");
            s.field = &fields_[static_cast<std::size_t>(index)];
            if (isBlobType(s.field->type))
                fail(t.begin, "字段'" + s.field->name + "'是二进制数据，不能用于过滤");
            const ValueClass vc = valueClassOf(s.field->type);
            s.cls = vc == ValueClass::Text ? Class::Text : vc == ValueClass::Currency ? Class::Money : Class::Number;
            return s;
        }
        case Tok::String:
            s.stringLiteral = true;
            s.literal = t.text;
            return s;
        case Tok::Minus:
            if (peek().kind != Tok::Number)
                fail(t.begin, "'-'后应为数字");
            {
                const Token& n = take();
                s.literal = "-" + n.text;
                s.shown = s.literal;
            }
            break;
        case Tok::Number:
            s.literal = t.text;
            break;
        case Tok::Null:
            fail(t.begin, "与空值比较请用 IS NULL 或 IS NOT NULL");
        default:
            fail(t.begin, "此处应为字段名、字符串或数字，" + found(t));
        }
        s.number = static_cast<long double>(*text::tryParseFloat(s.literal));
        return s;
    }

    // Swapping the sides reverses an ordering: 5 < Age becomes Age > 5. Equality and inequality
    // stay as they are.
    static Op mirrored(Op op)
    {
        switch (op) {
        case Op::Lt:
            return Op::Gt;
        case Op::Gt:
            return Op::Lt;
        case Op::Le:
            return Op::Ge;
        case Op::Ge:
            return Op::Le;
        default:
            return op;
        }
    }

    int comparison(Op op, Side left, Side right, std::size_t opBegin)
    {
        // After this a field, if there is one, stands on the left. The code below counts on that
        // when it picks the domain, looks for a trailing '*' and converts the literal.
        if (!left.field && right.field) {
            std::swap(left, right);
            op = mirrored(op);
        }
        Domain domain;
        if (left.field && right.field) {
            if ((left.cls == Class::Text) != (right.cls == Class::Text))
                fail(opBegin, "字段'" + left.field->name + "'与字段'" + right.field->name + "'类型不同，不能比较");
            // Two money fields compare as whole units; money against another number field is
            // scaled down and compared as numbers.
            domain = left.cls == Class::Text                            ? Domain::Text
                : left.cls == Class::Money && right.cls == Class::Money ? Domain::Money
                                                                        : Domain::Number;
        } else if (left.field) {
            // The field alone decides, not the literal's form: Code = 007 on a text field compares
            // with the text "007", and Age = '18' on an integer field compares with 18.
            domain = left.cls == Class::Text ? Domain::Text : left.cls == Class::Money ? Domain::Money : Domain::Number;
        } else {
            if (left.stringLiteral != right.stringLiteral)
                fail(opBegin, left.shown + "与" + right.shown + "类型不同，不能比较");
            domain = left.stringLiteral ? Domain::Text : Domain::Number;
        }

        // A trailing '*' in a literal asks for a prefix match, with = and <> only. 'AB*' is stored
        // as AB and matches ABC; a lone '*' leaves an empty prefix, which matches records without
        // a value too. With noPartialCompare the star is an ordinary character.
        bool prefix = false;
        if (domain == Domain::Text && right.stringLiteral && !options_.noPartialCompare
            && (op == Op::Eq || op == Op::Ne) && !right.literal.empty() && right.literal.back() == '*') {
            right.literal.pop_back();
            prefix = true;
        }
        const int a = operand(left, domain, nullptr);
        const int b = operand(right, domain, left.field);
        const int n = node(op, a, b);
        out_.nodes_[static_cast<std::size_t>(n)].domain = domain;
        out_.nodes_[static_cast<std::size_t>(n)].prefix = prefix;
        return n;
    }

    // Adds the operand in the form its comparison needs; a literal compared with a field is
    // read as that field's type. A text literal only meets a number comparison against a field.
    int operand(const Side& s, Domain domain, const FieldDef* against)
    {
        Operand o;
        if (s.field) {
            o.isField = true;
            // The field pointer points into fields_, so its distance from the start is the column
            // number.
            o.column = static_cast<std::size_t>(s.field - fields_.data());
            o.storage = RecordStore::storageOf(s.field->type);
            o.moneyColumn = s.cls == Class::Money;
        } else if (domain == Domain::Text) {
            o.text = s.literal;
        } else {
            literalValue(s, domain, against, o);
        }
        out_.operands_.push_back(std::move(o));
        return static_cast<int>(out_.operands_.size()) - 1;
    }

    // Fills number, and for money also units. f may be null when both sides are number literals;
    // it is read only for string literals, which reach this point only against a field.
    void literalValue(const Side& s, Domain domain, const FieldDef* f, Operand& o)
    {
        long double number = s.number;
        if (s.stringLiteral) {
            // Dates, Boolean words and amounts are read exactly as the field would take them.
            const bool convertsAsField = valueClassOf(f->type) != ValueClass::Other || f->type == FieldType::Boolean;
            if (convertsAsField) {
                Variant kept;
                try {
                    kept = toFieldValue(*f, Variant(s.literal));
                } catch (const DataSetError& e) {
                    fail(s.begin, e.what());
                }
                // Only non-text fields get here; for a text field, Name = '' is a valid text
                // comparison that finds records without a value.
                if (kept.isNull())
                    fail(s.begin, "空字符串不能与字段'" + f->name + "'比较，判断空值请用 IS NULL");
                switch (kept.kind()) {
                case Variant::Kind::Currency:
                    // The conversion already gave exact units, so the rounding below is skipped.
                    o.units = kept.asCurrency().units;
                    o.number = static_cast<long double>(o.units) / Currency::kScale;
                    return;
                case Variant::Kind::DateTime:
                    number = kept.asDateTime();
                    break;
                default:
                    number = kept.asBoolean() ? 1 : 0;
                    break;
                }
            } else {
                // Plain numeric fields do not go through toFieldValue, so a fraction survives: Age
                // > '12.5' on an integer field really compares with 12.5.
                const auto parsed = text::tryParseFloat(s.literal);
                if (!parsed)
                    fail(s.begin, s.shown + "不是有效的数值，不能与字段'" + f->name + "'比较");
                number = *parsed;
            }
        }
        o.number = number;
        if (domain == Domain::Money) {
            // Rounds to the nearest whole unit, as money columns are compared in integers.
            const long double units = std::round(number * Currency::kScale);
            // The bound lies just under the int64 maximum of about 9.223e18, so the cast below
            // cannot overflow. The negated test also catches NaN.
            if (!(std::fabs(units) < 9.2e18L))
                fail(s.begin, s.shown + "超出金额范围");
            o.units = static_cast<std::int64_t>(units);
        }
    }

    FilterExpression& out_;
    std::string_view text_;
    const std::vector<FieldDef>& fields_;
    FilterOptions options_;
    std::vector<Token> tokens_;
    std::size_t next_ = 0;
};

// Of the options only caseInsensitive is kept; noPartialCompare has done its work once parsing
// ends. Operands remember column numbers, so the stores tested later must have their columns in
// the order of fields.
FilterExpression::FilterExpression(std::string_view text, const std::vector<FieldDef>& fields, FilterOptions options)
    : caseInsensitive_(options.caseInsensitive)
{
    FilterParser(*this, text, fields, options).run();
}

bool FilterExpression::accepts(const RecordStore& store, std::uint32_t slot) const
{
    return root_ < 0 || eval(root_, store, slot);
}

// Logic is two-valued: a number or money comparison with a null is plain false, and NOT turns it
// into true. With Age null, Age > 5 rejects the record but NOT Age > 5 accepts it. For And, Or and
// Not, left and right index nodes_.
bool FilterExpression::eval(int index, const RecordStore& store, std::uint32_t slot) const
{
    const Node& n = nodes_[static_cast<std::size_t>(index)];
    switch (n.op) {
    case Op::And:
        return eval(n.left, store, slot) && eval(n.right, store, slot);
    case Op::Or:
        return eval(n.left, store, slot) || eval(n.right, store, slot);
    case Op::Not:
        return !eval(n.left, store, slot);
    case Op::IsNull:
    case Op::IsNotNull: {
        const Operand& o = operands_[static_cast<std::size_t>(n.left)];
        // A literal is never null, so '' IS NULL is false for every record.
        const bool null = o.isField && store.isNull(slot, o.column);
        return n.op == Op::IsNull ? null : !null;
    }
    default:
        return compare(n, store, slot);
    }
}

// Here left and right index operands_. Each domain either returns directly or leaves the order in
// c as negative, zero or positive for the final switch.
bool FilterExpression::compare(const Node& n, const RecordStore& store, std::uint32_t slot) const
{
    const Operand& a = operands_[static_cast<std::size_t>(n.left)];
    const Operand& b = operands_[static_cast<std::size_t>(n.right)];
    int c = 0;
    switch (n.domain) {
    case Domain::Text: {
        // A text field without value reads as empty text: the dataset keeps empty text as null.
        const std::string_view x = a.isField
            ? (store.isNull(slot, a.column) ? std::string_view() : store.bytes(slot, a.column))
            : std::string_view(a.text);
        const std::string_view y = b.isField
            ? (store.isNull(slot, b.column) ? std::string_view() : store.bytes(slot, b.column))
            : std::string_view(b.text);
        // <> negates the prefix match, so a null text field passes Name <> 'AB*'.
        if (n.prefix) {
            const bool match = x.size() >= y.size()
                && (caseInsensitive_ ? text::compareText(x.substr(0, y.size()), y) == 0 : x.substr(0, y.size()) == y);
            return n.op == Op::Eq ? match : !match;
        }
        // Equality is decided apart from ordering: it asks whether the texts are the same, while
        // <, >, <= and >= follow GBK order.
        if (n.op == Op::Eq || n.op == Op::Ne) {
            const bool equal = caseInsensitive_ ? text::sameText(x, y) : x == y;
            return n.op == Op::Eq ? equal : !equal;
        }
        c = caseInsensitive_ ? text::compareGbkText(x, y) : text::compareGbk(x, y);
        break;
    }
    case Domain::Money: {
        // Unlike text, a missing amount satisfies no operator, not even <>: Amount <> 0 leaves out
        // records without an amount. The Number case does the same.
        if ((a.isField && store.isNull(slot, a.column)) || (b.isField && store.isNull(slot, b.column)))
            return false;
        const std::int64_t x = a.isField ? store.integer(slot, a.column) : a.units;
        const std::int64_t y = b.isField ? store.integer(slot, b.column) : b.units;
        c = x < y ? -1 : (y < x ? 1 : 0);
        break;
    }
    case Domain::Number: {
        // Brings both sides to one scale: money columns hold units and are divided by kScale,
        // which matches the number stored for literals.
        auto value = [&](const Operand& o) -> long double {
            if (!o.isField)
                return o.number;
            if (o.storage == RecordStore::Storage::Real)
                return store.real(slot, o.column);
            const auto i = static_cast<long double>(store.integer(slot, o.column));
            return o.moneyColumn ? i / Currency::kScale : i;
        };
        if ((a.isField && store.isNull(slot, a.column)) || (b.isField && store.isNull(slot, b.column)))
            return false;
        const long double x = value(a);
        const long double y = value(b);
        c = x < y ? -1 : (y < x ? 1 : 0);
        break;
    }
    }
    switch (n.op) {
    case Op::Eq:
        return c == 0;
    case Op::Ne:
        return c != 0;
    case Op::Lt:
        return c < 0;
    case Op::Gt:
        return c > 0;
    case Op::Le:
        return c <= 0;
    // Only Ge is left here, since eval() handles the logical and null operators itself.
    default:
        return c >= 0;
    }
}

} // namespace tarvix::dataset
