#pragma once

// The text, choice, memo, lookup and number members of the interfaced field editors. Each places a
// label ("LB_" + name) and its control on the parent it is given; the hint becomes the control's
// grey empty text.

#include "zaru/forms/fieldeditors/editinterface.h"

#include <string>
#include <vector>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;

// A one-line text ("EDT_" + name); its control type is always "描述".
class ZARU_EXPORT TInterfacedEditor : public TEditInterface {
public:
    TInterfacedEditor(const std::string& HintText, QWidget* Parent);

    void SetFieldSize(std::int32_t Size) override;
    QLabel* GetLabel() override { return FLabel; }
    QWidget* GetControl() override;
    void SetValue(const std::string& Text) override;
    void SetEditorName(const std::string& Name) override;
    void SetEditorEnabled(bool Enabled) override;
    void SetFocus() override;
    std::string GetValue() override;
    std::string GetControlType() override { return "描述"; }

    QLineEdit* Edit() const { return FEdit; }

protected:
    TInterfacedEditor(const char* ClassName, const std::string& HintText, QWidget* Parent);

    QLabel* FLabel;
    QLineEdit* FEdit;
};

// A choice among items ("COMBO_" + name): in drop-down-list style only an item can be chosen.
class ZARU_EXPORT TInterfacedCombobox : public TEditInterface {
public:
    TInterfacedCombobox(const std::string& HintText, QWidget* Parent);

    void SetFieldSize(std::int32_t Size) override;
    QLabel* GetLabel() override { return FLabel; }
    QWidget* GetControl() override;
    // Drop-down list: the item equal to Text, or no item when none is; else the text itself.
    void SetValue(const std::string& Text) override;
    void SetEditorName(const std::string& Name) override;
    void SetEditorEnabled(bool Enabled) override;
    void SetFocus() override;
    std::string GetValue() override;

    void SetDropDownList(bool DropDownList);
    bool IsDropDownList() const;
    void SetItems(const std::vector<std::string>& Items);
    std::vector<std::string> Items() const;
    QComboBox* ComboBox() const { return FCombo; }

protected:
    TInterfacedCombobox(const char* ClassName, const std::string& HintText, QWidget* Parent);

    QLabel* FLabel;
    QComboBox* FCombo;
    std::string FHintText;
};

// Several lines of text ("EDT_" + name), without a hint.
class ZARU_EXPORT TInterfacedMemo : public TEditInterface {
public:
    TInterfacedMemo(const std::string& HintText, QWidget* Parent);

    void SetFieldSize(std::int32_t Size) override;
    QLabel* GetLabel() override { return FLabel; }
    QWidget* GetControl() override;
    void SetValue(const std::string& Text) override;
    void SetEditorName(const std::string& Name) override;
    void SetEditorEnabled(bool Enabled) override;
    void SetFocus() override;
    std::string GetValue() override;

    // The grey text shown while the memo is empty (an editor for a word nobody answers says so).
    void SetGreyText(const std::string& Text);
    QPlainTextEdit* Memo() const { return FMemo; }

private:
    QLabel* FLabel;
    QPlainTextEdit* FMemo;
    int FMaxLength = 0;
};

// A text with a lookup button ("ButtonEdit_" + name): the button picks a row of the lookup table
// and shows its lookup field's value. Read-only editors take values through the lookup alone.
class ZARU_EXPORT TInterfacedButtonEdit : public TInterfacedEditor {
public:
    TInterfacedButtonEdit(const std::string& HintText, QWidget* Parent);

    void SetEditorName(const std::string& Name) override;
    std::string GetControlType() override { return TEditInterface::GetControlType(); }
    std::string GetValueChoices() override { return FChoices; }
    std::string GetVMatchDictionary() override { return FLookupTable; }
    std::string GetIDField() override { return FLookupField; }

    // Its dictionary choices text: the table and the lookup field.
    void SetChoices(const std::string& Choices);
    void SetReadOnly(bool ReadOnly);
    const std::string& LookupTable() const { return FLookupTable; }
    const std::string& LookupField() const { return FLookupField; }
    // The lookup dialog over the table; nothing before a connection is set.
    void ButtonClick();

private:
    std::string FChoices;
    std::string FLookupTable;
    std::string FLookupField;
};

// A number ("NumEdit_" + name) typed with the digits and "."; what is no number shows "0".
class ZARU_EXPORT TInterfacedNumbericEdit : public TInterfacedEditor {
public:
    TInterfacedNumbericEdit(const std::string& HintText, QWidget* Parent);

    // The size is kept for the checks; the edit is not limited by it.
    void SetFieldSize(std::int32_t Size) override { TEditInterface::SetFieldSize(Size); }
    void SetValue(const std::string& Text) override;
    void SetEditorName(const std::string& Name) override;
    std::string GetControlType() override { return TEditInterface::GetControlType(); }
};
