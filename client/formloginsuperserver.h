#pragma once

// The login window: account set, user, password and working date, over setup.ini and the
// server the connection provider reaches.

#include "client/loginsteps.h"
#include "client/setupinfo.h"

#include <QDialog>
#include <QPixmap>

#include <cstdint>
#include <memory>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QToolButton;
class QPushButton;

class TFormLoginSuperServer : public QDialog {
  Q_OBJECT

 public:
  explicit TFormLoginSuperServer(QWidget* parent = nullptr);
  ~TFormLoginSuperServer() override;

  void InitConnection(std::int32_t PortOverride);
  void RefreshAccountSets();
  void ShowNetworkSetup();
  // The command channel learns the server the login uses.
  void TellChannel();
  bool CheckLoginInput();
  bool DoLogin();
  // False when the list of client files could not be read (the login ends, the user is told);
  // raises when a file could not be put in place.
  bool UpdateClientFiles();

  TSetupInfo& Setup() { return *FSetup; }

  QComboBox* ComboBoxCasher;
  QToolButton* BitBtnRefresh;
  QComboBox* ComboboxUserCode;
  QLineEdit* EditPassword;
  QDateEdit* DateTimePicker;
  QPushButton* SpeedButtonSetup;
  QPushButton* SpeedButtonOK;
  QPushButton* SpeedButtonCancel;

 protected:
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  void SpeedButtonOKClick();
  void ShowRefresh(TLoginSteps::TRefresh Outcome);

  std::unique_ptr<TSetupInfo> FSetup;
  std::unique_ptr<TLoginSteps> FSteps;
  QPixmap FBackground;
  QPoint FDragFrom;
};

// The installation root: the program's folder less its last four characters ("…/bin/").
std::string InstallationRoot();
