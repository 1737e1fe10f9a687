#pragma once

// The value controls of the quick-search bar and the search editor: one for each value kind, of
// which only those of the chosen operator's kind show.

#include "zaru/core/zaru_global.h"
#include "zaru/forms/search/picklist.h"
#include "zaru/forms/search/searchvalue.h"

#include <cstdint>
#include <functional>

class QComboBox;
class QDateEdit;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QWidget;

class ZARU_EXPORT TSearchValueControls {
public:
    // Tells the owner of a control made after the constructor, to place and wire it.
    using TMade = std::function<void(QWidget*)>;

    // Made on Parent and named as the windows name them; the dates start today, the end at
    // 23:59:59. Without Made every control is made at once. With it the pick list and the date
    // controls wait until their kind shows or they are asked for: an editable combo and two date
    // editors cost a window about a millisecond to make, and most searches never show them.
    explicit TSearchValueControls(QWidget* Parent, TMade Made = {});

    QLineEdit* EditValueString;
    QLineEdit* EditValueNumber;
    QComboBox* ComboValueString();
    QDateEdit* DatePickerStart();
    QLabel* LabelDate();
    QDateTimeEdit* DatePickerEnd();

    // Shows the controls of a value kind and hides the others.
    void ShowKind(std::int32_t Kind);
    // The first value control showing (the start date of a range), or none.
    QWidget* Shown() const;
    // The pick list emptied and filled from its source, nothing picked.
    void FillPickList(const TPickList& Source);
    TSearchInput Input() const;
    void SetDatesToday();

private:
    void MakePickList();
    void MakeDates();
    void Placed(QWidget* Control);

    QWidget* FParent;
    TMade FMade;
    std::int32_t FKind = svkNone;
    QComboBox* FComboValueString = nullptr;
    QDateEdit* FDatePickerStart = nullptr;
    QLabel* FLabelDate = nullptr;
    QDateTimeEdit* FDatePickerEnd = nullptr;
};
