/*
 * Declares a dialog that is also an app link object, so one instance serves both Qt and callers of
 * the interface.
 */
#pragma once

// The password change window ("修改密码"), reached from the help menu by its app link.

#include "zaru/core/interfaces/servicesinterface.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

class TSys_ChangePasswordFm : public QDialog, public ICRMApplink {
  Q_OBJECT

 public:
  Q_INVOKABLE explicit TSys_ChangePasswordFm(QWidget* Parent = nullptr);

  HRESULT QueryInterface(const TGUID& iid, void** obj) noexcept override;
  // Nothing is counted: releasing an interface reference never deletes the form, whose lifetime
  // remains a matter for Qt ownership.
  std::int32_t _AddRef() noexcept override { return -1; }
  std::int32_t _Release() noexcept override { return -1; }
  void ApplinkInit(TObject*, const char*, bool&) override {}

  QLineEdit* EditOld;
  QLineEdit* EditNew;
  QLineEdit* EditConfirm;
  QPushButton* SpeedButtonOK;
  QPushButton* SpeedButtonCancel;

 private:
  void SpeedButtonOKClick();
};
