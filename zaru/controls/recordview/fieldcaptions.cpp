/*
 * Supplies a record view with column captions, as "field=caption" lines, and with the items of a
 * grid's current record. Both caption functions empty the list first, so a source that fails
 * leaves no captions of an earlier one behind. FillFromGrid walks the grid's columns and reads the
 * dataset's current row without moving it, so the items follow the column order.
 */
#include "zaru/controls/recordview/fieldcaptions.h"

#include "platform/dataset/clientdataset.h"
#include "platform/text/pathresolver.h"
#include "platform/text/textcompare.h"
#include "zaru/controls/dbgrid/formatfile.h"
#include "zaru/controls/dbgrid/kvbdbgrid.h"

void CaptionsFromFormatFile(const std::string& FileName, tarvix::text::StringList& Captions) {
  Captions.clear();
  std::filesystem::path file;
  try {
    file = tarvix::text::PathResolver(TKVBCustomGrid::FormatFolder().toStdString()).resolve(FileName);
  } catch (const tarvix::text::PathError&) {
    return;
  }
  std::vector<TFormatRecord> records;
  if (!std::filesystem::is_regular_file(file) || !ReadFormatFile(file, records)) return;
  for (const TFormatRecord& record : records)
    if (record.Width > 0) Captions.add(record.FieldName + "=" + StripSortMarks(record.Caption));
}

void CaptionsFromGrid(TKVBCustomDBGrid& Grid, tarvix::text::StringList& Captions) {
  Captions.clear();
  TKVBDBGridColumns& columns = Grid.Columns();
  for (int i = 0; i < columns.Count(); ++i) {
    const TColumn* column = columns.Items(i);
    if (column->Width() > 0)
      Captions.add(column->FieldName().toStdString() + "=" + column->Title().Caption().toStdString());
  }
}

bool FillFromGrid(TRecordPage& Page, TKVBCustomDBGrid& Grid) {
  Page.ClearItems();
  const TDataSet* data = Grid.DataSet();
  if (!data || !data->active() || data->isEmpty()) return false;
  TKVBDBGridColumns& columns = Grid.Columns();
  for (int i = 0; i < columns.Count(); ++i) {
    const TColumn* column = columns.Items(i);
    const tarvix::dataset::Field* field = column->Field();
    if (!field || tarvix::text::sameText(field->fieldName(), "vPassword")) continue;
    // Width is not tested here, so a column of width 0 still gives an item, unlike in
    // CaptionsFromGrid.
    Page.AddItem(column->Title().Caption().toStdString(), FieldValueText(*field));
  }
  return true;
}
