#pragma once

// Real input that reaches the client while one of its calls waits: the test has the server hold
// the call's function (TestServer::holdCalls), queues the input, queues the release behind it, and
// makes the call. The waiting call hands the queued events out in order, so the input surely
// arrives while the call waits, and the call ends once it has been handled.

#include "server/testing/testserver.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>

namespace tarvix::test {

// A left click at the middle of the widget, queued as press and release; with Double, the
// second click of a double click follows.
inline void queueClick(QWidget* Widget, bool Double = false)
{
    const QPointF at = QRectF(Widget->rect()).center();
    const QPointF global = Widget->mapToGlobal(at);
    const auto post = [&](QEvent::Type type, Qt::MouseButtons buttons) {
        QCoreApplication::postEvent(Widget, new QMouseEvent(type, at, global, Qt::LeftButton, buttons, Qt::NoModifier));
    };
    post(QEvent::MouseButtonPress, Qt::LeftButton);
    post(QEvent::MouseButtonRelease, Qt::NoButton);
    if (Double) {
        post(QEvent::MouseButtonDblClick, Qt::LeftButton);
        post(QEvent::MouseButtonRelease, Qt::NoButton);
    }
}

// Lets the held calls go once everything queued before has been handled.
inline void queueRelease(server::test::TestServer& Server)
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&Server] { Server.releaseHeldCalls(); }, Qt::QueuedConnection);
}

} // namespace tarvix::test
