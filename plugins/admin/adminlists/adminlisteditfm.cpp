/*
 * Gives the editor windows their common ground: the plug-in's connection and services, and helpers
 * that place inputs on the base sheet. A derived constructor takes BaseLayout(), puts its inputs
 * into numbered rows and ends with FitRows(). Picker edits differ only in their caption, column
 * and the dialog they open, so pickerEdit() builds them all.
 */
#include "plugins/admin/adminlists/adminlisteditfm.h"

#include "plugins/admin/inputrefusal.h"
#include "plugins/admin/systemmain.h"
#include "zaru/controls/inputs/choiceinputs.h"
#include "zaru/controls/inputs/textinputs.h"
#include "zaru/forms/pickers/searchdlg.h"

#include <QTabWidget>

namespace {

// BaseLayout() and FitRows() share these, so the panel's height follows when the row spacing
// changes.
constexpr int kTop = 12, kRowHeight = 30, kEditOffset = 80;

// Keys and cut or paste are switched off, which leaves the button as the user's way to change the
// text. Pick gets the current text and fills its second argument.
TButtonEdit* pickerEdit(const TPageLayout& Page, const char* Label, const char* Name, const char* Column, int X,
    int Row, int Width, std::function<bool(const std::string&, std::string&)> Pick)
{
    auto* edit = Page.Input<TButtonEdit>(Label, Name, Column, X, Row, Width);
    edit->AllowKeys = false;
    edit->AllowCutPaste = false;
    edit->OnButtonClick = [Pick](TButtonEdit* e) {
        // The result goes into a separate string, so the edit keeps its text when Pick returns
        // false.
        std::string picked;
        if (Pick(e->text().toStdString(), picked))
            e->setText(QString::fromStdString(picked));
    };
    return edit;
}

} // namespace

TAdminListEditFm::TAdminListEditFm(QWidget* Parent)
    : TWListEditFm(Parent)
{ }

IConnection* TAdminListEditFm::GetFormConnection()
{
    return GetClientConnection();
}

IServicesInterface* TAdminListEditFm::GetFormServices()
{
    return GetClientServices();
}

TPageLayout TAdminListEditFm::BaseLayout() const
{
    return TPageLayout(TabSheetBase, kTop, kRowHeight, kEditOffset);
}

TFieldCheckBox* TAdminListEditFm::Flag(
    const TPageLayout& Page, const char* Caption, const char* Name, const char* Column, int X, int Row, int Width)
{
    // The parent is TabSheetBase whatever Page is, so the cell only fits when Page was laid out on
    // that sheet.
    auto* box = new TFieldCheckBox(Caption, TabSheetBase);
    box->setObjectName(Name);
    box->setGeometry(Page.Cell(X, Row, Width));
    SetHint(box, Column);
    return box;
}

TButtonEdit* TAdminListEditFm::AllowedUsersEdit(const TPageLayout& Page, const char* Name, int X, int Row, int Width)
{
    return pickerEdit(
        Page, "授权用户", Name, "vAllowedUsers", X, Row, Width, [](const std::string& checked, std::string& users) {
            return TUtils_SearchDlg::GetUsers(true, checked, users);
        });
}

TButtonEdit* TAdminListEditFm::AllowedGroupsEdit(const TPageLayout& Page, const char* Name, int X, int Row, int Width)
{
    return pickerEdit(
        Page, "授权角色", Name, "vAllowedGroups", X, Row, Width, [](const std::string& checked, std::string& groups) {
            return TUtils_SearchDlg::GetGroups(true, checked, groups);
        });
}

bool TAdminListEditFm::Accept(const TInputCheck& Check)
{
    return AcceptInput(this, Check);
}

void TAdminListEditFm::FitRows(int Rows)
{
    // Rows is a count, not the last row's index: rows 0 to 6 need FitRows(7), which gives 12 + 7 *
    // 30 + 40 = 262 pixels.
    PageControlMaster->setFixedHeight(kTop + Rows * kRowHeight + 40);
}
