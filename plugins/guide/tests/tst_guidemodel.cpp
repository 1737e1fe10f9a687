// What the start page shows for a user, from Guide.ini texts: visibility by role, the start page,
// the greeting, the tiles and their rights, the notice queries, and Guide.ini texts that are wrong.

#include "plugins/guide/guidemodel.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using tarvix::text::IniFile;

namespace {

// Parses the text in memory, so the model tests need neither a server nor a file.
IniFile Ini(const std::string& Text)
{
    IniFile ini;
    ini.setText(Text);
    return ini;
}

// Rights holds the function names the user may use; a name outside it is refused. The callback
// captures its own copy of the set, since the default argument is a temporary that dies with the
// call.
GuideModel Model(const std::string& Text, const TGuideUser& User, const std::set<std::string>& Rights = {})
{
    return GuideModel(Ini(Text), User, [Rights](const std::string& name) { return Rights.count(name) > 0; });
}

TEST(GuideModelTest, AGroupShowsThePageWhenOneOfItsCodesIsAmongTheUsersRoles)
{
    // Two-character codes run together without a separator: "A0B1" and "C2B1" share B1, while
    // "A0B1" and "C2" share nothing. An empty string on either side matches nothing.
    const struct {
        const char* group;
        const char* roles;
        bool visible;
    } cases[] = {
        {"A0B1", "C2B1", true},
        {"A0B1", "C2", false},
        {"A0B1", "B1", true},
        {"", "A0", false},
        {"A0", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.group) + " / " + c.roles);
        EXPECT_EQ(GuideModel::InUserGroup(c.group, c.roles), c.visible);
    }
}

TEST(GuideModelTest, TheUserStartsOnTheFirstVisiblePageOfTheirDepartmentElseOnTheLast)
{
    // The expected start values are zero-based positions in [Pages] order: 甲 is 0, 乙 is 1, 丙 is 2.
    // Roles B1 see the first two pages, and A0 is needed for the third.
    const std::string ini = "[Pages]\n甲=1\n乙=2\n丙=3\n"
                            "[甲]\nDepartment=01;02\nGroup=B1\n"
                            "[乙]\nDepartment=03\nGroup=B1\n"
                            "[丙]\nDepartment=04\nGroup=A0\n";
    // Department is a list split by semicolons, so "02" finds 甲 through "01;02". With roles B1,
    // "09" matches no page and falls to 乙, the last visible one; "04" does the same because 丙 is
    // hidden, until A0 joins the roles and gives 2.
    const struct {
        const char* department;
        const char* roles;
        int start;
    } cases[] = {
        {"03", "B1", 1}, {"02", "B1", 0}, {"", "B1", 1}, // no department: the last page the user sees
        {"09", "B1", 1}, {"04", "B1", 1}, // the department's page is hidden from the user's roles
        {"04", "A0B1", 2},
        // shown no page: the department's page or the last among all pages
        {"01", "C2", 0}, {"04", "C2", 2}, {"09", "C2", 2}, {"", "C2", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.department) + " / " + c.roles);
        // The user's fields are given in the order name, roles, department.
        EXPECT_EQ(Model(ini, {"u", c.roles, c.department}).StartPage(), c.start);
    }
}

TEST(GuideModelTest, PagesAndTilesComeInTheirOrderWithTheirTextsAndRights)
{
    // The greeting holds [%User%] twice to check that replacement does not stop at the first hit.
    // The user's single right covers 跟进记录 but not 系统选项, and 网站 names no function at all.
    const GuideModel model = Model("[MAIN]\nCaption=欢迎[%User%]，[%User%]\n"
                                   "[Pages]\n销售=25\n管理=$28\n"
                                   "[销售]\nDescription=客户与跟进\nGroup=B1\nCaption=销售工作\n"
                                   "Item.跟进记录=41\nItem.网站=54\nItem.系统选项=51\n"
                                   "[管理]\nGroup=A0\n"
                                   "[跟进记录]\nFunctionName=业务.跟进记录列表\nDescription=查看跟进\nLeft=20\nTop=10\n"
                                   "URL=app://CustRecordList\n"
                                   "[网站]\nDescription=公司网站\nLeft=x\nURL=http://example.com/\n"
                                   "[系统选项]\nFunctionName=系统管理.系统选项\n",
        {"sales", "B1", "销售一部"}, {"业务.跟进记录列表"});

    EXPECT_EQ(model.Caption(), "欢迎sales，sales");
    ASSERT_EQ(model.Pages().size(), 2u);
    const TGuidePage& sales = model.Pages()[0];
    EXPECT_EQ(sales.Name, "销售");
    EXPECT_EQ(sales.ImageIndex, 25);
    EXPECT_EQ(sales.Description, "客户与跟进");
    EXPECT_EQ(sales.Caption, "销售工作");
    EXPECT_TRUE(sales.Visible);
    const TGuidePage& admin = model.Pages()[1];
    // A leading $ marks a hexadecimal number, so $28 is 2 * 16 + 8 = 40.
    EXPECT_EQ(admin.ImageIndex, 0x28);
    EXPECT_EQ(admin.Caption, "管理"); // the page's name when it has no caption
    EXPECT_FALSE(admin.Visible);
    // [管理] has no Item. keys, so its tile list would be empty for a user who sees the page too.
    EXPECT_TRUE(admin.Tiles.empty());

    ASSERT_EQ(sales.Tiles.size(), 3u);
    const TGuideTile& records = sales.Tiles[0];
    EXPECT_EQ(records.Caption, "跟进记录");
    EXPECT_EQ(records.ImageIndex, 41);
    EXPECT_EQ(records.Description, "查看跟进");
    EXPECT_EQ(records.Left, 20);
    EXPECT_EQ(records.Top, 10);
    EXPECT_EQ(records.URL, "app://CustRecordList");
    EXPECT_TRUE(records.Enabled);
    const TGuideTile& web = sales.Tiles[1];
    EXPECT_TRUE(web.Enabled); // no function, no right needed
    // Left=x is not a number and Top is missing; both give 0 without an error, unlike a bad image
    // index, which throws.
    EXPECT_EQ(web.Left, 0);
    EXPECT_EQ(web.Top, 0);
    const TGuideTile& options = sales.Tiles[2];
    EXPECT_EQ(options.FunctionName, "系统管理.系统选项");
    // The tile stays in the list although the right is missing; it is marked as not enabled
    // instead of being left out.
    EXPECT_FALSE(options.Enabled);
}

TEST(GuideModelTest, NoticeQueriesTakeTheUserWithQuotesDoubled)
{
    // The quotes around each placeholder belong to the ini text, so the model adds none and
    // doubles those inside the value: O'Neil becomes O''Neil, which SQL reads as one quote within
    // the literal. The name and the department both carry a quote, to check that the doubling
    // covers more than the user name.
    const std::string ini
        = "[Notice]\nCaption1=我的提醒\nCaption2=公告\n"
          "SQL1=select vApp as URL, vMessage as Caption from Msg_Message where vReceiver = '[%User%]' "
          "and charindex(vOwner, '[%Group%]') > 0 or vOwner = '[%Department%]'\n";
    const GuideModel model = Model(ini, {"O'Neil", "B1", "销售'一部"});
    EXPECT_EQ(model.NoticeCaption(1), "我的提醒");
    EXPECT_EQ(model.NoticeCaption(2), "公告");
    EXPECT_EQ(model.GetNoticeSQL(1),
        "select vApp as URL, vMessage as Caption from Msg_Message where vReceiver = 'O''Neil' "
        "and charindex(vOwner, 'B1') > 0 or vOwner = '销售''一部'");
    // Caption2 is set without an SQL2, so a list can have a heading and no query.
    EXPECT_EQ(model.GetNoticeSQL(2), "");
}

TEST(GuideModelTest, AnEmptyGuideHasNoTitleNoPagesAndNoQueries)
{
    const GuideModel model = Model("", {"sales", "B1", "销售一部"});
    EXPECT_EQ(model.Caption(), "");
    EXPECT_TRUE(model.Pages().empty());
    // With no pages there is no valid position, and -1 tells this apart from the first page, 0.
    EXPECT_EQ(model.StartPage(), -1);
    EXPECT_EQ(model.GetNoticeSQL(1), "");
    EXPECT_EQ(model.GetNoticeSQL(2), "");
}

TEST(GuideModelTest, AnImageIndexThatIsNoIntegerNamesItsSectionAndKey)
{
    // In the second case a valid item comes before the bad one, so the message must name the key
    // that failed and not the first in the section. The third shows that an empty value is an
    // error, not 0.
    const struct {
        const char* ini;
        const char* message;
    } cases[] = {
        {"[Pages]\n销售=1\n管理=abc\n", "'abc'不是有效的整数（Guide.ini [Pages] 管理）"},
        {"[Pages]\n销售=1\n[销售]\nItem.客户=1\nItem.跟进=4.5\n", "'4.5'不是有效的整数（Guide.ini [销售] Item.跟进）"},
        {"[Pages]\n销售=\n", "''不是有效的整数（Guide.ini [Pages] 销售）"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ini);
        try {
            // Image indexes are converted while the model is constructed, so creating it is enough
            // to raise the error; the next line runs only if nothing was thrown.
            Model(c.ini, {"sales", "B1", ""});
            ADD_FAILURE() << "no error";
        } catch (const EGuideConvertError& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

TEST(GuideModelTest, OnlyAppLinksAreFollowed)
{
    for (const char* url : {"app://CustRecordList", "app://CustRecord?KeyField=1"})
        EXPECT_TRUE(GuideModel::IsAppLink(url)) << url;
    // The match is exact from the first character: upper case APP and a leading space both fail,
    // as do the empty string, web addresses and file paths.
    for (const char* url : {"", "http://example.com/", "APP://Guide", " app://Guide", "wwwroot\\default.html"})
        EXPECT_FALSE(GuideModel::IsAppLink(url)) << url;
}

} // namespace
