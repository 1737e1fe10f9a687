#pragma once

// The client's application object. An exception that escapes an event handler would end the
// program; here it is shown in the standard error box instead and the program goes on. Every
// window carries the system's icon, the toolkit's own dialogs speak Chinese, the style keeps the
// pictures it would load again for every tool bar, and painting keeps to one helper thread. A widget
// the pointer left is told so even where the toolkit lost track of it (THoverRepair).

#include "client/hoverrepair.h"

#include <QApplication>

#include <functional>
#include <string>

class TClientApplication : public QApplication {
 public:
  TClientApplication(int& argc, char** argv);

  bool notify(QObject* receiver, QEvent* event) override;

  // What is done with the message of an exception that reached the application; the standard
  // error box unless set.
  using TExceptionHandler = std::function<void(const std::string& Message)>;
  static void SetExceptionHandler(TExceptionHandler Handler);
  static void HandleException(const std::string& Message);

 private:
  THoverRepair FHoverRepair;
};

// How long the pointer rests before a hint shows, and how long the hint then stays, for every
// widget of the application.
void SetHintTimes(int PauseMs, int HidePauseMs);
