#pragma once

// The vocabulary of the data-aware grid: its options, the control options that switch its
// menus, sorting and format files on, and its event types.

#include "zaru/controls/colortext.h"
#include "zaru/controls/grid/gridtypes.h"

#include <QString>

#include <cstdint>
#include <functional>

class TColumn;
class TGridDataLink;

enum TKVBDBGridOption : unsigned {
  dgEditing = 1u << 0,
  dgAlwaysShowEditor = 1u << 1,
  dgTitles = 1u << 2,
  dgIndicator = 1u << 3,
  dgColumnResize = 1u << 4,
  dgColLines = 1u << 5,
  dgRowLines = 1u << 6,
  dgTabs = 1u << 7,
  dgRowSelect = 1u << 8,
  dgAlwaysShowSelection = 1u << 9,
  dgConfirmDelete = 1u << 10,
  dgCancelOnExit = 1u << 11,
  dgMultiSelect = 1u << 12,
};
using TKVBDBGridOptions = unsigned;
// dgEditing, dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs,
// dgConfirmDelete, dgCancelOnExit.
inline constexpr TKVBDBGridOptions kDefaultDBGridOptions = 3325;

// Member i at bit i; stored as 16 bits.
enum TDBGridControlOption : std::uint16_t {
  coTitleSort = 1u << 0,
  coAutoFormat = 1u << 1,
  coMenuFilter = 1u << 2,
  coMenuSort = 1u << 3,
  coMenuPrintPreview = 1u << 4,
  coMenuPrintSetup = 1u << 5,
  coMenuPrintOut = 1u << 6,
  coMenuPrintDesign = 1u << 7,
  coMenuExportToExcel = 1u << 8,
  coMenuCopy = 1u << 9,
  coMenuSetup = 1u << 10,
};
using TDBGridControlOptions = std::uint16_t;

enum class TColumnButtonStyle { cbsAuto, cbsEllipsis, cbsNone };
enum class TEditStyle { esSimple, esEllipsis, esPickList, esDataList };

using TDrawCellColorEvent = std::function<void(const TGridDataLink& ADataLink, TColor& AColor)>;
using TDBSelectCellEvent =
    std::function<void(QObject* Sender, const QString& ALastText, const QString& AText, int ACurCol, int ACurRow,
                       int& ACol, int& ARow, bool& CanSelect)>;
using TDBGridClickEvent = std::function<void(TColumn* Column)>;
using TDrawColumnCellEvent =
    std::function<void(QObject* Sender, QPainter& Canvas, const QRect& Rect, int DataCol, TColumn* Column,
                       TGridDrawState State)>;
