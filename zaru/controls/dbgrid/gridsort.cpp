/*
 * Sorts a dataset by building a single named index, and shows the sorting as an arrow inside the
 * column captions. The sort steps strip old arrows, change the index, mark the new column where
 * there is one, and finally call the dataset's afterScroll handler. The direction of a title click
 * is read back from the arrow, so the captions are state as well as display.
 */
#include "zaru/controls/dbgrid/gridsort.h"

#include "platform/dataset/clientdataset.h"

// The prefix keeps its dot: "A.B" gives "A." and "B". Only the first dot splits, so "A.B.C" leaves
// "B.C" as the rest.
void ExtractColumnCaption(const QString& Caption, QString& Prefix, QString& Rest) {
  const int dot = Caption.indexOf(QLatin1Char('.'));
  if (dot < 0) {
    Prefix.clear();
    Rest = Caption;
    return;
  }
  Prefix = Caption.left(dot + 1);
  Rest = Caption.mid(dot + 1, 1000);
}

QString RemoveSortMarks(const QString& Caption) {
  QString text = Caption;
  text.remove(QChar(kSortUp));
  text.remove(QChar(kSortDown));
  return text;
}

// The mark goes behind the prefix: "A.B" marked with ↓ becomes "A.↓B". Marks already present stay,
// so callers strip them first.
QString MarkedCaption(const QString& Caption, char16_t Mark) {
  QString prefix, rest;
  ExtractColumnCaption(Caption, prefix, rest);
  return prefix + QChar(Mark) + rest;
}

void SortByField(tarvix::dataset::ClientDataSet& DataSet, const QString& FieldName, TSortDirection Direction) {
  const std::string field = FieldName.toStdString();
  const bool descending = Direction == TSortDirection::Descending;
  const std::string name = (descending ? "IXD" : "IXA") + field;
  // Old definitions go first, so repeated sorting does not pile up indexes. The new one must exist
  // before it is made current by name; descending on "Price" uses "IXDPrice".
  DataSet.clearIndexDefs();
  tarvix::dataset::IndexOptions options;
  options.descending = descending;
  DataSet.addIndex(name, field, options);
  DataSet.setIndexName(name);
}

namespace {

void StripAll(QStringList& Captions) {
  for (QString& c : Captions) c = RemoveSortMarks(c);
}

// The handler is optional, and calling an empty one would throw.
void AfterScroll(tarvix::dataset::ClientDataSet& DataSet) {
  if (DataSet.afterScroll) DataSet.afterScroll(DataSet);
}

}  // namespace

bool TitleSortStep(tarvix::dataset::ClientDataSet& DataSet, QStringList& Captions, int Column,
                   const QString& FieldName) {
  if (DataSet.isEmpty()) return false;
  // Must be read before StripAll erases the mark. An unmarked or ↑ column sorts descending next, a
  // ↓ column ascending; value() gives an empty caption for a column out of range.
  const bool wasDescending = Captions.value(Column).contains(QChar(kSortDown));
  StripAll(Captions);
  const TSortDirection direction = wasDescending ? TSortDirection::Ascending : TSortDirection::Descending;
  SortByField(DataSet, FieldName, direction);
  if (Column >= 0 && Column < Captions.size())
    Captions[Column] = MarkedCaption(Captions[Column], wasDescending ? kSortUp : kSortDown);
  AfterScroll(DataSet);
  return true;
}

// The direction comes from the caller, so repeating a command keeps it. A column out of range
// still sorts, but no caption is marked.
void MenuSortStep(tarvix::dataset::ClientDataSet& DataSet, QStringList& Captions, int Column, const QString& FieldName,
                  TSortDirection Direction) {
  StripAll(Captions);
  SortByField(DataSet, FieldName, Direction);
  if (Column >= 0 && Column < Captions.size())
    Captions[Column] = MarkedCaption(Captions[Column], Direction == TSortDirection::Ascending ? kSortUp : kSortDown);
  AfterScroll(DataSet);
}

void CancelSortStep(tarvix::dataset::ClientDataSet& DataSet, QStringList& Captions) {
  StripAll(Captions);
  DataSet.clearIndexDefs();
  DataSet.setIndexName({});
  AfterScroll(DataSet);
}

// An exception skips the steps after it and does not reach the caller.
void ClearAllIndexes(tarvix::dataset::ClientDataSet& DataSet) {
  try {
    DataSet.setIndexName({});
    DataSet.setIndexFieldNames({});
    DataSet.clearIndexDefs();
  } catch (...) {
    // The report windows call this on datasets in any state; a dataset that cannot drop its
    // order keeps it.
  }
}
