/*
 * Builds the password dialog and carries out the change when OK is clicked. The entries are first
 * checked against the password held in TGlobal; only if they pass is the update statement run on
 * the connection, and only if that succeeds is the new password kept for the session and the
 * dialog accepted. Every failure shows a message and leaves the dialog open for another try.
 */
#include "client/changepasswordform.h"

#include "client/passwordchange.h"
#include "zaru/core/dialogs.h"
#include "zaru/core/global.h"
#include "zaru/core/utils.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLineEdit* PasswordBox(QWidget* parent, const char* name) {
  auto* box = new QLineEdit(parent);
  box->setObjectName(name);
  box->setEchoMode(QLineEdit::Password);
  return box;
}

}  // namespace

TSys_ChangePasswordFm::TSys_ChangePasswordFm(QWidget* Parent) : QDialog(Parent) {
  setObjectName("Sys_ChangePasswordFm");
  setWindowTitle("修改密码");
  EditOld = PasswordBox(this, "EditOld");
  EditNew = PasswordBox(this, "EditNew");
  EditConfirm = PasswordBox(this, "EditConfirm");
  SpeedButtonOK = new QPushButton("确 定", this);
  SpeedButtonOK->setObjectName("SpeedButtonOK");
  SpeedButtonCancel = new QPushButton("取 消", this);
  SpeedButtonCancel->setObjectName("SpeedButtonCancel");

  auto* fields = new QFormLayout;
  fields->addRow("旧密码", EditOld);
  fields->addRow("新密码", EditNew);
  fields->addRow("确认新密码", EditConfirm);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(SpeedButtonOK);
  buttons->addWidget(SpeedButtonCancel);
  auto* layout = new QVBoxLayout(this);
  // The user name is read once, when the form is created.
  layout->addWidget(new QLabel(QString::fromStdString("当前用户: " + TGlobal::GetInstance()->UserName), this));
  layout->addLayout(fields);
  layout->addLayout(buttons);
  resize(320, 180);

  connect(SpeedButtonOK, &QPushButton::clicked, this, &TSys_ChangePasswordFm::SpeedButtonOKClick);
  connect(SpeedButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
}

HRESULT TSys_ChangePasswordFm::QueryInterface(const TGUID& iid, void** obj) noexcept {
  return QueryInterfaceOf<ICRMApplink>(this, iid, obj);
}

void TSys_ChangePasswordFm::SpeedButtonOKClick() {
  const std::string oldPassword = EditOld->text().toStdString();
  const std::string newPassword = EditNew->text().toStdString();
  switch (CheckPasswordChange(oldPassword, newPassword, EditConfirm->text().toStdString(),
                              TGlobal::GetInstance()->Password)) {
    case TPasswordCheck::Mismatch:
      MessageBoxDlg("新密码和确认密码不同,请重新输入", "提示", TMsgDlgType::mtInformation, mbOK);
      // Only the two new entries are emptied; the old password stays, so the user retypes just
      // what differed.
      EditNew->clear();
      EditConfirm->clear();
      EditNew->setFocus();
      return;
    case TPasswordCheck::WrongOld:
      MessageBoxDlg("旧密码不正确!", "提示", TMsgDlgType::mtInformation, mbOK);
      return;
    case TPasswordCheck::Ok:
      break;
  }
  // A statement that fails shows its error and changes nothing here.
  try {
    // A false result is thrown so that it reaches the same error box as an exception from building
    // or running the statement.
    if (!TUtils::GetConnectionInterface()->ExecSQL(
            PasswordChangeStatement(oldPassword, newPassword, TUtils::GetCurrentUserCode())))
      throw std::runtime_error("修改密码失败");
  } catch (const std::exception& e) {
    MessageBoxDlg(e.what(), "错误提示", TMsgDlgType::mtError, mbOK);
    return;
  }
  // Must stay after the statement: kept earlier, the new password would remain in the client even
  // when the database still had the old one.
  KeepNewPassword(newPassword);
  MessageBoxDlg("新密码已确认", "提示", TMsgDlgType::mtInformation, mbOK);
  accept();
}
