/*
 * Computes calendar periods by turning the period word into a Kind and expanding a date to the
 * whole period around it. Previous and Next move the start of the given range by one period and
 * expand again, so only From counts and To is ignored: with "按月", a range starting on 15 November
 * steps back to all of October.
 */
#include "plugins/report/cube/periodcalc.h"

namespace {

enum class Kind { Day, Week, Month, Quarter, Year };

Kind KindOf(const QString& Period)
{
    if (Period == "按日")
        return Kind::Day;
    if (Period == "按周")
        return Kind::Week;
    if (Period == "按季")
        return Kind::Quarter;
    if (Period == "按年")
        return Kind::Year;
    // "按月" and "按年月" have no test of their own and end here with the unknown words.
    return Kind::Month;
}

// Qt numbers the weekdays from Monday 1 to Sunday 7: Friday 2026-11-20 moves by 1 - 5 = -4 days to
// 16 November.
QDate Monday(const QDate& Date)
{
    return Date.addDays(1 - Date.dayOfWeek());
}
QDate MonthStart(const QDate& Date)
{
    return QDate(Date.year(), Date.month(), 1);
}

// The period that holds the date.
TPeriodRange Around(Kind K, const QDate& Date)
{
    switch (K) {
    case Kind::Day:
        return {Date, Date};
    case Kind::Week:
        return {Monday(Date), Monday(Date).addDays(6)};
    case Kind::Month:
        return {MonthStart(Date), MonthStart(Date).addMonths(1).addDays(-1)};
    case Kind::Quarter:
        return {PeriodCalc::QuarterStart(Date), PeriodCalc::QuarterEnd(Date)};
    case Kind::Year:
        return {QDate(Date.year(), 1, 1), QDate(Date.year(), 12, 31)};
    }
    return {Date, Date};
}

// The period Steps periods away from the one From lies in.
TPeriodRange Shifted(const QString& Period, const TPeriodRange& Range, int Steps)
{
    const Kind k = KindOf(Period);
    const QDate from = Range.From;
    switch (k) {
    case Kind::Day:
        return {from.addDays(Steps), from.addDays(Steps)};
    case Kind::Week:
        return Around(k, from.addDays(7 * Steps));
    case Kind::Month:
        return Around(k, MonthStart(from).addMonths(Steps));
    case Kind::Quarter:
        return Around(k, MonthStart(from).addMonths(3 * Steps));
    case Kind::Year:
        return Around(k, QDate(from.year() + Steps, 1, 1));
    }
    return Range;
}

} // namespace

QDate PeriodCalc::QuarterStart(const QDate& Date)
{
    // The integer division drops the month's place within its quarter: November gives 10 / 3 * 3 +
    // 1 = 10, so October.
    return QDate(Date.year(), (Date.month() - 1) / 3 * 3 + 1, 1);
}

QDate PeriodCalc::QuarterEnd(const QDate& Date)
{
    return QuarterStart(Date).addMonths(3).addDays(-1);
}

TPeriodRange PeriodCalc::Current(const QString& Period, const QDate& Today)
{
    return Around(KindOf(Period), Today);
}

TPeriodRange PeriodCalc::Previous(const QString& Period, const TPeriodRange& Range)
{
    return Shifted(Period, Range, -1);
}

TPeriodRange PeriodCalc::Next(const QString& Period, const TPeriodRange& Range)
{
    return Shifted(Period, Range, 1);
}
