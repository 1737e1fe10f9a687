// A call through the real connection waits with the event loop running: input queued meanwhile
// reaches no window and is not kept for later, a dialog opened meanwhile takes its own input, and a
// wait cursor shows once the wait has lasted.

#include "zaru/core/remotewait.h"

#include "tests/support/heldcall.h"
#include "zaru/core/tests/serversession.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

using tarvix::test::queueClick;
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
