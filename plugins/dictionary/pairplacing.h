#pragma once

// What both dictionary windows do with their label/editor pairs on a plain widget: read a
// column's stored place and shown title from the field dictionary, and size the widget to its
// pairs so its scroll box scrolls to every one.

#include "plugins/dictionary/fieldlayout.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

class QWidget;
class TEditInterface;

using TPairList = std::vector<std::pair<std::string, std::unique_ptr<TEditInterface>>>;

// The place the field dictionary stores for the table's field (all 0 when it has no row).
TPairPlace StoredPlace(const std::string& TableName, const std::string& FieldName);
// The field dictionary's title of a field, or its own name where the dictionary hides it.
std::string ShownTitle(const std::string& FieldName);
// The widget just large enough for every pair, with a margin.
void FitCanvasToPairs(QWidget* Canvas, const TPairList& Pairs);
// The pair of a column (letter case aside); none without one.
TEditInterface* FindPair(const TPairList& Pairs, const std::string& ColumnName);
