// The update window offscreen: what it shows, when it shows, and the start sequence it runs.

#include "launcher/fmwebupdate.h"

#include "launcher/update/tests/startedprograms.h"
#include "launcher/update/tests/updatesite.h"
#include "launcher/update/updatepublisher.h"
#include "platform/text/encoding.h"
#include "tests/support/scratchfolder.h"
#include "tests/support/testapplication.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>

using namespace tarvix;
using namespace tarvix::launcher;
using namespace tarvix::launcher::test;

namespace {

// Counts the times the window is shown, however briefly.
class ShowCounter : public QObject {
public:
    // The counter is a filter on the window, and Qt drops the filter by itself when the counter is
    // destroyed, so either of the two may go first.
    explicit ShowCounter(QWidget* w) { w->installEventFilter(this); }
    int shows = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        // Counting events instead of asking isVisible() afterwards catches a window that is shown
        // and hidden again within one call.
        if (e->type() == QEvent::Show)
            ++shows;
        // False passes the event on to the window; true would swallow it and change the behaviour
        // under test.
        return false;
    }
};

// Holds what a window needs and builds it at the first use of form(). The showMessage lambda keeps
// a pointer to this object, so a Launcher must stay where it was constructed. The window is
// declared last and so destroyed first, while the options and messages still exist.
struct Launcher {
    explicit Launcher(const fs::path& folder)
    {
        // Comes before any widget is made, because Qt ends the program when a QWidget is created
        // without an application object.
        tarvix::test::testApplication();
        options.folder = folder;
        options.programFile = folder / "Tarvix";
        options.showMessage = [this](const std::string& text) { messages.push_back(text); };
    }
    // Later calls return the same window, so a reference kept by a test and the lookups in label()
    // and bar() concern one object.
    TFmWebUpdate& form()
    {
        if (!window)
            window = std::make_unique<TFmWebUpdate>(options);
        return *window;
    }
    // Looks the label up by its Qt object name; the result is null when the window has no such
    // child.
    QLabel* label(const char* name) { return form().findChild<QLabel*>(name); }
    QProgressBar* bar() { return form().findChild<QProgressBar*>("W7ProgressBar1"); }

    LauncherOptions options;
    std::vector<std::string> messages;
    std::unique_ptr<TFmWebUpdate> window;
};

} // namespace

TEST(FmWebUpdate, ShowsTheUpgradeCaptionLabelsAndBarOverItsPicture)
{
    tarvix::test::ScratchFolder scratch;
    Launcher l(scratch.path);
    TFmWebUpdate& form = l.form();
    EXPECT_EQ(form.windowTitle(), "系统升级程序");
    EXPECT_EQ(form.size(), QSize(676, 338));
    EXPECT_FALSE(form.isVisible());
    // An ASSERT and not an EXPECT: the lines below dereference these pointers, so the test must
    // end here if one is null.
    ASSERT_TRUE(l.label("LabelProcess") && l.label("LabelFileName") && l.bar());
    EXPECT_EQ(l.label("LabelProcess")->text(), "正在升级客户端 ...");
    EXPECT_EQ(l.label("LabelProcess")->font().pointSize(), 24);
    EXPECT_TRUE(l.label("LabelProcess")->font().bold());
    EXPECT_EQ(l.label("LabelFileName")->text(), "文件名");
    EXPECT_EQ(l.label("LabelFileName")->font().pointSize(), 16);
    EXPECT_EQ(l.bar()->size(), QSize(545, 22));
    EXPECT_EQ(l.bar()->minimum(), 0);
    EXPECT_EQ(l.bar()->maximum(), 100);

    // The picture fills the window: its corner is the picture's dark blue, not the style's grey.
    const QColor corner = form.grab().toImage().pixelColor(2, 2);
    // A grey has equal red and blue, so no grey can meet both bounds.
    EXPECT_LT(corner.red(), 60);
    EXPECT_GT(corner.blue(), 60);
}

TEST(FmWebUpdate, ControlFilesNeitherShowTheWindowNorMoveTheBar)
{
    tarvix::test::ScratchFolder scratch;
    Launcher l(scratch.path);
    TFmWebUpdate& form = l.form();

    // 50 of 100 would put the bar at 50 if the file counted, so the 0 checked below shows that the
    // call was ignored. The second name covers upper-case letters.
    form.WebUpdateTarvixFileProgress("update.inf", 50, 100);
    form.WebUpdateTarvixFileProgress("A.INF", 5, 10);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(l.label("LabelFileName")->text(), "文件名");
    EXPECT_EQ(l.bar()->value(), 0);

    // The first ordinary file shows the window; its folder is dropped from the label and 50 * 100
    // / 200 gives 25.
    form.WebUpdateTarvixFileProgress("bin/Moxbel", 50, 200);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(l.label("LabelFileName")->text(), "Moxbel");
    EXPECT_EQ(l.bar()->value(), 25);

    form.WebUpdateTarvixFileProgress("Ico/Empty.ico", 0, 0);
    EXPECT_EQ(l.label("LabelFileName")->text(), "Empty.ico");
    EXPECT_EQ(l.bar()->value(), 25); // size 0 leaves the bar alone
    // Once the window is visible a control file still changes nothing: the name of the file before
    // it stays.
    form.WebUpdateTarvixFileProgress("B.inf", 1, 1);
    EXPECT_EQ(l.label("LabelFileName")->text(), "Empty.ico");
}

TEST(FmWebUpdate, WithoutSetupIniItSaysSoAndGoesNoFurther)
{
    tarvix::test::ScratchFolder scratch;
    Launcher l(scratch.path);
    EXPECT_FALSE(l.form().LoadSetupAndUpdate());
    EXPECT_EQ(l.messages, std::vector<std::string>{"未找到配置文件 setup.ini"});
    EXPECT_FALSE(fs::exists(scratch.path / "WUPDATE.LOG"));
}

TEST(FmWebUpdate, WithoutAnUpdateAddressTheWindowNeverShowsAndNothingIsWritten)
{
    tarvix::test::ScratchFolder scratch;
    text::writeGb18030File(scratch.path / "setup.ini", "[WebUpdate]\r\nURL=\r\n[MainApp]\r\nAppName=\r\n");
    Launcher l(scratch.path);
    ShowCounter counter(&l.form());
    // Constructed before the start sequence, so a client started by mistake would be handed to
    // this process and counted by WaitForAll().
    StartedPrograms started(scratch.path / "record.txt");

    EXPECT_TRUE(l.form().LoadSetupAndUpdate());
    EXPECT_TRUE(l.form().StartMainApp()); // an empty AppName starts nothing, quietly
    EXPECT_EQ(counter.shows, 0);
    EXPECT_TRUE(l.messages.empty());
    EXPECT_EQ(started.WaitForAll(), 0);
    EXPECT_EQ(snapshot(scratch.path).size(), 1u); // setup.ini alone: no log, no work folder
}

TEST(FmWebUpdate, AnUpdateShowsTheWindowWhileFilesArriveAndHidesItAfter)
{
    tarvix::test::ScratchFolder scratch;
    const fs::path root = scratch.path / "root";
    const fs::path site = scratch.path / "site";
    writeBytes(root / "Tarvix", "launcher");
    // Written before Scan() runs, since the list that is published describes the files found in
    // the folder at that moment.
    writeBytes(site / "Ico" / "Item.ico", std::string(100000, 'i'));
    TUpdatePublisher::Write(site, TUpdatePublisher::Scan(site, {}, "1", "2026-03-01 10:00"));
    UpdateSite server(site);
    // The address comes from the running server, so setup.ini can be written only after the server
    // exists.
    text::writeGb18030File(root / "setup.ini", "[WebUpdate]\r\nURL=" + server.url("update.inf") + "\r\n");
    Launcher l(root);
    ShowCounter counter(&l.form());

    EXPECT_TRUE(l.form().LoadSetupAndUpdate());
    // One show event together with a hidden window means that it was shown and hidden again inside
    // LoadSetupAndUpdate().
    EXPECT_EQ(counter.shows, 1);
    EXPECT_FALSE(l.form().isVisible());
    EXPECT_EQ(l.label("LabelFileName")->text(), "Item.ico");
    EXPECT_EQ(l.bar()->value(), 100);
    EXPECT_EQ(readBytes(root / "Ico" / "Item.ico"), std::string(100000, 'i'));
    // The site publishes an icon and no launcher, so no restart is called for.
    EXPECT_FALSE(l.form().LauncherReplaced());
}
