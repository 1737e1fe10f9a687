#pragma once

// Receipt-number rules (系统管理 → 单号规则设置): per function a prefix unique over all rules,
// a date format and a running-number length, from which the database issues numbers. A new rule
// starts its count at 1 on today's date part.

#include "plugins/admin/adminlists/adminlisteditfm.h"

class QComboBox;
class QLineEdit;

class TSys_ReceiptNoFM : public TAdminListEditFm {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TSys_ReceiptNoFM(QWidget* Parent = nullptr);

    void InitTBField() override;
    // The function and the whole format given; the prefix no other rule's.
    bool CheckInputData() override;
    bool ReadMasterData() override;
    bool SaveMasterData() override;

    QLineEdit *EditvReceiptName, *EditvTableName, *EditvMark;
    QComboBox *ComboBoxvTime, *ComboLength;
};
