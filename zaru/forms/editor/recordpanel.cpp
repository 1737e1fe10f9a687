/*
 * Moves a record panel between browsing, inserting and editing, and stores what was entered. The
 * button handlers ask the virtual checks first. EditState is set before ControlEditState runs, so
 * an override sees the new state, and PostRecord later reads the same state to choose between
 * append and edit.
 */
#include "zaru/forms/editor/recordpanel.h"

#include "platform/dataset/clientdataset.h"
#include "zaru/core/dialogs.h"
#include "zaru/core/interfaces/databaseinterface.h"

#include <exception>

bool TRecordPanel::CheckCanAdd()
{
    return true;
}

bool TRecordPanel::CheckCanEdit()
{
    return true;
}

void TRecordPanel::DoAdd()
{
    EditState = esInsert;
    ControlEditState(false);
    ClearData();
}

void TRecordPanel::DoEdit()
{
    EditState = esEdit;
    ControlEditState(false);
}

void TRecordPanel::BtnNewClick()
{
    if (!CheckCanAdd())
        return;
    // FKey refers to the window's own variable, so the zero is in place there before DoAdd touches
    // the controls.
    FKey = 0;
    DoAdd();
}

void TRecordPanel::BtnEditClick()
{
    if (CheckCanEdit())
        DoEdit();
}

void TRecordPanel::BtnCopyClick()
{
    if (!CheckCanAdd())
        return;
    // DoAdd is not used here because its ClearData would empty the controls being copied.
    EditState = esInsert;
    FKey = 0;
    ControlEditState(false);
}

bool TRecordPanel::PostRecord(IConnection* Connection, TClientDataSet* Row, const std::string& TableName,
    const std::string& KeyField, bool Identity, const std::function<void()>& Prepare,
    const std::function<bool()>& Fill)
{
    try {
        if (Prepare)
            Prepare();
        if (EditState == esInsert)
            Row->append();
        else
            Row->edit();
        if (!Fill()) {
            Row->cancel();
            return false;
        }
        bool stored = false;
        if (Identity) {
            std::int32_t key = 0;
            stored = Connection->DoPostWithIdentity(Row, TableName.c_str(), KeyField.c_str(), key);
            if (stored) {
                FKey = key;
                // The key must be in the row before post, so that the local copy carries it too.
                Row->fieldByName(KeyField).setAsInteger(key);
            }
        } else {
            stored = Connection->DoPost(Row, TableName.c_str(), KeyField.c_str(), false);
        }
        if (!stored) {
            Row->cancel();
            return false;
        }
        Row->post();
    } catch (const std::exception&) {
        Row->cancel();
        ShowMessage("保存时出现异常！");
        return false;
    }
    return true;
}
