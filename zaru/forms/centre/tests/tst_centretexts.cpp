// What the centre composes without a server: the rights macro, conditions and key sets, every
// bulk statement, the links, the remembered layout, the related items' configuration and the
// action stream.

#include "platform/text/inifile.h"
#include "platform/text/streamstrings.h"
#include "zaru/forms/centre/centresettings.h"
#include "zaru/forms/centre/centresql.h"
#include "zaru/forms/centre/contactitem.h"
#include "zaru/forms/centre/dockabledbgridframe.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

const TCentreUser kSales {"sales", "B1", "0201", ""};

TEST(CentreSQL, RightsMacroAndTheKeysOfAllRecords)
{
    // The user's four values fill UserName, Group, DepartCode and ControlDepart in that order, so
    // swapping two of them would still compile and give the wrong rights.
    const std::string macro = TCentreSQL::RightsMacro("业务.客户中心", "Cust_Customer", {"li", "A0B1", "02", "02;03"});
    EXPECT_EQ(macro,
        "[$FunctionName=业务.客户中心\r\nTable=Cust_Customer\r\nUserName=li\r\nGroup=A0B1\r\nDepartCode=02\r\n"
        "ControlDepart=02;03$]");
    // The macro sits inside a derived table named a, so the condition can only narrow the rows the
    // macro lets through.
    EXPECT_EQ(TCentreSQL::AllKeys("iCustomerNo", "[$M$]", " 1=1 "), " Select iCustomerNo From ([$M$]) a where  1=1 ");
}

TEST(CentreSQL, TheLinkConditionIsQuotedUnlessItHoldsAQuoteAndAddedOnce)
{
    struct Case {
        std::string search, field, value, where;
    };
    // " 1=1 " replaces a search that is empty or only blanks, so " AND ..." can always follow. An
    // empty value drops the link condition even when a field is named. '上海' already holds quotes
    // and goes in as it is; 12 holds none and gets them.
    const Case cases[] = {
        {"", "", "", " 1=1 "},
        {"  ", "vOwner", "", " 1=1 "},
        {"", "vCity", "北京", " 1=1  AND vCity='北京'"},
        {"vKind='A'", "vCity", "'上海'", "vKind='A' AND vCity='上海'"},
        {"", "iCustomerNo", "12", " 1=1  AND iCustomerNo='12'"},
    };
    for (const Case& c : cases) {
        const std::string where = TCentreSQL::Where(c.search, c.field, c.value);
        EXPECT_EQ(where, c.where) << c.value;
        // Built from its parts every time, so a second refresh repeats nothing.
        EXPECT_EQ(TCentreSQL::Where(c.search, c.field, c.value), where);
    }
}

TEST(CentreSQL, TransferStatementsQuoteNamesAndUseTheKeyColumn)
{
    // charindex('A0','B1') is 0, so for this group the keys are narrowed to records that are the
    // user's own or shared. For the group A0 the same term is 1 and every given key passes. The
    // quote in o'neil is doubled so that it can't end the literal.
    const std::string condition = TCentreSQL::TransCondition("iNo", "1,2", "o'neil", "B1");
    EXPECT_EQ(condition, " Where iNo in (1,2) and (vOwner='o''neil' or bShare=1 or charindex('A0','B1')>0 )");
    // The old owner is selected from the table itself, so this insert has to run before the update
    // with the same condition; afterwards vValue would hold the new owner.
    EXPECT_EQ(TCentreSQL::TransAuditSQL("跟进记录", "Cust_Record", "iNo", "d'arcy", "o'neil", condition),
        " Insert into Sys_RecordEdit(vReceiptType, vTableName, vCheckField, iKeyvalue, vValue, vValueEdit, vEditor, "
        "dEditDate)  Select '跟进记录','Cust_Record', 'vOwner', iNo, vOwner,'d''arcy', 'o''neil',  Getdate() From "
        "Cust_Record "
            + condition);
    EXPECT_EQ(TCentreSQL::TransUpdateSQL("Cust_Record", "d'arcy", condition),
        " Update Cust_Record Set vOwner = 'd''arcy'" + condition);
}

TEST(CentreSQL, GrantsWriteTheListTheRightsFilterReads)
{
    // Overwriting takes one statement for all users. The trailing ";" adds no empty name, and
    // "a;b;" becomes ',a,b,' with a comma on both sides of each name, so a search for ',a,' can't
    // match part of a longer name.
    EXPECT_EQ(TCentreSQL::AssignSQL("Cust_Customer", "iCustomerNo", "1,2", "a;b;", false),
        std::vector<std::string> {" Update Cust_Customer Set vAllowedUsers = ',a,b,' Where iCustomerNo in (1,2 )"});
    // Appending makes a statement per user. An empty list first gets its opening comma, so ''
    // turns into ',' and then ',a,'. The charindex test passes over rows that already name the
    // user, which keeps a repeated grant from adding the name twice.
    const std::vector<std::string> append = TCentreSQL::AssignSQL("Cust_Customer", "iCustomerNo", "3", "a;o'k;", true);
    ASSERT_EQ(append.size(), 2u);
    EXPECT_EQ(append[1],
        " Update Cust_Customer Set vAllowedUsers = case when isnull(vAllowedUsers,'')='' then ',' else vAllowedUsers "
        "end + 'o''k,' Where iCustomerNo in (3 ) and charindex(',o''k,', isnull(vAllowedUsers,''))=0");
    // Nobody chosen means two different things: appending yields no statement, while overwriting
    // empties the list and so revokes every grant.
    EXPECT_TRUE(TCentreSQL::AssignSQL("Cust_Customer", "iCustomerNo", "3", "", true).empty());
    EXPECT_EQ(TCentreSQL::AssignSQL("Cust_Customer", "iCustomerNo", "3", "", false),
        std::vector<std::string> {" Update Cust_Customer Set vAllowedUsers = '' Where iCustomerNo in (3 )"});
}

TEST(CentreSQL, ShareAndShortMessageStatements)
{
    EXPECT_EQ(TCentreSQL::ShareSQL("Cust_Customer", "iCustomerNo", "1,2", true),
        " Update Cust_Customer Set bShare =  1  Where iCustomerNo in (1,2 )");
    EXPECT_EQ(TCentreSQL::ShareSQL("T", "k", "3", false), " Update T Set bShare =  0  Where k in (3 )");
    // True becomes -1 and false 0. The key statement travels as a string argument, so the quotes
    // around its 1 are doubled.
    EXPECT_EQ(
        TCentreSQL::SMSProcSQL("客户", "Cust_Customer", "it's", true, false, " Select k From (x) a where v='1' ", "li"),
        " Exec SP_SendSMS '客户','Cust_Customer','it''s',-1,0,' Select k From (x) a where v=''1'' ','li'");
    EXPECT_EQ(TCentreSQL::GuideMobilesSQL("Exec GetMobiles", "7", "o'neil"), "Exec GetMobiles 7,'o''neil'");

    struct Case {
        const char* name;
        const char* sex;
        const char* greeting;
    };
    // The sex alone decides the ending: without one the name stands by itself with no comma, and
    // with one the ending is added even to an empty name.
    for (const Case& c : {Case {"王明", "男", "王明先生，"}, Case {"陈丽", "女", "陈丽女士，"},
             Case {"华天", "", "华天"}, Case {"", "男", "先生，"}})
        EXPECT_EQ(TCentreSQL::SMSGreeting(c.name, c.sex), c.greeting);
}

TEST(CentreSQL, LinksAreExact)
{
    EXPECT_EQ(TCentreSQL::RecordLink("Customer", "Edit", 12, "List3"),
        "app://Customer?Action=Edit&KeyField=12&ListDataset=List3");
    // An empty list name leaves the ListDataset key out altogether, while an empty action keeps
    // its key with no value.
    EXPECT_EQ(TCentreSQL::RecordLink("Customer", "", 0, ""), "app://Customer?Action=&KeyField=0");
    EXPECT_EQ(TCentreSQL::WebDetailLink("客户", "http://crm", "cust.asp", "iCustomerNo", 7, "sales"),
        "app://Browser?Caption=客户#URL=http://crm\\cust.asp?iCustomerNo=7&Username=sales");
    // Each line break of the macro is written as ## in the link. ControlDepart is empty because
    // kSales has no value for it.
    EXPECT_EQ(TCentreSQL::ExportListLink(TCentreSQL::RightsMacro("F", "T", kSales), "vCity='北京'"),
        "app://XLSExport?SQLExport=Select * from ([$FunctionName=F##Table=T##UserName=sales##Group=B1##"
        "DepartCode=0201##ControlDepart=$]) a where vCity='北京'");
    EXPECT_EQ(TCentreSQL::ExportDetailLink("客户", 7), "app://ExecuteReport?ReportName=客户.明细&Paras=p1=7");
}

class CentreSettingsTest : public testing::Test {
protected:
    CentreSettingsTest()
    {
        // The process id keeps runs going on side by side out of each other's folder. The REDav
        // folder is not made here, so the first read meets a missing file.
        folder = std::filesystem::temp_directory_path() / ("centre_settings_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        file = folder / "REDav" / "setting.ini";
    }
    ~CentreSettingsTest() override { std::filesystem::remove_all(folder); }
    std::filesystem::path folder, file;
};

TEST_F(CentreSettingsTest, DefaultsThenWhatWasWrittenWithOtherSectionsKept)
{
    const TCentreSettings missing = TCentreSettings::Read(file, "CustomerIni", "ItemCustomer.ini");
    EXPECT_EQ(missing.Bottom, 240);
    EXPECT_EQ(missing.Left, 180);
    EXPECT_EQ(missing.PageSize, 20);
    EXPECT_EQ(missing.LastRelatedTab, "");

    std::filesystem::create_directories(file.parent_path());
    tarvix::text::IniFile before;
    before.writeString("BASIC", "DIALECT", "1");
    before.writeString("Dialect", "客户", "顾客");
    // REPORT_LEFT sits in CONST, where the centre's own sizes go too, so the write has to merge
    // key by key and not replace the section.
    before.writeString("CONST", "REPORT_LEFT", "200");
    before.saveToFile(file);

    TCentreSettings settings;
    settings.Bottom = 300;
    settings.Left = 150;
    settings.PageSize = 40;
    settings.LastRelatedTab = "跟进记录";
    settings.DetailWidths["联系人"] = 222;
    settings.Write(file, "CustomerIni", "ItemCustomer.ini");

    const TCentreSettings read = TCentreSettings::Read(file, "CustomerIni", "ItemCustomer.ini");
    EXPECT_EQ(read.Bottom, 300);
    EXPECT_EQ(read.Left, 150);
    EXPECT_EQ(read.PageSize, 40);
    EXPECT_EQ(read.LastRelatedTab, "跟进记录");
    EXPECT_EQ(TCentreSettings::DetailWidth(file, "CustomerIni", "联系人", 10), 222);
    // A tab with no stored width gets the caller's default, here 10.
    EXPECT_EQ(TCentreSettings::DetailWidth(file, "CustomerIni", "其他", 10), 10);
    // Another centre's keys stay apart.
    EXPECT_EQ(TCentreSettings::Read(file, "SupplierIni", "ItemSupplier.ini").Bottom, 240);

    const tarvix::text::IniFile after(file);
    EXPECT_EQ(after.readString("BASIC", "DIALECT", ""), "1");
    EXPECT_EQ(after.readString("Dialect", "客户", ""), "顾客");
    EXPECT_EQ(after.readString("CONST", "REPORT_LEFT", ""), "200");
}

// The items of a configuration text, registered as the list registers them (no user variables in
// these statements, so no services are asked).
std::unique_ptr<TContactItem> registered(const std::string& text, const std::string& section)
{
    tarvix::text::IniFile ini;
    ini.setText(text);
    auto item = std::make_unique<TContactItem>(nullptr, nullptr);
    item->Register(ini, "CustomerIni", section);
    return item;
}

std::vector<std::string> buttons(const TContactItem& item)
{
    std::vector<std::string> result;
    // The colon is there even when the caption is empty, so a custom button without one shows as
    // "X:".
    for (const auto& action : item.Actions())
        result.push_back(action->Name + ":" + action->Caption);
    return result;
}

TEST(ContactItem, ButtonsFollowPositionsAndKeyOrder)
{
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> buttons;
    };
    // The standard buttons come in the order insert, delete, edit, list, report whatever the order
    // of their keys. With Order=1, x lands between insert and edit. A custom button without an
    // order goes in front, and a key repeated in other letter case makes no second button.
    const Case cases[] = {
        {"ReportThenInsert", "[T]\nReportAction=r\nInsertAction=i\n", {"INSERT:新增", "REPORT:报表"}},
        {"AllStandard", "[T]\nDeleteAction=d\nListAction=l\nEditAction=e\nInsertAction=i\nReportAction=r\n",
            {"INSERT:新增", "DELETE:删除", "EDIT:修改", "LIST:列表", "REPORT:报表"}},
        {"CustomAtItsPosition", "[T]\nInsertAction=i\nEditAction=e\nx.Action.Name=1\nx.Action.Order=1\n",
            {"INSERT:新增", "X:", "EDIT:修改"}},
        {"CustomWithoutOrderFirst", "[T]\nInsertAction=i\nMine.ACTION.name=\nMine.Action.Caption=我的\n",
            {"MINE:我的", "INSERT:新增"}},
        {"KeyTwiceOneButton", "[T]\nInsertAction=i\nINSERTACTION=j\n", {"INSERT:新增"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(buttons(*registered(c.text, "T")), c.buttons) << c.name;
}

TEST(ContactItem, ActionsCarryTheirSettings)
{
    const std::unique_ptr<TContactItem> made
        = registered("[T]\nEditAction=app://E?k=[KeyField]\nx.Action.Name=1\nx.Action.Order=2\n"
                     "y.Action.Name=1\ny.Action.Caption=Y\ny.Action.ImageIndex=6\ny.Action.NeedData=1\n"
                     "y.Action.Applink=app://Y\nCommand=select 1\nKinds=客户\nKeyField=iNo\n",
            "T");
    TContactItem& item = *made;
    // The lookup ignores letter case, so "edit" finds the action named EDIT.
    const TContactItemAction* edit = item.ActionByName("edit");
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->AppLink, "app://E?k=[KeyField]");
    EXPECT_EQ(edit->ImageIndex, 2);
    EXPECT_EQ(edit->Order, 1);
    // Edit needs a current row without any setting for it, while a custom action needs one only
    // with NeedData=1, as x and y show.
    EXPECT_TRUE(edit->NeedData);
    const TContactItemAction* x = item.ActionByName("X");
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->Caption, "");
    EXPECT_EQ(x->ImageIndex, 0);
    EXPECT_EQ(x->Order, 2);
    EXPECT_FALSE(x->NeedData);
    const TContactItemAction* y = item.ActionByName("y");
    ASSERT_NE(y, nullptr);
    EXPECT_EQ(y->Order, 100);
    EXPECT_EQ(y->ImageIndex, 6);
    EXPECT_TRUE(y->NeedData);
    EXPECT_EQ(y->AppLink, "app://Y");
    EXPECT_EQ(item.Command, "select 1");
    EXPECT_EQ(item.Kinds, "客户");
    EXPECT_EQ(item.KeyField, "iNo");
    EXPECT_EQ(item.ContactName(), "T");
    EXPECT_TRUE(item.Active());
}

TEST(ContactItem, TheActionStreamRoundTrips)
{
    TContactItemAction action;
    action.Name = "ignored";
    action.AppLink = "app://CustRecord?KeyField=[KeyField]";
    action.Caption = "全部跟进";
    action.ImageIndex = -3;
    action.Order = 100;
    action.NeedData = true;
    TStream stream;
    action.SaveToStream(stream);
    // Two strings (length and GB18030 bytes), two whole numbers and a byte.
    EXPECT_EQ(stream.size(), 4 + action.AppLink.size() + 4 + 8 + 4 + 4 + 1);
    stream.seek(0);
    TContactItemAction read;
    read.LoadFromStream(stream);
    EXPECT_EQ(read.Name, "");
    EXPECT_EQ(read.AppLink, action.AppLink);
    EXPECT_EQ(read.Caption, action.Caption);
    EXPECT_EQ(read.ImageIndex, -3);
    EXPECT_EQ(read.Order, 100);
    EXPECT_TRUE(read.NeedData);
    EXPECT_EQ(stream.remaining(), 0u);
}

TEST(ContactItem, KindsDecideForWhichRecordsATabShows)
{
    struct Case {
        const char* kinds;
        const char* receiptType;
        bool allowed;
    };
    // Kinds hold one name to a line, and letter case is ignored. No kinds allow the record type
    // whatever it is, but once there are kinds an empty record type matches none.
    const Case cases[] = {{"", "客户", true}, {"客户", "客户", true}, {"供应商", "客户", false},
        {"客户\r\n供应商", "供应商", true}, {"supplier", "SUPPLIER", true}, {"客户", "", false}};
    for (const Case& c : cases)
        EXPECT_EQ(TContactItem::KindsAllow(c.kinds, c.receiptType), c.allowed) << c.kinds << "/" << c.receiptType;
}

TEST(ContactItem, DetailStatementTakesTheKeyAndParametersUnquoted)
{
    // [keyfield] takes the key although its case differs, and the parameters go in bare:
    // "iCustomerNo=5" turns [iCustomerNo] into 5. Quotes, where a statement needs them, have to
    // stand in the statement itself.
    EXPECT_EQ(TDockableDBGridFrame::ReplaceParams(
                  "select * from P where iContactNo=[keyfield] and c=[iCustomerNo] and [MainDataset] <> ''",
                  "MainDataset=List1;iCustomerNo=5", "0"),
        "select * from P where iContactNo=0 and c=5 and List1 <> ''");
}

} // namespace
