#pragma once

// What the record editor and the list window with an editor panel do alike with the record in
// their panel: its three states, the buttons that start a new record, change the current one or
// copy it into a new one, and the shape of the save. A save opens the row (appended in insert
// state, else edited), writes the controls into it, posts it to the server (a new record takes
// the key the server gives, in the row and in the window's key) and then in the window's own copy.
// A save that fails, or that the server does not confirm, gives up its pending row, so the next
// save cannot append a second one; an exception also says "保存时出现异常！".

#include "zaru/core/interfaces/platformtypes.h"
#include "zaru/core/zaru_global.h"

#include <cstdint>
#include <functional>
#include <string>

class IConnection;

class ZARU_EXPORT TRecordPanel {
public:
    enum { esInsert = 0, esEdit = 1, esBrowse = 2 };
    int EditState = esBrowse;

    virtual void ControlEditState(bool Browse) = 0;
    virtual bool CheckCanAdd();
    virtual bool CheckCanEdit();
    // Insert state with the controls emptied.
    virtual void DoAdd();
    virtual void DoEdit();
    virtual void ClearData() = 0;

    // ---- the toolbar
    void BtnNewClick();
    void BtnEditClick();
    // The controls stay as they are, for a new record.
    void BtnCopyClick();

protected:
    // Key: the window's key of the record in the panel, 0 for a new one.
    explicit TRecordPanel(std::int32_t& Key)
        : FKey(Key)
    { }
    virtual ~TRecordPanel() = default;

    // Saves the panel into Row: Prepare (when given) runs before the row opens, Fill writes the
    // controls into the open row and answers whether the save goes on. With Identity the server
    // gives the new key. Answers whether the record was stored.
    bool PostRecord(IConnection* Connection, TClientDataSet* Row, const std::string& TableName,
        const std::string& KeyField, bool Identity, const std::function<void()>& Prepare,
        const std::function<bool()>& Fill);

private:
    std::int32_t& FKey;
};
