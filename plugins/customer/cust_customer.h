#pragma once

// The customer card: a customer's company data, its city from the province/city tree (a new
// customer starts in the city of the card closed last), and the record of its automatic
// transfers.

#include "zaru/forms/editor/weditorfm.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class TTreeComboBox;

class TFMCustomer : public TWEditorFm {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFMCustomer(QWidget* Parent = nullptr);

    IConnection* GetFormConnection() override;
    IServicesInterface* GetFormServices() override;
    void InitTBField() override;
    void DoAdd() override;
    bool ReadMasterData() override;
    bool SaveMasterData() override;

    void SelectCityNode(const QString& Text);

    QLineEdit *EditCustomerName, *EditShortName, *EditTel, *EditFax, *EditMail, *EditWeb;
    QComboBox *ComboCustomerKind, *ComboIndustry, *ComboSource;
    QPlainTextEdit *MemoAddress, *MemoBusiness, *MemoMemo, *MemoAutoTrans;
    TTreeComboBox* TreeComboCity;
    QWidget* TabSheetFunc;

protected:
    void FormClose() override;
};
