// The plain texts and rules of the generic windows: paging, link parameters, user lists, button
// rights, path trees, the list's where condition and links, the bookmark statements, the lookup
// dialog's widths and the month list.

#include "platform/text/datetime.h"
#include "zaru/forms/common/actionrights.h"
#include "zaru/forms/common/applinkparams.h"
#include "zaru/forms/common/pagingstate.h"
#include "zaru/forms/common/pathtree.h"
#include "zaru/forms/common/userlist.h"
#include "zaru/forms/list/listlinks.h"
#include "zaru/forms/pickers/lookuppager.h"
#include "zaru/forms/pickers/pickerlists.h"
#include "zaru/forms/search/bookmarkqueries.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Checks the rules behind the generic windows without opening one: values go into small helper
// classes, and the resulting texts, flags and numbers are compared. The paging tests follow the
// order TPagingState needs, which is to write the total through RecordTotalRef, call TakeCount,
// and only then move between pages. SQL and links are compared as exact strings, so a change of
// spacing fails here even where a database would accept it.
TEST(PagingState, CountsPagesAndOffersWhatIsLeft)
{
    struct Case {
        int total, size, page;
        const char* label;
        bool first, prior, next, last;
    };
    // Pages are rounded up: 45 rows by 20 make 3 pages, while 40 make exactly 2 with no empty
    // third one. With 0 rows there are 0 pages, the page number stays 1 and no button is offered.
    for (const Case& c : std::vector<Case> {{45, 20, 1, "总数:45 / 页数:3", false, false, true, true},
             {45, 20, 3, "总数:45 / 页数:3", true, true, false, false},
             {40, 20, 2, "总数:40 / 页数:2", true, true, false, false},
             {0, 20, 1, "总数:0 / 页数:0", false, false, false, false}}) {
        TPagingState paging(c.size);
        paging.Restart();
        ASSERT_TRUE(paging.NeedsCount());
        paging.RecordTotalRef() = c.total;
        paging.TakeCount();
        // Ends only because Next raises the page number, so a case must not ask for a page beyond
        // its page count.
        while (paging.PageNo() < c.page)
            paging.Next();
        EXPECT_EQ(paging.CountText(), c.label);
        // StartID is the number of rows before the page: page 3 of 20 rows starts at 40.
        EXPECT_EQ(paging.StartID(), (c.page - 1) * c.size);
        EXPECT_EQ(paging.CanFirst(), c.first) << c.total << " page " << c.page;
        EXPECT_EQ(paging.CanPrior(), c.prior);
        EXPECT_EQ(paging.CanNext(), c.next);
        EXPECT_EQ(paging.CanLast(), c.last);
        EXPECT_EQ(paging.NeedsCount(), c.total == 0); // an empty list is counted again
    }
}

TEST(PagingState, TypedPagesOutOfRangeShowTheFirstAndNoPagesIgnoreThem)
{
    TPagingState paging(20);
    paging.RecordTotalRef() = 45;
    paging.TakeCount();
    for (int typed : {0, 9, -3}) {
        // Moves to page 3 in each round, so that page 1 afterwards comes from the typed number and
        // is not left over from the round before.
        paging.Last();
        EXPECT_TRUE(paging.GoToTyped(typed));
        EXPECT_EQ(paging.PageNo(), 1) << typed;
    }
    EXPECT_TRUE(paging.GoToTyped(2));
    EXPECT_EQ(paging.PageNo(), 2);

    TPagingState empty(20);
    // No total was written, so there are no pages. GoToTyped then reports false, and the page
    // number stays at 1.
    empty.TakeCount();
    EXPECT_FALSE(empty.GoToTyped(1));
    EXPECT_EQ(empty.PageNo(), 1);
}

TEST(PagingState, PageSizeItemsKeepOnlyPositiveNumbers)
{
    const std::vector<std::int32_t> designed {20, 30, 40, 50};
    EXPECT_EQ(TPagingState::PageSizeItems("15;25"), (std::vector<std::int32_t> {15, 25}));
    EXPECT_EQ(TPagingState::PageSizeItems("0;x;25"), std::vector<std::int32_t> {25});
    // Blanks around a number are allowed; a negative number, an empty item and a fraction are
    // dropped.
    EXPECT_EQ(TPagingState::PageSizeItems(" 30 ;-5;;2.5"), std::vector<std::int32_t> {30});
    EXPECT_EQ(TPagingState::PageSizeItems(""), designed);
    // When no item survives, the designed sizes are used. The last number is above 2147483647 and
    // so does not fit the 32-bit result.
    EXPECT_EQ(TPagingState::PageSizeItems("0;-1;abc;99999999999"), designed);
    TPagingState paging(0); // never divides by zero
    paging.RecordTotalRef() = 5;
    paging.TakeCount();
    // A size of 0 works like a size of 1 here, so 5 rows make 5 pages.
    EXPECT_EQ(paging.PageCount(), 5);
}

TEST(AppLinkParams, SplitAtEveryAmpersandNamesWithoutCaseFirstWins)
{
    // One string holds the awkward cases: an empty part between two ampersands, a value with its
    // own equals sign, a name without a value, and Param given twice in different case.
    const TAppLinkParams params("paramfield=vType&Param=a=b&&Flag&PARAM=second&SearchSQL=x%20=%201");
    EXPECT_EQ(params.Value("ParamField"), "vType");
    // Only the first equals sign separates name and value, and the later PARAM=second does not
    // replace this value.
    EXPECT_EQ(params.Value("Param"), "a=b");
    EXPECT_TRUE(params.Has("flag"));
    // Value gives an empty text for a name without a value, so Has is needed to tell that Flag is
    // present.
    EXPECT_EQ(params.Value("Flag"), "");
    EXPECT_FALSE(params.Has("KeyField"));
    EXPECT_EQ(TListWhere::LinkSearchSQL(params.Value("searchsql")), "x = 1");
}

TEST(UserList, MembershipIsOfWholeNamesInBothForms)
{
    // The semicolon form ends with its separator, while the comma form has one at both ends. The
    // conversions below must add or drop that leading separator.
    EXPECT_TRUE(TUserList::InSemicolonList("li;wang;", "li"));
    EXPECT_TRUE(TUserList::InSemicolonList("li;wang;", "wang"));
    EXPECT_FALSE(TUserList::InSemicolonList("li;", "l"));
    EXPECT_FALSE(TUserList::InSemicolonList("lily;", "li"));
    // An empty name is not a member, even of an empty list.
    EXPECT_FALSE(TUserList::InSemicolonList("", ""));
    EXPECT_TRUE(TUserList::InCommaList(",admin,manager,", "manager"));
    EXPECT_FALSE(TUserList::InCommaList(",admin,", "adm"));
    EXPECT_EQ(TUserList::SemicolonToComma("li;wang;"), ",li,wang,");
    EXPECT_EQ(TUserList::CommaToSemicolon(",li,wang,"), "li;wang;");
    EXPECT_EQ(TUserList::CommaToSemicolon(""), "");
    EXPECT_EQ(TUserList::FirstName("li;wang;"), "li");
    EXPECT_EQ(TUserList::FirstName(""), "");
}

TEST(ActionRights, AButtonShowsOnlyForItsWholeWord)
{
    // The brackets are part of the match: a search for the bare word Edit would find it inside
    // [EditPrice] and show the wrong button.
    const TActionRights rights("[Insert][EditPrice]");
    EXPECT_TRUE(rights.Allows("Insert"));
    EXPECT_FALSE(rights.Allows("Edit"));
    EXPECT_FALSE(rights.Allows("Price"));
    EXPECT_TRUE(rights.Allows("")); // buttons without a word always show
    EXPECT_FALSE(TActionRights("[InsertDetail]").Allows("Insert"));
}

namespace {

// "text/parent" per node, for comparing shapes.
std::vector<std::string> shape(const std::vector<std::string>& names)
{
    // Each line is a node's full path, listed in the order Build made the nodes, so both a wrong
    // parent and a wrong order show up in the comparison.
    const auto nodes = TPathTree::Build(names);
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < nodes.size(); ++i)
        lines.push_back(TPathTree::PathOf(nodes, static_cast<int>(i)));
    return lines;
}

} // namespace

TEST(PathTree, LevelsAreSharedOnlyWithAMatchingLeadingPath)
{
    struct Case {
        std::vector<std::string> names;
        std::vector<std::string> paths;
    };
    // The third case keeps a top-level B apart from the B under A, and the fourth keeps AB apart
    // from B although it ends in the same letter. In the last case, empty names and empty levels
    // make no nodes, and the level " .x" becomes "x".
    for (const Case& c : std::vector<Case> {
             {{"A\\B\\C", "A\\B\\D", "B\\X"}, {"A", "A\\B", "A\\B\\C", "A\\B\\D", "B", "B\\X"}},
             {{"A", "A\\B"}, {"A", "A\\B"}},
             {{"A\\B", "B"}, {"A", "A\\B", "B"}},
             {{"B\\C", "AB\\C"}, {"B", "B\\C", "AB", "AB\\C"}},
             {{"A\\B\\C", "A\\D"}, {"A", "A\\B", "A\\B\\C", "A\\D"}},
             {{"", "\\\\", "A\\ .x\\\\C"}, {"A", "A\\x", "A\\x\\C"}},
         })
        EXPECT_EQ(shape(c.names), c.paths) << c.names.front();
    // The nodes come out as A, B, C, D, B, X with indexes 0 to 5, so index 1 is the B under A and
    // index 4 the top-level one, whose parent is -1.
    const auto nodes = TPathTree::Build({"A\\B\\C", "A\\B\\D", "B\\X"});
    EXPECT_EQ(nodes[3].Parent, 1); // D is C's sibling under B
    EXPECT_EQ(nodes[4].Parent, -1);
}

TEST(ListTexts, WhereConditionCarriesTheFixedConditionOnce)
{
    EXPECT_EQ(TListWhere::Build("", "", ""), " 1=1 ");
    // A fixed condition of blanks counts as none, so 1=1 gives the AND something to follow. The
    // quote in the value is doubled to stay inside the SQL string.
    EXPECT_EQ(TListWhere::Build("   ", "vType", "O'Brien"), " 1=1  AND vType='O''Brien'");
    // The link's condition is added only when both its field and its value are given.
    EXPECT_EQ(TListWhere::Build("iNo>5", "vType", ""), "iNo>5");
    EXPECT_EQ(TListWhere::Build("iNo>5", "", "x"), "iNo>5");
}

TEST(ListTexts, TheFourRecordLinks)
{
    struct Case {
        std::string link, expected;
    };
    // An empty extra parameter or dataset number leaves no stray ampersand behind, and without a
    // form name there is no link at all. A detail link has no Action, unlike the other three.
    for (const Case& c :
        std::vector<Case> {
            {TListLinks::NewLink("CustRecord", "", ""), "app://CustRecord?Action=INSERT"},
            {TListLinks::NewLink("CustRecord", "Param=1&ParamField=iCustomerNo", "7"),
                "app://CustRecord?Action=INSERT&Param=1&ParamField=iCustomerNo&ListDataset=7"},
            {TListLinks::EditLink("CustRecord", 12, "", "7"), "app://CustRecord?Action=EDIT&KeyField=12&ListDataset=7"},
            {TListLinks::EditLink("CustRecord", 12, "a=b", ""), "app://CustRecord?Action=EDIT&KeyField=12&a=b"},
            {TListLinks::DetailLink("CustRecord", 12, "a=b", "7"), "app://CustRecord?KeyField=12&a=b&ListDataset=7"},
            {TListLinks::DeleteLink("CustRecord", 12), "app://CustRecord?Action=DELETE&KeyField=12"},
            {TListLinks::NewLink("", "a=b", "7"), ""},
            {TListLinks::EditLink("", 1, "", ""), ""},
            {TListLinks::DetailLink("", 1, "", ""), ""},
            {TListLinks::DeleteLink("", 1), ""},
        })
        EXPECT_EQ(c.link, c.expected);
    EXPECT_EQ(TListLinks::DetailSQL("Cust_PhoneBook", "iContactNo", 3),
        " SELECT * FROM Cust_PhoneBook WHERE iContactNo = 3 Order by iRowNo ");
    // Empty keys are skipped, so the list never gets a doubled comma.
    EXPECT_EQ(TListLinks::JoinKeys({"1", "", "3"}), "1,3");
    EXPECT_EQ(TListLinks::JoinKeys({"", ""}), "");
}

TEST(BookmarkQueries, UserNamesAreQuotedAndPlaceholdersReplaced)
{
    // The SQL puts a semicolon before vAllowedUsers, so that even the first name stands between
    // two of them: "li;wang;" becomes ";li;wang;", and a search for ";li;" cannot hit part of a
    // longer name.
    EXPECT_EQ(TBookmarkQueries::VisibilitySQL(".st_CustRecord", "o'neil"),
        "select vFileName, vDescription from Sys_FileBase where vExt='.st_CustRecord' and (bShare=1 or "
        "vOwner='o''neil' or charindex(';o''neil;',';'+ vAllowedUsers)>0 ) order by vFileName ");
    // The code placeholder occurs twice because both places must be replaced, not only the first.
    EXPECT_EQ(TBookmarkQueries::ReplaceUserPlaceholders(
                  "a='[%用户代码%]' or b='[%用户名称%]' or c='[%用户代码%]'", "li", "李四"),
        "a='li' or b='李四' or c='li'");
    EXPECT_EQ(TBookmarkQueries::InsertSQL("2024.Q1", ".st_X", "li"),
        "insert into Sys_FileBase(vFileName, vExt,vOwner) values ('2024.Q1','.st_X','li')");
    // Equal names pass whatever their case. With different names the role text must contain A0,
    // which can stand anywhere since the codes are run together.
    EXPECT_TRUE(TBookmarkQueries::MayChange("LI", "li", "B1"));
    EXPECT_TRUE(TBookmarkQueries::MayChange("wang", "li", "B1A0"));
    EXPECT_FALSE(TBookmarkQueries::MayChange("wang", "li", "B1"));
    EXPECT_EQ(TBookmarkQueries::PopupMask(true), 5);
    EXPECT_TRUE(TBookmarkQueries::ItemShown(7, TBookmarkQueries::PopupMask(false)));
    EXPECT_FALSE(TBookmarkQueries::ItemShown(1, TBookmarkQueries::PopupMask(false)));
    EXPECT_TRUE(TBookmarkQueries::ItemShown(1, TBookmarkQueries::PopupMask(true)));
}

TEST(LookupPager, FilterQueryCountAndColumnWidths)
{
    TLookupPager pager(" select * from t ", "iNo");
    EXPECT_EQ(pager.Query(), " select * from t ");
    // The query is wrapped as a subquery instead of getting a where of its own, so it may already
    // contain one. The filter value is trimmed and its quote doubled.
    pager.SetFilter("vName", "  a'b ");
    EXPECT_EQ(pager.Query(), " Select * from ( select * from t ) f  Where vName like '%a''b%'");
    // The count is taken over the filtered query, so the page count fits the rows that are shown.
    EXPECT_EQ(
        pager.CountSQL(), " select Count(*) from ( Select * from ( select * from t ) f  Where vName like '%a''b%') a ");
    // A filter of blanks removes the earlier one and brings back the plain query.
    pager.SetFilter("vName", "   ");
    EXPECT_EQ(pager.Query(), " select * from t ");
    // Both widths fit 70 being set aside and the rest shared by one column fewer than there are:
    // (870 - 70) / (5 - 1) = 200.
    EXPECT_EQ(TLookupPager::DefaultWidth(870, 5), 200);
    EXPECT_EQ(TLookupPager::DefaultWidth(870, 1), 800); // one column: no division by zero
    // Without stored settings the fallback width is returned unchanged.
    EXPECT_EQ(TLookupPager::ColumnWidth(nullptr, "vName", 77), 77);
}

TEST(PickerLists, TwelveMonthsNewestFirstAcrossTheYear)
{
    // The given month counts as the first of the twelve, so the list that starts at March 2026
    // ends at April 2025.
    const auto months = TPickerLists::Months(tarvix::text::encodeDate(2026, 3, 5));
    ASSERT_EQ(months.size(), 12u);
    EXPECT_EQ(months.front(), "2026-03");
    EXPECT_EQ(months[2], "2026-01");
    EXPECT_EQ(months[3], "2025-12");
    EXPECT_EQ(months.back(), "2025-04");
}
