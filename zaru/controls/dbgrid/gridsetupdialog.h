#pragma once

// The column setup dialog of the data-aware grid: every field of the grid's dataset with its
// dictionary caption, the caption the user wants and whether it is shown. On OK the grid applies
// it (UpdateFormat); the file follows by the grid's own saving rules.

#include "zaru/controls/grid/kvbstringgrid.h"
#include "zaru/core/zaru_global.h"

#include <QDialog>

class QCheckBox;
class QPushButton;
class QWidget;
class TKVBCustomDBGrid;

class ZARU_EXPORT TCtrl_GridSetupFm : public QDialog {
  Q_OBJECT

 public:
  explicit TCtrl_GridSetupFm(QWidget* Parent = nullptr);

  void InitUI(TKVBCustomDBGrid* Grid);
  bool IsDisplay(int Row) const;
  QString GetCaption(const QString& FieldName) const;
  QString GetIsDisplayText(const QString& FieldName) const;

  // Row 0 is the title row; row i describes the field with index i - 1.
  TKVBStringGrid* KVBStringGrid;
  QWidget* Panel1;
  QPushButton* BitBtn6;
  QPushButton* BitBtn5;
  QPushButton* BitBtn3;
  QCheckBox* RzCheckBox1;
  QPushButton* SpeedButtonOK;
  QPushButton* SpeedButtonCancel;

  void BitBtn6Click();
  void BitBtn5Click();
  void BitBtn3Click();
  void RzCheckBox1Click();
  void SpeedButtonOKClick();
  void KVBStringGridDblClick();

 private:
  void SetDisplay(int Row, bool Value);

  TKVBCustomDBGrid* FGrid = nullptr;
};
