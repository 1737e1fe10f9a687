#include "database/dbfunctions.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

using namespace tarvix::database;

namespace {

struct IntersectCase {
    const char* a;
    const char* b;
    int expected;
};

TEST(DbFunctions, IntersectStrComparesAlignedCodes)
{
    const IntersectCase cases[] = {
        {"A0B1", "C2B1", 1}, // one shared code
        {"C2B1", "A0B1", 1}, // either order
        {"A0B1", "B1A0", 2},
        {"A0B1", "0B", 0}, // "0B" straddles two codes
        {"0B", "A0B1", 0},
        {"A0B1", "XA0B", 0}, // A0 only at an odd position of the other list
        {"a0", "A0", 1}, // letter case ignored
        {"A0;B1", "B1", 1}, // role lists joined by ';'
        {"", "A0", 0},
        {"A0", "", 0},
        {"A0B", "B", 0}, // trailing half code ignored
        {"A0A0", "A0", 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(intersectStr(c.a, c.b), c.expected) << c.a << " / " << c.b;
}

struct DepCase {
    const char* ownerDepart;
    const char* controlDepart;
    int expected;
};

TEST(DbFunctions, DepControlMatchesManagedDepartmentsAndBelow)
{
    const DepCase cases[] = {
        {"02", "02", 1},
        {"0201", "02", 1}, // sub-department
        {"02", "0201", 0}, // parent is not managed by managing a child
        {"0301", "01;02;03", 1},
        {"04", "01;02;03", 0},
        {"0201", " 02 ", 1}, // blanks around codes
        {"", "02", 0}, // owner without department
        {"02", "", 0},
        {"02", ";;", 0}, // empty codes manage nothing
        {"ab01", "AB", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(depControl(c.ownerDepart, c.controlDepart), c.expected) << c.ownerDepart << " / " << c.controlDepart;
}

struct PeriodCase {
    const char* date;
    const char* period;
    const char* expected;
};

TEST(DbFunctions, GroupDateNamesPeriods)
{
    const PeriodCase cases[] = {
        {"2026-03-05", "按日", "2026-03-05"},
        {"2026-03-05 23:59:59", "按日", "2026-03-05"},
        {"2026-03-05T08:00:00", "按年月", "2026-03"},
        {"2026-03-05", "按月", "03"},
        {"2026-03-31", "按季", "2026-Q1"},
        {"2026-04-01", "按季", "2026-Q2"},
        {"2026-12-31", "按年", "2026"},
        {"2026-03-05", "按周", "2026-W10"},
        {"2024-12-30", "按周", "2025-W01"}, // Monday of the first ISO week of 2025
        {"2021-01-03", "按周", "2020-W53"}, // Sunday still in the last week of 2020
        {"2024-02-29", "按日", "2024-02-29"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(groupDate(c.date, c.period), c.expected) << c.date << " " << c.period;
}

TEST(DbFunctions, GroupDateTextOrderIsTimeOrder)
{
    const char* dates[]
        = {"2024-12-28", "2024-12-30", "2025-01-05", "2025-02-01", "2025-04-01", "2025-12-31", "2026-01-01"};
    for (const char* period : {"按日", "按周", "按年月", "按季", "按年"})
        for (std::size_t i = 1; i < std::size(dates); ++i)
            EXPECT_LE(groupDate(dates[i - 1], period), groupDate(dates[i], period))
                << period << " " << dates[i - 1] << " " << dates[i];
}

TEST(DbFunctions, GroupDateRefusesBadInput)
{
    const PeriodCase cases[] = {
        {"2026-03-05", "按旬", nullptr},
        {"2026-3-5", "按日", nullptr},
        {"2026-02-30", "按日", nullptr},
        {"yesterday", "按年", nullptr},
        {"", "按年", nullptr},
    };
    for (const auto& c : cases)
        EXPECT_THROW(groupDate(c.date, c.period), std::invalid_argument) << c.date << " " << c.period;
}

} // namespace
