#pragma once

// The system options window ("系统选项"): the general options of Sys_Options on the first tab
// and one tab per option page a plug-in registered ("选项编辑." + page). Everything is read-only
// until "修改"; "确 定" then lets every page check its values, saves the general options the
// user changed and every page, and reloads the option cache. Ctrl+Z, behind the administrator password, opens
// menu management.

#include "client/optionsmodel.h"
#include "zaru/core/interfaces/servicesinterface.h"

#include <QDialog>

#include <map>
#include <memory>
#include <string>
#include <vector>

class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;

class TSys_OptionFm : public QDialog, public ICRMApplink {
  Q_OBJECT

 public:
  Q_INVOKABLE explicit TSys_OptionFm(QWidget* Parent = nullptr);
  ~TSys_OptionFm() override;

  HRESULT QueryInterface(const TGUID& iid, void** obj) noexcept override;
  std::int32_t _AddRef() noexcept override { return -1; }
  std::int32_t _Release() noexcept override { return -1; }
  // "PageControl=<tab caption>" makes that tab the active one.
  void ApplinkInit(TObject* Sender, const char* Params, bool& Handled) override;

  // The control of an option, by its name.
  QWidget* OptionControl(const std::string& Name) const;
  // The values of the controls as they would be saved.
  TOptionValues ControlValues() const;
  bool EditMode() const { return FEditMode; }

  QTabWidget* PageControl;
  QPushButton* BitBtnEdit;
  QPushButton* BitBtnOK;
  QPushButton* BitBtnCancel;

  void BitBtnEditClick();
  void BitBtnOKClick();
  void ActionMenuManageExecute();

 private:
  void FormCreate();
  void SetEditMode(bool On);
  void LoadValues(const TOptionValues& Values);

  struct TFramePage {
    std::string FunctionName;
    QWidget* Frame;
  };
  std::vector<TFramePage> FFrames;
  std::map<std::string, QWidget*> FControls;
  // The controls' values as the window opened, and the options that had no row then: an option
  // is saved when it changed since or had no row.
  TOptionValues FShownValues;
  std::set<std::string> FMissing;
  bool FEditMode = false;
};
