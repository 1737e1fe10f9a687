#pragma once

// The date and time member of the interfaced field editors ("DTP_" + name): a date-time edit that
// can be empty, with a calendar offering "今天" and "清除".

#include "platform/text/datetime.h"
#include "zaru/forms/fieldeditors/editinterface.h"

#include <QCalendarWidget>

class QDateTimeEdit;
class QPushButton;

// The calendar of the editor's drop-down, with a row of its two buttons below the month.
class ZARU_EXPORT TDateEditCalendar : public QCalendarWidget {
    Q_OBJECT

public:
    explicit TDateEditCalendar(QWidget* Parent = nullptr);

    QPushButton* TodayButton;
    QPushButton* ClearButton;

signals:
    void todayClicked();
    void clearClicked();
};

class ZARU_EXPORT TInterfacedDateTimeEdit : public TEditInterface {
public:
    TInterfacedDateTimeEdit(const std::string& HintText, QWidget* Parent);

    QLabel* GetLabel() override { return FLabel; }
    QWidget* GetControl() override;
    // Empty clears the edit; a value that cannot be read leaves it as it is.
    void SetValue(const std::string& Text) override;
    void SetEditorName(const std::string& Name) override;
    void SetEditorEnabled(bool Enabled) override;
    void SetFocus() override;
    // Empty when the edit is; else the value in the editor's format.
    std::string GetValue() override;

    // A time editor takes a time of day on today's date; a date editor a date.
    void SetTimeKind(bool TimeKind);
    bool IsTimeKind() const { return FTimeKind; }
    // The display format in the platform's letters ("yyyy-mm-dd", "hh:nn", "YYYY-MM", ...).
    void SetEditorFormat(const std::string& Format);
    bool IsEmpty() const;
    QDateTimeEdit* DateTimeEdit() const { return FEdit; }
    TDateEditCalendar* Calendar() const { return FCalendar; }

private:
    void Show(tarvix::text::DateTime Value);
    void Clear();
    void UpdateDisplayFormat();

    QLabel* FLabel;
    QDateTimeEdit* FEdit;
    TDateEditCalendar* FCalendar;
    bool FTimeKind = false;
    // Without a format, whether the value shown has a time of day worth keeping.
    bool FShowsTime = false;
};

// The display format of a date-time edit for a format in the platform's letters.
ZARU_EXPORT QString QtDateTimeFormat(const std::string& Format);
