#pragma once

// The main window's toolbar button: a tool button that keeps the app link it opens.

#include <QToolButton>

#include <string>

class TMyToolButton : public QToolButton {
 public:
  using QToolButton::QToolButton;
  std::string AppLink;
};
