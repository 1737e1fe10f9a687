/*
 * Checks the message, input and file-filter helpers at two levels. DialogsTest puts a hook in
 * front of the dialogs, so calls such as ShowMessage are recorded in seen and answered without a
 * window. DialogWindows builds the real dialogs and drives them with key presses and clicks; where
 * a call blocks in its own modal loop, a zero timer queued beforehand acts from inside that loop.
 * The pure functions for default buttons, titles and filters are compared with tables and need no
 * fixture.
 */
#include "zaru/core/dialogs.h"

#include "zaru/core/tests/testapp.h"
#include "zaru/core/tests/urlcatcher.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <memory>
#include <vector>


namespace {

class DialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The fixed answer mrYes lets a test see that the hook's result comes back through MessageDlg.
    // The lambda holds this, so TearDown has to put the previous hook back before the fixture is
    // destroyed.
    previous = SetMessageDialogHook([this](const TMessageDialogRequest& r) {
      seen.push_back(r);
      return mrYes;
    });
  }
  void TearDown() override { SetMessageDialogHook(previous); }
  std::vector<TMessageDialogRequest> seen;
  TMessageDialogHook previous;
};

TEST_F(DialogsTest, ShowMessageReplacesOnlyTheCatastrophicText) {
  ShowMessage("灾难性故障");
  ShowMessage("别的消息");
  ASSERT_EQ(seen.size(), 2u);
  // The text is swapped before the hook is called, so the request already carries the replacement.
  EXPECT_EQ(seen[0].Msg, "系统执行了非正常的操作，请检查硬件环境是否正常！");
  EXPECT_EQ(seen[1].Msg, "别的消息");
  EXPECT_EQ(seen[1].Buttons, mbOK);
  EXPECT_EQ(MessageDlg("是否继续", TMsgDlgType::mtConfirmation, mbYes | mbNo), mrYes);
  // MessageDlg takes no position; its request carries -1 for X.
  EXPECT_EQ(seen[2].X, -1);
}

TEST(DialogButtons, DefaultAndCancelButtons) {
  struct Case {
    TMsgDlgButtons buttons;
    TMsgDlgBtn def;
    TMsgDlgBtn cancel;
  };
  // A lone OK is both default and cancel. Abort, Retry and Ignore give Retry as the default and no
  // cancel button, written as an empty TMsgDlgBtn. With Yes, No and Cancel together, Cancel is the
  // escape and not No.
  const Case cases[] = {
      {mbYes | mbNo, mbYes, mbNo},
      {mbOK | mbCancel, mbOK, mbCancel},
      {mbOK, mbOK, mbOK},
      {mbAbort | mbRetry | mbIgnore, mbRetry, TMsgDlgBtn{}},
      {mbYes | mbNo | mbCancel, mbYes, mbCancel},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DefaultButtonOf(c.buttons), c.def) << c.buttons;
    EXPECT_EQ(CancelButtonOf(c.buttons), c.cancel) << c.buttons;
  }
  // The system's titles, never the toolkit's English ones.
  const std::pair<TMsgDlgType, const char*> titles[] = {
      {TMsgDlgType::mtWarning, "错误提示"},
      {TMsgDlgType::mtError, "错误提示"},
      {TMsgDlgType::mtInformation, "提示"},
      {TMsgDlgType::mtConfirmation, "提示"},
      {TMsgDlgType::mtCustom, ""},
  };
  for (const auto& [type, title] : titles) EXPECT_EQ(DialogTypeCaption(type), title) << int(type);
}

TEST(FileFilters, ConvertedToQtForm) {
  // A description that already shows its pattern is kept as it is. Otherwise the pattern is added
  // in brackets, with *.* turned into *, semicolons into spaces and the pairs joined by two
  // semicolons. An empty filter falls back to all files.
  EXPECT_EQ(QtFilterOf("文本文件(*.txt)|*.txt"), "文本文件(*.txt)");
  EXPECT_EQ(QtFilterOf("Text|*.txt|All|*.*"), "Text (*.txt);;All (*.*)");
  EXPECT_EQ(QtFilterOf("Pictures|*.bmp;*.jpg"), "Pictures (*.bmp *.jpg)");
  EXPECT_EQ(QtFilterOf(""), "All files (*)");
}


class DialogWindows : public ::testing::Test {
 protected:
  // Qt widgets need an application object before the first of them is built.
  DialogWindows() { TestApp(); }
};

TEST_F(DialogWindows, YesAndNoMakeYesTheDefaultAndNoTheEscape) {
  std::unique_ptr<QDialog> dialog(CreateMessageDialog("是否删除该记录？", TMsgDlgType::mtConfirmation, mbYes | mbNo));
  EXPECT_EQ(dialog->windowTitle(), "提示");
  EXPECT_EQ(dialog->font().family(), "微软雅黑");
  EXPECT_NE(dialog->findChild<QLabel*>("Image"), nullptr);
  auto* yes = dialog->findChild<QPushButton*>("Yes");
  auto* no = dialog->findChild<QPushButton*>("No");
  ASSERT_TRUE(yes && no);
  EXPECT_EQ(yes->text(), "是");
  EXPECT_EQ(no->text(), "否");
  EXPECT_TRUE(yes->isDefault());
  EXPECT_FALSE(no->isDefault());
  EXPECT_LT(yes->x(), no->x());
  EXPECT_EQ(dialog->findChild<QPushButton*>("OK"), nullptr);

  // The dialog is shown without a loop of its own, so the key press is handled inside keyClick and
  // result() can be read on the next line. Escape ends the dialog, hence the second show() before
  // Return.
  dialog->show();
  QTest::keyClick(dialog.get(), Qt::Key_Escape);
  EXPECT_EQ(dialog->result(), mrNo);
  dialog->show();
  QTest::keyClick(dialog.get(), Qt::Key_Return);
  EXPECT_EQ(dialog->result(), mrYes);
  // Without a cancel kind Escape does nothing.
  std::unique_ptr<QDialog> retry(CreateMessageDialog("重试？", TMsgDlgType::mtWarning, mbAbort | mbRetry | mbIgnore));
  retry->show();
  QTest::keyClick(retry.get(), Qt::Key_Escape);
  EXPECT_TRUE(retry->isVisible());
  retry->findChild<QPushButton*>("Ignore")->click();
  EXPECT_EQ(retry->result(), mrIgnore);
}

TEST_F(DialogWindows, LayoutFollowsTheFontAndWrapsAtHalfTheScreen) {
  std::string longText;
  // 1400 characters in one line are much wider than half a screen, and the spaces give the label
  // places to break.
  for (int i = 0; i < 200; ++i) longText += "数据保存失败 ";
  std::unique_ptr<QDialog> dialog(CreateMessageDialog(longText, TMsgDlgType::mtError, mbOK));
  const int halfScreen = QGuiApplication::primaryScreen()->geometry().width() / 2;
  auto* message = dialog->findChild<QLabel*>("Message");
  ASSERT_NE(message, nullptr);
  EXPECT_LE(message->width(), halfScreen);
  EXPECT_GT(message->height(), QFontMetrics(dialog->font()).height());
  auto* ok = dialog->findChild<QPushButton*>("OK");
  EXPECT_EQ(ok->text(), "确定");
  // The unit is the mean width of the 52 letters in whole pixels. A button is 50 quarters of it
  // wide: a mean of 8 pixels gives 50 * 8 / 4 = 100.
  const int unitX =
      QFontMetrics(dialog->font()).horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 52;
  EXPECT_EQ(ok->width(), 50 * unitX / 4);
  EXPECT_GT(ok->y(), message->geometry().bottom());
  EXPECT_LE(ok->geometry().right(), dialog->width());
  // The client's colours: grey face, pale buttons framed blue, amber when hot.
  const QString style = dialog->styleSheet();
  for (const char* colour : {"#E1E1E1", "#F4F4F0", "#6A8DF4", "#FFC73C"}) EXPECT_TRUE(style.contains(colour)) << colour;
}

TEST_F(DialogWindows, CtrlCCopiesTheWholeDialog) {
  std::unique_ptr<QDialog> dialog(
      CreateMessageDialog("保存失败", TMsgDlgType::mtError, mbAbort | mbRetry | mbIgnore | mbHelp));
  dialog->show();
  QTest::keyClick(dialog.get(), Qt::Key_C, Qt::ControlModifier);
  // CR LF ends the lines, and three spaces follow each button name, the last one included.
  const QString line = "---------------------------\r\n";
  EXPECT_EQ(QGuiApplication::clipboard()->text(),
            line + "错误提示\r\n" + line + "保存失败\r\n" + line + "Abort   Retry   Ignore   Help   \r\n" + line);
  EXPECT_TRUE(dialog->isVisible());
}

TEST_F(DialogWindows, HelpOpensTheHelpFileAndKeepsTheDialog) {
  UrlCatcher catcher;
  // File links now go to catcher instead of the desktop. The handler points at a local object, so
  // it is unset again before the test ends.
  QDesktopServices::setUrlHandler("file", &catcher, "open");
  // Queued before the blocking call below and run inside its loop. Without the click on OK at the
  // end the call would not return.
  QTimer::singleShot(0, [] {
    QWidget* modal = QApplication::activeModalWidget();
    ASSERT_NE(modal, nullptr);
    EXPECT_EQ(modal->pos(), QPoint(30, 40));
    modal->findChild<QPushButton*>("Help")->click();
    EXPECT_TRUE(modal->isVisible());
    modal->findChild<QPushButton*>("OK")->click();
  });
  EXPECT_EQ(MessageDlgPosHelp("说明", TMsgDlgType::mtInformation, mbOK | mbHelp, 12, 30, 40, "/opt/tarvix/help.chm"),
            mrOk);
  QDesktopServices::unsetUrlHandler("file");
  ASSERT_EQ(catcher.urls.size(), 1u);
  EXPECT_EQ(catcher.urls[0].toLocalFile(), "/opt/tarvix/help.chm");
}

TEST_F(DialogWindows, InputQueryPrefillsAndCapsItsEdit) {
  std::unique_ptr<QDialog> dialog(CreateInputQueryDialog("改名", "新的名称：", "旧名称"));
  EXPECT_EQ(dialog->windowTitle(), "改名");
  EXPECT_EQ(dialog->findChild<QLabel*>("Prompt")->text(), "新的名称：");
  auto* edit = dialog->findChild<QLineEdit*>("Edit");
  EXPECT_EQ(edit->text(), "旧名称");
  EXPECT_EQ(edit->maxLength(), 255);
  // setText is cut by maxLength as well: 300 characters go in and 255 stay.
  edit->setText(QString(300, QChar(0x5B57)));
  EXPECT_EQ(edit->text().size(), 255);
  EXPECT_EQ(dialog->findChild<QPushButton*>("OK")->text(), "确定");
  EXPECT_EQ(dialog->findChild<QPushButton*>("Cancel")->text(), "取消");

  // The real dialog: typed text comes back on OK, nothing on Cancel.
  std::string value = "旧名称";
  QTimer::singleShot(0, [] {
    auto* e = QApplication::activeModalWidget()->findChild<QLineEdit*>("Edit");
    e->setText("新名称");
    QTest::keyClick(e, Qt::Key_Return);
  });
  EXPECT_TRUE(InputQuery("改名", "新的名称：", value));
  EXPECT_EQ(value, "新名称");
  // The text is changed before Cancel is clicked, so the check on value shows that the edit is
  // discarded, not that it was left alone.
  QTimer::singleShot(0, [] {
    auto* modal = QApplication::activeModalWidget();
    modal->findChild<QLineEdit*>("Edit")->setText("不要");
    modal->findChild<QPushButton*>("Cancel")->click();
  });
  EXPECT_FALSE(InputQuery("改名", "新的名称：", value));
  EXPECT_EQ(value, "新名称");
}

TEST_F(DialogsTest, InputRequestsGoThroughTheHook) {
  // Replaces the fixture's hook for this test; TearDown still restores the one from before. The
  // default arrives through r.Value and the answer is written back there. The hook returns 300
  // characters, so the limit of 255 holds for its answers too and not just for the edit.
  SetMessageDialogHook([this](const TMessageDialogRequest& r) {
    seen.push_back(r);
    EXPECT_TRUE(r.Input);
    EXPECT_EQ(*r.Value, "默认");
    *r.Value = std::string(300, 'a');
    return mrOk;
  });
  EXPECT_EQ(InputBox("标题", "提示", "默认"), std::string(255, 'a'));
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].Caption, "标题");
  EXPECT_EQ(seen[0].Msg, "提示");
  // On mrCancel InputBox gives back its default and InputQuery leaves the caller's variable as it
  // was.
  SetMessageDialogHook([](const TMessageDialogRequest&) { return mrCancel; });
  EXPECT_EQ(InputBox("标题", "提示", "默认"), "默认");
  std::string value = "保留";
  EXPECT_FALSE(InputQuery("标题", "提示", value));
  EXPECT_EQ(value, "保留");
}

TEST_F(DialogsTest, ShowMessageFmtFormatsFirst) {
  // %.2n groups the thousands, so 1234.5 becomes 1,234.50. The catastrophic text is looked for
  // after formatting, which is why a bare %s that yields it is replaced too.
  ShowMessageFmt("共%d条，合计%.2n元", {3, 1234.5});
  ShowMessageFmt("%s", {"灾难性故障"});
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].Msg, "共3条，合计1,234.50元");
  EXPECT_EQ(seen[1].Msg, "系统执行了非正常的操作，请检查硬件环境是否正常！");
  EXPECT_THROW(ShowMessageFmt("%d", {"x"}), tarvix::text::FormatError);
}

}  // namespace

