#pragma once

// Input as the platform delivers it: handed to the toolkit's window-system layer for the window a
// widget is in, so the toolkit does with it what it does with a user's hands (finds the widget
// under the mouse, moves the focus, closes pop-ups) before any handler of the program sees it.
// Activations go through the platform too. Queued with queueInput, the input arrives while the
// next call waits (see heldcall.h). Links Qt6::Test.

#include <QCoreApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <utility>

namespace tarvix::test {

// A left click at the middle of the widget, or a double click.
inline void clickThroughWindow(QWidget* Widget, bool Double = false)
{
    QWidget* top = Widget->window();
    const QPoint at = Widget->mapTo(top, Widget->rect().center());
    if (Double)
        QTest::mouseDClick(top->windowHandle(), Qt::LeftButton, {}, at);
    else
        QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, at);
}

// A key pressed and released in the window the widget is in.
inline void keyThroughWindow(QWidget* Widget, Qt::Key Key)
{
    QTest::keyClick(Widget->window()->windowHandle(), Key);
}

// The window of the widget becomes the active one, as when the user switches to it.
inline void activateThroughPlatform(QWidget* Widget)
{
    Widget->window()->activateWindow();
}

// Runs the input once the event loop turns again.
template <class Input> void queueInput(Input input)
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(input), Qt::QueuedConnection);
}

} // namespace tarvix::test
