#include "client/quicklinker.h"

#include <QCoreApplication>
#include <QMouseEvent>

void TQuickLinker::mouseDoubleClickEvent(QMouseEvent* event) {
  QToolButton::mouseDoubleClickEvent(event);
  // The link may open a window that takes the mouse: the button must not stay pressed.
  QMouseEvent release(QEvent::MouseButtonRelease, event->position(), event->scenePosition(),
                      event->globalPosition(), Qt::LeftButton, Qt::NoButton, event->modifiers());
  QCoreApplication::sendEvent(this, &release);
  if (Link) Link();
  if (OnDblClick) OnDblClick();
}
