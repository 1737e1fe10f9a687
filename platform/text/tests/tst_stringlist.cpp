/*
 * Exercises StringList as a plain list, as a set of name=value lines, as a sorted list and as text
 * split by line breaks or a delimiter. The tests fill a list by one route and compare all its
 * lines, so order counts as much as content. Settings such as sorting, letter case and duplicates
 * change how later calls on the same list behave, and they are therefore made in a deliberate
 * order.
 */
#include "platform/text/stringlist.h"

#include <gtest/gtest.h>

using namespace tarvix::text;
using Lines = std::vector<std::string>;

TEST(StringList, NameValueLines)
{
    StringList list {"Server=127.0.0.1", "port=80", "NoEquals", "=empty name", "客户=顾客"};
    EXPECT_EQ(list.indexOfName("PORT"), 1);
    EXPECT_EQ(list.value("SERVER"), "127.0.0.1");
    EXPECT_EQ(list.value("客户"), "顾客");
    EXPECT_EQ(list.value("missing"), "");
    // A line without '=' has no name, so asking for its text finds nothing and gives the same
    // empty answer as a missing name.
    EXPECT_EQ(list.value("NoEquals"), "");
    EXPECT_EQ(list.nameAt(2), "");
    EXPECT_EQ(list.valueFromIndex(2), ""); // not the line less its first character
    EXPECT_EQ(list.nameAt(3), "");
    EXPECT_EQ(list.valueFromIndex(3), "empty name");

    list.setValue("PORT", "8080"); // replaced in place, under the new spelling
    list.setValue("User", "admin"); // appended
    // An empty value removes the line, so setValue cannot leave behind a line such as "server=".
    list.setValue("server", ""); // deleted
    list.setValue("absent", ""); // nothing to delete
    EXPECT_EQ(list.strings(), (Lines {"PORT=8080", "NoEquals", "=empty name", "客户=顾客", "User=admin"}));

    // The switch affects the search by name and the search for whole lines alike.
    list.setCaseSensitive(true);
    EXPECT_EQ(list.indexOfName("port"), -1);
    EXPECT_EQ(list.indexOf("noequals"), -1);
    EXPECT_EQ(list.indexOf("NoEquals"), 1);
}

TEST(StringList, SettingTheSameVariableTwiceKeepsOneLine)
{
    StringList vars;
    vars.setValue("A", "1");
    // The name matches without regard to case, so the line is replaced and takes the new spelling.
    vars.setValue("a", "2");
    EXPECT_EQ(vars.strings(), Lines {"a=2"});
    vars.setValue("A", "");
    EXPECT_EQ(vars.count(), 0u);
}

TEST(StringList, ObjectsTravelWithTheirLines)
{
    StringList list;
    list.add("b", 2);
    list.add("a", 1);
    // Insert while the list is still unsorted: a sorted list refuses insert().
    list.insert(0, "c", std::string("three"));
    // Sorting happens at once, and each object must move with its line: 1 was added second but
    // belongs to "a" and ends up first.
    list.setSorted(true);
    ASSERT_EQ(list.strings(), (Lines {"a", "b", "c"}));
    EXPECT_EQ(std::any_cast<int>(list.objectAt(0)), 1);
    EXPECT_EQ(std::any_cast<int>(list.objectAt(1)), 2);
    EXPECT_EQ(std::any_cast<std::string>(list.objectAt(2)), "three");
    list.remove(0);
    EXPECT_EQ(std::any_cast<int>(list.objectAt(0)), 2);
    EXPECT_THROW(list.objectAt(5), StringListError);
}

TEST(StringList, TextSplitsEveryLineBreakKind)
{
    // CR followed by LF is one break, so "a\r\r\nb" holds two breaks with an empty line between
    // them. A break at the very end closes the last line and does not start another.
    const struct {
        const char* text;
        Lines lines;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
        {"a\r\n", {"a"}},
        {"\r\n", {""}},
        {"a\n\nb", {"a", "", "b"}},
        {"a\r\r\nb", {"a", "", "b"}},
    };
    for (const auto& c : cases) {
        StringList list;
        list.setText(c.text);
        EXPECT_EQ(list.strings(), c.lines) << c.text;
    }
    StringList list {"x", "", "y"};
    EXPECT_EQ(list.text(), "x\r\n\r\ny\r\n");
}

TEST(StringList, DelimitedTextSplitting)
{
    // Without strict mode blanks separate items too, and those next to a delimiter are dropped.
    // Inside quotes blanks and delimiters are plain text and a doubled quote stands for one. A
    // delimiter at either end yields an empty item there, and a quote left open runs to the end of
    // the text.
    const struct {
        const char* text;
        char delimiter;
        bool strict;
        Lines items;
    } cases[] = {
        {"a,b,c", ',', false, {"a", "b", "c"}},
        {"a b,c", ',', false, {"a", "b", "c"}}, // blanks separate
        {"a b,c", ',', true, {"a b", "c"}}, // not when strict
        {"  a ,  b  ", ',', false, {"a", "b"}},
        {" a , b ", ',', true, {" a ", " b "}},
        {"\"a b\",\"c,d\"", ',', false, {"a b", "c,d"}},
        {"\"say \"\"hi\"\"\",x", ',', false, {"say \"hi\"", "x"}},
        {"a,,b", ',', false, {"a", "", "b"}},
        {"a,", ',', false, {"a", ""}},
        {",a", ',', false, {"", "a"}},
        {"\"unclosed, rest", ',', false, {"unclosed, rest"}},
        {"", ',', false, {}},
        {"   ", ',', false, {}},
        {"01.客户.名称", '.', true, {"01", "客户", "名称"}},
        {"x.y z", '.', false, {"x", "y", "z"}},
        {"Applink=app://Guide##ImageName=a.ico", '#', true, {"Applink=app://Guide", "", "ImageName=a.ico"}},
    };
    for (const auto& c : cases) {
        StringList list;
        list.setDelimiter(c.delimiter);
        list.setStrictDelimiter(c.strict);
        list.setDelimitedText(c.text);
        EXPECT_EQ(list.strings(), c.items) << c.text;
    }
}

TEST(StringList, DelimitedTextJoining)
{
    // An item is quoted if it holds the delimiter, a quote or, outside strict mode, a blank. An
    // empty item among others needs no quotes, but a lone one is written as a pair of quotes,
    // since empty text means a list without items.
    const struct {
        Lines items;
        bool strict;
        const char* text;
    } cases[] = {
        {{"a", "b"}, false, "a,b"},
        {{"a b", "c,d", "e\"f", ""}, false, "\"a b\",\"c,d\",\"e\"\"f\","},
        {{"a b", "c"}, true, "a b,c"},
        {{""}, false, "\"\""},
        {{}, false, ""},
        {{"客户 名称"}, false, "\"客户 名称\""},
    };
    for (const auto& c : cases) {
        StringList list;
        for (const auto& s : c.items)
            list.add(s);
        list.setStrictDelimiter(c.strict);
        EXPECT_EQ(list.delimitedText(), c.text);
        // What is joined splits back into the same items (an empty list and one empty item differ).
        StringList back;
        // Both lists need the same mode: split without strict, "a b,c" would give three items
        // instead of two.
        back.setStrictDelimiter(c.strict);
        back.setDelimitedText(list.delimitedText());
        EXPECT_EQ(back.strings(), c.items) << c.text;
    }
    StringList semi;
    semi.setDelimiter(';');
    semi.setStrictDelimiter(true);
    semi.setDelimitedText("01:00;02:00");
    EXPECT_EQ(semi.commaText(), "01:00,02:00");
    // The comma form ignores the list's own settings: the blank separates x from y although strict
    // mode is on, and the delimiter is still ';' afterwards.
    semi.setCommaText("x y,\"z\"");
    EXPECT_EQ(semi.strings(), (Lines {"x", "y", "z"}));
    EXPECT_EQ(semi.delimiter(), ';');
}

TEST(StringList, SortedListsAndDuplicates)
{
    const struct {
        Duplicates mode;
        Lines after;
    } cases[] = {
        {Duplicates::Ignore, {"a", "B", "c"}},
        {Duplicates::Accept, {"a", "B", "b", "c"}},
    };
    for (const auto& c : cases) {
        StringList list;
        list.setSorted(true);
        list.setDuplicates(c.mode);
        list.add("c");
        list.add("B");
        list.add("a");
        const std::size_t at = list.add("b");
        EXPECT_EQ(list.strings(), c.after);
        // When the duplicate is ignored, add() returns the index of the line already there, here
        // "B".
        EXPECT_EQ(list.at(at), c.mode == Duplicates::Ignore ? "B" : "b");
        // "c" sorts last in both modes, so its index is one less than the count: 2 or 3.
        EXPECT_EQ(list.indexOf("C"), static_cast<long>(c.after.size()) - 1);
        EXPECT_EQ(list.indexOf("d"), -1);
    }

    StringList strict;
    strict.setSorted(true);
    strict.setDuplicates(Duplicates::Error);
    strict.setText("b\r\na");
    EXPECT_THROW(strict.add("A"), StringListError);
    EXPECT_THROW(strict.setText("x\r\nx"), StringListError);
    EXPECT_EQ(strict.strings(), (Lines {"a", "b"})); // a refused text leaves the list as it was
    // insert() and set() name a position themselves, which could break the order, so a sorted list
    // refuses both.
    EXPECT_THROW(strict.insert(0, "z"), StringListError);
    EXPECT_THROW(strict.set(0, "z"), StringListError);

    // A sorted list keeps its order when a value changes the line's place.
    StringList byName;
    byName.setSorted(true);
    byName.add("a=1", 1);
    byName.add("b=2", 2);
    // The line is matched as "a" and rewritten as "A=9", and the object added with it stays
    // attached.
    byName.setValue("A", "9");
    EXPECT_EQ(byName.strings(), (Lines {"A=9", "b=2"}));
    EXPECT_EQ(std::any_cast<int>(byName.objectAt(0)), 1);

    StringList sensitive;
    sensitive.setCaseSensitive(true);
    sensitive.setSorted(true);
    sensitive.setText("b\r\nB\r\na\r\nA");
    EXPECT_EQ(sensitive.strings(), (Lines {"A", "B", "a", "b"}));
    // The list has to be put in order again for the new comparison. With A and a now side by side
    // in front of both forms of b, the first match for "b" is at 2; in the old order it would have
    // been at 1.
    sensitive.setCaseSensitive(false);
    EXPECT_EQ(sensitive.indexOf("b"), 2);
}

TEST(StringList, IndexChecks)
{
    StringList list {"a"};
    EXPECT_THROW(list.at(1), StringListError);
    EXPECT_THROW(list.remove(1), StringListError);
    // The highest index insert() takes is the count, which appends, as the insert at 1 below does;
    // 2 would leave a gap.
    EXPECT_THROW(list.insert(2, "x"), StringListError);
    list.insert(1, "b");
    EXPECT_EQ(list.strings(), (Lines {"a", "b"}));
}
