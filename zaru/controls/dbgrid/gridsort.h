#pragma once

// Sorting a grid's client dataset by a column and the arrows that mark the sorted column in the
// title captions. The mark stands right after the caption's first "." (two-level titles), or at
// its start. Without widgets: the captions come in as a list, one per column.

#include "zaru/core/zaru_global.h"

#include <QString>
#include <QStringList>

namespace tarvix::dataset {
class ClientDataSet;
}

inline constexpr char16_t kSortUp = u'↑';
inline constexpr char16_t kSortDown = u'↓';

// Splits at the first ".": Prefix keeps the "." and Rest takes at most 1000 characters; without a
// "." Prefix is empty and Rest is the caption.
ZARU_EXPORT void ExtractColumnCaption(const QString& Caption, QString& Prefix, QString& Rest);
ZARU_EXPORT QString RemoveSortMarks(const QString& Caption);
ZARU_EXPORT QString MarkedCaption(const QString& Caption, char16_t Mark);

enum class TSortDirection { Ascending, Descending };

// The index definitions dropped and "IXA" or "IXD" followed by the field name made current.
ZARU_EXPORT void SortByField(tarvix::dataset::ClientDataSet& DataSet, const QString& FieldName, TSortDirection Direction);

// A title click: nothing on a dataset without records (false); otherwise every mark goes, and the
// column sorts descending ("↓") unless its caption held "↓", then ascending ("↑"). The dataset's
// after-scroll event follows.
ZARU_EXPORT bool TitleSortStep(tarvix::dataset::ClientDataSet& DataSet, QStringList& Captions, int Column,
                               const QString& FieldName);
// The menu rows "升序" and "降序": every mark goes, the column sorts that way, marked "↑" or "↓".
ZARU_EXPORT void MenuSortStep(tarvix::dataset::ClientDataSet& DataSet, QStringList& Captions, int Column,
                              const QString& FieldName, TSortDirection Direction);
// "取消排序": every mark goes, and so does the order.
ZARU_EXPORT void CancelSortStep(tarvix::dataset::ClientDataSet& DataSet, QStringList& Captions);
// Index name, index field names and definitions dropped; errors ignored.
ZARU_EXPORT void ClearAllIndexes(tarvix::dataset::ClientDataSet& DataSet);
