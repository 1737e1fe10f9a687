#pragma once

// The message alert: a small frameless window at the bottom right of the screen that fades in,
// shows one message at a time with its picture and the position "第%d条，共%d条", and hides
// by itself after a minute. Buttons step through the messages, close the window or delete the
// current message; a click on the text is the window's alert click.

#include "client/messagepoller.h"

#include <QPixmap>
#include <QWidget>

#include <functional>
#include <vector>

class QLabel;
class QPropertyAnimation;
class QTimer;
class QToolButton;

class TAlertMsg : public QWidget {
  Q_OBJECT

 public:
  static constexpr int HideAfter = 60000;  // ms
  static constexpr int PopupWidth = 400;
  static constexpr int PopupHeight = 150;
  static constexpr int OpacityTo = 180;  // of 255
  static constexpr int OpacityStep = 2;

  explicit TAlertMsg(QWidget* Parent = nullptr);

  void Add(TAlertMessage Message);
  int Count() const { return static_cast<int>(FMessages.size()); }
  const std::vector<TAlertMessage>& Messages() const { return FMessages; }
  // The message shown, from 1; 0 when there is none.
  int ActiveMessage() const { return FActive + 1; }
  void SetActiveMessage(int Position);
  // Shows the window at the bottom right of the screen, fading in.
  void Popup();

  // Where the pictures come from; none shows no picture.
  std::function<QPixmap(int Picture)> PictureSource;
  // A click on the shown message.
  std::function<void()> OnAlertClick;
  // Before the message at Index (from 0) is deleted; CanDelete arrives true.
  std::function<void(int Index, bool& CanDelete)> OnCanDeleteMessage;

  QLabel* PictureLabel() const { return FPicture; }
  QLabel* TextLabel() const { return FText; }
  QLabel* PositionLabel() const { return FPosition; }
  QToolButton* NextButton() const { return FNext; }
  QToolButton* PreviousButton() const { return FPrevious; }
  QToolButton* CloseButton() const { return FClose; }
  QToolButton* DeleteButton() const { return FDelete; }

 protected:
  void mouseReleaseEvent(QMouseEvent* Event) override;

 private:
  void DeleteCurrent();
  void ShowCurrent();

  std::vector<TAlertMessage> FMessages;
  int FActive = -1;
  QLabel* FPicture;
  QLabel* FText;
  QLabel* FPosition;
  QToolButton* FPrevious;
  QToolButton* FNext;
  QToolButton* FClose;
  QToolButton* FDelete;
  QTimer* FHideTimer;
  QTimer* FFadeTimer;
};
