#pragma once

// The user card (系统管理 → 系统用户): one Sys_SystemUser row on the generic record editor, with
// the department as "code|name", the roles and the managed departments ticked in two trees, and
// the login name guarded by the database: a user the procedure CheckUserData refuses keeps his
// name and cannot be deleted. Opened modally by its link, from the rights console.

#include "zaru/forms/editor/weditorfm.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class TCheckTree;
class TTreeComboBox;

class TSys_SystemUserFm : public TWEditorFm {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TSys_SystemUserFm(QWidget* Parent = nullptr);

    IConnection* GetFormConnection() override;
    IServicesInterface* GetFormServices() override;
    void InitTBField() override;
    void InitPageData() override;
    void ClearData() override;
    bool ReadMasterData() override;
    bool SaveMasterData() override;
    bool CheckCanDelete() override;
    // Replaces the generic field checks: a changed login name, the password, the department.
    bool CheckInputData() override;

    QLineEdit *EditvUserName, *EditvName, *EditvPassword, *EditRevPassword, *EditKey, *EditvTel, *EditvMobile,
        *EditvMail, *EditvFax;
    TTreeComboBox* TreeComboDepart;
    QComboBox* ComboPosition;
    QCheckBox* CheckBoxbNotUse;
    QWidget *TabSheetGroup, *TabSheetDepart;
    TCheckTree *CheckTreeGroup, *CheckTreeDepartCode;

private:
    // The login name as stored; empty for a new user.
    std::string StoredUserName() const;
};
