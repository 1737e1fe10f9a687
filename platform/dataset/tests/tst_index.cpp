/*
 * Checks how a client dataset orders its records, either by a named index definition or by a plain
 * list of fields. Expected orders are written as the iNo keys met from first record to last. Some
 * tests start from the shared customer records, which stand as 1 to 6 without an index, and others
 * build their own fields. Choosing a named index and choosing a field list exclude each other.
 * With neither, the records return to their natural order, which also decides between equal keys.
 * The last test compares the dataset with std::stable_sort over copies of the same rows.
 */
#include "customers.h"

#include "platform/dataset/dataseterror.h"

#include "platform/text/textcompare.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace tarvix;
using namespace tarvix::dataset;
using namespace tarvix::dataset::testing;

using Keys = std::vector<int>;

// Each case gets fresh customers, so no index carries over. The index is defined as "ix" and
// chosen as "IX": the lookup ignores case, yet indexName() answers the spelling of the definition.
// descFields turns round just the fields it names, while options.descending turns round the whole
// order: city, then number gives 6, 4, 1, 3, 5, 2 ascending and 2, 5, 3, 1, 4, 6 descending.
TEST(Index, OrdersBySeveralFieldsWithDescendingParts)
{
    const struct {
        const char* what;
        const char* fields;
        IndexOptions options;
        const char* descFields;
        Keys keys;
    } cases[] = {
        {"city, then credit descending", "vCity;nCredit", {}, "nCredit", {6, 4, 3, 1, 5, 2}},
        {"credit, null first", "nCredit", {}, "", {2, 6, 4, 5, 1, 3}},
        {"credit descending, null last", "nCredit", {.descending = true}, "", {3, 1, 5, 4, 6, 2}},
        {"all descending", "vCity;iNo", {.descending = true}, "", {2, 5, 3, 1, 4, 6}},
        {"Chinese by pinyin, ASCII first, case kept", "vName", {}, "", {5, 6, 4, 2, 3, 1}},
        {"case ignored", "vName", {.caseInsensitive = true}, "", {4, 5, 6, 2, 3, 1}},
        {"amount", "mBalance", {}, "", {5, 3, 2, 6, 4, 1}},
        {"date, then Boolean descending", "dCreated;bShare", {}, "BSHARE", {3, 6, 4, 1, 5, 2}},
        {"names in any case with blanks", " VCITY ; ino ", {}, "", {6, 4, 1, 3, 5, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClientDataSet ds;
        makeCustomers(ds);
        ds.addIndex("ix", c.fields, c.options, c.descFields);
        ds.setIndexName("IX");
        EXPECT_EQ(ds.indexName(), "ix");
        EXPECT_EQ(keys(ds), c.keys);
    }
}

// The inserted record separates position from time of entry. It is posted last but stands between
// 98 and 99, so within group a it must follow 96 and precede 99.
TEST(Index, EqualKeysKeepTheOrderWithoutIndex)
{
    ClientDataSet ds;
    ds.fieldDefs() = {{"iNo", FieldType::Integer}, {"vGroup", FieldType::String, 4}};
    ds.createDataSet();
    // Groups run a, b, c in turn: i = 1 gives 7 % 3 = 1, so b. Hundreds of records on three keys
    // leave nearly the whole order to ties.
    for (int i = 0; i < 300; ++i)
        ds.appendRecord({i, std::string(1, static_cast<char>('a' + (i * 7) % 3))});
    ds.setRecNo(100);
    ds.insert(); // lands before record 99 in the order without index
    ds.fieldByName("iNo").setAsInteger(-1);
    ds.fieldByName("vGroup").setAsString("a");
    ds.post();

    std::vector<int> natural;
    for (ds.first(); !ds.eof(); ds.next())
        natural.push_back(currentKey(ds));
    // Naming the field twice tells no more records apart, so both lists must give the same order.
    for (const char* fields : {"vGroup", "vGroup;vGroup"}) {
        SCOPED_TRACE(fields);
        ds.setIndexFieldNames(fields);
        std::vector<int> sorted;
        // Walking the natural keys once per group yields what a stable sort by the letter would.
        for (char group : {'a', 'b', 'c'})
            for (int key : natural)
                if (ds.lookup("iNo", {key}, "vGroup")->front() == Variant(std::string(1, group)))
                    sorted.push_back(key);
        std::vector<int> seen;
        for (ds.first(); !ds.eof(); ds.next())
            seen.push_back(currentKey(ds));
        EXPECT_EQ(seen, sorted);
    }
}

TEST(Index, IndexFieldNamesAndIndexNameReplaceEachOther)
{
    ClientDataSet ds;
    makeCustomers(ds);
    ds.addIndex("IXDvName", "vName", {.descending = true});
    ds.setIndexName("IXDvName");
    // Only the choice of index is dropped here. The definition stays, which is why it can be
    // chosen again below.
    ds.setIndexFieldNames("iNo");
    EXPECT_EQ(ds.indexName(), "");
    EXPECT_EQ(keys(ds), (Keys {1, 2, 3, 4, 5, 6}));
    ds.setIndexName("ixdvname");
    EXPECT_EQ(ds.indexFieldNames(), "");
    EXPECT_EQ(keys(ds), (Keys {1, 3, 2, 4, 6, 5}));
}

// The cursor follows the record, not the position: key 3 is third at first, and fifth in the name
// order 5, 6, 4, 2, 3, 1.
TEST(Index, SortingKeepsTheCurrentRecord)
{
    ClientDataSet ds;
    makeCustomers(ds);
    ds.setRecNo(3);
    ds.setIndexFieldNames("vName");
    EXPECT_EQ(currentKey(ds), 3);
    EXPECT_EQ(ds.recNo(), 5);
}

TEST(Index, DefinitionsAreCheckedAndDeleted)
{
    ClientDataSet ds;
    makeCustomers(ds);
    EXPECT_THROW(ds.addIndex("bad", "nothing"), DataSetError);
    EXPECT_THROW(ds.addIndex("", "iNo"), DataSetError);
    EXPECT_THROW(ds.addIndex("none", ""), DataSetError);
    ds.addIndex("byCity", "vCity");
    EXPECT_THROW(ds.addIndex("BYCITY", "iNo"), DataSetError);
    EXPECT_THROW(ds.setIndexName("missing"), DataSetError);
    // One unknown field rejects the whole list, and the earlier setting, here empty, stays.
    EXPECT_THROW(ds.setIndexFieldNames("iNo;nothing"), DataSetError);
    EXPECT_EQ(ds.indexFieldNames(), "");

    ds.setIndexName("byCity");
    // Deleting the index in use must also end its ordering, or the dataset would go on sorting by
    // a definition that no longer exists.
    ds.deleteIndex("BYCITY");
    EXPECT_EQ(ds.indexName(), "");
    EXPECT_EQ(keys(ds), (Keys {1, 2, 3, 4, 5, 6})) << "back to the order without index";
    EXPECT_THROW(ds.deleteIndex("byCity"), DataSetError);

    // Deleting the current index by the name the dataset answers.
    ds.addIndex("byCity", "vCity");
    ds.setIndexName("byCity");
    // The argument is the dataset's own current name, which this same call resets, so the
    // definition has to be found and removed regardless of that reset.
    ds.deleteIndex(ds.indexName());
    EXPECT_EQ(ds.indexName(), "");
    EXPECT_THROW(ds.setIndexName("byCity"), DataSetError) << "the definition is gone";

    // The grid's title sort: clear the definitions, add one, make it current.
    ds.addIndex("IXAvCity", "vCity");
    ds.setIndexName("IXAvCity");
    ds.clearIndexDefs();
    EXPECT_EQ(ds.indexName(), "");
    EXPECT_TRUE(ds.indexDefs().empty());
}

TEST(Index, BinaryFieldsCannotBeSorted)
{
    ClientDataSet ds;
    ds.fieldDefs() = {{"iNo", FieldType::Integer}, {"imgPhoto", FieldType::Graphic}};
    ds.createDataSet();
    // Both ways to an ordering must refuse the field, the direct list and the stored definition.
    EXPECT_THROW(ds.setIndexFieldNames("imgPhoto"), DataSetError);
    EXPECT_THROW(ds.addIndex("ix", "imgPhoto"), DataSetError);
}

TEST(Index, AgreesWithAPlainStableSortOnRandomData)
{
    // Texts share long prefixes, so the sort's shortcut on leading bytes is often not enough,
    // and some end in zero bytes, which the shortcut pads with.
    const std::string pieces[] = {"张", "李", "a", "B", "长的共同前缀长的共同前缀", std::string(1, '\0'), "z"};
    // A fixed seed gives the same rows on every run. Unsigned arithmetic wraps by definition, and
    // next() answers 0 to 32767.
    std::uint32_t seed = 7;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7FFF;
    };
    ClientDataSet ds;
    ds.fieldDefs() = {{"iNo", FieldType::Integer}, {"vText", FieldType::Memo}, {"nValue", FieldType::Float},
        {"iGroup", FieldType::Integer}};
    ds.createDataSet();
    for (int i = 0; i < 3000; ++i) {
        std::string t;
        for (std::uint32_t n = next() % 5; n > 0; --n)
            t += pieces[next() % 7];
        // About one value in nine is null. The rest take fifty values from -25.5 to 23.5, so 3000
        // rows give many ties.
        const Variant value = next() % 9 == 0 ? Variant() : Variant(static_cast<double>(next() % 50) - 25.5);
        const Variant group = next() % 7 == 0 ? Variant() : Variant(static_cast<int>(next() % 4) - 2);
        ds.appendRecord({i, t, value, group});
    }

    struct Row {
        int key;
        Variant text, value, group;
    };
    // Copied before any index exists, so this is the order that ties must fall back to.
    std::vector<Row> natural;
    for (ds.first(); !ds.eof(); ds.next())
        natural.push_back({currentKey(ds), ds.fieldByName("vText").asVariant(), ds.fieldByName("nValue").asVariant(),
            ds.fieldByName("iGroup").asVariant()});

    // Three-way comparison for the reference sort: null comes before any value and equals another
    // null. Numbers compare as doubles, which is exact for the small integers used here.
    auto order = [](const Variant& a, const Variant& b, bool caseInsensitive) {
        if (a.isNull() || b.isNull())
            return a.isNull() == b.isNull() ? 0 : (a.isNull() ? -1 : 1);
        if (a.kind() == Variant::Kind::Text)
            return caseInsensitive ? text::compareGbkText(a.asText(), b.asText())
                                   : text::compareGbk(a.asText(), b.asText());
        const double x = a.kind() == Variant::Kind::Float ? a.asFloat() : static_cast<double>(a.asInteger());
        const double y = b.kind() == Variant::Kind::Float ? b.asFloat() : static_cast<double>(b.asInteger());
        return x < y ? -1 : (y < x ? 1 : 0);
    };
    const struct {
        const char* fields;
        IndexOptions options;
        const char* descFields;
        std::vector<Variant Row::*> members;
        // The effective direction of each entry in members, with options.descending and descFields
        // already combined, so both lists must have the same length and order.
        std::vector<bool> descending;
    } cases[] = {
        {"vText", {}, "", {&Row::text}, {false}},
        {"vText", {.descending = true}, "", {&Row::text}, {true}},
        {"vText", {.caseInsensitive = true}, "", {&Row::text}, {false}},
        {"vText;nValue", {}, "vText", {&Row::text, &Row::value}, {true, false}},
        {"nValue", {}, "", {&Row::value}, {false}},
        {"iGroup;vText", {}, "iGroup", {&Row::group, &Row::text}, {true, false}},
        {"iGroup", {.descending = true}, "", {&Row::group}, {true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.fields) + (c.options.descending ? " desc" : "") + " " + c.descFields);
        std::vector<Row> expected = natural;
        std::stable_sort(expected.begin(), expected.end(), [&](const Row& a, const Row& b) {
            for (std::size_t k = 0; k < c.members.size(); ++k) {
                const int o = order(a.*c.members[k], b.*c.members[k], c.options.caseInsensitive);
                // A descending field flips only a real difference. Ties go on to the next field
                // and finally answer false, so the stable sort keeps natural order even when
                // descending.
                if (o != 0)
                    return c.descending[k] ? o > 0 : o < 0;
            }
            return false;
        });
        std::vector<int> expectedKeys;
        for (const Row& r : expected)
            expectedKeys.push_back(r.key);
        // The name "ix" is reused, and adding a name that is already defined throws, so the old
        // definition goes first.
        ds.clearIndexDefs();
        ds.addIndex("ix", c.fields, c.options, c.descFields);
        ds.setIndexName("ix");
        EXPECT_EQ(keys(ds), expectedKeys);
        ds.setIndexName("");
    }
}
