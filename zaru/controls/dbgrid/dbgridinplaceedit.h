#pragma once

// The in-place editor of the data-aware grid: the base grid's editor with a button for columns
// that ask for one, opening the column's pick list (esPickList) or calling the grid's edit-button
// event (esEllipsis).

#include "zaru/controls/dbgrid/dbgridtypes.h"
#include "zaru/controls/grid/inplaceedit.h"

class QListWidget;
class QToolButton;
class TKVBCustomDBGrid;

// The drop-down list of a pick-list column.
class ZARU_EXPORT TPopupListbox : public QWidget {
  Q_OBJECT
 public:
  explicit TPopupListbox(QWidget* Parent);
  QListWidget* List() const { return FList; }

 signals:
  void Chosen(const QString& Text);

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  QListWidget* FList;
};

class ZARU_EXPORT TKVBDBGridInplaceEdit : public TInplaceEdit {
  Q_OBJECT
 public:
  explicit TKVBDBGridInplaceEdit(TKVBCustomDBGrid* Grid);

  TEditStyle EditStyle() const { return FEditStyle; }
  void SetEditStyle(TEditStyle Value, const QStringList& PickList, int DropDownRows);
  QToolButton* Button() const { return FButton; }
  TPopupListbox* PickListBox() const { return FPickList; }
  void DropDown();
  void CloseUp(bool Accept);

 protected:
  void resizeEvent(QResizeEvent* Event) override;

 private:
  TKVBCustomDBGrid* FDBGrid;
  TEditStyle FEditStyle = TEditStyle::esSimple;
  QToolButton* FButton;
  TPopupListbox* FPickList;
  int FDropDownRows = 7;
};
