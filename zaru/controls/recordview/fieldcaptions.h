#pragma once

// Where the record view and the record box take their column captions and a grid's current
// record from: a data-aware grid, or a column format file below the installation root's
// "ZHFormat".

#include "zaru/controls/recordview/recordpage.h"
#include "zaru/core/zaru_global.h"

#include <string>

class TKVBCustomDBGrid;

// Field name = caption lines of the file's columns wider than 0, sort marks removed; none when
// the file is missing, unreadable or not below the folder.
ZARU_EXPORT void CaptionsFromFormatFile(const std::string& FileName, tarvix::text::StringList& Captions);
// Field name = title lines of the grid's columns wider than 0.
ZARU_EXPORT void CaptionsFromGrid(TKVBCustomDBGrid& Grid, tarvix::text::StringList& Captions);
// The grid's current record as (column title, value) items: every column with a field whose
// text is not empty, vPassword never. False, with no items, when the grid has no open dataset
// or it holds no record.
ZARU_EXPORT bool FillFromGrid(TRecordPage& Page, TKVBCustomDBGrid& Grid);
