// The administration plug-in's rules as plain tables: role codes, allowed-list merges, the
// function groups and their order, the marks of the rights grid, action texts, receipt dates,
// notice publishers and the refusals of every window.

#include "plugins/admin/logic/groupcodes.h"
#include "plugins/admin/logic/inputchecks.h"
#include "plugins/admin/logic/listeditorrules.h"
#include "plugins/admin/logic/menurightsmodel.h"
#include "plugins/admin/logic/rightsmodel.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Three rows of the InputChecks table expect this text word for word, so rewording the message in
// the rules means changing it here as well.
constexpr char kTimeLimitRefusal[] = "时间限制格式错误，应如 08:00-18:00，多个时段用逗号分开";
constexpr char kWeekLimitRefusal[] = "星期限制格式错误，应如 1-5（1 为星期一，7 为星期日）";

// Stands in for the look-up of role codes already in use. The set is captured by copy, so the
// returned function does not depend on the argument's lifetime, but the vector behind asked is
// reached by pointer and must outlive it.
std::function<bool(const std::string&)> takenAmong(
    std::set<std::string> codes, std::vector<std::string>* asked = nullptr)
{
    return [codes, asked](const std::string& code) {
        // Codes are recorded in the order they are tried, which lets a test see where a search
        // starts and stops as well as what it returns.
        if (asked)
            asked->push_back(code);
        return codes.count(code) > 0;
    };
}

// The list is 26 letters times 10 digits, with the digit running fastest: index 10 is B0, and Z9
// sits at 25 * 10 + 9 = 259.
TEST(GroupCodes, TwoHundredSixtyCodesAndTheFirstFreeAfterA0)
{
    const auto codes = TGroupCodes::BuildGroupIDList();
    ASSERT_EQ(codes.size(), 260u);
    EXPECT_EQ(codes.front(), "A0");
    EXPECT_EQ(codes[10], "B0");
    EXPECT_EQ(codes.back(), "Z9");

    std::vector<std::string> asked;
    // A single question is recorded: the search begins at A1 and stops at the first code that is
    // free.
    EXPECT_EQ(TGroupCodes::NextFreeCode(takenAmong({"A0"}, &asked)), "A1");
    EXPECT_EQ(asked, std::vector<std::string> {"A1"}); // A0 is never tried
    // Gaps are filled before higher codes are used. With A0, A1 and A3 taken the answer is A2, not
    // A4.
    EXPECT_EQ(TGroupCodes::NextFreeCode(takenAmong({"A0", "A1", "A3"})), "A2");

    const std::set<std::string> all(codes.begin(), codes.end());
    // When the codes run out the result is an empty string, not an exception, so a caller has to
    // test for it before storing a new role.
    EXPECT_EQ(TGroupCodes::NextFreeCode(takenAmong(all)), "");
    std::set<std::string> allButA0(all);
    allButA0.erase("A0");
    EXPECT_EQ(TGroupCodes::NextFreeCode(takenAmong(allButA0)), "") << "A0 is never handed out";
}

// One merge serves two list formats. An empty separator means two-character role codes run
// together; a comma means names with a comma before and after each, which is what later allows a
// search for a whole name.
TEST(AllowedLists, AValueMergesSortedOnceWithOrWithoutSeparator)
{
    struct Case {
        const char* list;
        const char* value;
        const char* separator;
        const char* merged;
    };
    // Merging splits, adds, sorts and joins again: A0C2 with B1 becomes A0, B1, C2. A value
    // already present changes nothing, and an empty item, as in ",,an,", disappears on the way.
    const Case cases[] = {
        {"A0C2", "B1", "", "A0B1C2"}, {"", "B1", "", "B1"}, {"A0B1", "B1", "", "A0B1"}, {"", "li", ",", ",li,"},
        {",an,zh,", "li", ",", ",an,li,zh,"}, {",li,", "li", ",", ",li,"}, {",,an,", "li", ",", ",an,li,"},
        {",张三,", "李四", ",", ",李四,张三,"}, // the system's text order: pinyin
    };
    for (const Case& c : cases)
        EXPECT_EQ(TRightsModel::MergeIntoAllowedList(c.list, c.value, c.separator), c.merged)
            << c.list << " + " << c.value;
}

// The remaining codes are always joined with a semicolon here, whatever separated them before, and
// removing the only role leaves an empty text without a stray separator.
TEST(AllowedLists, ADeletedRoleLeavesItsMembersOtherRoles)
{
    EXPECT_EQ(TRightsModel::RemoveRole("A0;B1", "B1"), "A0");
    EXPECT_EQ(TRightsModel::RemoveRole("B1", "B1"), "");
    EXPECT_EQ(TRightsModel::RemoveRole("B1;A0;C2", "B1"), "A0;C2");
    // The text is cut into codes before the role is dropped: A0B1;C2 is read as A0, B1, C2, and
    // the result comes back in the separated form.
    EXPECT_EQ(TRightsModel::RemoveRole("A0B1;C2", "B1"), "A0;C2"); // codes kept run together
    EXPECT_EQ(TRightsModel::RemoveRole("A1;B1", "A0"), "A1;B1");
}

// A single quote inside a name would end the SQL literal early, so each one is doubled. The checks
// look for fragments, which leaves the rest of the statement free to change.
TEST(AllowedLists, NamesAndCodesAreQuotedIntoTheStatements)
{
    const std::string byUser = TRightsModel::UserRemovalStatement("o'neil");
    // The name is replaced together with both its commas by one comma, so the neighbours stay
    // separated: ",an,li,zh," without li is ",an,zh,". The commas also keep li from matching
    // inside lily.
    EXPECT_NE(byUser.find("replace(vAllowedUsers,',o''neil,',','"), std::string::npos) << byUser;
    EXPECT_NE(byUser.find("charindex(',o''neil,',vAllowedUsers)>0"), std::string::npos) << byUser;
    const std::string actions = TRightsModel::ActionRightsQuery(TRightsMode::User, "o'neil", "业'务");
    EXPECT_NE(actions.find("a.vUserName ='o''neil'"), std::string::npos) << actions;
    // The dot before the wildcard ends the group name, so a group whose name merely starts with
    // the same characters is not caught.
    EXPECT_NE(actions.find("f.vAlias like '业''务.%'"), std::string::npos) << actions;
    // The removal is restricted to the listed functions, and their names go through the same
    // quoting as the user's.
    const std::string removal = TRightsModel::RemovalStatement(
        TRightsModel::FunctionModule(), "o'neil", ",", "vAllowedUsers", {"a'b.c", "d.e"});
    EXPECT_NE(removal.find("Replace(A.vAllowedUsers, ',o''neil,', ',')"), std::string::npos) << removal;
    EXPECT_NE(removal.find("IN ('a''b.c','d.e')"), std::string::npos) << removal;
}

// Each row holds name, alias, order text, allowed roles and allowed users. The rows are out of
// order on purpose, with the two of the last group apart and reversed, so a result in input order
// would fail the tests.
std::vector<TFunctionRow> functionRows()
{
    return {
        {"系统管理.用户管理", "系统管理.用户管理", "91.20", "A0", ""},
        {"业务.客户中心", "业务.客户中心", "20.10", "A0B1", ",li,"},
        {"报表管理.报表中心", "", "80.10", "", ""}, // no alias: the name stands for it
        {"系统管理.系统选项", "系统管理.系统选项", "91.11", "A0", ""},
        {"业务.跟进记录", "业务.跟进记录", "20.05", "", ""},
        {"辅助.计算器", "辅助.计算器", "100.1", "", ""}, // "100.1" sorts before "20.05" as text
    };
}

// A group takes its place from the order text of its functions: 100.1, 20.05, 80.10 and 91.11 put
// the four groups in the expected sequence when compared as text.
TEST(FunctionTree, GroupsFollowTheOrderTextAndFunctionsTheirItemOrder)
{
    const TModuleAttrib module = TRightsModel::FunctionModule();
    EXPECT_EQ(TRightsModel::GetModuleGroups(module, functionRows()),
        (std::vector<std::string> {"辅助", "业务", "报表管理", "系统管理"}));

    // The functions of a group are sorted too: 91.11 comes before 91.20 although it is listed
    // later. ShortName is the part after the dot, while Func keeps the full name that rights are
    // stored under.
    const auto functions = TRightsModel::GetGroupFunctions(module, functionRows(), "系统管理");
    ASSERT_EQ(functions.size(), 2u);
    EXPECT_EQ(functions[0].ShortName, "系统选项");
    EXPECT_EQ(functions[0].Func.FunctionName, "系统管理.系统选项");
    EXPECT_EQ(functions[1].ShortName, "用户管理");
    EXPECT_EQ(TRightsModel::GetGroupFunctions(module, functionRows(), "报表管理").size(), 1u);

    // Without a separator names cannot be split, so part 0 becomes one fixed group caption and
    // part 1 the whole name. Asking for a part beyond the last gives an empty text.
    TModuleAttrib flat = module;
    flat.Separator.clear();
    EXPECT_EQ(TRightsModel::GetNamePart(flat, "x.y", 0), "功能");
    EXPECT_EQ(TRightsModel::GetNamePart(flat, "x.y", 1), "x.y");
    EXPECT_EQ(TRightsModel::GetNamePart(module, "x.y", 2), "");
}

// A filled circle means granted through a role, a tick means granted to the user personally. Grey
// marks cells that are not decided by the current selection: the administrators' row, and user
// cells that a role already grants.
TEST(RightsGrid, MarksAndColoursPerMode)
{
    // Both li and lily are on the list, so the case "lil" shows that a user is matched as a whole
    // name and not as the start of one.
    const TFuncAttrib customers {"业务.客户中心", "A0B1", ",li,lily,", "业务.客户中心"};
    const TFuncAttrib none {"业务.跟进记录", "", "", "业务.跟进记录"};
    struct Case {
        TRightsMode mode;
        const char* who;
        std::vector<std::string> roles;
        const TFuncAttrib* func;
        const char* mark;
        bool grey;
    };
    const Case cases[] = {
        {TRightsMode::Role, "B1", {}, &customers, "●", false},
        {TRightsMode::Role, "C2", {}, &customers, "", false},
        {TRightsMode::Role, "A0", {}, &customers, "●", true},
        {TRightsMode::Role, "A0", {}, &none, "", true}, // every administrators' row is grey
        {TRightsMode::User, "li", {}, &customers, "√", false},
        {TRightsMode::User, "lil", {}, &customers, "", false},
        {TRightsMode::User, "zh", {"C2", "B1"}, &customers, "●", true},
        {TRightsMode::User, "li", {"B1"}, &customers, "●", true}, // the role's grant wins the mark
        {TRightsMode::User, "zh", {"C2"}, &none, "", false},
    };
    // The function name is part of the failure text because the same role or user occurs in
    // several rows with different functions.
    for (const Case& c : cases) {
        const TRightMarks marks = TRightsModel::GetRightMarks(c.mode, c.who, c.roles, *c.func);
        EXPECT_EQ(marks.Mark, c.mark) << c.who << " " << c.func->FunctionName;
        EXPECT_EQ(marks.Grey, c.grey) << c.who << " " << c.func->FunctionName;
    }
    EXPECT_EQ(TRightsModel::GreyColor(), "$00E1E1E1");
}

// In user mode the circle cannot be toggled, since the grant belongs to the role and has to be
// taken away there.
TEST(RightsGrid, TogglingSelectingAllAndWhatIsSaved)
{
    EXPECT_EQ(TRightsModel::Toggled(TRightsMode::Role, ""), "●");
    EXPECT_EQ(TRightsModel::Toggled(TRightsMode::Role, "●"), "");
    EXPECT_EQ(TRightsModel::Toggled(TRightsMode::User, ""), "√");
    EXPECT_EQ(TRightsModel::Toggled(TRightsMode::User, "√"), "");
    EXPECT_EQ(TRightsModel::Toggled(TRightsMode::User, "●"), "●"); // granted through a role

    // With the last argument false the marks are cleared, but a user's circle survives if the
    // third argument is true. In role mode the circle is the role's own grant, so it goes even
    // then.
    EXPECT_EQ(TRightsModel::AfterSelectAll(TRightsMode::User, "●", true, false), "●");
    EXPECT_EQ(TRightsModel::AfterSelectAll(TRightsMode::User, "●", false, false), "");
    EXPECT_EQ(TRightsModel::AfterSelectAll(TRightsMode::User, "", true, true), "√");
    EXPECT_EQ(TRightsModel::AfterSelectAll(TRightsMode::Role, "●", true, false), "");

    EXPECT_TRUE(TRightsModel::RightLine(TRightsMode::Role, "f", "●").Granted);
    // Saving a circle as a personal grant would leave the user with the right after the role had
    // lost it.
    EXPECT_FALSE(TRightsModel::RightLine(TRightsMode::User, "f", "●").Granted) << "a role's grant is not the user's";
    EXPECT_TRUE(TRightsModel::RightLine(TRightsMode::User, "f", "√").Granted);
}

// The option text is a list of name=caption pairs split at semicolons. The name is what gets
// stored, the caption is what the grid's column shows.
TEST(ActionRights, ColumnsFromTheOptionAndTheirStoredText)
{
    const auto columns = TRightsModel::ParseActionRights("Insert=新增;Edit=修改");
    ASSERT_EQ(columns.size(), 2u);
    EXPECT_EQ(columns[0].Name, "Insert");
    EXPECT_EQ(columns[0].Caption, "新增");
    EXPECT_EQ(columns[1].Name, "Edit");
    EXPECT_EQ(columns[1].Caption, "修改");
    EXPECT_TRUE(TRightsModel::ParseActionRights("").empty());
    // Four pieces give two columns, so malformed pieces drop out quietly instead of producing a
    // blank column.
    EXPECT_EQ(TRightsModel::ParseActionRights("Insert=新增;;=x;Print").size(), 2u);

    // The brackets delimit each action, so a search for Edit looks for [Edit] and does not find it
    // in [Editor].
    const std::string text = TRightsModel::ActionText({"CanRun", "Insert", "Edit"});
    EXPECT_EQ(text, "[CanRun][Insert][Edit]");
    EXPECT_TRUE(TRightsModel::HasAction(text, "Edit"));
    EXPECT_FALSE(TRightsModel::HasAction("[Editor]", "Edit"));
}

// Menu rows store users as li;zhang, without outer separators, unlike the comma lists of the
// function rights. Names must still match whole, so li is not found in lily.
TEST(MenuRights, RolesByCodeAndUsersBetweenSemicolons)
{
    const TMenuRightsRow row {false, "A0B1", "li;zhang"};
    EXPECT_TRUE(TMenuRightsModel::RoleChecked(row, "B1"));
    EXPECT_FALSE(TMenuRightsModel::RoleChecked(row, "C2"));
    // An empty code is what the menu window passes when a role name has no row, and it must not
    // count as contained in the text.
    EXPECT_FALSE(TMenuRightsModel::RoleChecked(row, ""));
    EXPECT_TRUE(TMenuRightsModel::UserChecked(row, "li"));
    EXPECT_FALSE(TMenuRightsModel::UserChecked({false, "", "lily"}, "li"));
    EXPECT_FALSE(TMenuRightsModel::UserChecked(row, "lily"));
    // Codes are saved in the order of the list passed in, not sorted, so B1 stays ahead of A0.
    // Unchecked entries are left out and leave no separator behind.
    EXPECT_EQ(TMenuRightsModel::SavedGroups({{"B1", true}, {"A0", true}, {"C2", false}}), "B1A0");
    EXPECT_EQ(TMenuRightsModel::SavedUsers({{"li", true}, {"lily", false}, {"zhang", true}}), "li;zhang");
}

// The receipt dates use a one-digit day to show the padding: 5 becomes 05, and YY keeps the last
// two digits of the year.
TEST(ListEditorRules, ReceiptDatesSamplesAndPublishers)
{
    struct DateCase {
        const char* format;
        const char* text;
    };
    const DateCase dates[] = {{"YYMM", "1310"}, {"YY-MM-DD", "13-10-05"}, {"YYYYMMDD", "20131005"},
        {"YYMMDD", "131005"}, {"YYYYMM", "201310"}, {"YYYY-MM", "2013-10"}, {"YY-MM", "13-10"}};
    for (const DateCase& c : dates)
        EXPECT_EQ(TListEditorRules::ReceiptDateText(c.format, 2013, 10, 5), c.text) << c.format;

    // A sample number and its length convert both ways. A length without a sample, such as 5,
    // gives an empty text.
    EXPECT_EQ(TListEditorRules::SampleLength("001"), 3);
    EXPECT_EQ(TListEditorRules::SampleLength("01"), 2);
    EXPECT_EQ(TListEditorRules::SampleForLength(3), "001");
    EXPECT_EQ(TListEditorRules::SampleForLength(2), "01");
    EXPECT_EQ(TListEditorRules::SampleForLength(5), "");

    // A blank list starts a new one. Names compare without regard to case and the spelling already
    // present is kept, so adding Li to ",li," changes nothing.
    EXPECT_EQ(TListEditorRules::MergePublisher("  ", "li"), ",li,");
    EXPECT_EQ(TListEditorRules::MergePublisher(",li,", "Li"), ",li,");
    EXPECT_EQ(TListEditorRules::MergePublisher(",li,", "zhang"), ",li,zhang,");
    // New names go to the end instead of being sorted as in MergeIntoAllowedList, where li would
    // come before lily.
    EXPECT_EQ(TListEditorRules::MergePublisher(",lily,", "li"), ",lily,li,");
    EXPECT_EQ(TListEditorRules::MergePublisher("li", "zhang"), ",li,zhang,");
}

// A check returns an empty optional when the input passes, otherwise the message together with the
// control that should get the focus.
TEST(InputChecks, EachWindowRefusesWithItsMessageTitleAndFocus)
{
    struct Case {
        TInputCheck check;
        const char* message;
        const char* title;
        const char* control;
    };
    // The rows are evaluated while the table is built. Each one breaks a single rule and keeps the
    // other arguments valid or empty where that is allowed, so the expected control shows which
    // rule answered.
    const Case cases[] = {
        {TAdminInputChecks::UserCard("a", "b", "01|总经办"), "密码跟确认密码不符！", "错误提示", "EditvPassword"},
        {TAdminInputChecks::UserCard("a", "a", " "), "请选择部门！", "错误提示", "TreeComboDepart"},
        {TAdminInputChecks::GroupName("   "), "角色名称不能为空！", "错误提示", "EditvGroupName"},
        {TAdminInputChecks::Notice("", ",li,", false, ""), "类别不能为空", "错误提示", "EditvKind"},
        {TAdminInputChecks::Notice("通知", "", false, ""), "发布人不能为空", "错误提示", "ComboBoxUserName"},
        {TAdminInputChecks::Notice("通知", ",li,", true, ""), "审批人不能为空", "错误提示", "ComboBoxSigner"},
        {TAdminInputChecks::ReceiptNo("", "KH", "YYMM", "001"), "功能未填写！", "错误提示", "EditvReceiptName"},
        {TAdminInputChecks::ReceiptNo("客户", "", "YYMM", "001"), "格式不完整！", "错误提示", "EditvMark"},
        {TAdminInputChecks::ReceiptNo("客户", "KH", "", "001"), "格式不完整！", "错误提示", "ComboBoxvTime"},
        {TAdminInputChecks::ReceiptNo("客户", "KH", "YYMM", ""), "格式不完整！", "错误提示", "ComboLength"},
        {TAdminInputChecks::WorkFlow(""), "单据类型不能为空", "错误提示", "EditvReceiptType"},
        {TAdminInputChecks::Functions(""), "必须设置菜单名称", "错误提示", "EditvAlias"},
        {TAdminInputChecks::CheckInput(""), "单据类型不能为空", "错误提示", "EditReceiptType"},
        {TAdminInputChecks::PageRight("", "联系人"), "功能未填写！", "错误提示", "EditvReceiptType"},
        {TAdminInputChecks::PageRight("客户", ""), "页签未填写！", "错误提示", "EditvPageCaption"},
        {TAdminInputChecks::PopupMenu(""), "请选择模块！", "Prompt", "ComboFunctionName"},
        {TAdminInputChecks::ReceiptPrefixTaken("客户"), "格式前缀与客户相同！", "错误提示", "EditvMark"},
        {TAdminInputChecks::GroupNameTaken(), "角色名称不能重复！", "错误提示", "EditvGroupName"},
        {TAdminInputChecks::Computer("25:00-99:00", "1-5"), kTimeLimitRefusal, "错误提示", "EditvLimitTime"},
        {TAdminInputChecks::Computer("08:00-18:00;", "8-9"), kWeekLimitRefusal, "错误提示", "EditvLimitWeek"},
        {TAdminInputChecks::Computer("8点-18点", ""), kTimeLimitRefusal, "错误提示", "EditvLimitTime"},
        {TAdminInputChecks::Computer(" , ", ""), kTimeLimitRefusal, "错误提示", "EditvLimitTime"},
        {TAdminInputChecks::Computer("", "1-"), kWeekLimitRefusal, "错误提示", "EditvLimitWeek"},
        {TAdminInputChecks::Computer("", "星期"), kWeekLimitRefusal, "错误提示", "EditvLimitWeek"},
    };
    for (const Case& c : cases) {
        // This has to be an ASSERT: the lines below dereference the optional, which is undefined
        // when it is empty.
        ASSERT_TRUE(c.check.has_value()) << c.message;
        EXPECT_EQ(c.check->Message, c.message);
        EXPECT_EQ(c.check->Title, c.title) << c.message;
        EXPECT_EQ(c.check->Control, c.control) << c.message;
        EXPECT_EQ(c.check->DlgType, TMsgDlgType::mtWarning) << c.message;
    }
    EXPECT_FALSE(TAdminInputChecks::UserCard("a", "a", "01|总经办"));
    // A signer is demanded only when the third argument is true; the next line passes without one
    // because it is false.
    EXPECT_FALSE(TAdminInputChecks::Notice("通知", ",li,", true, "li"));
    EXPECT_FALSE(TAdminInputChecks::Notice("通知", ",li,", false, ""));
    EXPECT_FALSE(TAdminInputChecks::ReceiptNo("客户", "KH", "YYMM", "001"));
    EXPECT_FALSE(TAdminInputChecks::PopupMenu("客户"));
    // What the login reads passes: no limit, ranges past midnight, days by number or by word.
    EXPECT_FALSE(TAdminInputChecks::Computer(" ", ""));
    // Several periods may be given, and a space after the comma does not matter.
    EXPECT_FALSE(TAdminInputChecks::Computer("08:00-12:00, 13:00-18:00", "1-5"));
    EXPECT_FALSE(TAdminInputChecks::Computer("22:00-6:00", "6,7"));
    // 24:00 is accepted as the end of a day, whereas 25:00 in the table above is refused.
    EXPECT_FALSE(TAdminInputChecks::Computer("00:00-24:00", "星期一至星期五"));
}

} // namespace
