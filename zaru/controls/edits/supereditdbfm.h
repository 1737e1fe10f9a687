#pragma once

// The lookup edit's drop-down list: a frameless window on top that never takes the focus, so
// typing stays in the edit. Rows are painted side by side in the edit's column widths, at most
// 50 of them; a button bar below adds, empties, refreshes and searches.

#include "zaru/core/interfaces/platformtypes.h"
#include "zaru/core/zaru_global.h"

#include <QImage>
#include <QPointer>
#include <QThread>
#include <QWidget>

#include <stdexcept>
#include <string>

class QPushButton;
class QScrollArea;
class TKVBSuperEdit;
class TSuperEditDBFm;

// "无法打开数据集" followed by the statement.
class ZARU_EXPORT ELookupOpenError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The painted rows; a left click on a row chooses it.
class ZARU_EXPORT TLookupRowsImage : public QWidget {
  Q_OBJECT

 public:
  explicit TLookupRowsImage(TSuperEditDBFm* List);
  QImage Image;

 protected:
  void paintEvent(QPaintEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;

 private:
  TSuperEditDBFm* FList;
};

class ZARU_EXPORT TSuperEditDBFm : public QWidget {
  Q_OBJECT

 public:
  static constexpr int RowHeight = 16;
  static constexpr int MaxRows = 50;
  // Typing narrows a list of at most this many rows; a longer one waits for F12.
  static constexpr int TypingFilterLimit = 500;

  explicit TSuperEditDBFm(TKVBSuperEdit* Edit);
  ~TSuperEditDBFm() override;

  // Placed at the edit's lower left corner (or where it fits), shown, refreshed.
  void ShowMe(const QPoint& Point);
  // Hidden, its dataset closed.
  void HideMe();
  void ReArrange();
  // Refills the rows from SQLs (errors swallowed) and gives the shown columns without a width
  // their default.
  void RefreshData();
  // Fills the rows when they are not open; raises ELookupOpenError when the statement fails.
  void OpenData();
  // SQLs with the user's data-rights condition for customer lookups.
  std::string BuildSQL(const std::string& SQL) const;
  // Whether BuildSQL adds the condition.
  bool AddsRightsCondition() const;
  // Refills with the rows matching Text, which becomes the filter text; one row found is chosen.
  void RefreshFilter(const QString& Text);
  // The text the list was last asked to filter by.
  const QString& FilterText() const { return FFilterText; }
  void SetFilterText(const QString& Text) { FFilterText = Text; }
  // The current row into No, Code and Value. Answers whether OnItemChange fired.
  bool SelectData(std::string& No, std::string& Code, std::string& Value);
  void CancelSelect();
  void NextData();
  void PriorData();
  void RedrawImage();
  // Row under a click on the image (from 0); a point below the painted rows is ignored.
  void ClickRow(int Y);

  TDataSet* DataSet() const { return FDataSet; }
  const QImage& Image() const { return FImage->Image; }
  QPushButton* AddButton() const { return FAdd; }
  QPushButton* ClearButton() const { return FClear; }
  QPushButton* RefreshButton() const { return FRefresh; }
  QPushButton* SearchButton() const { return FSearch; }
  QWidget* ButtonBar() const { return FBar; }
  QScrollArea* ScrollBox() const { return FScroll; }

 private:
  TDataSet* EnsureDataSet();
  // Closes the rows and refills them with BuildSQL of Statement; raises when that fails.
  void Requery(const std::string& Statement);
  void ClearClicked();

  TKVBSuperEdit* FEdit;
  TDataSet* FDataSet = nullptr;
  QScrollArea* FScroll;
  TLookupRowsImage* FImage;
  QWidget* FBar;
  QPushButton* FAdd;
  QPushButton* FClear;
  QPushButton* FRefresh;
  QPushButton* FSearch;
  int FRowsDrawn = 0;
  QString FFilterText;
};

// A deferred refilter of a lookup list: made with the list and a filter text, it runs at idle
// priority and hands its work to the user-interface thread, which refilters the list with that
// text only while it is still the list's filter text. It frees itself when done. Nothing starts
// one: the list filters at once on every keystroke.
class ZARU_EXPORT TRefreshDataThread : public QThread {
  Q_OBJECT

 public:
  TRefreshDataThread(TSuperEditDBFm* List, const QString& Text);
  // Starts the thread at idle priority.
  void Execute();

 protected:
  void run() override;

 private:
  void Refilter();

  QPointer<TSuperEditDBFm> FList;
  QString FText;
};
