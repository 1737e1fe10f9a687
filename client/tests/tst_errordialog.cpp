// Where an exception's message ends: dropped, a data box, or the error dialog, which shows
// even when the help-message file cannot be written.

#include "client/clientapplication.h"
#include "client/tests/clientapp.h"
#include "client/errordialog.h"
#include "tests/support/scratchfolder.h"
#include "zaru/core/dialogs.h"
#include "zaru/core/formhost.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// Records what the user would see: boxes_ holds the texts of message boxes, details_ the texts of
// error dialogs. XDG_STATE_HOME points into the scratch folder, so the help-message file stays out
// of the real user's state folder.
class ErrorDialogTest : public testing::Test {
 protected:
  ErrorDialogTest() {
    ClientApp();
    ::setenv("XDG_STATE_HOME", scratch_.path.c_str(), 1);
    // Answering mrOk at once keeps a box from waiting for a user. The hook that was there before
    // is kept for the destructor.
    previousDialogs_ = SetMessageDialogHook([this](const TMessageDialogRequest& r) {
      boxes_.push_back(r.Msg);
      return mrOk;
    });
    // The text is copied while the dialog still exists; other modal forms fail the cast and leave
    // no entry.
    previousModal_ = SetModalHook([this](TForm* form) {
      if (auto* dialog = qobject_cast<TFormSERR*>(form)) details_.push_back(dialog->RichEditDetail->toPlainText().toStdString());
    });
    TClientApplication::SetExceptionHandler(HandleAppException);
  }
  // The hooks capture this fixture, so they must be gone before boxes_ and details_ are destroyed.
  ~ErrorDialogTest() override {
    TClientApplication::SetExceptionHandler({});
    SetModalHook(previousModal_);
    SetMessageDialogHook(previousDialogs_);
    ::unsetenv("XDG_STATE_HOME");
  }

  tarvix::test::ScratchFolder scratch_;
  std::vector<std::string> boxes_;
  std::vector<std::string> details_;
  TMessageDialogHook previousDialogs_;
  TModalHook previousModal_;
};

}  // namespace

TEST_F(ErrorDialogTest, MessagesGoWhereTheirFirstCharacterSays) {
  struct Case {
    const char* message;
    const char* box;     // "" when no box
    const char* dialog;  // "" when no dialog
  };
  // A leading Chinese character sends the message to the data box, where Latin letters become
  // small: "ABC" shows as "abc". Other first characters lead to the dialog with the text
  // unchanged. The GDIPLUS.DLL message appears nowhere, while an empty message still opens a
  // dialog.
  const Case cases[] = {
      {"Abc", "", "Abc"},
      {"数据库错误ABC", "发生了和数据相关的错误，具体提示信息为：数据库错误abc", ""},
      {"啊，出错了", "", "啊，出错了"},  // the first row of the table counts as not Chinese
      {"Cannot load GDIPLUS.DLL now", "", ""},
      {"", "", ""},
      {"【x】", "", "【x】"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    boxes_.clear();
    details_.clear();
    HandleAppException(c.message);
    EXPECT_EQ(boxes_, *c.box ? std::vector<std::string>{c.box} : std::vector<std::string>{});
    // An empty expected text normally means no dialog. The empty message is the exception: its
    // dialog does open, so details_ must hold one empty string.
    const bool dialog = *c.dialog || std::string(c.message).empty();
    EXPECT_EQ(details_, dialog ? std::vector<std::string>{c.dialog} : std::vector<std::string>{});
  }
  std::ifstream saved(HelpMessageFile());
  std::stringstream text;
  text << saved.rdbuf();
  EXPECT_NE(text.str().find("【x】"), std::string::npos);
  // A dropped message leaves no trace in the saved file either, not only on the screen.
  EXPECT_EQ(text.str().find("GDIPLUS"), std::string::npos);
}

TEST_F(ErrorDialogTest, TheRuntimeLibraryIsDroppedAndDataErrorsShowInAPlainBox) {
  const std::string runtime = RuntimePackageName();
  EXPECT_NE(runtime.find("qt6core"), std::string::npos) << runtime;
  // The name is put in capitals to show that the match ignores case. The cast to unsigned char is
  // needed because toupper is undefined for negative char values.
  std::string shouted = runtime;
  for (char& c : shouted) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  HandleAppException("Access violation at address 0040 in module " + shouted);
  EXPECT_TRUE(boxes_.empty());
  EXPECT_TRUE(details_.empty());

  std::vector<TMessageDialogRequest> requests;
  // The fixture's hook keeps only the text, so this one records whole requests. It is taken off
  // before the ASSERT below, which may leave the test while the hook still refers to the local
  // vector.
  const TMessageDialogHook previous = SetMessageDialogHook([&](const TMessageDialogRequest& r) {
    requests.push_back(r);
    return mrOk;
  });
  HandleAppException("数据库连接已断开");
  SetMessageDialogHook(previous);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].Msg, "发生了和数据相关的错误，具体提示信息为：数据库连接已断开");
  EXPECT_EQ(requests[0].DlgType, TMsgDlgType::mtCustom) << "no icon";
  EXPECT_EQ(requests[0].Caption, "") << "the application's title";
  EXPECT_EQ(requests[0].Buttons, TMsgDlgButtons(mbOK));
}

TEST_F(ErrorDialogTest, ExceptionsOfTimersAndButtonsReachTheDialog) {
  QTimer timer;
  timer.setSingleShot(true);
  QObject::connect(&timer, &QTimer::timeout, [] { throw std::runtime_error("Timer failed"); });
  timer.start(0);
  // The timer fires only from the event loop, so the test has to wait for it. The mouse click
  // below is delivered directly and its exception has arrived when the call returns.
  ASSERT_TRUE(QTest::qWaitFor([this] { return !details_.empty(); }));
  QPushButton button("x");
  QObject::connect(&button, &QPushButton::clicked, [] { throw std::runtime_error("Click failed"); });
  QTest::mouseClick(&button, Qt::LeftButton);
  EXPECT_EQ(details_, (std::vector<std::string>{"Timer failed", "Click failed"}));
}

TEST_F(ErrorDialogTest, AnUnwritableHelpFileStillShowsTheDialog) {
  // A file where the folder should be: nothing can be written below it.
  std::ofstream(scratch_.path / "tarvix") << "not a folder";
  // A failed write is reported as false and not thrown, so the dialog can still open.
  EXPECT_FALSE(SaveHelpMessage(HelpMessageFile(), "x"));
  HandleAppException("Network down");
  EXPECT_EQ(details_, std::vector<std::string>{"Network down"});
}

TEST_F(ErrorDialogTest, EscapeGoesOnAndEndingRemovesTheHandlerFirst) {
  TFormSERR form;
  EXPECT_EQ(form.windowTitle(), "系统提示");
  // Without a close button the user leaves by the form's own buttons or by Escape, which rejects
  // it and lets the program go on.
  EXPECT_FALSE(form.windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_EQ(form.size(), QSize(408, 273));
  form.show();
  QTest::keyClick(&form, Qt::Key_Escape);
  EXPECT_EQ(form.result(), QDialog::Rejected);
  EXPECT_FALSE(form.isVisible());

  bool ended = false;
  // The replacement stands in for ending the program, which would end the test run too. It raises
  // an error at that very moment: "Later" must land in boxes_ and not in details_.
  const auto previous = TFormSERR::SetTerminate([&] {
    ended = true;
    // The handler is gone before the program ends: an error now goes to the plain box.
    TClientApplication::HandleException("Later");
  });
  form.BitBtnEnd->click();
  TFormSERR::SetTerminate(previous);
  EXPECT_TRUE(ended);
  EXPECT_EQ(boxes_, std::vector<std::string>{"Later"});
}
