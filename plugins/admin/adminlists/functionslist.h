#pragma once

// Function settings (系统管理 → 功能参数设置): the menu caption, links, guide text and list
// settings of every function, read and saved through the view View_Sys_Functions so the rights
// columns of Sys_Functions stay out of reach.

#include "plugins/admin/adminlists/adminlisteditfm.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

class TSys_FunctionsFm : public TAdminListEditFm {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TSys_FunctionsFm(QWidget* Parent = nullptr);

    void InitTBField() override;
    bool CheckInputData() override;

    QLineEdit *EditvFunctionName, *EditvAlias, *EditvReceiptLink, *EditvGuide, *EditvTableName, *EditvCodeField,
        *EditvValueField, *EditvOrderField;
    QCheckBox *CheckBoxbActionRight, *CheckBoxbIsWorkFlow;
    QComboBox* ComboBoxvOrderType;
};
