// The customer plug-in's decisions without a window or a server.

#include "platform/text/datetime.h"
#include "plugins/customer/rules/citychoice.h"
#include "plugins/customer/rules/contactsform.h"
#include "plugins/customer/rules/customerquota.h"
#include "plugins/customer/rules/recordform.h"
#include "plugins/customer/rules/recordlink.h"

#include <gtest/gtest.h>

namespace {

using tarvix::text::encodeDateTime;

// The same arithmetic seen from both callers: a transfer adds count records, the card adds one.
TEST(CustomerQuota, CardAndTransferAgainstTheLimit)
{
    const struct {
        std::int64_t limit, owned, count;
        bool allowed;
    } cases[] = {
        {10, 8, 3, false}, // transfer over the limit
        {10, 7, 3, true}, // exactly up to it
        {0, 1000, 50, true}, // no limit
        {5, 5, 1, false}, // the card: owning the limit already
        {5, 4, 1, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TCustomerQuota::MayReceive(c.limit, c.owned, c.count), c.allowed) << c.limit << "/" << c.owned;
        // For a single customer the two tests must agree: Owned + 1 <= Limit is the same condition
        // as Owned < Limit. With a limit of 5, owning 5 is refused and owning 4 is allowed by
        // both.
        if (c.count == 1) {
            EXPECT_EQ(TCustomerQuota::MayOwnOneMore(c.limit, c.owned), c.allowed);
        }
    }
}

// Two ways of keeping input out of the SQL: names are quoted and may hold anything, while keys and
// table names are checked and answer nothing when they do not fit.
TEST(CustomerQuota, StatementsQuoteNamesAndRefuseKeysThatAreNotKeys)
{
    EXPECT_EQ(
        TCustomerQuota::OwnedCustomerCountSQL("O'Neil"), "Select Count(*) from Cust_Customer Where vOwner='O''Neil'");
    EXPECT_NE(TCustomerQuota::MaxCustomerCountSQL("O'Neil").find("s.vUserName='O''Neil'"), std::string::npos);
    // The blank after the first comma is gone in the answer, so the list is rebuilt from the
    // integers, not copied.
    EXPECT_EQ(TCustomerQuota::ChosenCountSQL("Cust_Customer", "iCustomerNo", "3, 5,12"),
        "Select Count(*) from Cust_Customer Where iCustomerNo in (3,5,12)");
    EXPECT_FALSE(TCustomerQuota::ChosenCountSQL("Cust_Customer", "iCustomerNo", "3,5) or (1=1"));
    // A selecting statement is wrapped in the brackets as it came, its leading blank included.
    EXPECT_EQ(
        TCustomerQuota::ChosenCountSQL("Cust_Customer", "iCustomerNo", " Select iCustomerNo From (x) a where 1=1"),
        "Select Count(*) from Cust_Customer Where iCustomerNo in ( Select iCustomerNo From (x) a where 1=1)");
    EXPECT_FALSE(TCustomerQuota::ChosenCountSQL("Cust_Customer", "iCustomerNo", ""));
    EXPECT_FALSE(TCustomerQuota::ChosenCountSQL("Cust_Customer;drop", "iCustomerNo", "1"));
    // The quote is doubled inside both LIKE patterns, between the percent signs.
    EXPECT_EQ(TCustomerQuota::OwnerLookupSQL("O'Neil"),
        " SELECT vShortName 简称, vCustomerName 名称, vOwner 拥有者,iCustomerNo 编号 FROM Cust_Customer  Where "
        "vCustomerName like '%O''Neil%' OR vShortName like '%O''Neil%'");
}

// A node is a code and a name joined by a bar. With a parent, the parent's name becomes the
// province and the node's own name the city; without one, the node's name is the province and the
// city stays empty.
TEST(CityChoice, ProvincesAndCities)
{
    const struct {
        const char *node, *parent;
        bool hasParent;
        const char *province, *city;
    } cases[] = {
        {"11|北京", "", false, "北京", ""}, {"44|广东", "", false, "广东", ""},
        {"4401|广州", "44|广东", true, "广东", "广州"},
        {"4401|广州", "", false, "广州", ""}, // a longer code without a parent stays a province
    };
    for (const auto& c : cases) {
        const TCityChoice::TStored stored = TCityChoice::Split(c.node, c.parent, c.hasParent);
        // The code field keeps the whole node, "4401|广州", not the digits alone.
        EXPECT_EQ(stored.CityCode, c.node);
        EXPECT_EQ(stored.Province, c.province) << c.node;
        EXPECT_EQ(stored.City, c.city) << c.node;
    }
    // A city name of 60 characters is cut to 50.
    const std::string longName(60, 'x');
    EXPECT_EQ(TCityChoice::Split("4401|" + longName, "44|" + longName, true).City, std::string(50, 'x'));
}

TEST(CityChoice, WebAddresses)
{
    const std::pair<const char*, const char*> cases[] = {
        {"http://a.com/", "a.com"},
        {"HTTPS://a.com/", "HTTPS://a.com"},
        {"https://a.com", "https://a.com"},
        {"HTTP://a.com", "a.com"},
        {"a.com//", "a.com/"},
        {"", ""},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(TCityChoice::WebAddress(in), out) << in;
}

// A full link overrides both defaults, a link without Type and CustomerTable falls back to them,
// and a link without a usable number or table is refused.
TEST(PartyLink, TypeTableAndNumber)
{
    TPartyLink link = TPartyLink::Parse("Type=供应商&CustomerTable=Cust_Supplier&iCustomerNo=12&vCustomerName=甲");
    EXPECT_EQ(link.Type, "供应商");
    EXPECT_EQ(link.Table, "Cust_Supplier");
    EXPECT_EQ(link.CustomerNo, 12);
    EXPECT_TRUE(link.HasName);
    EXPECT_EQ(link.CustomerName, "甲");

    // KeyField=3 is a record's number and must not be taken for the party's, which is 0 here.
    link = TPartyLink::Parse("KeyField=3&iCustomerNo=0");
    EXPECT_EQ(link.Table, "Cust_Customer");
    EXPECT_FALSE(link.HasName);
    EXPECT_TRUE(link.Refused());
    EXPECT_EQ(link.Refusal(), "未指定客户！");

    // Values anyone can write into a link are refused as a link without a party.
    for (const char* params : {"iCustomerNo=abc", "iCustomerNo=", "iCustomerNo=1 or 1=1", "Action=INSERT",
             "CustomerTable=Cust_Customer where 1=1&iCustomerNo=3", "CustomerTable=a;b&iCustomerNo=3"})
        EXPECT_TRUE(TPartyLink::Parse(params).Refused()) << params;
}

// Today and later lie almost fifteen hours apart on one date, while yesterday is another date; the
// outcome hangs on the date, not on the time between them.
TEST(RecordRules, OnlyTheAuthorOnTheDayOfWriting)
{
    const TDateTime today = encodeDateTime({2026, 3, 5, 9, 0, 0});
    const TDateTime later = encodeDateTime({2026, 3, 5, 23, 59, 0});
    const TDateTime yesterday = encodeDateTime({2026, 3, 4, 18, 0, 0});
    EXPECT_EQ(TRecordRules::EditRefusal("manager", "sales", today, later), "不是本人的记录，不可以修改或删除！");
    EXPECT_EQ(TRecordRules::EditRefusal("sales", "sales", yesterday, later), "不是当日的记录，不可以修改或删除！");
    // Differing letter case is still the same author.
    EXPECT_EQ(TRecordRules::EditRefusal("SALES", "sales", today, later), std::nullopt);
}

TEST(RecordRules, MemoLengthInBytesOfTheSystemsText)
{
    // 2000 characters of two GB18030 bytes each reach exactly 4000, the most allowed. The same
    // string is 6000 bytes long in UTF-8, so a check on its size() would fail here.
    std::string chinese;
    for (int i = 0; i < 2000; ++i)
        chinese += "中";
    EXPECT_EQ(TRecordRules::MemoRefusal(chinese), std::nullopt);
    // One character more adds two bytes, and the message names the resulting 4002.
    EXPECT_EQ(TRecordRules::MemoRefusal(chinese + "文"), "内容共4002字符，已超过最大长度限制！");
    // ASCII takes one byte a character, so twice as many characters fit.
    EXPECT_EQ(TRecordRules::MemoRefusal(std::string(4000, 'a')), std::nullopt);
    EXPECT_EQ(TRecordRules::MemoRefusal(""), "内容未填写！");
}

// The list is only added to: picking a party puts its numbers in front and removes nothing.
TEST(RecordRules, PartyNumbersGoOnTopAndEarlierNumbersStay)
{
    std::vector<std::string> phones {"13700000001"}; // the contact's
    TRecordRules::AddPartyNumbers(phones, "010-62000001", "13900000001");
    EXPECT_EQ(phones, (std::vector<std::string> {"010-62000001", "13900000001", "13700000001"}));
    // Another party picked: its numbers above what the list held.
    TRecordRules::AddPartyNumbers(phones, "021-58000002", "");
    // The empty mobile adds no blank line, so one number goes on top and the three earlier ones
    // keep their order.
    EXPECT_EQ(phones, (std::vector<std::string> {"021-58000002", "010-62000001", "13900000001", "13700000001"}));
}

// The quote in a type and in a contact's name is doubled, so the literal does not end early.
TEST(RecordRules, StatementsQuoteNames)
{
    EXPECT_EQ(TRecordRules::ContactsSQL("客'户", 3),
        " SELECT vContact FROM Cust_Contacts WHERE vType='客''户' AND iCustomerNo = 3");
    EXPECT_NE(TRecordRules::ContactPhonesSQL(3, "O'Neil").find("vContact = 'O''Neil'"), std::string::npos);
}

TEST(RecordRules, TheReminder)
{
    const TDateTime when = encodeDateTime({2026, 3, 6, 9, 30, 0});
    // 57 is the record and 1 the party; two different numbers show that KeyField and iCustomerNo
    // are not swapped in the link.
    const TRecordRules::TReminder r = TRecordRules::Reminder("华天科技", "回访", "客户", "Cust_Customer", 57, 1, when);
    EXPECT_EQ(r.Title, "跟进记录");
    EXPECT_EQ(r.Text, "华天科技/回访");
    EXPECT_EQ(r.Link, "app://CustRecord?Type=客户&CustomerTable=Cust_Customer&KeyField=57&iCustomerNo=1");
    EXPECT_EQ(r.Time, when);
    EXPECT_EQ(TRecordRules::RemindDateTime("2026-03-06", "09:30"), "2026-03-06 09:30");
}

// The lines begin as one per kind in the order given. Stored numbers fill the line of their kind,
// and those that find none free are added below.
TEST(PhoneLines, EveryKindHasALineAndEveryStoredNumberIsShown)
{
    // Before anything is read there are already three empty lines, one to type into for each kind.
    TPhoneLines lines({"座机", "手机", "传真"});
    ASSERT_EQ(lines.Lines().size(), 3u);
    // A second mobile number and one of a kind deleted from the dictionary since.
    const std::vector<TPhoneLines::TLine> stored {
        {"手机", 7, "13700000001"}, {"座机", 8, "010-1"}, {"手机", 9, "13700000009"}, {"住宅", 10, "010-2"}};
    lines.Read(stored);
    // Writes each line as kind=key:number; key 0 marks a line with no stored row behind it.
    const auto shown = [&] {
        std::vector<std::string> texts;
        for (const TPhoneLines::TLine& line : lines.Lines())
            texts.push_back(line.Kind + "=" + std::to_string(line.Key) + ":" + line.Number);
        return texts;
    };
    // 7 and 8 go to their kinds' lines whatever order they were stored in. 9 finds the mobile line
    // taken and 10 has no line of its kind, so both follow at the end; the fax line stays empty.
    EXPECT_EQ(shown(),
        (std::vector<std::string> {
            "座机=8:010-1", "手机=7:13700000001", "传真=0:", "手机=9:13700000009", "住宅=10:010-2"}));

    // Another contact read next brings only its own numbers.
    lines.Read({{"传真", 11, "010-3"}});
    // The two added lines are gone as well, not just their numbers.
    EXPECT_EQ(shown(), (std::vector<std::string> {"座机=0:", "手机=0:", "传真=11:010-3"}));

    // Read again so that Clear has both filled and added lines to undo.
    lines.Read(stored);
    lines.Clear();
    EXPECT_EQ(shown(), (std::vector<std::string> {"座机=0:", "手机=0:", "传真=0:"}));
}

} // namespace
