// A call through the real connection waits with the event loop running: input queued meanwhile
// reaches no window, moves no focus and is not kept for later, a dialog opened meanwhile takes its
// own input, no other call starts inside the wait, work put off until the wait is over runs once,
// and a wait cursor shows once the wait has lasted.

#include "zaru/core/remotewait.h"

#include "platform/dataset/datalink.h"
#include "tests/support/heldcall.h"
#include "tests/support/windowinput.h"
#include "zaru/controls/dbgrid/kvbdbgrid.h"
#include "zaru/controls/edits/kvbsuperedit.h"
#include "zaru/controls/grid/kvbstringgrid.h"
#include "zaru/core/tests/serversession.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>

namespace {

using tarvix::test::clickThroughWindow;
using tarvix::test::keyThroughWindow;
using tarvix::test::queueClick;
using tarvix::test::queueInput;
using tarvix::test::queueRelease;

class RemoteWaitTest : public ServerTest {
 protected:
  static void queueKey(QWidget* widget, Qt::Key key, const QString& text) {
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
      QCoreApplication::postEvent(widget, new QKeyEvent(type, key, Qt::NoModifier, text));
  }

  // A call that waits in the server until the events queued before it have been handled.
  void waitingCall() {
    server_.holdCalls("GetServerDate");
    queueRelease(server_);
    connection_->GetServerDate();
  }
};

}  // namespace

TEST_F(RemoteWaitTest, InputWhileACallWaitsIsDroppedAndFlowsAgainAfterIt) {
  QWidget window;
  auto* edit = new QLineEdit(&window);
  auto* button = new QPushButton("按钮", &window);
  auto* layout = new QVBoxLayout(&window);
  layout->addWidget(edit);
  layout->addWidget(button);
  window.show();
  edit->setFocus();
  int clicks = 0;
  QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
  bool waitingSeen = false;
  QMetaObject::invokeMethod(qApp, [&] { waitingSeen = TRemoteWait::Waiting(); }, Qt::QueuedConnection);
  queueKey(edit, Qt::Key_A, "a");
  queueClick(button);

  waitingCall();
  EXPECT_TRUE(waitingSeen);
  EXPECT_FALSE(TRemoteWait::Waiting());
  EXPECT_EQ(edit->text(), "");
  EXPECT_EQ(clicks, 0);
  // Nothing was kept for later either.
  QCoreApplication::processEvents();
  EXPECT_EQ(clicks, 0);

  queueKey(edit, Qt::Key_B, "b");
  queueClick(button);
  QCoreApplication::processEvents();
  EXPECT_EQ(edit->text(), "b");
  EXPECT_EQ(clicks, 1);
}

// A dialog a queued handler opens during the wait runs a loop of its own, and its input reaches it,
// so it can be answered.
TEST_F(RemoteWaitTest, ADialogOpenedWhileACallWaitsTakesItsInput) {
  QString typed;
  QMetaObject::invokeMethod(
      qApp,
      [&] {
        QDialog dialog;
        auto* edit = new QLineEdit(&dialog);
        dialog.show();
        edit->setFocus();
        queueKey(edit, Qt::Key_X, "x");
        QMetaObject::invokeMethod(&dialog, &QDialog::accept, Qt::QueuedConnection);
        dialog.exec();
        typed = edit->text();
      },
      Qt::QueuedConnection);
  waitingCall();
  EXPECT_EQ(typed, "x");
}

TEST_F(RemoteWaitTest, AWaitCursorShowsOnceTheWaitLastsAndGoesWithIt) {
  QElapsedTimer since;
  qint64 shownAfter = -1;
  QTimer watch;
  watch.setInterval(10);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    const QCursor* cursor = QGuiApplication::overrideCursor();
    if (!cursor || shownAfter >= 0) return;
    EXPECT_EQ(cursor->shape(), Qt::WaitCursor);
    shownAfter = since.elapsed();
    server_.releaseHeldCalls();
  });
  watch.start();
  server_.holdCalls("GetServerDate");
  since.start();
  connection_->GetServerDate();
  watch.stop();
  EXPECT_GE(shownAfter, std::chrono::milliseconds(TRemoteWait::CursorDelay).count());
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// While a call waits the user clicks into another field, presses Tab, and switches to another
// window and back, the input coming through the window as the platform hands it over. The control
// that has the focus keeps it, so none of its leaving handlers runs inside the call: the lookup edit
// keeps a text not chosen, the document grid its open cell editor, the data-aware grid its untouched
// new row. Once the call is over the same click leaves the control, and its handler runs.
TEST_F(RemoteWaitTest, InputWhileACallWaitsMovesNoFocus) {
  tarvix::dataset::ClientDataSet rows;
  rows.fieldDefs() = {{"iNo", tarvix::FieldType::Integer}, {"vName", tarvix::FieldType::String, 20}};
  rows.createDataSet();
  rows.appendRecord({1, "甲"});
  tarvix::dataset::DataSource source(&rows);

  struct Case {
    const char* name;
    std::function<QWidget*(QWidget&)> make;
    std::function<void(QWidget*)> prepare;  // the control has the focus
    std::function<bool(QWidget*)> kept;
  };
  const Case cases[] = {
      {"查找框",
       [](QWidget& window) { return new TKVBSuperEdit(&window); },
       [](QWidget* control) { static_cast<TKVBSuperEdit*>(control)->setText("未选"); },
       [](QWidget* control) { return static_cast<TKVBSuperEdit*>(control)->text() == "未选"; }},
      {"表格",
       [](QWidget& window) {
         auto* grid = new TKVBStringGrid(&window);
         while (grid->GridCols().Count() < 3) grid->GridCols().Add();
         grid->GridCols()[1]->SetColName("vName");
         grid->GridCols()[2]->SetColName("vMemo");
         grid->SetRowCount(3);
         return grid;
       },
       [](QWidget* control) {
         auto* grid = static_cast<TKVBStringGrid*>(control);
         QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(1, 1).center());
         ASSERT_TRUE(grid->EditorVisible());
       },
       [](QWidget* control) { return static_cast<TKVBStringGrid*>(control)->EditorVisible(); }},
      {"数据表格",
       [&](QWidget& window) {
         auto* grid = new TKVBDBGrid(&window);
         grid->SetDataSource(&source);
         grid->formLoaded();
         return grid;
       },
       [&](QWidget* control) {
         control->setFocus();
         rows.insert();
       },
       [&](QWidget*) { return rows.state() == tarvix::dataset::DataSetState::Insert; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QWidget window;
    window.resize(500, 400);
    auto* elsewhere = new QLineEdit(&window);
    elsewhere->setGeometry(20, 350, 200, 24);
    QWidget* control = c.make(window);
    control->setGeometry(20, 20, 400, 300);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    control->setFocus();
    c.prepare(control);
    const auto focused = [&] {
      QWidget* focus = QApplication::focusWidget();
      return focus == control || control->isAncestorOf(focus);
    };
    ASSERT_TRUE(focused());
    ASSERT_TRUE(c.kept(control));

    QWidget other;
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    tarvix::test::activateThroughPlatform(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ASSERT_TRUE(focused());

    queueInput([&] {
      clickThroughWindow(elsewhere);
      keyThroughWindow(&window, Qt::Key_Tab);
      for (QWidget* switchedTo : {&other, &window}) {
        tarvix::test::activateThroughPlatform(switchedTo);
        EXPECT_TRUE(QTest::qWaitForWindowActive(switchedTo));
      }
    });
    waitingCall();
    EXPECT_TRUE(focused());
    EXPECT_TRUE(c.kept(control));

    clickThroughWindow(elsewhere);
    EXPECT_TRUE(elsewhere->hasFocus());
    EXPECT_FALSE(c.kept(control));
  }
}

// A call started by something that runs while another call waits (a timer, an activation) is
// refused before it reaches the server, with an error that names it; the waiting call goes on.
TEST_F(RemoteWaitTest, ACallStartedWhileAnotherWaitsIsRefused) {
  std::string refused;
  QMetaObject::invokeMethod(
      qApp,
      [&] {
        try {
          connection_->OpenQuery("select 1");
        } catch (const std::exception& error) {
          refused = error.what();
        }
      },
      Qt::QueuedConnection);
  const int queries = server_.callsOf("GetRemoteQuery");
  waitingCall();
  EXPECT_EQ(refused, "GetRemoteQuery: 上一个请求还在等待服务器的回答, 本请求没有发出.");
  EXPECT_EQ(server_.callsOf("GetRemoteQuery"), queries);
  EXPECT_EQ(server_.callsOf("GetServerDate"), 1);

  // Once the call is over, calls go out again.
  EXPECT_NO_THROW(connection_->OpenQuery("select 1"));
}

// Work put off while a call waits runs once the call is over, once however often it was asked for,
// and not at all when its context went meanwhile. Without a wait it runs at once.
TEST_F(RemoteWaitTest, WorkPutOffDuringAWaitRunsOnceAfterIt) {
  QObject kept;
  auto* gone = new QObject;
  int keptRuns = 0;
  int goneRuns = 0;
  int runsDuringTheWait = -1;
  QMetaObject::invokeMethod(
      qApp,
      [&] {
        for (int i = 0; i < 2; ++i) {
          TRemoteWait::AfterWait(&kept, [&] { ++keptRuns; });
          TRemoteWait::AfterWait(gone, [&] { ++goneRuns; });
        }
        delete gone;
        runsDuringTheWait = keptRuns;
      },
      Qt::QueuedConnection);
  waitingCall();
  EXPECT_EQ(runsDuringTheWait, 0);
  QCoreApplication::processEvents();
  EXPECT_EQ(keptRuns, 1);
  EXPECT_EQ(goneRuns, 0);

  TRemoteWait::AfterWait(&kept, [&] { ++keptRuns; });
  EXPECT_EQ(keptRuns, 2);
}
