#pragma once

// The application in the notification area: a tip of at most 63 characters, a menu on the
// right button, a double click that brings the main window back, a blinking icon for news, and
// minimising the main window hides it from the taskbar. StartAtBoot puts the program into the
// user's autostart folder.

#include "zaru/core/zaru_global.h"

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QMenu;
class QSystemTrayIcon;
class QTimer;
class QWidget;

// The user's autostart entry of a program: $XDG_CONFIG_HOME/autostart/<name>.desktop.
ZARU_EXPORT QString AutostartEntryFile(const QString& Program);
// Writes the entry starting Program (a full path); false when it cannot be written.
ZARU_EXPORT bool WriteAutostartEntry(const QString& Program);
ZARU_EXPORT bool RemoveAutostartEntry(const QString& Program);

class ZARU_EXPORT TKVBTrayIcon : public QObject {
  Q_OBJECT

 public:
  enum class TTrayMessage { tmAdd, tmModify, tmDelete };
  static constexpr int MaxTipLength = 63;

  // Form: the main window, hidden from the taskbar when minimised.
  explicit TKVBTrayIcon(QWidget* Form);
  ~TKVBTrayIcon() override;

  QString Hint() const { return FHint; }
  void SetHint(const QString& Value);
  // The tip shown: the hint's first 63 characters.
  QString Tip() const;
  QIcon TrayIcon() const { return FIcon; }
  // Without an icon of its own the application's is used.
  void SetTrayIcon(const QIcon& Value);
  QPointer<QMenu> PopupMenu;
  std::function<void(QObject* Sender)> OnDblClick;
  int Interval = 500;
  bool StartAtBoot() const { return FStartAtBoot; }
  void SetStartAtBoot(bool Value);

  // Adds, changes or removes the icon; Blink starts or stops the blinking of a change.
  void ShowTrayIcon(TTrayMessage Message, bool Blink);
  // No blinking; the main window shown normally and in front.
  void RestoreApp();

  bool Blinking() const;
  // Whether the blinking icon currently shows its picture.
  bool IconShown() const { return FIconShown; }
  QSystemTrayIcon* SystemTrayIcon() const { return FTray; }

 public slots:
  // One blink: the picture and the empty icon in turn.
  void BlinkTick();

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  QIcon ShownIcon() const;

  QWidget* FForm;
  QSystemTrayIcon* FTray;
  QTimer* FTimer;
  QString FHint;
  QIcon FIcon;
  bool FIconShown = true;
  bool FStartAtBoot = false;
};
