#pragma once

// The dialogs that collect the parameters of the centre's bulk actions on records: grant access
// to users, switch sharing, change the owner. Each shows how many records the "selected" and the
// "all" choice touch; the caller builds and runs the statements.

#include "zaru/core/interfaces/clientinterface.h"
#include "zaru/core/zaru_global.h"

#include <QDialog>
#include <QGroupBox>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class IConnection;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class TButtonEdit;

// A modal dialog opened as a function form: ApplinkInit does nothing, DoShowModal answers the
// modal result, Do_Close closes it and answers 0. Qt owns it: references are not counted.
class ZARU_EXPORT TWGCDialog : public QDialog, public IWGCFormInterface {
    Q_OBJECT

public:
    explicit TWGCDialog(QWidget* Parent = nullptr);

    HRESULT QueryInterface(const TGUID& iid, void** obj) noexcept override;
    std::int32_t _AddRef() noexcept override { return -1; }
    std::int32_t _Release() noexcept override { return -1; }
    void ApplinkInit(TObject* Sender, const char* Params, bool& Handled) override;
    std::int32_t DoShowModal() override;
    void Do_Close() override;

protected:
    // The guide line at the top, in the dialog's layout.
    QLabel* AddGuide(const QString& Text);
    // "确定" and "取消" at the bottom; OK runs BitBtn1Click.
    void AddButtons();
    // The "selected" and "all" choices, the first chosen.
    std::pair<QRadioButton*, QRadioButton*> AddRangeChoices(const QString& Selected, const QString& All);
    // Both choices with their counts, 250 pixels wide.
    static void ShowRangeCounts(
        QRadioButton* Selected, std::int32_t SelectedCount, QRadioButton* All, std::int32_t TotalCount);
    virtual void BitBtn1Click();

public:
    QPushButton *BitBtn1, *BitBtn2;
};

// Choices in a framed group, one chosen at a time.
class ZARU_EXPORT TRadioGroup : public QGroupBox {
    Q_OBJECT

public:
    TRadioGroup(const QString& Caption, const QStringList& Items, QWidget* Parent = nullptr);
    int ItemIndex() const;
    void SetItemIndex(int Index);
    std::vector<QRadioButton*> Buttons;
};

class ZARU_EXPORT TFmAssignData : public TWGCDialog {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFmAssignData(QWidget* Parent = nullptr);
    void InitUI(IConnection* Connection, std::int32_t SelectedCount, std::int32_t TotalCount);
    void BtnEditvAllowedUsersButtonClick();
    // The picked users as business tables store them, ",li,wang,"; empty for none.
    std::string StoredUsers() const;

    IConnection* Connection = nullptr;
    TButtonEdit* BtnEditvAllowedUsers;
    TRadioGroup *RzRadioGroup1, *RzRadioGroup2;
};

class ZARU_EXPORT TFmShareState : public TWGCDialog {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFmShareState(QWidget* Parent = nullptr);
    void InitUI(IConnection* Connection, std::int32_t SelectedCount, std::int32_t TotalCount);

    IConnection* Connection = nullptr;
    QComboBox* ComboBoxShareState;
    QRadioButton *RzRadioButton1, *RzRadioButton2;
};

class ZARU_EXPORT TFmTransOwner : public TWGCDialog {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFmTransOwner(QWidget* Parent = nullptr);
    void InitUI(IConnection* Connection, std::int32_t SelectedCount, std::int32_t TotalCount);
    void BtnEditvOwnerButtonClick();

    IConnection* Connection = nullptr;
    TButtonEdit* BtnEditvOwner;
    QRadioButton *RzRadioButton1, *RzRadioButton2;

protected:
    void BitBtn1Click() override;
};
