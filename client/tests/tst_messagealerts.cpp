// Message polling in the main window over the real server: new messages pop up once, a click
// opens their link, delete removes them on the server, a failed poll changes nothing, and neither
// clicks nor poll ticks that come while a call waits start anything.

#include "client/alertwindow.h"
#include "client/mainform.h"
#include "client/messagepoller.h"
#include "client/systemforms.h"
#include "client/tests/clientroot.h"
#include "tests/support/heldcall.h"
#include "zaru/controls/images/formimages.h"
#include "zaru/core/clientutils.h"
#include "zaru/core/dataenvironment.h"
#include "zaru/core/systemoptions.h"
#include "zaru/core/utils.h"

#include <QLabel>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

class MessageAlertsTest : public ClientRootTest {
 protected:
  MessageAlertsTest() {
    writeSetup();
    sParDir = root().string() + "/";
    RegisterSystemForms(*TCRMFunctions::GetInstance());
  }
  ~MessageAlertsTest() override {
    form_.reset();
    for (const char* name : {"系统管理.系统选项", "修改密码"}) TCRMFunctions::GetInstance()->UnRegisterFunction(name);
    TDataEnvironment::ReleaseInstance();
    TSystemOptions::ReleaseInstance();
  }

  void logIn() {
    connection_ = tarvix::test::connectThroughBrellin(*TGlobal::GetInstance(), server_.port(), bin().string());
    ASSERT_TRUE(tarvix::test::loginThroughBrellin(*TGlobal::GetInstance(), connection_, "admin", "admin"));
  }

  TfmMainForm& open() {
    form_ = std::make_unique<TfmMainForm>();
    form_->show();
    QCoreApplication::processEvents();  // the default links, then the first poll
    return *form_;
  }

  // A message as the server keeps it; the server reads its pending messages again.
  int message(const std::string& text, const std::string& app, int color = 25) {
    server_.exec("insert into Msg_Message (vSender, vReceiver, vMessage, vApp, iColor) values ('manager', 'admin', '" +
                 text + "', '" + app + "', " + std::to_string(color) + ")");
    server_.core().messages().RefreshUserMsg();
    return static_cast<int>(rows("select max(iNo) from Msg_Message").rows[0][0].asInteger());
  }

  void clickAlert() {
    TAlertMsg& alert = *form_->AlertMsg();
    const QPoint at = alert.TextLabel()->geometry().center();
    QTest::mouseClick(&alert, Qt::LeftButton, {}, at);
  }

  std::unique_ptr<TfmMainForm> form_;
};

}  // namespace

TEST_F(MessageAlertsTest, ASentMessagePopsUpAndItsClickOpensItsLinkEvenWithSeveralLines) {
  logIn();
  TClientUtils::SendMsg("manager", "admin", "改密码", "请尽快修改", "app://ChangePassword",
                        tarvix::text::now() - 1.0 / 24);
  server_.core().messages().RefreshUserMsg();
  TfmMainForm& form = open();
  TAlertMsg& alert = *form.AlertMsg();
  ASSERT_EQ(alert.Count(), 1);
  EXPECT_TRUE(alert.isVisible());
  EXPECT_EQ(alert.TextLabel()->text(), "改密码：请尽快修改");
  EXPECT_EQ(alert.PositionLabel()->text(), "第1条，共1条");
  EXPECT_EQ(alert.Messages()[0].Picture, 25);
  EXPECT_TRUE(form.TimerGetMsg()->isActive());

  clickAlert();
  EXPECT_EQ(modals_, std::vector<std::string>{"Sys_ChangePasswordFm"});

  // A message of two lines is found again by its number alone.
  message("第一行\r\n第二行", "app://ChangePassword");
  form.TimerGetMsgTimer();
  ASSERT_EQ(alert.Count(), 2);
  EXPECT_EQ(alert.Messages()[1].Lines, (std::vector<std::string>{"第一行", "第二行"}));
  alert.SetActiveMessage(2);
  clickAlert();
  EXPECT_EQ(modals_.size(), 2u);

  // Without a link a click opens nothing; a message without a picture gets the default one.
  const int plain = message("无链接", "", 0);
  form.TimerGetMsgTimer();
  ASSERT_EQ(alert.Count(), 3);
  EXPECT_EQ(alert.Messages()[2].Picture, TMessagePoller::DefaultPicture);
  alert.SetActiveMessage(3);
  const QImage shown = alert.PictureLabel()->pixmap().toImage();
  EXPECT_FALSE(shown.isNull());
  EXPECT_EQ(shown, GetImages24()->GetBitmap(TMessagePoller::DefaultPicture).toImage());
  clickAlert();
  EXPECT_EQ(modals_.size(), 2u);

  // Delete removes the shown message on the server too.
  alert.DeleteButton()->click();
  EXPECT_EQ(alert.Count(), 2);
  EXPECT_EQ(rows("select count(*) from Msg_Message where iNo = " + std::to_string(plain)).rows[0][0].asInteger(), 0);
}

TEST_F(MessageAlertsTest, OnlyNumbersAboveTheLastAreAddedAndAFailedPollChangesNothing) {
  logIn();
  const auto add = [this](int no) {
    server_.exec("insert into Msg_Message (iNo, vReceiver, vMessage) values (" + std::to_string(no) + ", 'admin', '消息" +
                 std::to_string(no) + "')");
    server_.core().messages().RefreshUserMsg();
  };
  add(3);
  add(4);
  TMessagePoller poller(TUtils::GetConnectionInterface());
  EXPECT_EQ(poller.Poll().size(), 2u);
  EXPECT_EQ(poller.LastNo(), 4);
  // The dataset keeps the rows it had (3, 4) and the server adds those above 4 after them.
  add(7);
  add(5);
  const std::vector<TAlertMessage> added = poller.Poll();
  ASSERT_EQ(added.size(), 2u);
  EXPECT_EQ(added[0].Tag, 5);
  EXPECT_EQ(added[1].Tag, 7);
  EXPECT_EQ(added[0].Lines, std::vector<std::string>{"消息5"});
  EXPECT_EQ(poller.LastNo(), 7);

  TfmMainForm& form = open();
  const int shown = form.AlertMsg()->Count();
  server_.core().stop();
  message("停机后", "");
  form.TimerGetMsgTimer();
  EXPECT_EQ(form.AlertMsg()->Count(), shown);
  EXPECT_EQ(form.MessagePoller()->LastNo(), 7);
  EXPECT_TRUE(form.TimerGetMsg()->isActive());
}

TEST_F(MessageAlertsTest, WithoutTheOptionNothingPollsNotEvenOnADoubleClick) {
  for (const char* change : {"update Sys_Options set vKeyValue = '否' where vKeyName = 'ShowAlartMsg'",
                             "delete from Sys_Options where vKeyName = 'ShowAlartMsg'"}) {
    SCOPED_TRACE(change);
    server_.exec(change);
    message("不该弹出", "");
    logIn();
    TfmMainForm& form = open();
    EXPECT_EQ(form.MessagePoller(), nullptr);
    EXPECT_FALSE(form.TimerGetMsg()->isActive());
    QTest::mouseDClick(form.PanelToolBar(), Qt::LeftButton);
    EXPECT_EQ(form.AlertMsg()->Count(), 0);
    EXPECT_FALSE(form.AlertMsg()->isVisible());
    form_.reset();
  }
}

// A second "删除消息" while the first deletion waits is dropped: the first message is deleted once
// and the second stays, in the window and on the server.
TEST_F(MessageAlertsTest, ADeleteClickWhileTheDeletionWaitsIsDropped) {
  logIn();
  const int first = message("第一条", "");
  const int second = message("第二条", "");
  TfmMainForm& form = open();
  TAlertMsg& alert = *form.AlertMsg();
  ASSERT_EQ(alert.Count(), 2);

  server_.holdCalls("DelUserMsg");
  tarvix::test::queueClick(alert.DeleteButton());
  tarvix::test::queueRelease(server_);
  alert.DeleteButton()->click();
  EXPECT_EQ(server_.callsOf("DelUserMsg"), 1);
  ASSERT_EQ(alert.Count(), 1);
  EXPECT_EQ(alert.Messages()[0].Tag, second);
  const auto left = rows("select iNo from Msg_Message where iNo in (" + std::to_string(first) + ", " +
                         std::to_string(second) + ")");
  ASSERT_EQ(left.rows.size(), 1u);
  EXPECT_EQ(left.rows[0][0].asInteger(), second);
}

// A double click on the toolbar while a poll waits is dropped: a new message shows once.
TEST_F(MessageAlertsTest, ADoubleClickOnTheToolbarWhileAPollWaitsIsDropped) {
  logIn();
  TfmMainForm& form = open();
  const int added = message("新消息", "");
  const int polls = server_.callsOf("GetUserMsg");
  server_.holdCalls("GetUserMsg");
  tarvix::test::queueClick(form.PanelToolBar(), true);
  tarvix::test::queueRelease(server_);
  form.TimerGetMsgTimer();
  EXPECT_EQ(server_.callsOf("GetUserMsg"), polls + 1);
  ASSERT_EQ(form.AlertMsg()->Count(), 1);
  EXPECT_EQ(form.AlertMsg()->Messages()[0].Tag, added);
}

// The poll timer firing while another call waits lets its tick pass and keeps running; the next
// tick polls.
TEST_F(MessageAlertsTest, APollTickWhileAnotherCallWaitsStartsNothing) {
  logIn();
  TfmMainForm& form = open();
  message("等待时到达", "");
  const int polls = server_.callsOf("GetUserMsg");
  QTimer& timer = *form.TimerGetMsg();
  bool ticked = false;
  // Connected after the window's own handler, so the call goes on once the window had its tick.
  const QMetaObject::Connection release = QObject::connect(&timer, &QTimer::timeout, [&] {
    ticked = true;
    server_.releaseHeldCalls();
  });
  timer.setInterval(0);
  server_.holdCalls("GetServerDate");
  connection_->GetServerDate();
  QObject::disconnect(release);
  EXPECT_TRUE(ticked);
  EXPECT_TRUE(timer.isActive());
  timer.stop();
  EXPECT_EQ(server_.callsOf("GetUserMsg"), polls);
  EXPECT_EQ(form.AlertMsg()->Count(), 0);

  form.TimerGetMsgTimer();
  EXPECT_EQ(form.AlertMsg()->Count(), 1);
}
