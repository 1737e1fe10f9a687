#pragma once

// The contact card: one person of a customer or supplier, with one phone line per phone kind, on
// the master-detail editor. Opened by a link naming the type and the party; a link without a
// party does not open it.

#include "plugins/customer/rules/contactsform.h"
#include "zaru/forms/editors/weditormdfm.h"

#include <cstdint>
#include <memory>
#include <string>

class QLineEdit;
class TDateTextEdit;
class TFieldCheckBox;
class TFieldComboBox;
class TFieldRadioButton;

class TCust_ContactsFm : public TWEditorMDFm {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TCust_ContactsFm(QWidget* Parent = nullptr);

    IConnection* GetFormConnection() override;
    IServicesInterface* GetFormServices() override;
    void InitTBField() override;
    void InitPageData() override;
    void ApplinkInit(TObject* Sender, const char* Params, bool& Handled) override;
    bool ReadMasterData() override;
    bool SaveMasterData() override;
    // The kinds' lines keep their kinds, emptied of numbers and keys; other lines go.
    void ClearDetailData() override;
    // Each kind's line the first stored row of its kind, then a line for every other stored row.
    void ReadDetailData() override;
    // Every stored number carries the contact's name and party.
    void SaveDetailDataOther(int Row) override;
    // The lines follow the stored numbers and the kinds: the user adds or removes none.
    bool CheckCanDeleteDetail(int Row) override;

    std::string Type;
    std::int32_t CustomerNo = 0;

    QLineEdit *EditContact, *EditContactEn, *EditDepartment, *EditPosition;
    TFieldRadioButton *RadioMale, *RadioFemale;
    TFieldComboBox* ComboPositionRole;
    TDateTextEdit* EditBirthDay;
    TFieldCheckBox* CheckFirst;

private:
    void FillRoles();
    void LinesToGrid();

    std::unique_ptr<TPhoneLines> FLines;
};
