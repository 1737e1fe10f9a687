#pragma once

// The customer card in its generic form: a customer-style editor (owner, sharing, allowed users,
// conversions) over the customers' table, its function "业务.客户" and receipt type "客户".
// The page is designed here; everything else comes from the metadata.

#include "zaru/forms/editors/weditorcustfm.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;

class TFMCustomer : public TWEditorCustFm {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFMCustomer(QWidget* Parent = nullptr);

    IConnection* GetFormConnection() override;
    IServicesInterface* GetFormServices() override;
    void InitTBField() override;

    QLineEdit *EditCustomerName, *EditShortName, *EditTel, *EditFax, *EditMail, *EditWeb, *EditBusiness;
    QComboBox *ComboCustomerKind, *ComboIndustry, *ComboSource;
    QPlainTextEdit *MemoAddress, *MemoMemo;
};
