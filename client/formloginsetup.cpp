/*
 * Builds the connection settings dialog and checks its input. The caller reads and fills the
 * fields through the public pointers, as nothing here loads or stores settings. Both the OK button
 * and the connection test go through CheckInput first, so neither proceeds with a blank server or
 * port.
 */
#include "client/formloginsetup.h"

#include "client/loginsteps.h"
#include "platform/text/trim.h"
#include "zaru/core/dialogs.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

TFormLoginSetup::TFormLoginSetup(QWidget* parent) : QDialog(parent) {
  setObjectName("FormLoginSetup");
  setWindowTitle("网络连接设置");
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

  auto* local = new QGroupBox("本机信息", this);
  auto* localLayout = new QFormLayout(local);
  EditComputerName = new QLineEdit(local);
  EditComputerName->setObjectName("EditComputerName");
  // Read-only for the user; the name and the adapter address are put in from outside this class,
  // as the constructor leaves both empty.
  EditComputerName->setReadOnly(true);
  EditMacAddress = new QLineEdit(local);
  EditMacAddress->setObjectName("EditMacAddress");
  EditMacAddress->setReadOnly(true);
  localLayout->addRow("计算机", EditComputerName);
  localLayout->addRow("MAC地址", EditMacAddress);

  auto* options = new QGroupBox("连接选项", this);
  auto* optionsLayout = new QFormLayout(options);
  EditServer = new QLineEdit("127.0.0.1", options);
  EditServer->setObjectName("EditServer");
  RzSpinEditPort = new QSpinBox(options);
  RzSpinEditPort->setObjectName("RzSpinEditPort");
  // Spans the 16-bit port numbers, so the value needs no range check later; 0 is accepted as well.
  RzSpinEditPort->setRange(0, 65535);
  RzSpinEditPort->setValue(80);
  optionsLayout->addRow("服务器", EditServer);
  optionsLayout->addRow("端  口", RzSpinEditPort);

  ButtonTestConn = new QPushButton("测试连接", this);
  ButtonTestConn->setObjectName("ButtonTestConn");
  ButtonOK = new QPushButton("确 定", this);
  ButtonOK->setObjectName("SpeedButtonOK");
  ButtonCancel = new QPushButton("取 消", this);
  ButtonCancel->setObjectName("SpeedButtonCancel");
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(ButtonTestConn);
  buttons->addStretch();
  buttons->addWidget(ButtonOK);
  buttons->addWidget(ButtonCancel);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(local);
  layout->addWidget(options);
  layout->addLayout(buttons);
  setFixedWidth(360);

  connect(ButtonTestConn, &QPushButton::clicked, this, &TFormLoginSetup::ButtonTestConnClick);
  // The dialog is accepted only when the input passes; otherwise it stays open with the focus on
  // the field at fault. Cancel rejects without any check.
  connect(ButtonOK, &QPushButton::clicked, this, [this] {
    if (CheckInput()) accept();
  });
  connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormLoginSetup::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Set at each show, so the user can type the server address at once although the read-only
  // fields come first.
  EditServer->setFocus();
}

bool TFormLoginSetup::CheckInput() {
  // Trimmed for this test, so an address of nothing but blanks counts as missing.
  if (tarvix::text::trimmed(EditServer->text().toStdString()).empty()) {
    MessageBoxDlg("服务器不能为空", "错误提示", TMsgDlgType::mtWarning, mbOK);
    EditServer->setFocus();
    return false;
  }
  // The text is tested because value() still gives a number after the user has erased the digits.
  if (RzSpinEditPort->cleanText().isEmpty()) {
    MessageBoxDlg("端口不能为空", "错误提示", TMsgDlgType::mtWarning, mbOK);
    RzSpinEditPort->setFocus();
    return false;
  }
  return true;
}

// Tries the values as they stand in the fields and only reports the outcome; the dialog stays open
// and its result is untouched, so a failed test does not keep the user from accepting.
void TFormLoginSetup::ButtonTestConnClick() {
  if (!CheckInput()) return;
  if (TLoginSteps::TestConnection(EditServer->text().toStdString(), RzSpinEditPort->value()))
    ShowMessage("连接成功！");
  else
    ShowMessage("连接失败!");
}
