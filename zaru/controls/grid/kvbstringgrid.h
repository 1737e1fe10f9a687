#pragma once

// The document grid: a string grid over named typed columns. Business code reads and writes
// cells by row and column name, adds and deletes rows with the form's consent, colours rows
// through a "TColor" column and saves the grid to a text file.

#include "zaru/controls/grid/gridfilebuffer.h"
#include "zaru/controls/grid/kvbdrawgrid.h"

#include <vector>

class ZARU_EXPORT TKVBStringGrid : public TKVBDrawGrid {
  Q_OBJECT

 public:
  explicit TKVBStringGrid(QWidget* Parent = nullptr);

  // ---- cells; a cell never written reads empty, storage beyond RowCount stays
  QString Cells(int ACol, int ARow) const;
  void SetCells(int ACol, int ARow, const QString& Value);
  QObject* Objects(int ACol, int ARow) const;
  void SetObjects(int ACol, int ARow, QObject* Value);
  QStringList Cols(int Index) const;
  void SetCols(int Index, const QStringList& Values);
  QStringList Rows(int Index) const;
  void SetRows(int Index, const QStringList& Values);
  // While updating, cell writes only mark the grid for one repaint at the end.
  void SetUpdateState(bool Updating);

  // ---- typed access by row and column name: false (and nothing changed) outside the data rows
  // or for a missing column
  bool SetCellValS(int ARow, const QString& ColName, const QString& Text);
  bool SetCellValI(int ARow, const QString& ColName, int Value);
  bool SetCellValF(int ARow, const QString& ColName, double Value);
  bool GetCellValS(int ARow, const QString& ColName, QString& Text) const;
  // Raises EGridConvertError for a text that is no integer.
  bool GetCellValI(int ARow, const QString& ColName, int& Value) const;
  bool GetCellValF(int ARow, const QString& ColName, double& Value) const;

  // ---- rows
  int RowsHeight() const { return FRowsHeight; }
  void SetRowsHeight(int Value);
  bool AddRow(int Position);
  bool DeleteRow(int ARow);
  void RefreshColor();
  void HideEnglishCol();
  TAddDelRowEvent OnRowAdding;
  TAddDelRowEvent OnRowDeleting;

  void ShowEditIt() { ShowEditor(); }
  void HideEditIt() { HideEditor(); }

  // ---- text file and byte buffer
  QString FileNameSaved;
  // Raises EGridFileError naming row and column when a cell would break its line, before the
  // file is touched, and when the file cannot be written; the old file then stays as it was.
  void SaveToFile();
  bool LoadFromFile();
  bool SetFileBufferS(int& Pos, const QString& Text) { return FFileBuffer.SetFileBufferS(Pos, Text); }
  bool SetFileBufferI(int& Pos, int Value) { return FFileBuffer.SetFileBufferI(Pos, Value); }
  bool GetFileBufferS(int& Pos, QString& Text) const { return FFileBuffer.GetFileBufferS(Pos, Text); }
  bool GetFileBufferI(int& Pos, int& Value) const { return FFileBuffer.GetFileBufferI(Pos, Value); }

  // ---- overrides
  int GetColumnCount() const override { return FEngine.GridCols().Count(); }
  TColor GetRowColor(int ARow) override;
  void DrawCell(QPainter& Canvas, int ACol, int ARow, const QRect& Rect, TGridDrawState State) override;
  void DrawCurrency(QPainter& Canvas, const QRect& Rect, double Value);
  QString GetEditText(int ACol, int ARow) override;
  void SetEditText(int ACol, int ARow, const QString& Value) override;

 protected:
  void BeforePaint() override;
  void ColumnMoved(int From, int To) override;
  void RowMoved(int From, int To) override;
  void ColumnDeleted(int Index) override;

 private:
  int DataColumn(int ARow, const QString& ColName) const;
  void StoreCell(int ACol, int ARow, const QString& Value, bool FromEditor);

  std::vector<std::vector<QString>> FCells;
  std::vector<std::vector<QObject*>> FObjects;
  int FRowsHeight = 24;
  bool FUpdating = false;
  bool FDirty = false;
  bool FWritingFromEditor = false;
  TGridFileBuffer FFileBuffer;
};
