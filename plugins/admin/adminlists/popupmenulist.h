#pragma once

// Print menus (系统管理 → 打印菜单): the entries of a module's print menu, with who sees them and
// whether an approved record may be exported. The modules offered are those a field rule lists.

#include "plugins/admin/adminlists/adminlisteditfm.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

class TSys_PopupmenuFm : public TAdminListEditFm {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TSys_PopupmenuFm(QWidget* Parent = nullptr);

    void InitTBField() override;
    // The module list: the choices of the field rule of "ComboFunctionName" for this window.
    void InitPageData() override;
    bool CheckInputData() override;

    QComboBox* ComboFunctionName;
    QLineEdit *EditvCode, *EditCaption, *EditHint, *EditvAllowedGroups, *EditvAllowedUsers;
    QCheckBox *CheckBoxbShare, *CheckBoxbSignExcel;
};
