#pragma once

// The value controls of the quick-search bar and the search editor: one for each value kind, of
// which only those of the chosen operator's kind show.

#include "zaru/core/zaru_global.h"
#include "zaru/forms/search/picklist.h"
#include "zaru/forms/search/searchvalue.h"

#include <cstdint>

class QComboBox;
class QDateEdit;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QWidget;

class ZARU_EXPORT TSearchValueControls {
public:
    // Made on Parent and named as the windows name them; the dates start today, the end at
    // 23:59:59.
    explicit TSearchValueControls(QWidget* Parent);

    QLineEdit* EditValueString;
    QLineEdit* EditValueNumber;
    QComboBox* ComboValueString;
    QDateEdit* DatePickerStart;
    QLabel* LabelDate;
    QDateTimeEdit* DatePickerEnd;

    // Shows the controls of a value kind and hides the others.
    void ShowKind(std::int32_t Kind);
    // The pick list emptied and filled from its source, nothing picked.
    void FillPickList(const TPickList& Source);
    TSearchInput Input() const;
    void SetDatesToday();
};
