/*
 * Turns colour values into text, text into colour values, and colour values into what Qt paints
 * with. One name table serves both text directions, and a value without a name travels as a
 * number, so it survives the round trip. For painting, a value is either an index into the system
 * colour table, one of two special values drawn as transparent, or a plain colour with red in its
 * lowest byte.
 */
#include "zaru/controls/colortext.h"

#include <array>
#include <cstdint>

namespace {

struct NamedColor {
  TColor Value;
  const char* Name;
};

// The platform's colour names, in its own order.
const NamedColor kNames[] = {
    {clBlack, "clBlack"},
    {clMaroon, "clMaroon"},
    {clGreen, "clGreen"},
    {clOlive, "clOlive"},
    {clNavy, "clNavy"},
    {clPurple, "clPurple"},
    {clTeal, "clTeal"},
    {clGray, "clGray"},
    {clSilver, "clSilver"},
    {clRed, "clRed"},
    {clLime, "clLime"},
    {clYellow, "clYellow"},
    {clBlue, "clBlue"},
    {clFuchsia, "clFuchsia"},
    {clAqua, "clAqua"},
    {clWhite, "clWhite"},
    {clMoneyGreen, "clMoneyGreen"},
    {clSkyBlue, "clSkyBlue"},
    {clCream, "clCream"},
    {clMedGray, "clMedGray"},
    {clActiveBorder, "clActiveBorder"},
    {clActiveCaption, "clActiveCaption"},
    {clAppWorkSpace, "clAppWorkSpace"},
    {clBackground, "clBackground"},
    {clBtnFace, "clBtnFace"},
    {clBtnHighlight, "clBtnHighlight"},
    {clBtnShadow, "clBtnShadow"},
    {clBtnText, "clBtnText"},
    {clCaptionText, "clCaptionText"},
    {clDefault, "clDefault"},
    {clGradientActiveCaption, "clGradientActiveCaption"},
    {clGradientInactiveCaption, "clGradientInactiveCaption"},
    {clGrayText, "clGrayText"},
    {clHighlight, "clHighlight"},
    {clHighlightText, "clHighlightText"},
    {clHotLight, "clHotLight"},
    {clInactiveBorder, "clInactiveBorder"},
    {clInactiveCaption, "clInactiveCaption"},
    {clInactiveCaptionText, "clInactiveCaptionText"},
    {clInfoBk, "clInfoBk"},
    {clInfoText, "clInfoText"},
    {clMenu, "clMenu"},
    {clMenuBar, "clMenuBar"},
    {clMenuHighlight, "clMenuHighlight"},
    {clMenuText, "clMenuText"},
    {clNone, "clNone"},
    {clScrollBar, "clScrollBar"},
    {cl3DDkShadow, "cl3DDkShadow"},
    {cl3DLight, "cl3DLight"},
    {clWindow, "clWindow"},
    {clWindowFrame, "clWindowFrame"},
    {clWindowText, "clWindowText"},
};

// System colours as a standard desktop shows them (RGB), so drawing looks the same everywhere.
const std::array<QRgb, 31> kSystemColors = {
    0xC8C8C8, 0x000000, 0x99B4D1, 0xBFCDDB, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000,
    0x000000, 0x000000, 0xB4B4B4, 0xF4F7FC, 0xABABAB, 0x3399FF, 0xFFFFFF, 0xF0F0F0,
    0xA0A0A0, 0x6D6D6D, 0x000000, 0x434E54, 0xFFFFFF, 0x696969, 0xE3E3E3, 0x000000,
    0xFFFFE1, 0xB5D5FF, 0x0066CC, 0xB9D1EA, 0xD7E4F2, 0x3399FF, 0xF0F0F0,
};

}  // namespace

QString ColorToString(TColor Color) {
  // The first entry with the value wins, so if two names shared a value only the earlier would be
  // written.
  for (const auto& n : kNames)
    if (n.Value == Color) return QString::fromLatin1(n.Name);
  // The unsigned cast keeps a value with its top bit set at eight hex digits instead of a minus
  // sign. An unnamed 0x00FF8001 gives "$00FF8001", which StringToColor reads back.
  return QStringLiteral("$%1").arg(quint32(Color), 8, 16, QLatin1Char('0')).toUpper();
}

std::optional<TColor> StringToColor(const QString& Text) {
  for (const auto& n : kNames)
    if (Text.compare(QLatin1String(n.Name), Qt::CaseInsensitive) == 0) return n.Value;
  QString t = Text.trimmed();
  bool ok = false;
  qint64 v = 0;
  if (t.startsWith('$'))
    v = t.mid(1).toLongLong(&ok, 16);
  else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
    v = t.mid(2).toLongLong(&ok, 16);
  else
    v = t.toLongLong(&ok, 10);
  // The range spans signed and unsigned 32-bit values, so "-1" and "$FFFFFFFF" are both accepted
  // and give the same bits. Empty text fails the conversion and yields nullopt.
  if (!ok || v < qint64(INT32_MIN) || v > qint64(UINT32_MAX)) return std::nullopt;
  return TColor(quint32(v));
}

QColor ToQColor(TColor Color) {
  if ((Color & clSystemColor) == clSystemColor) {
    // The low byte picks the entry: 5 gives 0xFFFFFF, white. The table ends at 30, and a higher
    // index is drawn black.
    unsigned index = unsigned(Color) & 0xFF;
    return index < kSystemColors.size() ? QColor(kSystemColors[index]) : QColor(Qt::black);
  }
  if (Color == clNone || Color == clDefault) return QColor(Qt::transparent);
  // QColor takes red first, while the value holds blue highest: 0x00FF8001 becomes red 1, green
  // 128, blue 255.
  return QColor(Color & 0xFF, (Color >> 8) & 0xFF, (Color >> 16) & 0xFF);
}
