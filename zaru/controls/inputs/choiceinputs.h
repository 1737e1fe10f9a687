#pragma once

// Choice inputs of the record editors: the combo box, the check box, the radio button, the check
// list and the multi-column drop-down.

#include "zaru/core/zaru_global.h"

#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QRadioButton>

#include <functional>
#include <string>
#include <vector>

// A drop-down list (pick an item only) or a drop-down (an edit with a list). OnChange fires when
// the user changes the text and when a binding reads a value into it.
class ZARU_EXPORT TFieldComboBox : public QComboBox {
    Q_OBJECT

public:
    enum TStyle { csDropDown, csDropDownList };
    explicit TFieldComboBox(QWidget* Parent = nullptr);

    TStyle Style() const { return isEditable() ? csDropDown : csDropDownList; }
    void SetStyle(TStyle Style);
    std::function<void(TFieldComboBox*)> OnChange;
    void Change();
};

class ZARU_EXPORT TFieldCheckBox : public QCheckBox {
    Q_OBJECT

public:
    explicit TFieldCheckBox(QWidget* Parent = nullptr);
    explicit TFieldCheckBox(const QString& Caption, QWidget* Parent = nullptr);
};

class ZARU_EXPORT TFieldRadioButton : public QRadioButton {
    Q_OBJECT

public:
    explicit TFieldRadioButton(QWidget* Parent = nullptr);
    explicit TFieldRadioButton(const QString& Caption, QWidget* Parent = nullptr);
};

// Items with check boxes.
class ZARU_EXPORT TCheckListBox : public QListWidget {
    Q_OBJECT

public:
    explicit TCheckListBox(QWidget* Parent = nullptr);

    // Replaces the items, none ticked.
    void SetItems(const QStringList& Texts);
    bool ItemChecked(int Index) const;
    void SetItemChecked(int Index, bool Checked);
    // The texts of the ticked items, in item order.
    QStringList CheckedTexts() const;
};

// A drop-down whose items are rows of several columns; the first column is the item's text.
class ZARU_EXPORT TMultiColumnComboBox : public QComboBox {
    Q_OBJECT

public:
    explicit TMultiColumnComboBox(QWidget* Parent = nullptr);

    void ClearRows();
    void AddRow(const std::vector<std::string>& Columns);
    // The column texts of a row.
    std::vector<std::string> Row(int Index) const;
};
