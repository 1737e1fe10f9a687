#pragma once

// A double click is two quick clicks on one widget. The toolkit makes one of any two quick clicks
// in a window, also when the first made another widget take the place of the one clicked (a
// start-page tile opening a centre whose list then lies under the mouse, a menu entry closing over
// a grid), and that widget would see a double click the user never gave it. Such a second click
// reaches its widget as a click of its own.

class QApplication;

namespace tarvix::desktop {

void KeepDoubleClicksOnOneWidget(QApplication& App);

} // namespace tarvix::desktop
