// The client's application object as the program makes it: every window carries the system's
// icon instead of the toolkit's logo, the toolkit's own dialogs speak Chinese, and a double click
// is one only on the widget both clicks landed on. Its own program, as a process holds one
// application object.

#include "client/clientapplication.h"

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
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

namespace {

// A list that opens the row under the mouse on a double click, as the centres' grids do.
class TRowList : public QWidget {
public:
    int Chosen = 0;
    int Opened = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++Chosen; }
    void mouseDoubleClickEvent(QMouseEvent*) override { ++Opened; }
};

} // namespace

// A tile clicked twice quickly opens what it opens once, and the list that took its place sees a
// click, not a double click that would open the row under the mouse.
TEST(ClientApplication, ADoubleClickOnATileIsNoDoubleClickOnWhatTookItsPlace)
{
    static int argc = 1;
    static char name[] = "Moxbel";
    static char* argv[] = {name, nullptr};
    TClientApplication application(argc, argv);

    QWidget window;
    window.resize(200, 100);
    auto* list = new TRowList;
    list->setParent(&window);
    list->setGeometry(window.rect());
    auto* tile = new QPushButton("客户中心", &window);
    tile->setGeometry(window.rect());
    int opened = 0;
    QObject::connect(tile, &QPushButton::clicked, [&] {
        ++opened;
        tile->hide();
    });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    QTest::mouseDClick(window.windowHandle(), Qt::LeftButton, {}, window.rect().center());
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(list->Opened, 0);
    EXPECT_EQ(list->Chosen, 1) << "the second click is a click of the list";
}
