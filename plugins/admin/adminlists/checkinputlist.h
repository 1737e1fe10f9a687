#pragma once

// The field-rules window (系统管理 → 单据参数设置): the rows of Sys_CheckInput, which tell the
// record editors per receipt type and control what a field offers, whether it is required or
// unique, and who may change it once filled.

#include "plugins/admin/adminlists/adminlisteditfm.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class TButtonEdit;

class TSys_CheckInputFm : public TAdminListEditFm {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TSys_CheckInputFm(QWidget* Parent = nullptr);

    void InitTBField() override;
    // "单据类型不能为空" for a rule without its receipt type.
    bool CheckInputData() override;

    QLineEdit *EditReceiptType, *EditTableName, *EditControlName, *EditCheckField, *EditCaption, *EditMatchDictionary,
        *EditFieldChoices, *EditDefaultValue;
    QComboBox* ComboFieldType;
    QCheckBox *CheckInput, *CheckSame, *CheckRecordEdit;
    // The users who may change a filled value, from the user picker.
    TButtonEdit* EditAllowedUsers;
};
