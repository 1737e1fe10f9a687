// The product-type tree and the stored text of ticked types.

#include "zaru/forms/editors/producttypes.h"

#include <gtest/gtest.h>

namespace {

std::string shape(const std::vector<TProductTypes::Node>& nodes)
{
    std::string text;
    for (const auto& n : nodes)
        text += n.Text + "(" + std::to_string(n.Parent) + "," + std::to_string(n.RowNo) + ") ";
    return text;
}

TEST(ProductTypes, TreeOfGroupsAndTypes)
{
    EXPECT_EQ(shape(TProductTypes::Build({"G\\T1", "G\\T2"})), "G(-1,0) T1(0,1) T2(0,2) ");
    // A group configured itself may be ticked.
    EXPECT_EQ(shape(TProductTypes::Build({"G", "G\\T1"})), "G(-1,1) T1(0,2) ");
    // A later path reuses a node only with its whole leading path.
    EXPECT_EQ(shape(TProductTypes::Build({"A\\B", "B\\X"})), "A(-1,0) B(0,1) B(-1,0) X(2,2) ");
    EXPECT_EQ(
        shape(TProductTypes::Build({"G1\\T", "G2\\T", " .H\\\\K"})), "G1(-1,0) T(0,1) G2(-1,0) T(2,2) H(-1,0) K(4,3) ");
}

TEST(ProductTypes, StoredText)
{
    EXPECT_EQ(TProductTypes::Joined({"T1", "T2"}), "T1;T2;");
    EXPECT_EQ(TProductTypes::Joined({}), "");
    EXPECT_TRUE(TProductTypes::Ticked("T1;T2;", "T2"));
    EXPECT_TRUE(TProductTypes::Ticked("T1;T2", "T2"));
    EXPECT_FALSE(TProductTypes::Ticked("T12;", "T1"));
    EXPECT_FALSE(TProductTypes::Ticked("", "T1"));
}

} // namespace
