#pragma once

// The vocabulary both grids share: column kinds and roles, tail modes, sort marks, grid options,
// the grid's errors and its event types.

#include "zaru/core/zaru_global.h"

#include <QString>
#include <Qt>

#include <functional>
#include <stdexcept>
#include <string>

class QObject;
class QWidget;
class QPainter;
class QRect;

// Data kind of a column. The thirteen date kinds carry no behaviour of their own.
enum class TKVBDataTypePro {
  dpString, dpDecimal, dpCode, dpOrderNo,
  dpDate1, dpDate2, dpDate3, dpDate4, dpDate5, dpDate6, dpDate7, dpDate8, dpDate9,
  dpDateA, dpDateB, dpDateC, dpDateD,
  dpComboCount, dpCurrency,
};

// Business role of a column; stored for the application, no grid behaviour depends on it.
enum class TKVBDataTypeApp {
  daNone, daDjh, daSgdh, daRq, daSpdm, daSpmc, daSpgg, daXhgg, daPh, daJldwdm, daJldwmc, daMjxs,
  daSl, daDj, daJe, daShlv, daZk, daSpldm, daSplmc, daBmdm, daBmmc, daZydm, daZyxm, daDwdm,
  daDwmc, daKhdm, daKhmc, daGysdm, daGysmc, daCjdm, daCjmc, daCkdm, daCkmc, daKwdm, daKwmc,
  daYtdm, daYtmc, daBizhdm, daBizhmc, daHl,
};

// How the application fills a column's tail caption.
enum class TCalcMode { ccUser, ccSum, ccCount };

enum class TSortMark { smNone, smUp, smDown };

enum class TAlignment { taLeftJustify, taRightJustify, taCenter };

// Input-method states a column gives its editor; only close and open act here.
enum class TImeMode {
  imDisable, imClose, imOpen, imDontCare, imSAlpha, imAlpha, imHira, imSKata, imKata,
  imChinese, imSHanguel, imHanguel,
};

enum class TBorderStyle { bsNone, bsSingle };
enum class TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };
enum class THeaderAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

enum TGridOption : unsigned {
  goFixedVertLine = 1u << 0,
  goFixedHorzLine = 1u << 1,
  goVertLine = 1u << 2,
  goHorzLine = 1u << 3,
  goRangeSelect = 1u << 4,
  goDrawFocusSelected = 1u << 5,
  goRowSizing = 1u << 6,
  goColSizing = 1u << 7,
  goRowMoving = 1u << 8,
  goColMoving = 1u << 9,
  goEditing = 1u << 10,
  goTabs = 1u << 11,
  goRowSelect = 1u << 12,
  goAlwaysShowEditor = 1u << 13,
  goThumbTracking = 1u << 14,
};
using TGridOptions = unsigned;

enum TGridDrawStateFlag : unsigned { gdSelected = 1u << 0, gdFocused = 1u << 1, gdFixed = 1u << 2 };
using TGridDrawState = unsigned;

// The grid's errors reach the caller of an operation; event handlers show them instead of letting
// them cross the event loop.
class ZARU_EXPORT EGridError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
// A cell, row or column index outside the grid.
class ZARU_EXPORT EGridIndexError : public EGridError {
 public:
  EGridIndexError();
};
// A cell text that is not the number asked for.
class ZARU_EXPORT EGridConvertError : public EGridError {
 public:
  using EGridError::EGridError;
};
// The grid text file could not be written.
class ZARU_EXPORT EGridFileError : public EGridError {
 public:
  using EGridError::EGridError;
};

using TNotifyEvent = std::function<void(QObject* Sender)>;
using THeaderDblClickEvent = std::function<void(int ACol, bool& CanLock, Qt::KeyboardModifiers AShift)>;
using TEditorPopupEvent = std::function<void(QObject* Sender, QWidget* Editor, int Col, int Row)>;
using TSelectCellEvent = std::function<void(QObject* Sender, int& Col, int& Row, bool& CanSelect)>;
using TMovedEvent = std::function<void(QObject* Sender, int FromIndex, int ToIndex)>;
using TDrawCellEvent =
    std::function<void(QObject* Sender, QPainter& Canvas, int Col, int Row, const QRect& Rect, TGridDrawState State)>;
using TGetEditEvent = std::function<void(QObject* Sender, int ACol, int ARow, QString& Value)>;
using TSetEditEvent = std::function<void(QObject* Sender, int ACol, int ARow, const QString& Value)>;
using TKeyPressEvent = std::function<void(QObject* Sender, QChar& Key)>;
using TDBLoadButtonClickEvent = std::function<void(QObject* Sender, const QString& AFieldName)>;
using TAddDelRowEvent = std::function<void(int Row, bool& CanAddDel)>;
