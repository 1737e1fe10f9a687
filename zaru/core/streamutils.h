#pragma once

// Strings on streams and the text conversions offered to the business forms. Class operations
// only.

#include "zaru/core/interfaces/platformtypes.h"
#include "zaru/core/zaru_global.h"

#include <string>

// Strings and string lists on byte streams: a 32-bit length in bytes, then the GBK text; a list
// is a 32-bit count followed by its strings. A damaged length or a stream that ends early raises
// the stream error and leaves the position where it was.
class ZARU_EXPORT TUtils_Streams {
 public:
  TUtils_Streams() = delete;

  static void SaveStringToStream(TStream& Stream, const std::string& S);
  static void LoadStringFromStream(TStream& Stream, std::string& S);
  // Reads the next string and goes back to where its length began.
  static void PeekStringFromStream(TStream& Stream, std::string& S);
  static void SaveStringsToStream(TStream& Stream, const TStringList& Strings);
  // Clears Strings, then adds the strings read.
  static void LoadStringsFromStream(TStream& Stream, TStringList& Strings);
};

enum class TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };

class ZARU_EXPORT TUtils_Convert {
 public:
  TUtils_Convert() = delete;

  // Pinyin initials: "北京市" gives "BJS", "a-b 中文 1" gives "ABZW1".
  static std::string StrToPY(const std::string& S);
  static void PStrToPy(const std::string& S, std::string& Result);
  // Of a bracketed code text "[01]北京": the code "01" (from the second character up to the first
  // "]") and the value "北京" (after the first "]", at most 1000 characters). A text without "]"
  // answers itself.
  static std::string GetCode(const std::string& S);
  static std::string GetValue(const std::string& S);
  // Digits decimals: the number format with thousands separators ("1,234.50"), the currency
  // format ("￥1,234.50", "￥-1,234.50"), plain fixed for the others. Precision is not used.
  static std::string FloatToStrF(double Value, TFloatFormat Format, int Precision, int Digits);
  // The full amount writing: 100 → 壹佰元整, 10005.5 → 壹万零伍元伍角, 1.05 → 壹元零伍分, 0.3 → 叁角,
  // −20 → 负贰拾元整. Cents are rounded half to even and carried (0.999 → 壹元整). More than 13
  // integer places raise the conversion error.
  static std::string CurrencyToCapitalization2(double Value);
};
