#pragma once

// The toolkit tells a widget the pointer left it only while it takes that widget for the one the
// pointer is over. A modal run inside a click upsets that: once the run is over, the toolkit takes
// the clicked widget for the one under the pointer, and a widget the pointer entered when the modal
// window went (a tool button, say) is never told it was left and keeps its raised frame. This notes
// the widgets the toolkit entered and, after each move of the pointer within or out of a window,
// tells those the pointer is no longer over that it left them.

#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <vector>

class QEvent;
class QWindow;

class THoverRepair {
 public:
  // The kinds of event Handled looks at.
  static bool Watches(int Type);
  // With every such event, once the toolkit has handled it.
  void Handled(QObject* Receiver, const QEvent* Event);

 private:
  void LeaveWhatThePointerLeft(const QWindow* Window, QPoint Global);

  std::vector<QPointer<QWidget>> FEntered;  // in the order entered: the innermost last
};
