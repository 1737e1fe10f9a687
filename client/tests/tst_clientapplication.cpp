// The client's application object as the program makes it: every window carries the system's
// icon instead of the toolkit's logo, the toolkit's own dialogs speak Chinese, a double click
// is one only on the widget both clicks landed on, and a widget the pointer left is told so. Its own program, as a process holds one
// application object.

#include "client/clientapplication.h"
#include "zaru/core/formhost.h"

#include <QCoreApplication>
#include <QEnterEvent>
#include <QImage>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

// The application object as the program makes it, for the length of one test; the arguments
// outlive it.
struct ProgramApplication {
    int argc = 1;
    char name[7] = "Moxbel";
    char* argv[2] = {name, nullptr};
    TClientApplication application {argc, argv};
};

} // namespace

TEST(ClientApplication, WindowsCarryTheSystemsIconAndStockDialogsSpeakChinese)
{
    const ProgramApplication program;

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
    const ProgramApplication program;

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

// A tool button clicked opens a modal form (a card); while it is open the pointer goes over a
// second button, and when the form goes the window system tells the window the pointer came in
// over that button. Once the pointer leaves the second button it loses its raised frame: the
// toolkit, back from the click, took the clicked button for the one under the pointer.
TEST(ClientApplication, AButtonThePointerLeftAfterAModalRunLosesItsFrame)
{
    const ProgramApplication program;

    QWidget window;
    window.resize(400, 100);
    auto* opens = new QToolButton(&window);
    opens->setAutoRaise(true);
    opens->setGeometry(10, 10, 80, 40);
    auto* other = new QToolButton(&window);
    other->setAutoRaise(true);
    other->setGeometry(110, 10, 80, 40);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QWindow* handle = window.windowHandle();
    const QPoint overOther(150, 30);

    QWidget card;
    card.resize(100, 100);
    QObject::connect(opens, &QToolButton::clicked, [&] {
        QTimer::singleShot(0, &card, [&] {
            QTest::mouseMove(handle, overOther); // the window is blocked: nothing comes of it
            card.close();
            QEnterEvent enter(overOther, overOther, handle->mapToGlobal(overOther));
            QCoreApplication::sendEvent(handle, &enter);
        });
        ShowModal(&card);
    });
    QTest::mouseMove(handle, opens->geometry().center());
    QTest::mouseClick(handle, Qt::LeftButton, {}, opens->geometry().center());
    ASSERT_FALSE(card.isVisible());
    EXPECT_TRUE(other->underMouse());

    QTest::mouseMove(handle, QPoint(300, 80));
    EXPECT_FALSE(other->underMouse());
    EXPECT_FALSE(opens->underMouse());
    QTest::mouseMove(handle, overOther);
    EXPECT_TRUE(other->underMouse());
    QTest::mouseMove(handle, QPoint(300, 80));
    EXPECT_FALSE(other->underMouse());
}
