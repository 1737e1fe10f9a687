#pragma once

// What every dictionary window checks of its pairs before it saves a row, so the database never
// has to refuse what the user left out: a column is required when the field dictionary says it
// may not be empty or the table holds it NOT NULL without a default, and a pair left empty there
// is refused with the field's own message ("\"电话类别\"不可为空").

#include "platform/dataset/clientdataset.h"
#include "plugins/dictionary/pairplacing.h"

#include <string>

// Marks the pairs of the table's required columns as required.
void RequireWhatTheRowRequires(const TPairList& Pairs, const std::string& TableName, const TClientDataSet& DataSet);
// Every pair's value against its field; the first refusal is shown with the pair's own message
// and the pair takes the focus. True when every pair passes.
bool CheckPairsBeforeSaving(const TPairList& Pairs);
