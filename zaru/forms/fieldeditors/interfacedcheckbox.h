#pragma once

// The check-box member of the interfaced field editors: a label and a check box reading "True" or
// "False".

#include "zaru/forms/fieldeditors/editinterface.h"

class QCheckBox;

class ZARU_EXPORT TInterfacedCheckBox : public TEditInterface {
public:
    // Both widgets are placed on Parent. The check box shows no hint, so HintText is not used.
    TInterfacedCheckBox(const std::string& HintText, QWidget* Parent);

    QLabel* GetLabel() override { return FLabel; }
    QWidget* GetControl() override;
    // Ticked exactly when Text is "TRUE" in any letter case.
    void SetValue(const std::string& Text) override;
    // "LB_" + Name and "CHK_" + Name; the check box gets no caption.
    void SetEditorName(const std::string& Name) override;
    void SetEditorEnabled(bool Enabled) override;
    void SetFocus() override;
    std::string GetValue() override;

    QCheckBox* CheckBox() const { return FCheckBox; }

private:
    QLabel* FLabel;
    QCheckBox* FCheckBox;
};
