/*
 * Asks for a password and reports the answer only through the dialog's result: accepted on a
 * match, rejected otherwise. The OK button and Enter in the box share one slot.
 */
#include "client/loginmanageform.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfmSys_LoginManage::TfmSys_LoginManage(QWidget* Parent) : QDialog(Parent) {
  setObjectName("fmSys_LoginManage");
  setWindowTitle("请输入密码");
  EditPwd = new QLineEdit(this);
  EditPwd->setObjectName("EditPwd");
  EditPwd->setEchoMode(QLineEdit::Password);
  SpeedButtonOK = new QPushButton("确 定", this);
  SpeedButtonOK->setObjectName("SpeedButtonOK");
  SpeedButtonCancel = new QPushButton("取 消", this);
  SpeedButtonCancel->setObjectName("SpeedButtonCancel");
  // Enter in the box already runs the slot through returnPressed; an auto-default button would
  // react to the same key as well.
  SpeedButtonOK->setAutoDefault(false);
  SpeedButtonCancel->setAutoDefault(false);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(SpeedButtonOK);
  buttons->addWidget(SpeedButtonCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel("密码", this));
  layout->addWidget(EditPwd);
  layout->addLayout(buttons);

  // Enter in the box acts as "确 定"; Escape is the dialog's own Cancel.
  connect(EditPwd, &QLineEdit::returnPressed, this, &TfmSys_LoginManage::SpeedButtonOKClick);
  connect(SpeedButtonOK, &QPushButton::clicked, this, &TfmSys_LoginManage::SpeedButtonOKClick);
  connect(SpeedButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfmSys_LoginManage::SpeedButtonOKClick() {
  // The text is compared as typed, without trimming, so a trailing blank counts as a mismatch.
  // Both branches close the dialog, so another try needs a new one.
  if (EditPwd->text() == QLatin1String(Password))
    accept();
  else
    reject();
}
