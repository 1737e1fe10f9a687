#pragma once

// The grid's export to a spreadsheet, without widgets. The sheet is laid out as the system always
// laid it out: row 1 empty, the title in row 2 across every column, the header in rows 3 and 4
// (a group cell over the columns that share a group text, a caption without a group over both
// rows), and the record with counter R (4 for the first) in row R + 1. A builder walks the
// columns and records and hands the cells to a sink in row order; one sink writes the .xlsx.

#include "zaru/core/zaru_global.h"

#include <QString>

#include <filesystem>
#include <memory>
#include <vector>

namespace tarvix::dataset {
class ClientDataSet;
}

struct TExportColumn {
  QString FieldName;
  QString Caption;  // sort marks removed
  int Width = 64;   // pixels
};

// The header as an HTML table, as the clipboard export pasted it; Count is the number of columns.
// A column named "查看" has no cell in the first row but still counts.
ZARU_EXPORT QString BuidHtmlTableHead(const std::vector<TExportColumn>& Columns, int& Count);

enum class TSheetCellKind { Empty, Text, Number };
enum class TSheetCellRole { Title, Header, Data };

struct TSheetCell {
  int Row = 0;  // from 1
  int Col = 0;  // from 1
  TSheetCellKind Kind = TSheetCellKind::Empty;
  TSheetCellRole Role = TSheetCellRole::Data;
  QString Text;
  double Number = 0;
  QString NumberFormat;  // empty: general
};

class ZARU_EXPORT TSheetSink {
 public:
  virtual ~TSheetSink() = default;
  virtual void ColumnWidth(int Col, int Pixels) = 0;
  virtual void Cell(const TSheetCell& Cell) = 0;
  // A merged range; First is its first cell.
  virtual void Merge(int LastRow, int LastCol, const TSheetCell& First) = 0;
};

// The columns a sheet holds: "查看" is left out whole.
ZARU_EXPORT std::vector<TExportColumn> SheetColumns(const std::vector<TExportColumn>& Columns);

// Title, header and every record of DataSet from the first, in its order. Texts stay texts
// ("00123" too), "单价" columns are numbers shown with four decimals, floats, currency and BCD with
// two, Booleans "是"/"否", a password "********", an app link an empty cell. Returns the row of
// the last record (4 without records).
ZARU_EXPORT int BuildExportSheet(const QString& Title, const std::vector<TExportColumn>& Columns,
                                 tarvix::dataset::ClientDataSet& DataSet, TSheetSink& Sink);

// A copy of DataSet for the export and report output: every record, with the source's index
// definitions, current index, filter text, options, flag and filter-record handler, so it holds
// and orders what the grid shows.
ZARU_EXPORT std::unique_ptr<tarvix::dataset::ClientDataSet> ShownCopyOf(const tarvix::dataset::ClientDataSet& DataSet);

// Writes the sheet as an .xlsx file. Throws std::runtime_error naming the file.
ZARU_EXPORT void WriteExportWorkbook(const std::filesystem::path& File, const QString& Title,
                                     const std::vector<TExportColumn>& Columns,
                                     tarvix::dataset::ClientDataSet& DataSet);
