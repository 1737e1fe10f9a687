#pragma once

// The administrator lock in front of menu management: one password box; "确 定" (or Enter in
// the box) closes with OK only for the fixed password, exact case, and with Cancel otherwise,
// without a message.

#include <QDialog>

class QLineEdit;
class QPushButton;

class TfmSys_LoginManage : public QDialog {
  Q_OBJECT

 public:
  static constexpr const char* Password = "vkorm";

  explicit TfmSys_LoginManage(QWidget* Parent = nullptr);

  QLineEdit* EditPwd;
  QPushButton* SpeedButtonOK;
  QPushButton* SpeedButtonCancel;

 private:
  void SpeedButtonOKClick();
};
