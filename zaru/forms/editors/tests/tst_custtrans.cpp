// The conversion statements and links, and the origin keys a link may carry.

#include "zaru/forms/editors/custtrans.h"

#include <gtest/gtest.h>

namespace {

TEST(CustTrans, Statements)
{
    EXPECT_EQ(TCustTrans::Link("Lead", "客户", 7, "MasterDataset_1"),
        "app://Lead?Action=INSERT&OriginType=客户&OriginNo=7&OriginDataset=MasterDataset_1");
    // The quote inside the caption must come out doubled in both halves, or it would end the SQL
    // literal early.
    EXPECT_EQ(TCustTrans::RepeatSQL("客户", 7, "线'索"),
        " Select 1 from Sys_CustomerTrans where (vCustomerType1='客户' and iCustomerNo1= 7 and "
        "vCustomerType2='线''索' )  or ( vCustomerType2='客户' and iCustomerNo2= 7 and vCustomerType1='线''索' ) ");
    EXPECT_EQ(TCustTrans::RecordSQL("否", "客户", 7, "线索", 9),
        " Insert into Sys_CustomerTrans (vCustomerType1, iCustomerNo1,vCustomerType2, iCustomerNo2, dDate)  values "
        "('客户',7,'线索',9, Getdate()) ");
    EXPECT_EQ(TCustTrans::RecordSQL("是", "客户", 7, "线索", 9), " EXEC SP_TransDataObjects '客户',7,'线索',9 ");
}

TEST(CustTrans, OriginKeys)
{
    EXPECT_EQ(TCustTrans::OriginKey("12"), 12);
    EXPECT_EQ(TCustTrans::OriginKey(" 12 "), 12);
    // "1.5" is a number but not a whole one, and 99999999999 exceeds the 32-bit maximum of
    // 2147483647. The SQL fragments begin with a digit, so this also shows that a valid prefix is
    // not enough.
    for (const char* bad : {"", "1 or 1=1", "1;drop table x", "abc", "1.5", "99999999999"})
        EXPECT_FALSE(TCustTrans::OriginKey(bad).has_value()) << bad;
}

} // namespace
