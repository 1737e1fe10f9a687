#pragma once

// Tab rights (系统管理 → 页签权限设置): per receipt type and tab of its card, whether the tab is
// only seen or also changed, and by whom (everyone, roles, users).

#include "plugins/admin/adminlists/adminlisteditfm.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

class TSys_DicPageFM : public TAdminListEditFm {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TSys_DicPageFM(QWidget* Parent = nullptr);

    void InitTBField() override;
    bool CheckInputData() override;
    // A new right starts as "查看".
    void DoAdd() override;

    QLineEdit *EditvReceiptType, *EditvPageCaption, *EditvAllowedGroups, *EditvAllowedUsers;
    QComboBox* ComboBoxvFunctionName;
    QCheckBox* CheckBoxbShare;
};
