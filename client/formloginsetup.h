#pragma once

// The network settings dialog of the login: this computer's name and adapter address, and the
// server address and port to use.

#include <QDialog>

class QLineEdit;
class QPushButton;
class QSpinBox;

class TFormLoginSetup : public QDialog {
  Q_OBJECT

 public:
  explicit TFormLoginSetup(QWidget* parent = nullptr);

  // Says what is missing and focuses it: "服务器不能为空", "端口不能为空".
  bool CheckInput();

  QLineEdit* EditComputerName;
  QLineEdit* EditMacAddress;
  QLineEdit* EditServer;
  QSpinBox* RzSpinEditPort;
  QPushButton* ButtonTestConn;
  QPushButton* ButtonOK;
  QPushButton* ButtonCancel;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void ButtonTestConnClick();
};
