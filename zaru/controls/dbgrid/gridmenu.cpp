/*
 * Builds the run-time menu as plain data, in two steps. Fixed tables pair each row with a mask of
 * control options, and the options then choose the rows that are placed after the form's own
 * items. Separators carry masks too, so they come and go with the rows they belong to.
 */
#include "zaru/controls/dbgrid/gridmenu.h"

namespace {

constexpr TDBGridControlOptions kPrintMembers = coMenuPrintPreview | coMenuPrintSetup | coMenuPrintOut | coMenuPrintDesign;

std::vector<TMenuRow> SortRows() {
  return {
      {QStringLiteral("升序"), coMenuSort, TMenuAction::AscSort},
      {QStringLiteral("降序"), coMenuSort, TMenuAction::DescSort},
      {QStringLiteral("取消排序"), coMenuSort, TMenuAction::CancelSort},
      {QStringLiteral("-"), coMenuSort, TMenuAction::None},
  };
}

// The separator has both masks, so it is built when either copying or column setup is on.
std::vector<TMenuRow> CopyAndSetupRows() {
  return {
      {QStringLiteral("复制"), coMenuCopy, TMenuAction::CopyToClipBoard},
      {QStringLiteral("-"), TDBGridControlOptions(coMenuCopy | coMenuSetup), TMenuAction::None},
      {QStringLiteral("表格列设置"), coMenuSetup, TMenuAction::FieldSetup},
  };
}

}  // namespace

const std::vector<TMenuRow>& RuntimeMenuRowsAll() {
  // Built once at the first call; the returned reference stays good for later calls.
  static const std::vector<TMenuRow> rows = [] {
    std::vector<TMenuRow> r = SortRows();
    r.push_back({QStringLiteral("导出到EXCEL"), coMenuExportToExcel, TMenuAction::ExportToExcel});
    r.push_back({QStringLiteral("-"), coMenuExportToExcel, TMenuAction::None});
    for (const TMenuRow& row : CopyAndSetupRows()) r.push_back(row);
    return r;
  }();
  return rows;
}

const std::vector<TMenuRow>& RuntimeMenuRows() {
  static const std::vector<TMenuRow> rows = [] {
    std::vector<TMenuRow> r = SortRows();
    for (const TMenuRow& row : CopyAndSetupRows()) r.push_back(row);
    return r;
  }();
  return rows;
}

// Print bits are taken out before the test, so a row is not built on their account: with only
// coMenuSetup on, this table part yields the separator and the setup row.
std::vector<TMenuRow> BuiltMenuRows(const std::vector<TMenuRow>& Table, TDBGridControlOptions Options) {
  std::vector<TMenuRow> rows;
  for (const TMenuRow& row : Table)
    if (Options & row.Mask & ~kPrintMembers) rows.push_back(row);
  return rows;
}

// Two form items and three built rows give six entries: form indexes 0 and 1, a separator, then
// the three rows with FormItem -1.
std::vector<TMenuItemPlan> PlanRuntimeMenu(int FormItemCount, const std::vector<TMenuRow>& Table,
                                           TDBGridControlOptions Options) {
  std::vector<TMenuItemPlan> plan;
  for (int i = 0; i < FormItemCount; ++i) plan.push_back({i, {}});
  if (FormItemCount > 0) plan.push_back({-1, {QStringLiteral("-"), 0, TMenuAction::None}});
  for (const TMenuRow& row : BuiltMenuRows(Table, Options)) plan.push_back({-1, row});
  return plan;
}

QString MenuCaptionOf(const QString& Text) {
  QString caption = Text;
  // "A&B" becomes "A&&B", which Qt menus draw as "A&B".
  caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
  return caption;
}
