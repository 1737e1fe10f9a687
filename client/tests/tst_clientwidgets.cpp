// The client's own small widgets and its application object.

#include "client/clientapplication.h"
#include "client/tests/clientapp.h"
#include "client/clientmain.h"
#include "client/quicklinker.h"
#include "zaru/core/dialogs.h"

#include <gtest/gtest.h>

#include <QStyle>
#include <QTest>

#include <stdexcept>

namespace {

// Throws from its event handler on a User event only; other events take the normal path, so the
// object can be created and destroyed as usual.
class Throwing : public QObject {
 protected:
  bool event(QEvent* e) override {
    if (e->type() == QEvent::User) throw std::runtime_error("数据库连接已断开");
    return QObject::event(e);
  }
};

}  // namespace

TEST(ClientApplication, AnExceptionFromAnEventIsShownAndTheProgramGoesOn) {
  ClientApp();
  std::vector<std::string> shown;
  // The hook stands in for the message box, so the test records the text and goes on without a
  // user.
  const TMessageDialogHook previous = SetMessageDialogHook([&](const TMessageDialogRequest& r) {
    shown.push_back(r.Msg);
    EXPECT_EQ(r.DlgType, TMsgDlgType::mtError);
    return mrOk;
  });
  Throwing target;
  QEvent event(QEvent::User);
  // The exception must not leave sendEvent: the event is to come back as not handled, with one
  // error message shown.
  EXPECT_FALSE(QCoreApplication::sendEvent(&target, &event));
  EXPECT_EQ(shown, std::vector<std::string>{"数据库连接已断开"});
  // Put back before the test ends, as the hook refers to the local vector.
  SetMessageDialogHook(previous);
}

TEST(ClientMain, TheCommandLineMessageIsShownTitledAsAHint) {
  ClientApp();
  std::vector<std::pair<std::string, std::string>> shown;
  const TMessageDialogHook previous = SetMessageDialogHook([&](const TMessageDialogRequest& r) {
    shown.emplace_back(r.Caption, r.Msg);
    return mrOk;
  });
  // Without "/msg" no box may appear; below, only the argument after "/msg" becomes the text.
  ShowCommandLineMessage({"token"});
  EXPECT_TRUE(shown.empty());
  ShowCommandLineMessage({"token", "/msg", "升级完成"});
  EXPECT_EQ(shown, (std::vector<std::pair<std::string, std::string>>{{"提示", "升级完成"}}));
  SetMessageDialogHook(previous);
}

TEST(QuickLinker, ADoubleClickReleasesTheButtonThenRunsTheLinkAndTheHandler) {
  ClientApp();
  TQuickLinker button;
  button.resize(40, 20);
  std::vector<std::string> ran;
  // Records the button's state at the moment the link runs, which proves the release came first;
  // checking isDown() afterwards could not show that order.
  button.Link = [&] { ran.push_back(button.isDown() ? "link while down" : "link"); };
  button.OnDblClick = [&] { ran.push_back("handler"); };
  QTest::mousePress(&button, Qt::LeftButton);
  QTest::mouseDClick(&button, Qt::LeftButton);
  EXPECT_EQ(ran, (std::vector<std::string>{"link", "handler"}));
  EXPECT_FALSE(button.isDown());
  button.Link = nullptr;
  QTest::mouseDClick(&button, Qt::LeftButton);
  EXPECT_EQ(ran.back(), "handler");
}

TEST(ClientApplication, HintsShowAfterTheirPause) {
  ClientApp();
  SetHintTimes(100, 60000);
  // Read through the application's style, where widgets ask for the delay, and not from a stored
  // setting.
  EXPECT_EQ(QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 100);
  SetHintTimes(250, 60000);  // set again: still one style and one filter doing it
  EXPECT_EQ(QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 250);
}
