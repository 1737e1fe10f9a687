// Two quick clicks make a double click only on the widget both landed on: when the first click put
// another widget under the mouse, that one sees the second as a click of its own.

#include "platform/desktop/doubleclicks.h"
#include "tests/support/testapplication.h"
#include "tests/support/windowinput.h"

#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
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

// The rule as the client installs it, once for the program.
void installRule()
{
    static const bool installed
        = (tarvix::desktop::KeepDoubleClicksOnOneWidget(tarvix::test::testApplication()), true);
    (void)installed;
}

TEST(DoubleClicks, ASecondClickOnAnotherWidgetIsAClickOfItsOwn)
{
    installRule();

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

// Writes down the presses and double clicks its widget is given, before the widget sees them.
class TClickWatch : public QObject {
public:
    std::vector<QEvent::Type> Clicks;

protected:
    bool eventFilter(QObject*, QEvent* Event) override
    {
        if (Event->type() == QEvent::MouseButtonPress || Event->type() == QEvent::MouseButtonDblClick)
            Clicks.push_back(Event->type());
        return false;
    }
};

struct TPassingWidget {
    const char* Name;
    std::function<QWidget*()> Make;
};

void PrintTo(const TPassingWidget& Widget, std::ostream* Out) { *Out << Widget.Name; }

class PassingWidgets : public ::testing::TestWithParam<TPassingWidget> { };

// Widgets that leave a press to their parent: the toolkit hands it on to each parent in turn.
// Both clicks landed on the widget, so it sees a double click (a label opening its dialog on
// one), and so do its parents when it leaves that too.
TEST_P(PassingWidgets, BothClicksOnTheWidgetAreADoubleClickOfItsOwn)
{
    installRule();

    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* parent = new TClickLog;
    layout->addWidget(parent);
    auto* inner = new QVBoxLayout(parent);
    QWidget* widget = GetParam().Make();
    inner->addWidget(widget);
    TClickWatch watch;
    widget->installEventFilter(&watch);
    window.resize(300, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    tarvix::test::clickThroughWindow(widget, true);
    const std::vector<QEvent::Type> both {QEvent::MouseButtonPress, QEvent::MouseButtonDblClick};
    EXPECT_EQ(watch.Clicks, both);
    EXPECT_EQ(parent->Clicks, both);
}

INSTANTIATE_TEST_SUITE_P(DoubleClicks, PassingWidgets,
    ::testing::Values(TPassingWidget {"Label", [] { return new QLabel("电话类别"); }},
        TPassingWidget {"PlainWidget", [] { return new QWidget; }},
        TPassingWidget {"Frame", [] { return new QFrame; }},
        TPassingWidget {"GroupBox", [] { return new QGroupBox("标签位置："); }},
        TPassingWidget {"ProgressBar", [] { return new QProgressBar; }},
        TPassingWidget {"DisabledEdit",
            [] {
                auto* edit = new QLineEdit("手机");
                edit->setEnabled(false);
                return edit;
            }}),
    [](const auto& Info) { return std::string(Info.param.Name); });

} // namespace
