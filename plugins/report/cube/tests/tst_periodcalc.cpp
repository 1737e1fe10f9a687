// The ranges of the period controls around a given today.

#include "plugins/report/cube/periodcalc.h"

#include <gtest/gtest.h>

namespace {

// Feeds a table of period words and days to the period calculator and compares the current,
// previous and next ranges it returns. Current starts from a day, while Previous and Next start
// from the range Current gave, so a wrong first result also spoils the checks after it. D keeps
// the table rows short.
QDate D(int y, int m, int d)
{
    return QDate(y, m, d);
}

} // namespace

TEST(PeriodCalc, CurrentPreviousAndNextPeriods)
{
    struct Case {
        const char* Period;
        QDate Today;
        TPeriodRange Current, Previous, Next;
    };
    // Both ends of a range are inclusive. The rows sit on edges: 29 February 2024, weeks, months
    // and quarters next to a year end, and a 31-day month followed by a shorter one.
    const Case cases[] = {
        {"按日", D(2024, 2, 29), {D(2024, 2, 29), D(2024, 2, 29)}, {D(2024, 2, 28), D(2024, 2, 28)},
            {D(2024, 3, 1), D(2024, 3, 1)}},
        // A Sunday belongs to the week of the Monday six days before.
        {"按周", D(2026, 11, 15), {D(2026, 11, 9), D(2026, 11, 15)}, {D(2026, 11, 2), D(2026, 11, 8)},
            {D(2026, 11, 16), D(2026, 11, 22)}},
        {"按周", D(2026, 1, 5), {D(2026, 1, 5), D(2026, 1, 11)}, {D(2025, 12, 29), D(2026, 1, 4)},
            {D(2026, 1, 12), D(2026, 1, 18)}},
        {"按月", D(2026, 1, 31), {D(2026, 1, 1), D(2026, 1, 31)}, {D(2025, 12, 1), D(2025, 12, 31)},
            {D(2026, 2, 1), D(2026, 2, 28)}},
        {"按年月", D(2024, 3, 31), {D(2024, 3, 1), D(2024, 3, 31)}, {D(2024, 2, 1), D(2024, 2, 29)},
            {D(2024, 4, 1), D(2024, 4, 30)}},
        {"按季", D(2026, 11, 15), {D(2026, 10, 1), D(2026, 12, 31)}, {D(2026, 7, 1), D(2026, 9, 30)},
            {D(2027, 1, 1), D(2027, 3, 31)}},
        {"按季", D(2026, 2, 10), {D(2026, 1, 1), D(2026, 3, 31)}, {D(2025, 10, 1), D(2025, 12, 31)},
            {D(2026, 4, 1), D(2026, 6, 30)}},
        {"按年", D(2024, 2, 29), {D(2024, 1, 1), D(2024, 12, 31)}, {D(2023, 1, 1), D(2023, 12, 31)},
            {D(2025, 1, 1), D(2025, 12, 31)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Period) + " " + c.Today.toString(Qt::ISODate).toStdString());
        const TPeriodRange current = PeriodCalc::Current(c.Period, c.Today);
        EXPECT_EQ(current, c.Current);
        EXPECT_EQ(PeriodCalc::Previous(c.Period, current), c.Previous);
        EXPECT_EQ(PeriodCalc::Next(c.Period, current), c.Next);
        // Stepping back and then forward must land on the same range: from March 2024, back to
        // 1-29 February and on to 1-31 March again.
        EXPECT_EQ(PeriodCalc::Next(c.Period, PeriodCalc::Previous(c.Period, current)), current);
    }
}

TEST(PeriodCalc, ButtonsNameThePeriod)
{
    EXPECT_EQ(PeriodCalc::PreviousCaption("按月"), "上月");
    EXPECT_EQ(PeriodCalc::NextCaption("按季"), "下季");
    EXPECT_EQ(PeriodCalc::CurrentCaption("按周"), "本周");
    // 按年月 is worded as a plain month, and it is not in the list of words below.
    EXPECT_EQ(PeriodCalc::CurrentCaption("按年月"), "本月");
    EXPECT_EQ(PeriodCalc::Words(), (QStringList {"按年", "按季", "按月", "按周", "按日"}));
}
