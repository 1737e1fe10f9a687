#pragma once

// The date ranges of the toolbar's period controls: the current period around today, and the
// period before or after a range, for the period words of the reports.

#include <QDate>
#include <QString>

struct TPeriodRange {
    QDate From;
    QDate To;

    friend bool operator==(const TPeriodRange&, const TPeriodRange&) = default;
};

class PeriodCalc {
public:
    // The words the period combo offers, in its order.
    static QStringList Words() { return {"按年", "按季", "按月", "按周", "按日"}; }

    // "按日" today; "按周" Monday to Sunday; "按月" and "按年月" the month; "按季" the quarter;
    // "按年" the year. Any other word counts as a month.
    static TPeriodRange Current(const QString& Period, const QDate& Today);
    // The period before the one From lies in (a day: the day before From).
    static TPeriodRange Previous(const QString& Period, const TPeriodRange& Range);
    static TPeriodRange Next(const QString& Period, const TPeriodRange& Range);

    // The first day of the quarter the date lies in, and the last.
    static QDate QuarterStart(const QDate& Date);
    static QDate QuarterEnd(const QDate& Date);

    // The three buttons: "上", "下" and "本" followed by the period word's last character.
    static QString PreviousCaption(const QString& Period) { return "上" + Period.right(1); }
    static QString NextCaption(const QString& Period) { return "下" + Period.right(1); }
    static QString CurrentCaption(const QString& Period) { return "本" + Period.right(1); }
};
