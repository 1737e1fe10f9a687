#pragma once

// The run-time menu of the data-aware grid as data: the two tables of rows, which rows a set of
// control options builds, and the whole menu around a form's own menu. A thin adapter in the grid
// turns the plan into a QMenu.

#include "zaru/controls/dbgrid/dbgridtypes.h"
#include "zaru/core/zaru_global.h"

#include <QString>

#include <vector>

enum class TMenuAction { None, AscSort, DescSort, CancelSort, ExportToExcel, CopyToClipBoard, FieldSetup };

struct TMenuRow {
  QString Caption;  // "-" for a separator
  TDBGridControlOptions Mask = 0;
  TMenuAction Action = TMenuAction::None;
};

// The nine rows with "导出到EXCEL", and the seven without.
ZARU_EXPORT const std::vector<TMenuRow>& RuntimeMenuRowsAll();
ZARU_EXPORT const std::vector<TMenuRow>& RuntimeMenuRows();

// The rows a set of options builds: those whose mask shares a member other than the four print
// members.
ZARU_EXPORT std::vector<TMenuRow> BuiltMenuRows(const std::vector<TMenuRow>& Table, TDBGridControlOptions Options);

struct TMenuItemPlan {
  int FormItem = -1;  // a copy of the form menu's item of that index, else a built row
  TMenuRow Row;
  friend bool operator==(const TMenuItemPlan& a, const TMenuItemPlan& b) {
    return a.FormItem == b.FormItem && a.Row.Caption == b.Row.Caption && a.Row.Action == b.Row.Action;
  }
};

// Copies of the form menu's items first, then "-" when the form menu has items, then the built
// rows.
ZARU_EXPORT std::vector<TMenuItemPlan> PlanRuntimeMenu(int FormItemCount, const std::vector<TMenuRow>& Table,
                                                       TDBGridControlOptions Options);

// A caption from data shown as it stands: "&" does not mark a shortcut.
ZARU_EXPORT QString MenuCaptionOf(const QString& Text);
