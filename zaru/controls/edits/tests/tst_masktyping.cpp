/*
 * Checks how text is filtered and reshaped in a masked edit. The first two tests call the free
 * functions with tables of inputs; the others drive a real TKVBMaskEdit in a shown window through
 * key events, its button and the clipboard. Those share a fixture that gives the edit the focus
 * before each test and counts beeps through a hook, which is how a refused key becomes visible to
 * a test.
 */
#include "zaru/controls/controlhooks.h"
#include "zaru/controls/edits/kvbmaskedit.h"
#include "zaru/controls/edits/masktyping.h"

#include "tests/support/testapplication.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

TEST(MaskTyping, NumbersAreCutToTheirDecimalsAndPaddedToTheirWidth) {
  struct Case {
    const char* text;
    int dec, width;
    const char* normal;
  };
  // The width covers digits, point and decimals but not the sign: -12 with 2 decimals and width 8
  // gives the sign plus eight characters. Surplus decimals are cut, not rounded (12.567 becomes
  // 12.56), and a number longer than the width keeps all its digits.
  for (const Case& c : {
           Case{"12.5", 2, 8, "   12.50"},
           Case{"12.567", 2, 8, "   12.56"},
           Case{"-12", 2, 8, "-   12.00"},
           Case{"1 2 3", 0, 5, "  123"},
           Case{"3-", 2, 8, "   3-.00"},  // a "-" at the end is no sign
           Case{"1-2", 1, 4, "- 2.0"},     // only what follows the sign counts
           Case{"7", 0, 30, "                7"},  // at most 16 blanks
           Case{"123456789", 2, 8, "123456789.00"},
           Case{"", 2, 0, ".00"},
       })
    EXPECT_EQ(NormalizeNumber(QString::fromUtf8(c.text), c.dec, c.width).toStdString(), c.normal) << c.text;
}

TEST(MaskTyping, EachKindLetsThroughItsOwnCharacters) {
  struct Case {
    TMaskKind kind;
    char16_t key;
    const char* text;
    int dec;
    char16_t result;  // 0: refused
  };
  // The columns are kind, key, text already in the edit, decimals and expected character. A second
  // sign or point is refused because of the text already there, and a point also when the decimals
  // are 0.
  for (const Case& c : {
           Case{TMaskKind::Number, u'5', "", 0, u'5'},
           Case{TMaskKind::Number, u'-', "", 0, u'-'},
           Case{TMaskKind::Number, u'-', "-1", 0, 0},
           Case{TMaskKind::Number, u'.', "1", 2, u'.'},
           Case{TMaskKind::Number, u'.', "1", 0, 0},
           Case{TMaskKind::Number, u'.', "1.2", 2, 0},
           Case{TMaskKind::Number, u'a', "", 2, 0},
           Case{TMaskKind::Code, u'a', "", 0, u'A'},
           Case{TMaskKind::Code, u'Z', "", 0, u'Z'},
           Case{TMaskKind::Code, u'_', "", 0, u'_'},
           Case{TMaskKind::Code, u'*', "", 0, u'*'},
           Case{TMaskKind::Code, u'#', "", 0, 0},
           Case{TMaskKind::Code, u'中', "", 0, 0},
           Case{TMaskKind::None, u'中', "", 0, u'中'},
       }) {
    const std::optional<QChar> typed = TypedChar(c.kind, QChar(c.key), QString::fromUtf8(c.text), c.dec);
    EXPECT_EQ(typed ? typed->unicode() : 0, c.result) << int(c.key);
  }
  EXPECT_EQ(MaskKindOf(TKVBDataTypePro::dpComboCount), TMaskKind::Number);
  // Currency has no typing filter, although TGridCol::IsNumberKind counts it among the number
  // kinds.
  EXPECT_EQ(MaskKindOf(TKVBDataTypePro::dpCurrency), TMaskKind::None);
}

class MaskEditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The hook captures this fixture, so TearDown must replace it before the fixture is destroyed.
    SetBeepHook([this] { ++beeps; });
    form.resize(300, 100);
    edit = new TKVBMaskEdit(&form);
    edit->setGeometry(10, 10, 150, 24);
    other = new QLineEdit(&form);
    other->setGeometry(10, 50, 150, 24);
    form.show();
    QApplication::setActiveWindow(&form);
    // Without an active window setFocus would not give the edit the focus that the button tests
    // rely on; a failure here skips the test body.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    edit->setFocus();
  }
  void TearDown() override { SetBeepHook({}); }

  // Declared before form because members are constructed in order and a QWidget needs an existing
  // QApplication.
  QApplication& app = tarvix::test::testApplication();
  QWidget form;
  TKVBMaskEdit* edit = nullptr;
  QLineEdit* other = nullptr;
  int beeps = 0;
};

TEST_F(MaskEditTest, TypedNumbersAreWrittenInTheirWidthOnEnter) {
  edit->DataTypePro = TKVBDataTypePro::dpDecimal;
  edit->DataDec = 2;
  edit->DataWidth = 8;
  QTest::keyClicks(edit, "12.5x");
  EXPECT_EQ(edit->text(), QStringLiteral("12.5"));
  EXPECT_EQ(beeps, 1);
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_EQ(edit->text(), QStringLiteral("   12.50"));
  EXPECT_EQ(edit->selectedText(), QStringLiteral("   12.50"));

  edit->DataTypePro = TKVBDataTypePro::dpCode;
  edit->clear();
  QTest::keyClicks(edit, "ab#1");
  EXPECT_EQ(edit->text(), QStringLiteral("AB1"));
  // The count runs on from the first half: one beep for the x, one for the #.
  EXPECT_EQ(beeps, 2);
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_EQ(edit->text(), QStringLiteral("AB1")) << "codes are not normalised";
}

TEST_F(MaskEditTest, TheButtonIsEighteenPixelsOnlyWhileFocused) {
  EXPECT_TRUE(edit->hasFocus());
  EXPECT_TRUE(edit->Button()->isVisible());
  EXPECT_EQ(edit->Button()->width(), 18);
  EXPECT_EQ(edit->Button()->geometry().right(), edit->width() - 1);
  EXPECT_EQ(edit->textMargins().right(), 20);
  other->setFocus();
  EXPECT_FALSE(edit->Button()->isVisible());
  EXPECT_EQ(edit->textMargins().right(), 0);
  edit->SetLoadButton(false);
  edit->setFocus();
  EXPECT_FALSE(edit->Button()->isVisible());
}

TEST_F(MaskEditTest, F4AndTheButtonFollowReadOnlyAndLBCanUse) {
  int clicks = 0;
  struct Case {
    bool readOnly, canUse, handler;
    int f4Clicks, buttonClicks, buttonBeeps;
  };
  for (const Case& c : {Case{false, false, true, 1, 1, 0}, Case{true, false, true, 0, 0, 0},
                        Case{true, true, true, 1, 1, 0}, Case{true, true, false, 0, 0, 1},
                        Case{false, false, false, 0, 0, 0}}) {
    edit->setReadOnly(c.readOnly);
    edit->LBCanUse = c.canUse;
    edit->OnButtonClick = c.handler ? TKVBMaskEdit::TNotifyEvent([&](QObject*) { ++clicks; }) : nullptr;
    // beeps is not reset between F4 and the button, so the later check covers both.
    clicks = beeps = 0;
    QTest::keyClick(edit, Qt::Key_F4);
    EXPECT_EQ(clicks, c.f4Clicks) << c.readOnly << c.canUse << c.handler;
    clicks = 0;
    edit->Button()->click();
    EXPECT_EQ(clicks, c.buttonClicks) << c.readOnly << c.canUse << c.handler;
    EXPECT_EQ(beeps, c.buttonBeeps) << c.readOnly << c.canUse << c.handler;
  }
}

TEST_F(MaskEditTest, PasteAndCutOnlyWhenTheEditorIsEnabled) {
  QApplication::clipboard()->setText(QStringLiteral("粘贴"));
  edit->setText(QStringLiteral("原文"));
  edit->EditorEnabled = false;
  // With everything selected, a paste that got through would replace the text and a cut would
  // empty it.
  edit->selectAll();
  QTest::keySequence(edit, QKeySequence::Paste);
  QTest::keySequence(edit, QKeySequence::Cut);
  EXPECT_EQ(edit->text(), QStringLiteral("原文"));
  edit->EditorEnabled = true;
  edit->selectAll();
  QTest::keySequence(edit, QKeySequence::Paste);
  EXPECT_EQ(edit->text(), QStringLiteral("粘贴"));
}

TEST_F(MaskEditTest, CodeAndValueOfABracketedText) {
  edit->setText(QStringLiteral("[01]北京"));
  EXPECT_EQ(edit->GetCode(), "01");
  EXPECT_EQ(edit->GetNo(), "01");
  EXPECT_EQ(edit->GetValue(), "北京");
}
