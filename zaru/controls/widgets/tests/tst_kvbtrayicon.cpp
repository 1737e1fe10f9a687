/*
 * Runs TKVBTrayIcon on top of a QSystemTrayIcon and checks the tip, blinking, restoring and hiding
 * the form, and the autostart entry. Blink steps and the double click are triggered by the test
 * itself, so nothing has to wait for a timer or a desktop's tray. The autostart test points
 * XDG_CONFIG_HOME at a scratch folder and puts it back at its end, because the environment is
 * shared by the whole process.
 */
#include "zaru/controls/widgets/kvbtrayicon.h"

#include "tests/support/scratchfolder.h"
#include "tests/support/testapplication.h"

#include <QFile>
#include <QSystemTrayIcon>
#include <QTest>

#include <gtest/gtest.h>

TEST(TrayIcon, TheTipIsCutAtSixtyThreeAndBlinkingStopsOnRestore) {
  tarvix::test::testApplication();
  QWidget form;
  TKVBTrayIcon tray(&form);
  QPixmap picture(16, 16);
  picture.fill(Qt::red);
  tray.SetTrayIcon(QIcon(picture));
  // The character takes three bytes in UTF-8, so a result of 63 of them shows that the limit
  // counts characters, not bytes.
  tray.SetHint(QString(70, QChar(u'提')));
  EXPECT_EQ(tray.Tip(), QString(63, QChar(u'提')));
  EXPECT_EQ(tray.SystemTrayIcon()->toolTip(), tray.Tip());

  tray.Interval = 250;
  tray.ShowTrayIcon(TKVBTrayIcon::TTrayMessage::tmModify, true);
  ASSERT_TRUE(tray.Blinking());
  // Each tick flips the icon: the first hides it, the second shows it, and the third hides it
  // again so that the restore below has something to put right.
  tray.BlinkTick();
  EXPECT_FALSE(tray.IconShown());
  EXPECT_TRUE(tray.SystemTrayIcon()->icon().isNull());
  tray.BlinkTick();
  EXPECT_TRUE(tray.IconShown());
  EXPECT_FALSE(tray.SystemTrayIcon()->icon().isNull());
  tray.BlinkTick();

  int doubleClicks = 0;
  tray.OnDblClick = [&](QObject*) { ++doubleClicks; };
  form.showMinimized();
  // Emitted by hand in place of the desktop. One double click must call the handler, stop the
  // blinking, bring the picture back and show the minimised form.
  emit tray.SystemTrayIcon()->activated(QSystemTrayIcon::DoubleClick);
  EXPECT_EQ(doubleClicks, 1);
  EXPECT_FALSE(tray.Blinking());
  EXPECT_TRUE(tray.IconShown());
  EXPECT_FALSE(tray.SystemTrayIcon()->icon().isNull());
  EXPECT_TRUE(form.isVisible());
  EXPECT_FALSE(form.isMinimized());

  tray.ShowTrayIcon(TKVBTrayIcon::TTrayMessage::tmModify, true);
  tray.ShowTrayIcon(TKVBTrayIcon::TTrayMessage::tmModify, false);
  EXPECT_FALSE(tray.Blinking());
}

TEST(TrayIcon, MinimisingTheMainWindowHidesIt) {
  tarvix::test::testApplication();
  QWidget form;
  TKVBTrayIcon tray(&form);
  form.show();
  form.setWindowState(Qt::WindowMinimized);
  QCoreApplication::processEvents();
  EXPECT_FALSE(form.isVisible());
}

TEST(TrayIcon, StartAtBootWritesAndRemovesTheUsersAutostartEntry) {
  tarvix::test::testApplication();
  tarvix::test::ScratchFolder scratch;
  // A null array means the variable was not set, which is different from set but empty; the end of
  // the test relies on this to choose between unsetting and restoring.
  const QByteArray previous = qgetenv("XDG_CONFIG_HOME");
  qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(scratch.path.string()));
  QWidget form;
  TKVBTrayIcon tray(&form);
  tray.SetStartAtBoot(true);
  const QString program = QCoreApplication::applicationFilePath();
  const QString entry = QString::fromStdString(scratch.path.string()) + QStringLiteral("/autostart/") +
                        QFileInfo(program).fileName() + QStringLiteral(".desktop");
  EXPECT_EQ(AutostartEntryFile(program), entry);
  QFile file(entry);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(file.readAll());
  file.close();
  EXPECT_TRUE(text.startsWith(QStringLiteral("[Desktop Entry]\nType=Application\n")));
  EXPECT_TRUE(text.contains(QStringLiteral("\nExec=\"") + program + QStringLiteral("\"\n")));
  EXPECT_TRUE(tray.StartAtBoot());
  tray.SetStartAtBoot(false);
  EXPECT_FALSE(QFileInfo::exists(entry));
  EXPECT_FALSE(tray.StartAtBoot());

  // Inside the quoted Exec value the dollar sign and the double quote each get a backslash, while
  // the space stays as it is because the whole path is in quotes.
  EXPECT_TRUE(WriteAutostartEntry(QStringLiteral("/opt/my app/$x\"y")));
  QFile odd(AutostartEntryFile(QStringLiteral("/opt/my app/$x\"y")));
  ASSERT_TRUE(odd.open(QIODevice::ReadOnly));
  EXPECT_TRUE(QString::fromUtf8(odd.readAll()).contains(QStringLiteral("Exec=\"/opt/my app/\\$x\\\"y\"\n")));
  if (previous.isNull())
    qunsetenv("XDG_CONFIG_HOME");
  else
    qputenv("XDG_CONFIG_HOME", previous);
}
