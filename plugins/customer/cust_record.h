#pragma once

// The follow-up record in its generic form: an approval editor over Cust_Record, its function
// "跟进记录" and receipt type "跟进记录", approved along the route its function row asks for.

#include "zaru/forms/editors/weditorflowfm.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class TDateTextEdit;

class TCust_RecordFm : public TWEditorFlowFm {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TCust_RecordFm(QWidget* Parent = nullptr);

    IConnection* GetFormConnection() override;
    IServicesInterface* GetFormServices() override;
    void InitTBField() override;

    QLineEdit *EditCustomerName, *EditUserName;
    QComboBox *ComboCustTel, *ComboContact, *ComboTopic;
    QPlainTextEdit* MemoText;
    TDateTextEdit *DateDate, *DateRemind;
};
