// Two quick clicks make a double click only on the widget both landed on: when the first click put
// another widget under the mouse, that one sees the second as a click of its own.

#include "platform/desktop/doubleclicks.h"
#include "tests/support/testapplication.h"
#include "tests/support/windowinput.h"

#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Keeps the mouse presses and double clicks it is given.
class TClickLog : public QWidget {
public:
    std::vector<QEvent::Type> Clicks;

protected:
    void mousePressEvent(QMouseEvent*) override { Clicks.push_back(QEvent::MouseButtonPress); }
    void mouseDoubleClickEvent(QMouseEvent*) override { Clicks.push_back(QEvent::MouseButtonDblClick); }
};

TEST(DoubleClicks, ASecondClickOnAnotherWidgetIsAClickOfItsOwn)
{
    QApplication& app = tarvix::test::testApplication();
    tarvix::desktop::KeepDoubleClicksOnOneWidget(app);

    // A tile that opens a list in its place, as a start page opens a centre.
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* tile = new QPushButton("客户中心", &window);
    auto* list = new TClickLog;
    list->setFocusPolicy(Qt::StrongFocus);
    auto* other = new QPushButton("其他", &window);
    layout->addWidget(tile);
    layout->addWidget(list);
    layout->addWidget(other);
    list->hide();
    int opened = 0;
    QObject::connect(tile, &QPushButton::clicked, [&] {
        ++opened;
        tile->hide();
        list->setGeometry(tile->geometry());
        list->show();
    });
    window.resize(300, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    other->setFocus();

    const QPoint at = tile->mapTo(&window, tile->rect().center());
    QTest::mouseDClick(window.windowHandle(), Qt::LeftButton, {}, at);
    EXPECT_EQ(opened, 1);
    ASSERT_TRUE(list->isVisible());
    ASSERT_EQ(window.childAt(at), list);
    EXPECT_EQ(list->Clicks, std::vector<QEvent::Type> {QEvent::MouseButtonPress});
    EXPECT_EQ(QApplication::focusWidget(), list) << "the press brings the focus";

    // Both clicks on the list: a double click.
    list->Clicks.clear();
    tarvix::test::clickThroughWindow(list, true);
    EXPECT_EQ(list->Clicks, (std::vector<QEvent::Type> {QEvent::MouseButtonPress, QEvent::MouseButtonDblClick}));
}

} // namespace
