/*
 * Keeps a system tray icon for a main window and manages the program's autostart entry.
 * ShowTrayIcon adds, changes or removes the icon; FTimer drives BlinkTick, which flips FIconShown,
 * and ShowTrayIcon and SetTrayIcon go by that flag when they set the picture. RestoreApp ends the
 * blinking and undoes the hiding that the event filter does when the form is minimised.
 */
#include "zaru/controls/widgets/kvbtrayicon.h"


#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QSaveFile>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>
#include <QWindowStateChangeEvent>

namespace {

QString autostartFolder() {
  // An unset and an empty variable both fall back to .config in the home folder.
  QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
  if (config.isEmpty()) config = QDir::homePath() + QStringLiteral("/.config");
  return config + QStringLiteral("/autostart");
}

// An argument of an Exec line: quoted, with the characters the quoting reserves escaped.
QString execArgument(const QString& path) {
  QString escaped;
  for (const QChar c : path) {
    if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
      escaped += QLatin1Char('\\');
    escaped += c;
  }
  return QLatin1Char('"') + escaped + QLatin1Char('"');
}

}  // namespace

QString AutostartEntryFile(const QString& Program) {
  return autostartFolder() + QLatin1Char('/') + QFileInfo(Program).fileName() + QStringLiteral(".desktop");
}

bool WriteAutostartEntry(const QString& Program) {
  if (!QDir().mkpath(autostartFolder())) return false;
  // QSaveFile writes to a temporary file and replaces the entry only on commit, which also reports
  // a failed write, so an older entry is not left half overwritten.
  QSaveFile file(AutostartEntryFile(Program));
  if (!file.open(QIODevice::WriteOnly)) return false;
  // Exec needs the full path: autostart runs it from the home folder.
  const QString entry = QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2\n")
                            .arg(QFileInfo(Program).fileName(), execArgument(QFileInfo(Program).absoluteFilePath()));
  file.write(entry.toUtf8());
  return file.commit();
}

bool RemoveAutostartEntry(const QString& Program) {
  const QString file = AutostartEntryFile(Program);
  // An entry that is not there counts as removed.
  return !QFileInfo::exists(file) || QFile::remove(file);
}

TKVBTrayIcon::TKVBTrayIcon(QWidget* Form)
    : QObject(Form), FForm(Form), FTray(new QSystemTrayIcon(this)), FTimer(new QTimer(this)) {
  connect(FTimer, &QTimer::timeout, this, &TKVBTrayIcon::BlinkTick);
  connect(FTray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason Reason) {
    if (Reason == QSystemTrayIcon::DoubleClick) {
      if (OnDblClick) OnDblClick(this);
      RestoreApp();
    } else if (Reason == QSystemTrayIcon::Context && PopupMenu) {
      PopupMenu->popup(QCursor::pos());
    }
  });
  if (FForm) FForm->installEventFilter(this);
  // Only sets the picture; the icon appears with ShowTrayIcon.
  FTray->setIcon(ShownIcon());
}

TKVBTrayIcon::~TKVBTrayIcon() {
  FTimer->stop();
  FTray->hide();
}

QIcon TKVBTrayIcon::ShownIcon() const { return FIcon.isNull() ? QApplication::windowIcon() : FIcon; }

void TKVBTrayIcon::SetHint(const QString& Value) {
  FHint = Value;
  FTray->setToolTip(Tip());
}

QString TKVBTrayIcon::Tip() const { return FHint.left(MaxTipLength); }

void TKVBTrayIcon::SetTrayIcon(const QIcon& Value) {
  FIcon = Value;
  // In the empty phase of a blink the new picture waits for the next tick.
  if (FIconShown) FTray->setIcon(ShownIcon());
}

void TKVBTrayIcon::SetStartAtBoot(bool Value) {
  const QString program = QCoreApplication::applicationFilePath();
  // The flag changes only when the file operation succeeded.
  if (Value ? WriteAutostartEntry(program) : RemoveAutostartEntry(program)) FStartAtBoot = Value;
}

bool TKVBTrayIcon::Blinking() const { return FTimer->isActive(); }

void TKVBTrayIcon::BlinkTick() {
  FIconShown = !FIconShown;
  FTray->setIcon(FIconShown ? ShownIcon() : QIcon());
}

void TKVBTrayIcon::ShowTrayIcon(TTrayMessage Message, bool Blink) {
  if (Message == TTrayMessage::tmModify) {
    if (Blink) {
      // Starting a running timer restarts it, so a changed Interval takes effect here. With 500
      // the picture is there for 500 ms and gone for 500 ms.
      FTimer->start(Interval);
    } else {
      FTimer->stop();
      // The blinking may have stopped in its empty phase; without this the icon set below would be
      // blank.
      FIconShown = true;
    }
  }
  switch (Message) {
    case TTrayMessage::tmAdd:
    case TTrayMessage::tmModify:
      FTray->setToolTip(Tip());
      FTray->setIcon(FIconShown ? ShownIcon() : QIcon());
      FTray->show();
      break;
    case TTrayMessage::tmDelete:
      FTimer->stop();
      FTray->hide();
      break;
  }
}

void TKVBTrayIcon::RestoreApp() {
  FTimer->stop();
  FIconShown = true;
  FTray->setIcon(ShownIcon());
  if (!FForm) return;
  FForm->showNormal();
  FForm->raise();
  FForm->activateWindow();
}

bool TKVBTrayIcon::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == FForm && Event->type() == QEvent::WindowStateChange && FForm->isMinimized()) {
    // After the window's own handling: a minimised main window leaves the taskbar.
    QTimer::singleShot(0, FForm, [form = QPointer<QWidget>(FForm)] {
      // Tested again because the window may have been restored before this runs.
      if (form && form->isMinimized()) form->hide();
    });
  }
  return false;
}
