/*
 * Keeps a list of the widgets the pointer has entered and sends the missing leave events to those
 * it is no longer over. Handled updates the list from widget events; a mouse move in a window, or
 * the pointer leaving one, starts the check. FEntered holds QPointers, so a widget destroyed
 * meanwhile turns null and is dropped.
 */
#include "client/hoverrepair.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QHoverEvent>
#include <QMouseEvent>
#include <QWindow>

#include <algorithm>

bool THoverRepair::Watches(int Type) {
  return Type == QEvent::Enter || Type == QEvent::Leave || Type == QEvent::MouseMove;
}

void THoverRepair::Handled(QObject* Receiver, const QEvent* Event) {
  switch (Event->type()) {
    case QEvent::Enter:
      if (auto* widget = qobject_cast<QWidget*>(Receiver)) {
        // A widget entered again moves to the end, which keeps the list free of duplicates and in
        // order of entry.
        std::erase_if(FEntered, [widget](const QPointer<QWidget>& w) { return !w || w == widget; });
        FEntered.emplace_back(widget);
      }
      break;
    case QEvent::Leave:
      if (auto* widget = qobject_cast<QWidget*>(Receiver))
        std::erase_if(FEntered, [widget](const QPointer<QWidget>& w) { return !w || w == widget; });
      else if (auto* window = qobject_cast<QWindow*>(Receiver))
        LeaveWhatThePointerLeft(window, QCursor::pos());
      break;
    case QEvent::MouseMove:
      // While a button is held the toolkit puts the leaving off until it is let go.
      if (auto* window = qobject_cast<QWindow*>(Receiver)) {
        const auto* move = static_cast<const QMouseEvent*>(Event);
        // The position comes from the event itself; a Leave has none to use here, so that case
        // asks the cursor.
        if (move->buttons() == Qt::NoButton) LeaveWhatThePointerLeft(window, move->globalPosition().toPoint());
      }
      break;
    default:
      break;
  }
}

void THoverRepair::LeaveWhatThePointerLeft(const QWindow* Window, QPoint Global) {
  std::vector<QPointer<QWidget>> left;
  // Entries that are gone or no longer marked as under the mouse are dropped without an event.
  // Those of another window, hidden ones and those still containing the pointer stay listed. The
  // rest are only collected, because a handler run at this point could change FEntered during the
  // erase.
  std::erase_if(FEntered, [&](const QPointer<QWidget>& w) {
    if (!w || !w->underMouse()) return true;
    if (w->window()->windowHandle() != Window || !w->isVisible() || w->rect().contains(w->mapFromGlobal(Global)))
      return false;
    left.push_back(w);
    return true;
  });
  // Innermost first, as the toolkit leaves them.
  for (auto it = left.rbegin(); it != left.rend(); ++it) {
    QWidget* widget = *it;
    // A handler called for an earlier widget may have destroyed this one.
    if (!widget) continue;
    // Cleared before the event so that a handler asking underMouse() gets false.
    widget->setAttribute(Qt::WA_UnderMouse, false);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(widget, &leave);
    if (widget && widget->testAttribute(Qt::WA_Hover)) {
      // Widgets with WA_Hover also expect a HoverLeave; (-1, -1) is a position outside the widget.
      QHoverEvent hover(QEvent::HoverLeave, QPointF(-1, -1), QPointF(Global), QPointF(widget->mapFromGlobal(Global)),
                        QGuiApplication::keyboardModifiers());
      QCoreApplication::sendEvent(widget, &hover);
    }
    if (widget) widget->update();
  }
}
