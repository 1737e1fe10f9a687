#pragma once

// A control on a report's toolbar: for a date field a period with its date range and buttons
// for the previous, next and current period; for another field one button per value, the chosen
// one in bold.

#include "plugins/report/cube/periodcalc.h"

#include <QFrame>

#include <functional>
#include <string>
#include <vector>

class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;

class TControlFrame : public QFrame {
    Q_OBJECT
public:
    static constexpr int kHeight = 30;

    explicit TControlFrame(QWidget* Parent = nullptr);

    // The field, up to ":".
    std::string Key;
    // The window's refresh, after the user changed the selection.
    std::function<void()> OnRefresh;

    // A date control starting on the period (its range set, nothing refreshed).
    void BuildDate(const QString& Caption, const QString& Period);
    // A value control: "全部", chosen, then one button per value.
    void BuildValues(const std::vector<std::string>& Values);
    bool IsDate() const { return FPeriod != nullptr; }

    // The period a user picks: the range becomes the current period and the summary refreshes.
    void ChoosePeriod(const QString& Period);
    void PreviousPeriod();
    void NextPeriod();
    void CurrentPeriod();
    TPeriodRange Range() const;
    // The value a user picks: it alone is bold, and the summary refreshes.
    void ChooseValue(const QString& Caption);
    QString ChosenValue() const;

    std::string Fragment() const;

    QLabel* Label = nullptr;
    QComboBox* FPeriod = nullptr;
    QDateEdit* FFrom = nullptr;
    QDateEdit* FTo = nullptr;
    QPushButton* FPrevious = nullptr;
    QPushButton* FNext = nullptr;
    QPushButton* FCurrent = nullptr;
    std::vector<QPushButton*> ValueButtons;

private:
    void SetPeriod(const QString& Period);
    void SetRange(const TPeriodRange& Range);
    void Refresh();
};
