/*
 * Runs the picker dialogs modally and turns what the user chose into text for the caller. Each
 * operation creates its dialog on the stack, so the result must be read before the function
 * returns. The lookup variants load the first page through runLookup, then walk the chosen rows of
 * the dialog's master dataset with eachChosen; they differ mainly in the form of the result.
 * Output strings are written only after a confirmed dialog.
 */
#include "zaru/forms/pickers/searchdlg.h"

#include "platform/dataset/clientdataset.h"
#include "platform/text/stringlist.h"
#include "platform/text/trim.h"
#include "zaru/core/formhost.h"
#include "zaru/forms/common/userlist.h"
#include "zaru/forms/list/listlinks.h"
#include "zaru/forms/pickers/getgroupsfm.h"
#include "zaru/forms/pickers/getmonthfm.h"
#include "zaru/forms/pickers/getusersfm.h"
#include "zaru/forms/pickers/searchdlgfm.h"

#include <functional>
#include <memory>

namespace {

// Shows a lookup dialog and answers its result: 1 OK, 2 cancel, 5 ignore.
int runLookup(TPLAT_SearchDlgFm& Dialog)
{
    // Loads the data before the dialog appears. It also creates the master dataset, so callers may
    // ask for MasterDataset() only after this function has run.
    Dialog.FormActivate();
    ShowModal(&Dialog);
    const int result = Dialog.result();
    // Closing the dialog by any other way than OK or ignore, Escape included, counts as cancel.
    return result == QDialog::Accepted ? 1 : result == TPLAT_SearchDlgFm::mrIgnoreResult ? 5 : 2;
}

// Visits the chosen rows of a confirmed dialog with rows; false when there is nothing to take.
bool eachChosen(TPLAT_SearchDlgFm& Dialog, const std::function<void(TClientDataSet&)>& Take)
{
    TClientDataSet* rows = Dialog.MasterDataset();
    if (!rows || rows->isEmpty())
        return false;
    // Take reads fields from the dataset's current row, so the loop has to move that row; the
    // position is kept here and restored after the last visit.
    const tarvix::dataset::Bookmark current = rows->bookmark();
    for (const tarvix::dataset::Bookmark& row : Dialog.ChosenRows()) {
        // A bookmark the dataset no longer recognises is skipped rather than jumped to.
        if (!rows->bookmarkValid(row))
            continue;
        rows->gotoBookmark(row);
        Take(*rows);
    }
    rows->gotoBookmark(current);
    return true;
}

// Appends to List without clearing it, so lines the caller already had stay and are included in
// the counts the callers return.
void addKeyValues(
    TPLAT_SearchDlgFm& Dialog, const std::string& KeyField, const std::string& ValueField, TStringList& List)
{
    eachChosen(Dialog, [&](TClientDataSet& rows) {
        List.add(rows.fieldByName(KeyField).asString() + "=" + rows.fieldByName(ValueField).asString());
    });
}

} // namespace

bool TUtils_SearchDlg::GetGroups(bool MultiSelect, const std::string& Checked, std::string& Groups)
{
    TGetGroupsFm dialog;
    dialog.SetGroupsList(Checked);
    ShowModal(&dialog);
    if (dialog.result() != QDialog::Accepted)
        return false;
    Groups = dialog.GetSelectGroups();
    // Codes are two characters long and run together, so "0105" becomes "01"; with nothing ticked
    // the string stays empty.
    if (!MultiSelect)
        Groups = Groups.substr(0, 2);
    return true;
}

bool TUtils_SearchDlg::GetUsers(bool MultiSelect, const std::string& Checked, std::string& Users)
{
    TGetUsersFm dialog;
    dialog.SetUsersList(Checked);
    ShowModal(&dialog);
    if (dialog.result() != QDialog::Accepted)
        return false;
    Users = dialog.GetSelectUsers();
    // GetSelectUsers returns "li;wang;" for two ticked users; a single-choice caller gets just
    // "li".
    if (!MultiSelect)
        Users = TUserList::FirstName(Users);
    return true;
}

bool TUtils_SearchDlg::GetMonth(std::string& Month)
{
    TPLAT_GetMonthFm dialog;
    ShowModal(&dialog);
    if (dialog.result() != QDialog::Accepted)
        return false;
    Month = dialog.Month();
    return true;
}

// Marked rows play no part here: the fields come from the row the dataset stands on when the
// dialog closes.
std::int32_t TUtils_SearchDlg::CommShowDlg(
    IConnection* Connection, const std::string& SQL, const std::string& KeyField, TStringList& List)
{
    TPLAT_SearchDlgFm dialog(Connection, SQL, KeyField);
    if (runLookup(dialog) != 1)
        return 0;
    TClientDataSet* rows = dialog.MasterDataset();
    if (!rows || rows->isEmpty())
        return 0;
    for (std::size_t i = 0; i < rows->fieldCount(); ++i)
        List.add(rows->field(i).fieldName() + "=" + rows->field(i).asString());
    return static_cast<std::int32_t>(List.count());
}

std::int32_t TUtils_SearchDlg::CommShowDlg(IConnection* Connection, const std::string& SQL, const std::string& KeyField,
    const std::string& ValueField, TStringList& List)
{
    TPLAT_SearchDlgFm dialog(Connection, SQL, KeyField);
    // The order of the tests matters: the master dataset exists only once runLookup has run.
    if (runLookup(dialog) != 1 || dialog.MasterDataset()->isEmpty())
        return 0;
    addKeyValues(dialog, KeyField, ValueField, List);
    return static_cast<std::int32_t>(List.count());
}

std::int32_t TUtils_SearchDlg::CommShowDlg(IConnection* Connection, const std::string& SQL, const std::string& KeyField,
    const std::string& ValueField, std::int32_t& DialogResult, TStringList& List)
{
    TPLAT_SearchDlgFm dialog(Connection, SQL, KeyField);
    dialog.ShowIgnore();
    DialogResult = runLookup(dialog);
    // Only cancel is turned away, so results 1 and 5 both go on to collect rows. DialogResult is
    // already set when 0 is returned, which lets the caller tell a cancel from an empty query.
    if (DialogResult == 2 || dialog.MasterDataset()->isEmpty())
        return 0;
    addKeyValues(dialog, KeyField, ValueField, List);
    return static_cast<std::int32_t>(List.count());
}

std::int32_t TUtils_SearchDlg::CommShowDlg(
    IConnection* Connection, const std::string& SQL, const std::string& KeyField, std::string& Keys)
{
    TPLAT_SearchDlgFm dialog(Connection, SQL, KeyField);
    if (runLookup(dialog) != 1)
        return 0;
    std::vector<std::string> keys;
    if (!eachChosen(dialog, [&](TClientDataSet& rows) { keys.push_back(rows.fieldByName(KeyField).asString()); }))
        return 0;
    // Keys is assigned only here, so a cancelled dialog or an empty result leaves the caller's old
    // value in place.
    Keys = TListLinks::JoinKeys(keys);
    return static_cast<std::int32_t>(keys.size());
}

std::int32_t TUtils_SearchDlg::ShowDetailDlg(IConnection* Connection, const std::string& SQL,
    const std::string& KeyField, const std::string& DetailSQL, const std::string& DetailLinkField,
    const std::string& ValueField, TStringList& List)
{
    TPLAT_SearchDlgFm dialog(Connection, SQL, KeyField);
    // Must come before runLookup, since the modal loop does not return until the dialog is closed.
    dialog.ShowStPanels(DetailSQL, DetailLinkField);
    if (runLookup(dialog) != 1 || dialog.MasterDataset()->isEmpty())
        return 0;
    addKeyValues(dialog, KeyField, ValueField, List);
    return 1;
}

std::int32_t TUtils_SearchDlg::ShowChannelDialog(
    IConnection* Connection, std::string& ChannelName, std::string& FilterAndCode)
{
    std::string sql = " Select iCustomerNo 编号, vCustomerName 名称 From Cust_Channel ";
    // FilterAndCode goes in as a bare SQL condition, without the word "where", and comes out as
    // the chosen channel's number. A caller that wants to ask again with the same filter has to
    // keep its own copy.
    if (!tarvix::text::trimmed(FilterAndCode).empty())
        sql += " where " + FilterAndCode;
    TPLAT_SearchDlgFm dialog(Connection, sql, "编号");
    if (runLookup(dialog) != 1)
        return 0;
    // The dialog allows several marked rows, but only one channel can be returned, so the visits
    // after the first do nothing.
    bool first = true;
    if (!eachChosen(dialog, [&](TClientDataSet& rows) {
            if (!first)
                return;
            first = false;
            ChannelName = rows.fieldByName("名称").asString();
            FilterAndCode = rows.fieldByName("编号").asString();
        }))
        return 0;
    return 1;
}

std::int32_t TUtils_SearchDlg::ItemInStr(const std::string& Item, const std::string& List)
{
    // The added commas make only whole entries match: "1" is not found in "10,21". For "b" in
    // "a,b" the search hits index 2 of ",a,b,", so the answer is 3, which is also where "b" starts
    // in List counted from 1.
    const std::size_t at = ("," + List + ",").find("," + Item + ",");
    return at == std::string::npos ? 0 : static_cast<std::int32_t>(at) + 1;
}
