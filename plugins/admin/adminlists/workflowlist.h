#pragma once

// Workflow steps (系统管理 → 工作流设置): per receipt type the steps of its approval route, where
// each starts or ends, who may approve it (named users, a script, or the department heads level
// by level) and where a refusal returns to.

#include "plugins/admin/adminlists/adminlisteditfm.h"

class QCheckBox;
class QLineEdit;

class TSys_DicWorkFlowFM : public TAdminListEditFm {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TSys_DicWorkFlowFM(QWidget* Parent = nullptr);

    void InitTBField() override;
    bool CheckInputData() override;

    QLineEdit *EditvReceiptType, *EditvAPPlink, *EditvName, *EditvWFCode, *EditvReturnWFCode, *EditiLimitDays,
        *EditvScript, *EditvAllowedUsers;
    // A start is no end and the reverse; the department heads approve without script or users.
    QCheckBox *CheckBoxbStart, *CheckBoxbEnd, *CheckBoxbDepartManager, *CheckBoxbRedo;
};
