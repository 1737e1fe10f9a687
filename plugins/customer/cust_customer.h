#pragma once

// The customer card: a customer-style editor (owner, sharing, allowed users) over a customer's
// company data, its city from the province/city tree (a new customer starts in the city of the
// card closed last) and the record of its automatic transfers. A new owner must stay within the
// number of customers his roles allow.

#include "zaru/forms/editors/weditorcustfm.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class TTreeComboBox;

class TFMCustomer : public TWEditorCustFm {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFMCustomer(QWidget* Parent = nullptr);

    IConnection* GetFormConnection() override;
    IServicesInterface* GetFormServices() override;
    void InitTBField() override;
    void DoAdd() override;
    bool ReadMasterData() override;
    bool SaveMasterData() override;
    bool CheckInputData() override;

    void SelectCityNode(const QString& Text);

    QLineEdit *EditCustomerName, *EditShortName, *EditTel, *EditFax, *EditMail, *EditWeb, *EditBusiness;
    QComboBox *ComboCustomerKind, *ComboIndustry, *ComboSource;
    QPlainTextEdit *MemoAddress, *MemoMemo, *MemoAutoTrans;
    TTreeComboBox* TreeComboCity;

protected:
    void FormClose() override;
};
