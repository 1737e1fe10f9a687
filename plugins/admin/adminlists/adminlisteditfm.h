#pragma once

// What the administration's list windows with an editor panel share: the plug-in's connection
// and services, their input checks shown with the focus on the control they name, and the few
// kinds of input their sheets lay out (check boxes naming their column, and the allowed-users and
// allowed-roles edits filled only from the pickers).

#include "plugins/admin/logic/inputchecks.h"
#include "zaru/controls/inputs/pagelayout.h"
#include "zaru/forms/listedit/wlisteditfm.h"

class TButtonEdit;
class TFieldCheckBox;

class TAdminListEditFm : public TWListEditFm {
    Q_OBJECT

public:
    explicit TAdminListEditFm(QWidget* Parent = nullptr);

    IConnection* GetFormConnection() override;
    IServicesInterface* GetFormServices() override;

protected:
    // The row layout of the base sheet: labels at 20 and 380, inputs 80 right of them.
    TPageLayout BaseLayout() const;
    static constexpr int kLeft = 20, kRight = 380, kWidth = 260, kWide = kRight + kWidth - kLeft;
    // A check box with its column in Hint, in that cell of the layout.
    TFieldCheckBox* Flag(const TPageLayout& Page, const char* Caption, const char* Name, const char* Column, int X,
        int Row, int Width = 120);
    // Edits whose text only the pickers change: user names each followed by ";" (the user picker,
    // prefilled with the edit's text), or role codes run together (the role picker).
    TButtonEdit* AllowedUsersEdit(const TPageLayout& Page, const char* Name, int X, int Row, int Width);
    TButtonEdit* AllowedGroupsEdit(const TPageLayout& Page, const char* Name, int X, int Row, int Width);
    // True when the check passed; a refusal is shown and focuses its control.
    bool Accept(const TInputCheck& Check);
    // The panel's height for that many rows of the base layout.
    void FitRows(int Rows);
};
