#pragma once

// The one-line search bar above the grid of the list, list-edit and centre windows: field list,
// operator list and the value control of the operator's kind, wired to a TQuickSearchModel.
// Only one value control (or the two date pickers with "到") shows at a time, the search button
// right after it. Enter in a value control presses the search button.

#include "zaru/core/zaru_global.h"
#include "zaru/forms/search/quicksearchmodel.h"
#include "zaru/forms/search/searchvaluecontrols.h"

#include <QWidget>

#include <optional>
#include <string>

class QComboBox;
class QDateEdit;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QToolButton;

class ZARU_EXPORT TQuickSearchBar : public QWidget {
    Q_OBJECT

public:
    explicit TQuickSearchBar(TQuickSearchVariant Variant, QWidget* Parent = nullptr);

    TQuickSearchModel& Model() { return FModel; }
    const TQuickSearchModel& Model() const { return FModel; }

    // Fills the field list once the first page has arrived (the detail dataset only for the list
    // window's detail search) and selects the SearchKind item; the first value control then gets
    // the focus.
    void PrepareFields(TDataSet* ListDataSet, TDataSet* DetailDataSet, const std::string& SearchKind);
    bool Prepared() const { return FModel.Prepared(); }
    // The field change, the operator change: the lists and value controls follow the model.
    void ComboBoxSearchFieldChange();
    void ComboBoxOpTypeChange();
    // Selects the field of a caption (the first when none matches), leaving the operators.
    void SelectField(const std::string& Caption);

    TSearchInput Input() const;
    // The condition; raises ESearchValueError for a number that is none.
    std::string GetItemSQL() const { return FModel.GetItemSQL(Input()); }
    // The condition; for a number that is none the user is told why (a box titled "错误提示") and
    // there is none.
    std::optional<std::string> ItemSQLOrWarn() const;
    // Empties the text and number edits.
    void ClearValues();
    void SetDatesToday();

    QComboBox* ComboBoxSearchField;
    QComboBox* ComboBoxOpType;
    QLineEdit* EditValueString;
    QLineEdit* EditValueNumber;
    // Made when their kind first shows or when asked for here.
    QComboBox* ComboValueString() { return FValues.ComboValueString(); }
    QDateEdit* DatePickerStart() { return FValues.DatePickerStart(); }
    QLabel* LabelDate() { return FValues.LabelDate(); }
    QDateTimeEdit* DatePickerEnd() { return FValues.DatePickerEnd(); }
    // The value control showing, or none.
    QWidget* ShownValueControl() const { return FValues.Shown(); }
    QToolButton* SpeedButtonSearch;
    // Hidden unless WhoShown; the centre places it after the search button for its derived windows.
    QToolButton* SpeedButtonWho;
    bool WhoShown = false;
    // The picture at the end of the bar (list window).
    QLabel* ImgSmart;

signals:
    // The search button was pressed (or Enter in a value control).
    void searchRequested();

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void ComboValueStringCloseUp(int Index);
    void PlaceValueControl(QWidget* Control);
    void ChainTabs();

    TQuickSearchModel FModel;
    TSearchValueControls FValues;
};
