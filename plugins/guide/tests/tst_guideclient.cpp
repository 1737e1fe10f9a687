// The Guide plug-in loaded as the client loads it: its client's texts, its one function in the
// real registry, the start page opened by app://Guide with the staged guide page and notice
// picture, and its removal.

#include "plugins/base/tests/plugintesting.h"
#include "zaru/core/formhost.h"
#include "tests/support/testpaths.h"

#include <QListWidget>
#include <QTest>
#include <QTextBrowser>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

class GuidePlugInTest : public PlugInTest {
protected:
    GuidePlugInTest()
        : PlugInTest(TARVIX_GUIDE, "sales")
    { }

    // A file of the staged client tree, laid below the test's installation root.
    void lay(const char* name)
    {
        fs::create_directories((fs::path(sParDir) / name).parent_path());
        fs::copy_file(fs::path(TARVIX_SOURCE_DIR) / "stage/tarvix" / name, fs::path(sParDir) / name);
    }
};

TEST_F(GuidePlugInTest, AppGuideOpensTheStartPageOnceAndItsTilesOpenTheirLinks)
{
    EXPECT_EQ(ClientText(&IClientInterface::GetClientName, *client), "Guide[TarvixDLL] ");
    EXPECT_EQ(ClientText(&IClientInterface::GetClientVersion, *client), "Ver 5.0 2013-05-30");
    EXPECT_EQ(ClientText(&IClientInterface::GetClientAppLink, *client), "app://Guide");

    server_.addIniFile("Guide.ini",
        "[MAIN]\nCaption=欢迎[%User%]\n[Pages]\n销售=25\n[销售]\nGroup=B1\nItem.跟进=41\n"
        "[跟进]\nURL=app://CustRecord?KeyField=3\n"
        "[Notice]\nCaption1=提醒\nSQL1=select 'app://CustRecord?KeyField=5' as URL, '回访' as Caption\n");
    lay("wwwroot/guide.html");
    lay("Ico/Item.ico");

    TCRMFunctions* registry = TCRMFunctions::GetInstance();
    QObject plugIn;
    client->RegisterToHost(registry, &plugIn);
    ASSERT_TRUE(registry->QueryFunction("Guide"));

    registry->WGC_Navigate(nullptr, "app://Guide");
    QWidget* form = shown.data();
    ASSERT_NE(form, nullptr);
    EXPECT_STREQ(form->metaObject()->className(), "TGuideTabFm");
    EXPECT_EQ(form->windowTitle(), "导航");
    EXPECT_TRUE(messages_.empty());
    auto* browser = form->findChild<QTextBrowser*>();
    EXPECT_FALSE(browser->toPlainText().isEmpty());
    auto* notices = form->findChild<QListWidget*>("PolyList1");
    ASSERT_EQ(notices->count(), 2);
    EXPECT_FALSE(notices->item(1)->icon().isNull());

    QWidget* tile = nullptr;
    for (QWidget* widget : form->findChildren<QWidget*>())
        if (QString(widget->metaObject()->className()) == "TMyTaskItem")
            tile = widget;
    ASSERT_NE(tile, nullptr);
    QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(RecordedLinks(), std::vector<std::string>({"app://CustRecord?KeyField=3"}));

    // The open window is brought back, not made again.
    registry->WGC_Navigate(nullptr, "app://Guide");
    EXPECT_EQ(shown.data(), form);

    client->UnregisterFromHost(registry);
    EXPECT_FALSE(registry->QueryFunction("Guide"));
}

} // namespace
