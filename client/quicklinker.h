#pragma once

// A speed button with a link object: a double click releases the button, then runs the link and
// the button's own double-click handler, in that order.

#include <QToolButton>

#include <functional>

class TQuickLinker : public QToolButton {
 public:
  using QToolButton::QToolButton;

  std::function<void()> Link;        // the link object's action; none: nothing is run
  std::function<void()> OnDblClick;

 protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override;
};
