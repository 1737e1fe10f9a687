#pragma once

// The three small dialogs that change the data-right columns of one or several records:
// allowed users, the share flag and the owner. Each is centred on the desktop and freed when
// it closes; the records are named by table, key field and key values (see RecordCondition).

#include "zaru/core/interfaces/clientinterface.h"

#include <QDialog>

#include <functional>
#include <string>

class IConnection;
class QComboBox;
class QListWidget;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

// The records a sharing operation works on: one key compared quoted, or several keys given as
// an SQL list ("1,2,3", or "'a','b'" already quoted by the caller for a text key).
std::string RecordCondition(const std::string& KeyField, const std::string& KeyValues);

class TSharingForm : public QDialog, public IWGCFormInterface {
    Q_OBJECT

public:
    HRESULT QueryInterface(const TGUID& iid, void** obj) noexcept override;
    // Forms do not count references: the form frees itself when it closes.
    std::int32_t _AddRef() noexcept override { return -1; }
    std::int32_t _Release() noexcept override { return -1; }

    void ApplinkInit(TObject* Sender, const char* Params, bool& Handled) override;
    // Shows the form modally; mrOk or mrCancel. The form is gone afterwards.
    std::int32_t DoShowModal() override;
    void Do_Close() override;

protected:
    TSharingForm(IConnection* Connection, std::string TableName, std::string KeyField, std::string KeyValues,
        const QString& Caption, int Width, int Height);

    // Loads what the form shows; runs when the form is first shown.
    virtual void FormShow() = 0;
    // "确定": writes the choice.
    virtual void ButtonOKClick() = 0;

    QVBoxLayout* Body() const { return body_; }
    // The condition that selects the form's records.
    std::string Condition() const;
    // Errors reach the user as the client's error box; the form stays open.
    void Guarded(const std::function<void()>& action);
    void showEvent(QShowEvent* event) override;

    IConnection* FConnection;
    std::string FTableName;
    std::string FKeyField;
    std::string FKeyValues;

private:
    QVBoxLayout* body_;
    bool shown_ = false;
};

class TFormAssignDataTo final : public TSharingForm {
    Q_OBJECT

public:
    TFormAssignDataTo(IConnection* Connection, std::string TableName, std::string KeyField, std::string KeyValues);

    // ",li,wang," for the checked users li and wang; "," when none is checked.
    std::string AllowedUsersText() const;

protected:
    void FormShow() override;
    void ButtonOKClick() override;

private:
    QListWidget* CheckListBoxUsers;
};

class TFormChangeShareState final : public TSharingForm {
    Q_OBJECT

public:
    TFormChangeShareState(IConnection* Connection, std::string TableName, std::string KeyField, std::string KeyValues);

protected:
    void FormShow() override;
    void ButtonOKClick() override;

private:
    QRadioButton* RadioButtonShare;
    QRadioButton* RadioButtonNoShare;
};

class TFormTransDataTo final : public TSharingForm {
    Q_OBJECT

public:
    TFormTransDataTo(IConnection* Connection, std::string TableName, std::string KeyField, std::string KeyValues);

protected:
    void FormShow() override;
    // Does nothing until a user is chosen: an empty owner would orphan the records.
    void ButtonOKClick() override;

private:
    QComboBox* ComboBoxUsers;
};
