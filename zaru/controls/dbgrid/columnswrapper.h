#pragma once

// The carrier that takes a data-aware grid's columns to and from a stream: a column collection
// of its own, bound to no grid, and the columns' stream form. The form is the system's own,
// little-endian, strings as on every stream of the system (a 32-bit byte length and the GBK
// bytes, a list a 32-bit count and its strings):
//
//   "TarvixColumns", version 1, the column count, then per column: field name, flags, alignment,
//   width kind and width, button style, colour, drop-down rows, font, input method mode and name,
//   pick list; the title's caption, alignment, colour and font; data type, tail caption,
//   application type, largest width, data width and decimals, column colour, true and false
//   values, the last pop-up date, the pop-up list's texts and values, the tail calculation.
//
// The pop-up menu is a control of the form and is not carried. Reading checks every count and
// length against the bytes left before it takes anything for it, every enumeration against its
// values, and that nothing follows the last column.

#include "zaru/controls/dbgrid/dbgridcolumn.h"
#include "zaru/core/interfaces/platformtypes.h"
#include "zaru/core/zaru_global.h"

#include <stdexcept>

// A stream that is no column stream of this system, or a damaged one.
class ZARU_EXPORT EColumnsStreamError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ZARU_EXPORT TColumnsWrapper {
 public:
  TColumnsWrapper() = default;
  TColumnsWrapper(const TColumnsWrapper&) = delete;
  TColumnsWrapper& operator=(const TColumnsWrapper&) = delete;

  TKVBDBGridColumns& Columns() { return FColumns; }
  const TKVBDBGridColumns& Columns() const { return FColumns; }

  void WriteTo(TStream& Stream) const;
  // The columns of the stream, from its position on, replace the carried ones; a damaged stream
  // raises EColumnsStreamError, and the carrier then holds no column.
  void ReadFrom(TStream& Stream);

 private:
  TKVBDBGridColumns FColumns{nullptr};
};
