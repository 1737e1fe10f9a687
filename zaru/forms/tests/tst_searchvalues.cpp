// Search operators, values and the conditions the quick-search bar and the search editor
// compose, without a server: the fields and field checks are given as the windows would read
// them.

#include "platform/dataset/clientdataset.h"
#include "platform/text/datetime.h"
#include "zaru/forms/search/picklist.h"
#include "zaru/forms/search/quicksearchmodel.h"
#include "zaru/forms/search/searcheditormodel.h"
#include "zaru/forms/search/searchoperators.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

using tarvix::FieldType;

namespace {

// Feeds hand-made field lists and check rows to the search classes and compares the SQL text they
// compose. In the quick-search tests the model gets its table, check rows and fields, then a field
// and an operator are selected, and GetItemSQL turns a TSearchInput into a condition. The editor
// model works the same way but keeps a list of conditions and joins each to the text so far. The
// lower layers, operators and value texts, are tested on their own first, so a failure there
// explains those in the models. Positions matter: several tests select fields and operators by
// index in this list's order.
const std::vector<TSearchField> kRecordFields {{"iNo", "编号", FieldType::Integer},
    {"vType", "类型", FieldType::String}, {"vTopic", "主题", FieldType::String}, {"dDate", "日期", FieldType::DateTime},
    {"bShare", "共享", FieldType::Boolean}, {"nAmount", "金额", FieldType::Float},
    {"vSeller", "记录人", FieldType::String}, {"vCity", "城市", FieldType::String},
    {"imgFile", "附件", FieldType::Blob}};
// One text field and one integer field, so that a test can see the integer one being left out of
// the items.
const std::vector<TSearchField> kDetailFields {
    {"vPhoneNumber", "号码", FieldType::String}, {"iRowNo", "行号", FieldType::Integer}};

// Field checks as Sys_CheckInput holds them.
std::unique_ptr<tarvix::dataset::ClientDataSet> checkRows()
{
    // The caller owns the rows. The models receive a bare pointer, so the data set has to stay
    // alive as long as they use it.
    auto rows = std::make_unique<tarvix::dataset::ClientDataSet>();
    rows->fieldDefs() = {{"vCheckField", FieldType::String, 50}, {"vFieldType", FieldType::String, 20},
        {"vMatchDictionary", FieldType::String, 400}, {"vFieldChoices", FieldType::String, 400}};
    rows->createDataSet();
    // The rows cover the cases a pick list can come from: fixed choices, the users, and a query
    // that depends on another field. The last row's type gives no list.
    rows->appendRecord({"vType", "枚举", "", "客户;供应商"});
    rows->appendRecord({"vSeller", "用户", "", ""});
    rows->appendRecord({"vCity", "字典", "select vCity from Dic_City where vProvince='[%vProvince%]'", ""});
    rows->appendRecord({"vTopic", "文本", "", ""});
    return rows;
}

TSearchInput input()
{
    TSearchInput in;
    // Both dates have no time of day; the range text is what extends the end to 23:59:59.
    in.Start = tarvix::text::encodeDate(2026, 3, 1);
    in.End = tarvix::text::encodeDate(2026, 3, 31);
    return in;
}

// A list-window model ready for use, with table, detail, checks and fields set and the first field
// selected.
struct ListModel {
    ListModel()
        : model(TQuickSearchVariant::List)
    {
        model.SetTable("Cust_Record", "iNo");
        model.SetDetail("Cust_PhoneBook", "iRecordNo");
        model.SetCheckRows(checks.get());
        model.PrepareFields(kRecordFields, kDetailFields, "");
    }
    // Picks a field by caption and an operator by its caption.
    void pick(const std::string& field, const std::string& op)
    {
        const auto& items = model.Items();
        model.SelectItem(static_cast<int>(std::find(items.begin(), items.end(), field) - items.begin()));
        // Operators belong to the selected field, so the field is picked first. A caption that is
        // not offered leaves the operator alone, which the 附件 case relies on.
        for (std::size_t i = 0; i < model.Operators().size(); ++i)
            if (model.Operators()[i].Caption == op)
                model.SelectOperator(static_cast<int>(i));
    }
    // Declared before the model, so it is destroyed after it and the model's pointer stays valid
    // throughout.
    std::unique_ptr<tarvix::dataset::ClientDataSet> checks = checkRows();
    TQuickSearchModel model;
};

// Writes each operator as caption/kind, for example 模糊查询/1 for a text box and 模糊查询/16 for a pick
// list, so one comparison covers order, wording and input type.
std::vector<std::string> captions(const std::vector<TSearchOperator>& ops)
{
    std::vector<std::string> list;
    for (const TSearchOperator& op : ops)
        list.push_back(op.Caption + "/" + std::to_string(op.Value.ValueKind()));
    return list;
}

} // namespace

TEST(SearchValue, PlaceholdersAreReplacedEverywhereRegardlessOfCase)
{
    // Both placeholders occur twice in different case, once within quotes. The value goes in
    // unquoted, so any quotes have to come from the template.
    const TSearchValue value("[FieldName] = [value] or [fieldname] is null or '[Value]' = ''", svkText);
    EXPECT_EQ(value.GetSQLResult("vName", "x"), "vName = x or vName is null or 'x' = ''");
}

TEST(SearchValue, ValueTextsByKind)
{
    TSearchInput in = input();
    in.Text = "O'Brien";
    in.ComboText = "a'b";
    in.NumberText = " 007.50 ";
    // The text is filled in, yet a kind without a value ignores it.
    EXPECT_EQ(TSearchValue::ValueText(svkNone, in), "");
    // Text has its quotes doubled but gets none around it, because the operator's template
    // supplies them. The date kinds below bring their own.
    EXPECT_EQ(TSearchValue::ValueText(svkText, in), "O''Brien");
    // The number is read and written anew, not copied: spaces, leading zeros and the trailing zero
    // disappear.
    EXPECT_EQ(TSearchValue::ValueText(svkNumber, in), "7.5");
    EXPECT_EQ(TSearchValue::ValueText(svkDate, in), "'2026-03-01'");
    // The end runs to the last second of the day; with the bare date, between would drop records
    // made later on 31 March.
    EXPECT_EQ(TSearchValue::ValueText(svkDateRange, in), "'2026-03-01' and '2026-03-31 23:59:59'");
    EXPECT_EQ(TSearchValue::ValueText(svkPickList, in), "a''b");
    // An empty number is an error at this level, while the quick-search model takes a blank one to
    // mean no condition.
    for (const char* bad : {"1.2.3", "12abc", "", "1,5"}) {
        in.NumberText = bad;
        EXPECT_THROW(TSearchValue::ValueText(svkNumber, in), ESearchValueError) << bad;
    }
    in.NumberText = "1.2.3";
    // The loop has already shown that this input throws; this part reads the message, which quotes
    // the input as typed.
    try {
        TSearchValue::ValueText(svkNumber, in);
    } catch (const ESearchValueError& e) {
        EXPECT_STREQ(e.what(), "'1.2.3'不是有效的数值");
    }
}

TEST(SearchOperators, OneTableForBarAndEditor)
{
    // The second argument tells whether the field has a pick list. Without one the comparing
    // operators take text, and the two tests for emptiness take nothing.
    EXPECT_EQ(captions(TSearchOperators::ForField(FieldType::String, false, TSearchOperatorUse::Bar)),
        (std::vector<std::string> {"模糊查询/1", "不包含/1", "完全等于/1", "不等于/1", "为空/0", "不为空/0"}));
    // With a pick list the comparing operators change to kind 16. In the editor the emptiness
    // operators still show a text box, hence 1 where the bar has 0.
    EXPECT_EQ(captions(TSearchOperators::ForField(FieldType::Memo, true, TSearchOperatorUse::Editor)),
        (std::vector<std::string> {"模糊查询/16", "不包含/16", "完全等于/16", "不等于/16", "为空/1", "不为空/1"}));
    // A pick list makes no difference to a numeric field, which keeps the number box.
    EXPECT_EQ(captions(TSearchOperators::ForField(FieldType::AutoInc, true, TSearchOperatorUse::Bar)),
        (std::vector<std::string> {"等于/2", "大于/2", "小于/2", "大于等于/2", "小于等于/2", "不等于/2"}));
    EXPECT_EQ(captions(TSearchOperators::ForField(FieldType::Boolean, false, TSearchOperatorUse::Bar)),
        (std::vector<std::string> {"是/0", "否/0"}));
    // Unlike for text fields, 为空 on a date stays without an input in the editor too.
    EXPECT_EQ(captions(TSearchOperators::ForField(FieldType::Date, false, TSearchOperatorUse::Editor)),
        (std::vector<std::string> {"时间段/8", "等于/4", "最近N天/2", "为空/0"}));
    EXPECT_TRUE(TSearchOperators::ForField(FieldType::Blob, false, TSearchOperatorUse::Bar).empty());
}

TEST(QuickSearchModel, ConditionOfEveryOperatorAndKind)
{
    struct Case {
        const char* field;
        const char* op;
        std::string text, number, combo;
        const char* expected;
    };
    // The dates come from input(), so only text, number and combo vary. 类型 has choices and
    // therefore reads the combo text. The 号码 case belongs to the detail table: its condition is
    // wrapped in a subselect that matches iRecordNo of Cust_PhoneBook to the record key iNo.
    for (const Case& c : std::vector<Case> {
             {"主题", "模糊查询", "O'Brien", "", "", "vTopic like '%O''Brien%'"},
             {"主题", "不包含", "拜访", "", "", "vTopic not like '%拜访%'"},
             {"主题", "完全等于", "a", "", "", "vTopic= 'a'"},
             {"主题", "不等于", "a", "", "", "vTopic<> 'a'"},
             {"主题", "为空", "", "", "", "vTopic= ''"},
             {"主题", "不为空", "", "", "", "vTopic<> ''"},
             {"主题", "模糊查询", "   ", "", "", ""}, // blank text: every row
             {"类型", "完全等于", "", "", "供应商", "vType= '供应商'"},
             {"类型", "模糊查询", "", "", "O'B", "vType like '%O''B%'"},
             {"编号", "大于等于", "", "12", "", "iNo>= 12"},
             {"金额", "不等于", "", "2.50", "", "nAmount<> 2.5"},
             {"编号", "等于", "", "  ", "", ""},
             {"共享", "是", "", "", "", "bShare=1"},
             {"共享", "否", "", "", "", "bShare=0"},
             {"日期", "时间段", "", "", "", "dDate between '2026-03-01' and '2026-03-31 23:59:59'"},
             {"日期", "等于", "", "", "", "DateDiff(d,dDate,'2026-03-01' )=0"},
             {"日期", "最近N天", "", "7", "", "DateDiff(d,dDate,GetDate())<= 7"},
             {"日期", "为空", "", "", "", "dDate IS NULL "},
             {"附件", "", "x", "", "", ""}, // no operators: no condition
             {"号码", "模糊查询", "13'9", "", "",
                 "iNo in (Select iRecordNo from Cust_PhoneBook where vPhoneNumber like '%13''9%')"},
         }) {
        // A new model for each case, so no field or operator carries over from the one before.
        ListModel list;
        list.pick(c.field, c.op);
        TSearchInput in = input();
        in.Text = c.text;
        in.NumberText = c.number;
        in.ComboText = c.combo;
        EXPECT_EQ(list.model.GetItemSQL(in), c.expected) << c.field << " " << c.op;
    }
}

TEST(QuickSearchModel, ANumberThatIsNoneComposesNothing)
{
    ListModel list;
    list.pick("编号", "等于");
    TSearchInput in = input();
    in.NumberText = "1.2.3";
    // A malformed number must not be treated like a blank one: an empty condition would list every
    // row and hide the typing error.
    EXPECT_THROW(list.model.GetItemSQL(in), ESearchValueError);
}

TEST(QuickSearchModel, FieldsDetailSeparatorAndSearchKind)
{
    ListModel list;
    const std::vector<std::string> items {
        "编号", "类型", "主题", "日期", "共享", "金额", "记录人", "城市", "附件", "-", "号码"};
    EXPECT_EQ(list.model.Items(), items); // only the detail's text fields follow "-"
    EXPECT_EQ(list.model.ItemIndex(), 0);
    // The nine record fields take indexes 0 to 8, so the separator is 9 and 号码 is 10.
    list.model.SelectItem(9); // "-" goes back to the first field
    EXPECT_EQ(list.model.ItemIndex(), 0);
    EXPECT_EQ(list.model.SearchFieldName(), "iNo");

    TQuickSearchModel preselected(TQuickSearchVariant::List);
    preselected.PrepareFields(kRecordFields, {}, "主题");
    // The third argument of PrepareFields is a caption, and 主题 is the third field, hence index 2.
    EXPECT_EQ(preselected.ItemIndex(), 2);
    EXPECT_EQ(preselected.SearchFieldName(), "vTopic");

    TQuickSearchModel centre(TQuickSearchVariant::Centre);
    // Names the column that the extra 拼音查询 item searches, since that item stands for no field of
    // its own.
    centre.SetValueField("vTopic");
    centre.PrepareFields(kRecordFields, kDetailFields, "主题");
    EXPECT_EQ(centre.Items().back(), "拼音查询");
    EXPECT_EQ(centre.ItemIndex(), 0); // the centre starts at the first field
    centre.SelectItem(static_cast<int>(centre.Items().size()) - 1);
    TSearchInput in = input();
    in.Text = "bj'";
    // The pinyin item converts the column on the server with dbo.strToPY and still doubles the
    // quote in the typed text.
    EXPECT_EQ(centre.GetItemSQL(in), " dbo.strToPY(vTopic) LIKE '%bj''%'");
    EXPECT_FALSE(centre.DropsLettersInNumber());
    EXPECT_TRUE(preselected.DropsLettersInNumber());
}

TEST(QuickSearchModel, PickListsFromTheFieldChecks)
{
    ListModel list;
    list.pick("类型", "模糊查询");
    EXPECT_EQ(list.model.ValueKind(), svkPickList);
    // The stored text "客户;供应商" is split at the semicolon, and no query is involved.
    TPickList choices = list.model.PickList();
    EXPECT_EQ(choices.Source, TPickList::TSource::Choices);
    EXPECT_EQ(choices.Choices, (std::vector<std::string> {"客户", "供应商"}));

    list.pick("记录人", "完全等于");
    EXPECT_EQ(list.model.PickList().Source, TPickList::TSource::Users);
    list.pick("主题", "完全等于"); // a check of another type keeps the text box
    EXPECT_EQ(list.model.ValueKind(), svkText);
    // The bar drops the input altogether for this operator, even though the field's other
    // operators use a text box.
    list.pick("主题", "为空");
    EXPECT_EQ(list.model.ValueKind(), svkNone);

    // A dependent list is cached per parent value; the list-edit window keeps no picked values.
    list.pick("城市", "完全等于");
    TPickList before = list.model.PickList();
    // No province has been picked yet, so the placeholder becomes an empty string and the query
    // stays valid SQL.
    EXPECT_EQ(before.SQL, "select vCity from Dic_City where vProvince=''");
    // The key is table, parent field and parent value joined by points; with no value it ends in a
    // point. Picking 广东 changes it, so the list of one province is not taken for another's.
    EXPECT_EQ(before.Part1, "Cust_Record.vProvince.");
    EXPECT_EQ(before.Part2, "vCity");
    list.model.SetComboValue("vProvince", "广东");
    TPickList after = list.model.PickList();
    EXPECT_EQ(after.SQL, "select vCity from Dic_City where vProvince='广东'");
    EXPECT_EQ(after.Part1, "Cust_Record.vProvince.广东");
    EXPECT_FALSE(after.OneRow);

    TQuickSearchModel listEdit(TQuickSearchVariant::ListEdit);
    listEdit.SetTable("Cust_Record", "iNo");
    listEdit.SetCheckRows(list.checks.get());
    listEdit.PrepareFields(kRecordFields, {}, "城市");
    listEdit.SetComboValue("vProvince", "广东");
    // This variant ignores the value just set: the placeholder stays in the query and the key is
    // the table name alone.
    EXPECT_EQ(listEdit.PickList().SQL, "select vCity from Dic_City where vProvince='[%vProvince%]'");
    EXPECT_EQ(listEdit.PickList().Part1, "Cust_Record");
}

TEST(SearchEditorModel, ConditionsJoinTheText)
{
    // Created before the editor model, which only points to it, so it is destroyed afterwards.
    auto checks = checkRows();
    TSearchEditorModel editor;
    editor.SetTableName("Cust_Record");
    editor.SetFields(kRecordFields);
    editor.SetCheckRows(checks.get());
    TSearchInput in = input();

    editor.ChooseField("主题");
    EXPECT_EQ(editor.CurrentField(), "vTopic");
    in.Text = "拜访";
    std::string text;
    // The text so far is passed in to decide on the joiner. It is still empty, so the condition
    // comes back without And although And was asked for.
    text += editor.AddCondition(in, true, text);
    editor.ChooseField("编号");
    in.NumberText = "5";
    editor.SelectOperator(1);
    // The caller adds the line break, while the joiner with its leading space comes from
    // AddCondition.
    text += "\n" + editor.AddCondition(in, false, text);
    EXPECT_EQ(text, "vTopic like '%拜访%'\n OR iNo> 5");
    ASSERT_EQ(editor.Conditions().size(), 2u);
    // The stored condition has no joiner, so it can be looked for in the text whichever joiner
    // precedes it. The display form uses captions in place of column names.
    EXPECT_EQ(editor.Conditions()[1], (TBookmarkCondition {"iNo> 5", "编号", "编号 大于 5"}));

    // "为空" shows the text box in the editor; a value typed there shows only in the display text.
    editor.ChooseField("主题");
    // Index 4 is 为空 in the operator order for text fields, after the four comparing ones.
    editor.SelectOperator(4);
    EXPECT_EQ(editor.ValueKind(), svkText);
    in.Text = "x";
    EXPECT_EQ(editor.AddCondition(in, true, text), " And vTopic= ''");
    EXPECT_EQ(editor.Conditions()[2].Display, "主题 为空 x");

    // The indexes refer to the list as it was before the call; taking out 0 and 2 of three leaves
    // the middle one.
    editor.RemoveConditions({0, 2});
    ASSERT_EQ(editor.Conditions().size(), 1u);
    EXPECT_EQ(editor.Conditions()[0].SQL, "iNo> 5");
    EXPECT_FALSE(TSearchEditorModel::SQLTextAccepted(" \n "));
    // A carriage return with line feed counts as one break and becomes one space; the second space
    // before And was already there.
    EXPECT_EQ(TSearchEditorModel::OneLine("a\r\n And b\nc"), "a  And b c");

    editor.ChooseField("");
    EXPECT_EQ(editor.AddCondition(in, true, text), ""); // nothing without a field
}

TEST(SearchEditorModel, ADeletedConditionLeavesTheTextWithTheJoinerThatTiedIt)
{
    // Left tells two outcomes apart: an empty string means the condition was found and nothing
    // remains, nullopt means it was not found.
    struct Row {
        const char* Text;
        const char* Condition;
        std::optional<std::string> Left;
    };
    // A later condition goes together with the joiner before it, and the first one with the joiner
    // after it. In "a=1 OR b=2 And c=3" removing b=2 takes the OR and keeps the And. Inside
    // brackets the same holds and the brackets stay. The vOr row checks that a column name
    // containing Or is not read as a joiner, and "b = 2" is not matched by "b=2" because the
    // spacing differs.
    const Row rows[] = {
        {"a=1\n And b=2", "b=2", "a=1"},
        {"a=1\n And b=2", "a=1", "b=2"},
        {"a=1\n OR b=2\n And c=3", "b=2", "a=1\n And c=3"},
        {"a=1  and b=2  or c=3", "a=1", "b=2  or c=3"}, // a stored bookmark's text, on one line
        {"a=1", "a=1", ""},
        {"(a=1 OR b=2) And c=3", "b=2", "(a=1) And c=3"},
        {"(a=1 OR b=2) And c=3", "a=1", "(b=2) And c=3"},
        {"iNo> 50\n And iNo> 5", "iNo> 5", "iNo> 50"}, // not the start of a longer condition
        {"vBrand like '%x%'\n And vOr= 'y'", "vOr= 'y'", "vBrand like '%x%'"},
        {"a=1\n And b = 2", "b=2", std::nullopt}, // changed by hand
        {"", "a=1", std::nullopt},
    };
    for (const Row& r : rows)
        EXPECT_EQ(TSearchEditorModel::WithoutCondition(r.Text, r.Condition), r.Left) << r.Text << " / " << r.Condition;
}
