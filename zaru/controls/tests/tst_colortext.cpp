/*
 * Converts colours to text and back, reads further number forms, and maps colours to the screen.
 * Text that names no colour gives no value.
 */
#include "zaru/controls/colortext.h"

#include <gtest/gtest.h>

TEST(ColorText, NamesAndHexBothWays) {
  struct Case {
    TColor Color;
    const char* Text;
  };
  // The hex digits run blue, green, red: RGB(191, 255, 223) is BF, FF, DF and so reads
  // "$00DFFFBF".
  const Case cases[] = {
      {clRed, "clRed"},
      {clSilver, "clSilver"},
      {clWindow, "clWindow"},
      {RGB(240, 240, 240), "$00F0F0F0"},
      {RGB(191, 255, 223), "$00DFFFBF"},
      {RGB(225, 225, 225), "$00E1E1E1"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ColorToString(c.Color), QString::fromLatin1(c.Text));
    EXPECT_EQ(StringToColor(QString::fromLatin1(c.Text)), c.Color) << c.Text;
  }
}

TEST(ColorText, ReadsOtherFormsAndRefusesNonColours) {
  EXPECT_EQ(StringToColor("CLRED"), clRed);
  // Red is the lowest byte, so 255 is pure red; -16777211 is 0xFF000005 as a signed number.
  EXPECT_EQ(StringToColor("255"), clRed);
  EXPECT_EQ(StringToColor("0x00FF0000"), clBlue);
  EXPECT_EQ(StringToColor("-16777211"), clWindow);
  for (const char* bad : {"notacolour", "", "$", "$G0", "12a"}) EXPECT_FALSE(StringToColor(bad)) << bad;
}

TEST(ColorText, ScreenColoursAreRgbWithSystemColoursFixed) {
  EXPECT_EQ(ToQColor(RGB(191, 255, 223)), QColor(191, 255, 223));
  EXPECT_EQ(ToQColor(clRed), QColor(255, 0, 0));
  EXPECT_EQ(ToQColor(clWindow), QColor(255, 255, 255));
  EXPECT_EQ(ToQColor(clBtnFace), QColor(240, 240, 240));
}
