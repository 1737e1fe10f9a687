#pragma once

// The contact card: one person of a customer or supplier, with one phone line per phone kind.
// Opened by a link naming the type and the party; a link without a party does not open it.

#include "plugins/customer/rules/contactsform.h"
#include "zaru/forms/editor/weditorfm.h"

#include <cstdint>
#include <memory>
#include <string>

class QLineEdit;
class TDateTextEdit;
class TFieldCheckBox;
class TFieldComboBox;
class TFieldRadioButton;
class TKVBStringGrid;

class TCust_ContactsFm : public TWEditorFm {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TCust_ContactsFm(QWidget* Parent = nullptr);

    IConnection* GetFormConnection() override;
    IServicesInterface* GetFormServices() override;
    void InitTBField() override;
    void InitPageData() override;
    void ApplinkInit(TObject* Sender, const char* Params, bool& Handled) override;
    void ClearData() override;
    void ReadData() override;
    bool ReadMasterData() override;
    bool SaveMasterData() override;
    void DoCustomSave() override;

    // The phone lines: numbers and keys emptied, the kinds kept.
    void ClearDetailData();
    // Each line the first stored row of its kind.
    void ReadDetailData();
    // The phone rows as the lines say, with the master, in one post.
    void SaveDetailData();

    std::string DetailTable = "Cust_PhoneBook";
    std::string DetailKeyField = "iNo";
    std::string DetailLinkField = "iContactNo";
    std::string Type;
    std::int32_t CustomerNo = 0;

    QLineEdit *EditContact, *EditContactEn, *EditDepartment, *EditPosition;
    TFieldRadioButton *RadioMale, *RadioFemale;
    TFieldComboBox* ComboPositionRole;
    TDateTextEdit* EditBirthDay;
    TFieldCheckBox* CheckFirst;
    TKVBStringGrid* GridPhone;

private:
    void FillRoles();
    // The grid's lines into the model, and back.
    void LinesFromGrid();
    void LinesToGrid();

    std::unique_ptr<TPhoneLines> FLines;
};
