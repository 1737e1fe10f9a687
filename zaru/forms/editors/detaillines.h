#pragma once

// The detail lines of a document between its grid and its detail rows, and the lines' own file
// (".dtl"). The grid is seen through TDetailCells: rows 1 to RowCount - 1 hold lines, column 0 is
// the row marker, columns are named.
//
// Reading writes record i into line i with a spare empty line after the last; Booleans show "是"
// or nothing. Saving walks the lines:
// - A line is blank when its required column's cell is empty, or, without a required column,
//   when all its data cells (every column but 0 and the key) are empty.
// - A key that names a detail row edits that row, or deletes it when the line is blank. A line
//   without a key, or whose key names no row (a line loaded from another document's file), is
//   appended as a new row with the key cleared, unless it is blank. No line touches another
//   line's row.
// - Booleans take cell = "是"; dates, times and date-times take a non-empty cell only; the link
//   column takes the master key, iRowNo the grid row number.

#include "zaru/core/interfaces/platformtypes.h"
#include "zaru/core/zaru_global.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class ZARU_EXPORT TDetailCells {
public:
    virtual ~TDetailCells() = default;
    virtual int RowCount() const = 0;
    virtual void SetRowCount(int Rows) = 0;
    virtual int ColCount() const = 0;
    virtual std::string ColName(int Col) const = 0;
    virtual std::string Cell(int Col, int Row) const = 0;
    virtual void SetCell(int Col, int Row, const std::string& Text) = 0;
};

class ZARU_EXPORT TDetailLines {
public:
    struct TKeys {
        std::string KeyField; // the detail rows' integer key, held by a grid column of that name
        std::string LinkField; // the detail column holding the master key
        std::string RequiredColumn; // may be empty
    };

    TDetailLines() = delete;

    static void Read(TClientDataSet& Rows, TDetailCells& Grid, const std::function<void(int Row)>& Other = {});
    static bool Blank(const TDetailCells& Grid, int Row, const TKeys& Keys);
    static void Save(TClientDataSet& Rows, const TDetailCells& Grid, const TKeys& Keys, std::int32_t MasterKey,
        const std::function<void(int Row)>& Other = {});

    // Section "ROW" + r per line, one key per column (column 0 too); an existing file is replaced.
    static void SaveToFile(const TDetailCells& Grid, const std::filesystem::path& File);
    // As many lines as the file has sections, line i from section "ROW" + i, empty where missing.
    static void LoadFromFile(TDetailCells& Grid, const std::filesystem::path& File);
};
