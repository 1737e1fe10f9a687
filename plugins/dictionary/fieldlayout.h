#pragma once

// How the dictionary windows lay a table's columns out as label/editor pairs: which column is the
// key, which columns get no pair, where a pair goes by default or as stored in the field
// dictionary, the statement that stores a pair's place, which pairs the user may fill and how tall
// the box of pairs is.

#include "platform/dataset/clientdataset.h"
#include "platform/datatypes/fieldtype.h"

#include <string>
#include <string_view>
#include <vector>

struct TColumnInfo {
    std::string Name;
    tarvix::FieldType Type;
};

std::vector<TColumnInfo> ColumnsOf(const tarvix::dataset::ClientDataSet& DataSet);

// The first auto-increment column, else the first column when it is an integer column; -1 when
// the table has neither.
int KeyColumnIndex(const std::vector<TColumnInfo>& Columns);
bool IsIntegerColumnType(tarvix::FieldType Type);

// The data-right and key columns every business table may carry, by their exact names.
bool IsSystemColumn(std::string_view Name);
// A column whose lower-cased name occurs in the text of the field dictionary's eight place
// columns ("ilabelleft/ilabeltop/…"), as "top" or "Width" do.
bool IsLayoutColumn(std::string_view Name);

enum class TColumnRole {
    Key, // no pair; the grid hides it
    System, // no pair (the layout frame)
    Layout, // no pair
    Rights, // no pair; the dictionary page offers its rights (vOwner, vAllowedGroups)
    Pair,
};
// The layout frame of the record dialog: the key, the system and the layout columns get no pair.
TColumnRole FrameColumnRole(const std::vector<TColumnInfo>& Columns, std::size_t Index);
// A dictionary page: the key, the rights and the layout columns get no pair.
TColumnRole PageColumnRole(const std::vector<TColumnInfo>& Columns, std::size_t Index);
// The control-type word of a dictionary page's pair for a column type.
std::string PageEditorWord(tarvix::FieldType Type);

// A pair's place in pixels; a width or height of 0 leaves the control its own size.
struct TPairPlace {
    int LabelLeft = 0;
    int LabelTop = 0;
    int LabelWidth = 0;
    int LabelHeight = 0;
    int EditLeft = 0;
    int EditTop = 0;
    int EditWidth = 0;
    int EditHeight = 0;
    friend bool operator==(const TPairPlace&, const TPairPlace&) = default;
};
// The place of pair N (counted from 1): what the field dictionary stores, and for every value it
// leaves 0 the default (label at 30, N × 30 + 4; editor at 120, N × 30, DefaultEditWidth wide).
TPairPlace PlacePair(int N, const TPairPlace& Stored, int DefaultEditWidth = 0);
// The statement storing a pair's place in the field dictionary.
std::string PositionUpdateSQL(const std::string& TableName, const std::string& FieldName, const TPairPlace& Place);

// The pairs the user may fill: all but the one bound to the field a dialog fills in itself (the
// search field of its link), whose value would be overwritten on saving.
bool PairEditable(const std::string& RefName, const std::string& FixedField);

// The height of a dictionary page's box of pairs: half the page below its toolbar, but no more than
// the pairs need.
int PairsBoxHeight(int FrameHeight, int ToolbarHeight, int PairCount);
