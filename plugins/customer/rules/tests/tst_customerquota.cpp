// The quota statements as the server answers them, over the demo roles and users.

#include "plugins/customer/rules/customerquota.h"
#include "zaru/core/tests/serversession.h"

namespace {

class CustomerQuotaTest : public ServerTest {
protected:
    // Role IDs are run together in one string: "B0C1" gives the user both B0 and C1.
    void roles(const std::string& user, const std::string& groups)
    {
        server_.exec("update Sys_SystemUser set vGroup = '" + groups + "' where vUserName = '" + user + "'");
    }
    // The count is text, not a number, so that a case can also write NULL.
    void limit(const std::string& group, const char* count)
    {
        server_.exec("update Sys_Group set iCustCount = " + std::string(count) + " where vGroupID = '" + group + "'");
    }
};

TEST_F(CustomerQuotaTest, TheLargestLimitOfTheUsersRoles)
{
    server_.exec("insert into Sys_Group (vGroupID, vGroupName, iCustCount) values ('C1', '渠道', 50)");
    const struct {
        const char* groups;
        const char *b0, *b1;
        std::int64_t limit;
    } cases[] = {
        {"B0C1", "0", "20", 50}, // 0 and 50
        {"B1C1", "0", "20", 50}, // 20 and 50
        {"B0B1", "0", "0", 0}, // 0 and 0: no limit
        {"B0B1", "NULL", "NULL", 0}, // empty limits
    };
    // B0 and B1 are rewritten in each round, while C1 keeps its 50 throughout; a case therefore
    // depends on nothing the round before it left.
    for (const auto& c : cases) {
        limit("B0", c.b0);
        limit("B1", c.b1);
        roles("sales", c.groups);
        EXPECT_EQ(TCustomerQuota::MaxCustomerCount(connection_, "sales"), c.limit) << c.groups;
    }
    // A name without a user reads 0, the same value as no limit. The second name must stay one
    // quoted literal; if its quotes ended the literal, the condition would match existing users
    // and their limits.
    EXPECT_EQ(TCustomerQuota::MaxCustomerCount(connection_, "nobody"), 0);
    EXPECT_EQ(TCustomerQuota::MaxCustomerCount(connection_, "x' or '1'='1"), 0);
}

TEST_F(CustomerQuotaTest, TransfersCountTheChosenRecords)
{
    limit("B1", "10");
    // Everything goes to admin first, so that sales owns just the eight customers inserted below.
    server_.exec("update Cust_Customer set vOwner = 'admin'");
    for (int i = 0; i < 8; ++i)
        server_.exec(
            "insert into Cust_Customer (vCustomerName, vOwner) values ('客户" + std::to_string(i) + "', 'sales')");
    EXPECT_EQ(TCustomerQuota::OwnedCustomerCount(connection_, "sales"), 8);
    // 8 owned and 3 chosen make 11, one over the limit of 10.
    EXPECT_FALSE(TCustomerQuota::CheckCanTrans(connection_, "sales", "Cust_Customer", "iCustomerNo", "1,2,3"));
    // One customer fewer leaves 7, and 7 + 3 = 10 just fits.
    server_.exec("update Cust_Customer set vOwner = 'admin' where vCustomerName = '客户0'");
    EXPECT_TRUE(TCustomerQuota::CheckCanTrans(connection_, "sales", "Cust_Customer", "iCustomerNo", "1,2,3"));
    // Keys that name no record count nothing; keys that are no keys are refused.
    EXPECT_TRUE(TCustomerQuota::CheckCanTrans(connection_, "sales", "Cust_Customer", "iCustomerNo", "1,2,3,999"));
    EXPECT_FALSE(TCustomerQuota::CheckCanTrans(connection_, "sales", "Cust_Customer", "iCustomerNo", "1) or (1=1"));
    // Without a limit nothing is counted.
    EXPECT_TRUE(TCustomerQuota::CheckCanTrans(connection_, "manager", "Cust_Customer", "iCustomerNo", "1,2,3,4"));
}

TEST_F(CustomerQuotaTest, AnyoneAsksWhoOwnsACustomer)
{
    login("sales", "sales");
    const auto rows = connection_->OpenQuery(TCustomerQuota::OwnerLookupSQL("南方"));
    // The customer belongs to manager, yet the lookup made as sales finds it.
    ASSERT_EQ(rows->recordCount(), 1);
    EXPECT_EQ(rows->fieldByName("拥有者").asString(), "manager");
    EXPECT_EQ(connection_->OpenQuery(TCustomerQuota::OwnerLookupSQL("x' or '1'='1"))->recordCount(), 0);
}

} // namespace
