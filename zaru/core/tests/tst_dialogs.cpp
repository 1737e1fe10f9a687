#include "zaru/core/dialogs.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class DialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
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
  EXPECT_EQ(seen[0].Msg, "系统执行了非正常的操作，请检查硬件环境是否正常！");
  EXPECT_EQ(seen[1].Msg, "别的消息");
  EXPECT_EQ(seen[1].Buttons, mbOK);
  EXPECT_EQ(MessageDlg("是否继续", TMsgDlgType::mtConfirmation, mbYes | mbNo), mrYes);
  EXPECT_EQ(seen[2].X, -1);
}

TEST(DialogButtons, DefaultAndCancelButtons) {
  struct Case {
    TMsgDlgButtons buttons;
    TMsgDlgBtn def;
    TMsgDlgBtn cancel;
  };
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
  EXPECT_EQ(DialogTypeCaption(TMsgDlgType::mtConfirmation), "Confirm");
  EXPECT_EQ(DialogTypeCaption(TMsgDlgType::mtError), "Error");
}

TEST(FileFilters, ConvertedToQtForm) {
  EXPECT_EQ(QtFilterOf("文本文件(*.txt)|*.txt"), "文本文件(*.txt)");
  EXPECT_EQ(QtFilterOf("Text|*.txt|All|*.*"), "Text (*.txt);;All (*.*)");
  EXPECT_EQ(QtFilterOf("Pictures|*.bmp;*.jpg"), "Pictures (*.bmp *.jpg)");
  EXPECT_EQ(QtFilterOf(""), "All files (*)");
}

}  // namespace
