#pragma once

// Notice settings (系统管理 → 公告设置): per kind of notice its publishers (names each enclosed
// in commas, picked one at a time), whether it must be approved, by whom and within how many days.

#include "plugins/admin/adminlists/adminlisteditfm.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

class TSys_DicNoticeFM : public TAdminListEditFm {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TSys_DicNoticeFM(QWidget* Parent = nullptr);

    void InitTBField() override;
    // Both user lists: the users not frozen.
    void InitPageData() override;
    bool CheckInputData() override;
    // A new notice must be approved unless the user unticks it.
    void DoAdd() override;
    // The name chosen in the publisher list joins the publishers once, letter case aside.
    void ComboBoxUserNameCloseUp();

    QLineEdit *EditvKind, *EditvUserName, *EditiLimitDays;
    QComboBox *ComboBoxUserName, *ComboBoxSigner;
    QCheckBox* CheckBoxbSign;
};
