// The client's application object as the program makes it: every window carries the system's
// icon instead of the toolkit's logo, and the toolkit's own dialogs speak Chinese. Its own
// program, as a process holds one application object.

#include "client/clientapplication.h"

#include <QCoreApplication>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

TEST(ClientApplication, WindowsCarryTheSystemsIconAndStockDialogsSpeakChinese)
{
    static int argc = 1;
    static char name[] = "Moxbel";
    static char* argv[] = {name, nullptr};
    TClientApplication application(argc, argv);

    QWidget window;
    const QImage icon = window.windowIcon().pixmap(32, 32).toImage();
    ASSERT_FALSE(icon.isNull());
    // The blue tile behind the white letter.
    EXPECT_EQ(icon.pixelColor(4, 16), QColor(0x1f, 0x5f, 0xa8));
    EXPECT_EQ(icon.pixelColor(0, 0).alpha(), 0);

    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), "查找范围：");
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "取消");
}
