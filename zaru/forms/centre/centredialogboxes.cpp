/*
 * Implements the centre's questions with modal dialogs. Each method creates a fresh dialog, fills
 * it with the counts, shows it, and copies the controls into a plain answer struct only after
 * mrOk. Any other way of closing gives nullopt, which callers treat as cancelled. The dialog is
 * destroyed on return, so answers hold copies and never point into it.
 */
#include "zaru/forms/centre/centredialogboxes.h"

#include "zaru/controls/inputs/textinputs.h"
#include "zaru/core/dialogs.h"
#include "zaru/forms/dialogs/bulkdialogs.h"
#include "zaru/forms/dialogs/fmcustsms.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QRadioButton>

#include <memory>

std::optional<TTransOwnerAnswer> TCentreDialogBoxes::AskTransOwner(IConnection* Connection, int Selected, int Total)
{
    const auto dialog = std::make_unique<TFmTransOwner>();
    dialog->InitUI(Connection, Selected, Total);
    if (dialog->DoShowModal() != mrOk)
        return std::nullopt;
    return TTransOwnerAnswer {dialog->BtnEditvOwner->text().toStdString(), dialog->RzRadioButton2->isChecked()};
}

std::optional<TAssignAnswer> TCentreDialogBoxes::AskAssign(IConnection* Connection, int Selected, int Total)
{
    const auto dialog = std::make_unique<TFmAssignData>();
    dialog->InitUI(Connection, Selected, Total);
    if (dialog->DoShowModal() != mrOk)
        return std::nullopt;
    // Index 1 of the first group means all records of the search. In the second group only index 1
    // means overwrite, so any other index falls back to appending, which keeps existing grants.
    return TAssignAnswer {dialog->BtnEditvAllowedUsers->text().toStdString(), dialog->RzRadioGroup1->ItemIndex() == 1,
        dialog->RzRadioGroup2->ItemIndex() != 1};
}

std::optional<TShareAnswer> TCentreDialogBoxes::AskShare(IConnection* Connection, int Selected, int Total)
{
    const auto dialog = std::make_unique<TFmShareState>();
    dialog->InitUI(Connection, Selected, Total);
    if (dialog->DoShowModal() != mrOk)
        return std::nullopt;
    // Sharing depends on the displayed text, so the combo box entry and this literal must stay
    // identical; any other text means not shared.
    return TShareAnswer {dialog->ComboBoxShareState->currentText() == "共享", dialog->RzRadioButton2->isChecked()};
}

std::optional<TSMSAnswer> TCentreDialogBoxes::AskSMS(IServicesInterface* Services, const std::string& ReceiptType,
    const std::string& Greeting, bool HasMobile, int Selected, int Total)
{
    const auto dialog = std::make_unique<TFmCustSMS>();
    dialog->InitUI(Services, ReceiptType, Greeting, HasMobile, Selected, Total);
    if (dialog->DoShowModal() != mrOk)
        return std::nullopt;
    // The values fill TSMSAnswer by position. Its three flags are all bool, so a swapped order
    // would still compile.
    return TSMSAnswer {dialog->EditText->toPlainText().toStdString(), dialog->RadioAllSelect->isChecked(),
        dialog->CheckObjectFirst->isChecked(), dialog->CheckObjectContact->isChecked()};
}
