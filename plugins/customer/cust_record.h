#pragma once

// The follow-up record: one visit, call or other contact with a customer or supplier, written by
// its author for the party a link names, with an optional reminder sent to a user as a message
// that opens the record again. Only the author changes it, and only on the day it was written.
// A link naming a stored record but neither a party nor an action (the approval route's
// messages) opens it with the record's own party.

#include "platform/dataset/clientdataset.h"
#include "zaru/forms/editors/weditorflowfm.h"

#include <memory>
#include <optional>
#include <string>

class QLabel;
class QTimeEdit;
class TButtonEdit;
class TDateTextEdit;
class TFieldComboBox;
class TFieldMemo;
struct TPartyLink;

class TCust_RecordFm : public TWEditorFlowFm {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TCust_RecordFm(QWidget* Parent = nullptr);

    IConnection* GetFormConnection() override;
    IServicesInterface* GetFormServices() override;
    void InitTBField() override;
    void ControlEditState(bool Browse) override;
    bool CheckCanEdit() override;
    bool CheckCanDelete() override;
    bool CheckInputData() override;
    void DoAdd() override;
    void DoSave() override;
    void ClearData() override;
    void ReadData() override;
    bool ReadMasterData() override;
    bool SaveMasterData() override;
    void ApplinkInit(TObject* Sender, const char* Params, bool& Handled) override;

    // The party picker over the party table.
    void BtnEditCustomerButtonClick();
    // A contact chosen: its landline and mobile numbers, under the party's own.
    void ComboContactCloseUp();
    void BtnEditvUserNameButtonClick();
    // Whether a remind date is given.
    bool HasRemindDate() const;
    // Why the typed dates cannot be saved: no record date, or a text that is no date.
    std::optional<std::string> DateRefusal() const;

    QLabel* LabelCustomer;
    TButtonEdit* BtnEditCustomer;
    TFieldComboBox *ComboCustTel, *ComboContact, *ComboTopic;
    TDateTextEdit *DateTimePicker, *EditRemindDate;
    QTimeEdit* EditRemindTime;
    TButtonEdit* BtnEditvUserName;
    TFieldMemo* MemoText;

    std::string Type = "客户";
    std::string CustomerTable = "Cust_Customer";
    std::int32_t CustomerNo = 0;
    std::string CustomerName;

protected:
    void FormClose() override;

private:
    // The party and type of the stored record Key, for a link that names no party.
    void PartyOfStoredRecord(TPartyLink& Link, std::int32_t Key);
    void RefreshContacts();
    void AddPartyNumbers();
    void ShowRecordStatus();
    // A stored value missing from a drop-down list is shown all the same, so a later save keeps it.
    void KeepShown(TFieldComboBox* Combo, const std::string& Column);

    // The party's row, kept while the same party stays chosen.
    std::unique_ptr<TClientDataSet> FPartyRow;
};
