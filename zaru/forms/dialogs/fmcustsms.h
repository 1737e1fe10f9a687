#pragma once

// The short message of a bulk send: its text with both counts, the range (the selected records or
// all) and the targets. With option "SMSControl" "是" sending to all asks for the password first.

#include "zaru/forms/dialogs/bulkdialogs.h"

#include <string>

class IServicesInterface;
class QCheckBox;
class QLabel;
class QPlainTextEdit;

class ZARU_EXPORT TFmCustSMS : public TWGCDialog {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFmCustSMS(QWidget* Parent = nullptr);
    void InitUI(IServicesInterface* Services, const std::string& ReceiptType, const std::string& Text, bool HasMobile,
        std::int32_t SelectedCount, std::int32_t TotalCount);
    // Recounts after a key release in the memo.
    void UpdateCounts();
    void BtnConfirmClick();
    bool CheckInput();
    bool CheckPassword();

    IServicesInterface* Services = nullptr;
    std::string ReceiptType;
    std::int32_t CharLimit = 500;
    std::int32_t ByteCount = 0, CharCount = 0;

    QPlainTextEdit* EditText;
    QRadioButton *RadioCustomSelect, *RadioAllSelect;
    QGroupBox* CheckGroupObject;
    QCheckBox *CheckObjectFirst, *CheckObjectContact;
    QLabel *LabelCharCount, *LabelWideCount;
    QPushButton* BtnConfirm;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
};
