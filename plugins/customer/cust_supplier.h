#pragma once

// The supplier card: a plain record editor over the suppliers' table, its function "业务.供应商"
// and receipt type "供应商". Everything but its page design, the city tree and the web-address
// rule comes from the metadata.

#include "zaru/forms/editor/weditorfm.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class TTreeComboBox;

class TFMSupplier : public TWEditorFm {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFMSupplier(QWidget* Parent = nullptr);

    IConnection* GetFormConnection() override;
    IServicesInterface* GetFormServices() override;
    void InitTBField() override;
    bool ReadMasterData() override;
    bool SaveMasterData() override;

    void SelectCityNode(const QString& Text);

    QLineEdit *EditCustomerName, *EditShortName, *EditTel, *EditFax, *EditMail, *EditWeb, *EditAddress,
        *EditProductType;
    QComboBox *ComboCustomerKind, *ComboIndustry, *ComboSource;
    TTreeComboBox* TreeComboCity;
    QWidget* TabSheetMemo;
    QPlainTextEdit* MemoMemo;
};
