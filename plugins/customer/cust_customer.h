#pragma once

// The customer card: a customer-style editor (owner, sharing, allowed users) over a customer's
// company data, its city from the province/city tree (a new customer starts in the city of the
// card closed last) and the record of its automatic transfers. A new owner must stay within the
// number of customers his roles allow.

#include "plugins/customer/companycard.h"
#include "zaru/forms/editors/weditorcustfm.h"

class QLineEdit;
class QPlainTextEdit;

class TFMCustomer : public TCompanyCard<TWEditorCustFm> {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFMCustomer(QWidget* Parent = nullptr);

    void InitTBField() override;
    void DoAdd() override;
    bool ReadMasterData() override;
    bool CheckInputData() override;

    QLineEdit* EditBusiness;
    QPlainTextEdit *MemoAddress, *MemoMemo, *MemoAutoTrans;

protected:
    void FormClose() override;
};
