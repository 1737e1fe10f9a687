#pragma once

// The supplier card: a plain record editor over the suppliers' table, its function "业务.供应商"
// and receipt type "供应商". Everything but its page design, the city tree and the web-address
// rule comes from the metadata.

#include "plugins/customer/companycard.h"

class QLineEdit;
class QPlainTextEdit;

class TFMSupplier : public TCompanyCard<TWEditorFm> {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFMSupplier(QWidget* Parent = nullptr);

    void InitTBField() override;

    QLineEdit *EditAddress, *EditProductType;
    QWidget* TabSheetMemo;
    QPlainTextEdit* MemoMemo;
};
