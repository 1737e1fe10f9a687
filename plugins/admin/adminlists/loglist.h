#pragma once

// The operation log (系统管理 → 日志管理): who opened, changed or deleted what, and from which
// computer. Its delete button empties the whole log once confirmed.

#include "plugins/admin/adminlists/adminlogfm.h"

class TFmSys_LogManage : public TAdminLogFm {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFmSys_LogManage(QWidget* Parent = nullptr);

    void InitData() override;
    // Asks "确认要清除所有日志吗?"; only OK empties the log.
    void BtnDeleteClick() override;
};
