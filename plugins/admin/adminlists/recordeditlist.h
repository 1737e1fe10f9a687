#pragma once

// The modification records (系统管理 → 修改记录): the old and new value of every watched field a
// user changed, written by the server. Read only.

#include "plugins/admin/adminlists/adminlogfm.h"

class TSys_RecordEditFm : public TAdminLogFm {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TSys_RecordEditFm(QWidget* Parent = nullptr);

    // New, edit and delete hidden.
    void InitData() override;
};
