/*
 * Builds one typed data set, renders it with SnapshotJson and parses the text back to check it.
 * The result is an object of two lists, the field definitions first and then the rows, each row an
 * object keyed by field name. Parsing goes through ordered_json because the order of keys is part
 * of what is checked; plain json would sort them.
 */
#include "server/core/snapshot.h"

#include "platform/text/datetime.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

using namespace tarvix;
using remote::FieldType;
using remote::Value;

namespace {

// Each kind of cell as the snapshot renders it; bytes of every length modulo three.
TEST(SnapshotJson, CellsAndFieldDefinitions)
{
    remote::DataSet data(
        {{"iNo", FieldType::AutoInc, 0, true}, {"vName", FieldType::String, 50}, {"nAmount", FieldType::Currency},
            {"dDate", FieldType::DateTime}, {"bFlag", FieldType::Boolean}, {"img", FieldType::Blob}});
    const double when = text::encodeDateTime({2026, 3, 5, 8, 9, 10, 0});
    // The last number is milliseconds: 0 leaves no fraction in the text, 7 gives .007.
    const double withMs = text::encodeDateTime({2026, 3, 5, 8, 9, 10, 7});
    // Currency holds ten-thousandths: -12345 is read back as -1.2345.
    data.appendRow(
        {1, "O'Neil \"x\"", remote::Currency {-12345}, remote::DateTime::fromDays(when), true, remote::Bytes {}});
    data.appendRow(
        {2, Value(), remote::Currency {10000}, remote::DateTime::fromDays(withMs), false, remote::Bytes {'a'}});
    data.appendRow({3, "北京", Value(), Value(), Value(), remote::Bytes {'a', 'b'}});
    // Four bytes: abc fills one base64 group and 0xff alone becomes /w== after it.
    data.appendRow({4, "", Value(), Value(), Value(), remote::Bytes {'a', 'b', 'c', 0xff}});

    const auto json = nlohmann::ordered_json::parse(server::SnapshotJson(data));
    ASSERT_EQ(json.size(), 2u);
    EXPECT_EQ(json.begin().key(), "/dsfields");
    const auto& fields = json["/dsfields"];
    // A size of 0 is left out, while req appears because it is true.
    EXPECT_EQ(fields[0], (nlohmann::ordered_json {{"name", "iNo"}, {"type", "AutoInc"}, {"req", true}}));
    EXPECT_EQ(fields[1], (nlohmann::ordered_json {{"name", "vName"}, {"type", "String"}, {"size", 50}}));

    const auto& rows = json["/dsrows"];
    ASSERT_EQ(rows.size(), 4u);
    std::vector<std::string> order;
    for (auto it = rows[0].begin(); it != rows[0].end(); ++it)
        order.push_back(it.key());
    EXPECT_EQ(order, (std::vector<std::string> {"iNo", "vName", "nAmount", "dDate", "bFlag", "img"}));
    EXPECT_EQ(rows[0]["vName"], "O'Neil \"x\"");
    EXPECT_EQ(rows[0]["nAmount"], -1.2345);
    EXPECT_EQ(rows[0]["dDate"], "2026-03-05 08:09:10");
    EXPECT_EQ(rows[0]["bFlag"], true);
    EXPECT_EQ(rows[0]["img"], "");
    EXPECT_TRUE(rows[1]["vName"].is_null());
    EXPECT_EQ(rows[1]["dDate"], "2026-03-05 08:09:10.007");
    EXPECT_EQ(rows[1]["img"], "YQ==");
    EXPECT_EQ(rows[2]["vName"], "北京");
    EXPECT_EQ(rows[2]["img"], "YWI=");
    EXPECT_EQ(rows[3]["img"], "YWJj/w==");
}

} // namespace
