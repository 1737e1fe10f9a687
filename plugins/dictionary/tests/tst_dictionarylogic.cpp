// The dictionary windows' rules without widgets: which columns get pairs, where pairs go, the
// statements the windows compose, the tree of dictionaries, the page's buttons by mode and the link
// parameters with their checks.

#include "plugins/dictionary/dicteditorlogic.h"
#include "plugins/dictionary/dictlinkparams.h"
#include "plugins/dictionary/fieldlayout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using tarvix::FieldType;

namespace {

// An auto-increment column is the key wherever it stands, even behind a LargeInt first column
// (third case gives 1). Failing that, an integer counts only in first place, so the same iNo as a
// plain Integer behind vCode gives -1.
TEST(FieldLayout, TheKeyIsTheAutoIncrementOrAnIntegerFirstColumn)
{
    // The key is an index into columns, with -1 for a table that has none; an empty column list
    // also gives -1.
    struct Case {
        std::vector<TColumnInfo> columns;
        int key;
    };
    for (const Case& c : std::vector<Case> {
             {{{"vName", FieldType::String}, {"iNo", FieldType::AutoInc}}, 1},
             {{{"iCode", FieldType::Integer}, {"vName", FieldType::String}}, 0},
             {{{"iCode", FieldType::LargeInt}, {"iNo", FieldType::AutoInc}}, 1},
             {{{"vCode", FieldType::String}, {"iNo", FieldType::Integer}}, -1},
             {{{"fRate", FieldType::Float}}, -1},
             {{}, -1},
         })
        EXPECT_EQ(KeyColumnIndex(c.columns), c.key);
}

TEST(FieldLayout, ColumnsWithoutPairs)
{
    // The near misses matter here: BShare differs from bShare only in case and still gets a pair
    // in both windows, and vTopic contains "Top" without being taken for a layout column.
    const std::vector<TColumnInfo> columns {{"iNo", FieldType::Integer}, {"bShare", FieldType::Boolean},
        {"BShare", FieldType::Boolean}, {"vOwner", FieldType::String}, {"vAllowedUsers", FieldType::String},
        {"vAllowedGroups", FieldType::String}, {"top", FieldType::Integer}, {"left", FieldType::Integer},
        {"Width", FieldType::Integer}, {"iLabelTop", FieldType::Integer}, {"vName", FieldType::String},
        {"dDay", FieldType::DateTime}, {"vTopic", FieldType::String}};
    using R = TColumnRole;
    // Matched to columns by position. The loop below indexes both lists without a bounds check, so
    // a column added above needs an entry in each.
    const std::vector<R> frame {R::Key, R::System, R::Pair, R::System, R::System, R::System, R::Layout, R::Layout,
        R::Layout, R::Layout, R::Pair, R::Pair, R::Pair};
    // The page differs from the frame in four places: bShare and vAllowedUsers become ordinary
    // pairs, while vOwner and vAllowedGroups carry the rights.
    const std::vector<R> page {R::Key, R::Pair, R::Pair, R::Rights, R::Pair, R::Rights, R::Layout, R::Layout, R::Layout,
        R::Layout, R::Pair, R::Pair, R::Pair};
    for (std::size_t i = 0; i < columns.size(); ++i) {
        EXPECT_EQ(FrameColumnRole(columns, i), frame[i]) << columns[i].Name;
        EXPECT_EQ(PageColumnRole(columns, i), page[i]) << columns[i].Name;
    }
    // "iNo" is a system column of the frame even when it is not the key.
    const std::vector<TColumnInfo> late {{"vName", FieldType::String}, {"iNo", FieldType::Integer}};
    // iNo is neither auto-increment nor first here, so the key rule passes it over and its name
    // decides; the page has no such rule for the name and gives it a pair.
    EXPECT_EQ(FrameColumnRole(late, 1), TColumnRole::System);
    EXPECT_EQ(PageColumnRole(late, 1), TColumnRole::Pair);
    EXPECT_EQ(PageEditorWord(FieldType::Boolean), "真假");
    EXPECT_EQ(PageEditorWord(FieldType::DateTime), "日期");
    // Numbers get no editor word of their own and share the one for descriptive text.
    EXPECT_EQ(PageEditorWord(FieldType::Integer), "描述");
}

TEST(FieldLayout, PlacesDefaultWhereNothingIsStored)
{
    // The eight numbers are left, top, width and height of the label, then the same of the edit.
    // Pairs count from 1 at 30 a row, with the label 4 lower: pair 1 has its edit at 30 and its
    // label at 34, pair 3 at 90 and 94.
    EXPECT_EQ(PlacePair(1, {}), (TPairPlace {30, 34, 0, 0, 120, 30, 0, 0}));
    EXPECT_EQ(PlacePair(3, {}, 240), (TPairPlace {30, 94, 0, 0, 120, 90, 240, 0}));
    // A stored zero means "not set" for that one value, so stored and default values mix: label
    // top 0 becomes 2 * 30 + 4 = 64 and edit width 0 becomes the 240 passed in, while edit top 200
    // is kept.
    EXPECT_EQ(PlacePair(2, {5, 0, 80, 0, 0, 200, 0, 60}, 240), (TPairPlace {5, 64, 80, 0, 120, 200, 240, 60}));
    EXPECT_EQ(PlacePair(2, {1, 2, 3, 4, 5, 6, 7, 8}, 240), (TPairPlace {1, 2, 3, 4, 5, 6, 7, 8}));

    // The quote in the field name is doubled so that it stays inside its literal.
    EXPECT_EQ(PositionUpdateSQL("Dic_City", "v'Name", {1, 2, 3, 4, 5, 6, 7, 8}),
        "update sys_TableDictionary  set iLabelLeft=1, iLabelTop=2, iLabelWidth=3, iLabelHeight=4, iEditLeft=5, "
        "iEditTop=6, iEditWidth=7, iEditHeight=8 where vTablename='Dic_City' and vFieldName='v''Name'");

    // The need is 30 a pair plus 40, so three pairs take 130, below the limit of (600 - 40) / 2 =
    // 280. Ten pairs would need 340 and are held to (300 - 40) / 2 = 130. A page height of 0 sets
    // no limit.
    EXPECT_EQ(PairsBoxHeight(600, 40, 3), 130); // what three pairs need
    EXPECT_EQ(PairsBoxHeight(300, 40, 10), 130); // half the page below the toolbar
    EXPECT_EQ(PairsBoxHeight(0, 40, 2), 100); // not laid out yet
}

TEST(FieldLayout, TheFieldADialogFillsItselfIsNotEditable)
{
    EXPECT_TRUE(PairEditable("vName", ""));
    EXPECT_TRUE(PairEditable("vName", "iContactNo"));
    // The names are compared without regard to case; an empty second name, as in the first check,
    // locks nothing.
    EXPECT_FALSE(PairEditable("iContactNo", "icontactno"));
}

TEST(DictEditorLogic, TheUserSeesSharedNamedAndRoleDictionaries)
{
    // Commas are put around both the user name and the stored list, so that admin matches a whole
    // entry and not part of a longer name. The text is compared exactly, spaces included.
    EXPECT_EQ(DictionaryVisibilitySQL("admin", "A0B0"),
        " select vDictTableName,vDictTableCaption from Dic_DictEditor  WHERE (bShare=1 or "
        "charindex(',admin,',','+vAllowedUsers +',')>0  or dbo.intersectstr(vAllowedGroups,'A0B0' )>0) ORDER BY "
        "vDictTableCaption ");
    // A quote in a user name stays inside its literal.
    EXPECT_NE(DictionaryVisibilitySQL("o'brien", "B1").find("charindex(',o''brien,',"), std::string::npos);
}

TEST(DictEditorLogic, CaptionsGroupBeforeTheirFirstBackslash)
{
    const std::string longName(250, 'x');
    const std::vector<TDictTreeGroup> groups = GroupDictionaries({"基础资料\\电话类别", "基础资料\\职位角色",
        "销售\\渠道\\直销", "基础资料\\城市", "孤立", "测试\\" + longName});
    // Six captions make five groups, because only neighbouring rows with the same prefix are
    // joined.
    ASSERT_EQ(groups.size(), 5u);
    EXPECT_EQ(groups[0].Group, "基础资料");
    ASSERT_EQ(groups[0].Items.size(), 2u);
    EXPECT_EQ(groups[0].Items[1].Name, "职位角色");
    EXPECT_EQ(groups[0].Items[1].Caption, "基础资料\\职位角色");
    EXPECT_EQ(groups[1].Group, "销售");
    // Only the first backslash separates; later ones stay in the name.
    EXPECT_EQ(groups[1].Items[0].Name, "渠道\\直销");
    // Rows in their order: a group coming back starts a group of its own.
    EXPECT_EQ(groups[2].Group, "基础资料");
    // A caption without a backslash goes under an empty group name and keeps its whole text as its
    // name.
    EXPECT_EQ(groups[3].Group, "");
    EXPECT_EQ(groups[3].Items[0].Name, "孤立");
    // The name is cut from 250 to 200 characters, counted after the group prefix is taken off.
    EXPECT_EQ(groups[4].Items[0].Name, std::string(200, 'x'));
    EXPECT_EQ(DictionaryName("基础资料\\" + std::string(100, 'x') + "汉字"), std::string(100, 'x') + "汉字");
}

TEST(DictEditorLogic, ButtonsByMode)
{
    using M = TFrameMode;
    struct Case {
        M mode;
        bool record, key;
        TFrameButtons buttons; // new, edit, delete, copy, save, cancel, grid, pairs
    };
    // A missing record leaves only "new" while browsing. A missing key takes away delete while
    // browsing and save while adding, but not edit. The grid and the pairs are never enabled
    // together, so the current row cannot change under what is being typed.
    for (const Case& c : std::vector<Case> {
             {M::Browse, true, true, {true, true, true, true, false, false, true, false}},
             {M::Browse, false, true, {true, false, false, false, false, false, true, false}},
             {M::Browse, true, false, {true, true, false, true, false, false, true, false}},
             {M::Add, true, true, {false, false, false, false, true, true, false, true}},
             {M::Edit, true, true, {false, false, false, false, true, true, false, true}},
             // Without a key there is nothing to save by; cancelling still leads back.
             {M::Add, false, false, {false, false, false, false, false, true, false, true}},
         })
        EXPECT_EQ(FrameButtons(c.mode, c.record, c.key), c.buttons) << static_cast<int>(c.mode) << c.record << c.key;
}

TEST(DictLinkParams, ListAndDialogParametersWithTheirDefaults)
{
    // A height that is not a number is left unset instead of becoming 0, and a missing caption
    // falls back to the default title.
    const TMiniEditorParams list = ReadMiniEditorParams("DictName=Dic_PhoneKind&Width=640&Height=abc");
    EXPECT_EQ(list.DictName, "Dic_PhoneKind");
    EXPECT_EQ(list.Caption, "字典维护");
    EXPECT_EQ(list.Width, 640);
    EXPECT_EQ(list.Height, std::nullopt);
    EXPECT_EQ(ReadMiniEditorParams("DictName=x&Caption=电话").Caption, "电话");

    // The action is recognised in lower case too, and the quote in the search value is doubled in
    // the query.
    const TDictInputParams input = ReadDictInputParams(
        "TableName=Cust_PhoneBook&KeyField=iNo&SearchField=iContactNo&SearchValue=O'Neil&Action=insert&CanDel=Reject");
    EXPECT_TRUE(input.Insert);
    EXPECT_FALSE(input.CanDelete);
    EXPECT_EQ(DictInputQuery(input), "select * from Cust_PhoneBook where iContactNo= 'O''Neil'");
    const TDictInputParams edit = ReadDictInputParams("TableName=Dic_PhoneKind&Action=Edit");
    EXPECT_FALSE(edit.Insert);
    EXPECT_TRUE(edit.CanDelete);
    // Without a search field the condition is never true: the query brings the table's columns but
    // no rows, instead of the whole table.
    EXPECT_EQ(DictInputQuery(edit), "select * from Dic_PhoneKind where 1=0");
}

TEST(DictLinkParams, OnlyPlainNamesReachTheStatements)
{
    // An empty result means the name is accepted. Brackets and an owner prefix are allowed, as are
    // digits after the first character.
    for (const char* name : {"Dic_PhoneKind", "[Dic_PhoneKind]", "dbo.Dic_PhoneKind", "T1"})
        EXPECT_EQ(CheckTableName(name), "") << name;
    // Brackets do not excuse a space, a leading digit is refused, and so are letters outside the
    // Latin alphabet. The message repeats the name as it was given.
    for (const char* name :
        {"Dic_PhoneKind where 1=1", "Dic_PhoneKind;drop table Sys_Functions", "x--", "1abc", "[a b]", "电话", "a'b"})
        EXPECT_EQ(CheckTableName(name), std::string("无效的表名：") + name) << name;

    TDictInputParams params = ReadDictInputParams("TableName=Dic_PhoneKind&KeyField=iNo&SearchField=vPhoneKind");
    EXPECT_EQ(CheckInputNames(params), "");
    params.SearchField = "1=1 or vPhoneKind";
    EXPECT_EQ(CheckInputNames(params), "无效的字段名：1=1 or vPhoneKind");
    // With the search field emptied, the key field is the only name left to refuse: the dot
    // accepted in a table name is not accepted in a field name.
    params.SearchField = "";
    params.KeyField = "dbo.iNo";
    EXPECT_EQ(CheckInputNames(params), "无效的字段名：dbo.iNo");
}

} // namespace
