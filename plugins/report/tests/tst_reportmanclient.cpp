// The report plug-in as the shell loads it: the library's exports, the client's texts, its three
// registrations and their removal, and its functions opened through the registry.

#include "plugins/report/cubewizardform.h"
#include "plugins/report/sqlcubefm.h"
#include "plugins/report/tests/reportwindowtest.h"
#include "tests/support/testpaths.h"

#include <dlfcn.h>

#include <QLabel>

namespace {

// Checks the report plug-in from the host's side, first through the built shared library and then
// through the client class linked into the test. The first test registers with a registry of its
// own, where the list can be counted exactly. The second uses the shared registry and follows
// links and a menu call to the windows they open, which hooks record. TextOf reads a client text
// through a member pointer, passing the buffer's size in len.
std::string TextOf(void (IZelvoClientInterface::*operation)(char*, std::int32_t&), IZelvoClientInterface& client)
{
    char buffer[128] = "";
    std::int32_t len = sizeof buffer;
    (client.*operation)(buffer, len);
    return buffer;
}

class ReportClientTest : public ReportWindowTest { };

} // namespace

TEST_F(ReportClientTest, TheLibraryRegistersTheThreeFunctionsAndRemovesThem)
{
    // RTLD_NOW resolves every symbol at load, so an unresolved one fails here with dlerror's text
    // and not at a later call. The library has to stay loaded as long as the client lives, since
    // the client's code is in it.
    void* library = dlopen((TARVIX_CLIENT_ROOT_DIR + "/Package/libReport.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    auto create = reinterpret_cast<TCreateZelvoClientFunc>(dlsym(library, "CreateZelvoClient"));
    ASSERT_NE(create, nullptr);
    ASSERT_NE(dlsym(library, "CreateClient"), nullptr);
    IZelvoClientInterface* raw = nullptr;
    create(&raw, nullptr, nullptr);
    const auto client = InterfacePtr<IZelvoClientInterface>::Adopt(raw);
    EXPECT_EQ(TextOf(&IZelvoClientInterface::GetClientName, *client), "报表模块[Tarvix插件] ");
    EXPECT_EQ(TextOf(&IZelvoClientInterface::GetClientVersion, *client), "Ver 5.2 最后更新于2013-9-21");

    TCRMFunctions registry;
    client->RegisterToHost(&registry, nullptr);
    const TCRMAbstractor* centre = registry.GetFunction("报表管理.报表中心");
    ASSERT_NE(centre, nullptr);
    EXPECT_EQ(centre->GetAttribValue("AppLink"), "OPENREPORT");
    const TCRMAbstractor* wizard = registry.GetFunction("报表管理.报表编辑");
    ASSERT_NE(wizard, nullptr);
    EXPECT_EQ(wizard->GetAttribValue("AppLink"), "EDITCUBE");
    EXPECT_EQ(wizard->GetAttribValue("DefaultAppLink"), "ACTION=CREATE");
    const TCRMAbstractor* exporter = registry.GetFunction("报表管理.*数据导出");
    ASSERT_NE(exporter, nullptr);
    EXPECT_EQ(exporter->GetAttribValue("AppLink"), "EDITCUBE");
    // Exactly 3, so a fourth registration would fail here even though the lookups above passed.
    EXPECT_EQ(registry.GetList().size(), 3u);

    client->UnregisterFromHost(&registry);
    EXPECT_TRUE(registry.GetList().empty());
}

TEST_F(ReportClientTest, TheRegistryOpensTheCentreAndTheWizard)
{
    TCRMFunctions* registry = TCRMFunctions::GetInstance();
    // The shared registry outlives this test, so the registration is taken back at the end.
    PlugInClient<TReportManClient>().RegisterToHost(registry, nullptr);
    EXPECT_EQ(PlugInClient<TReportManClient>().GetViewSQL("View_SQLCube_拜访"),
        " (SELECT vSeller AS 业务员, vWay AS 方式, vCity AS 城市, dDate AS 日期, iCust AS 客户编号, 1 AS 次数, "
        "nAmount AS R_金额 FROM Rpt_Visit) v ");

    std::vector<QWidget*> shown;
    // The hook only notes the form, which leaves it to the test to delete the centre.
    SetMdiChildHook([&](TForm* form) { shown.push_back(form); });
    std::vector<std::string> modal;
    SetModalHook([&](TForm* form) { modal.push_back(form->windowTitle().toStdString()); });

    // The link's "OpenReport" finds the function registered as "OPENREPORT", so case does not
    // matter.
    registry->WGC_Navigate(nullptr, "app://OpenReport?ReportName=拜访统计");
    ASSERT_EQ(shown.size(), 1u);
    auto* centre = qobject_cast<TSQLCubeFm*>(shown[0]);
    ASSERT_NE(centre, nullptr);
    EXPECT_EQ(centre->LblNodename->text(), "拜访统计");

    // The menu item starts a new report; a link with another action shows nothing.
    registry->CallFunction("报表管理.报表编辑");
    registry->WGC_Navigate(nullptr, "app://EditCube?Action=Rename");
    registry->WGC_Navigate(nullptr, "app://EditCube?Action=Edit&CubeName=拜访统计.rpt");
    // Two titles for three calls: the menu item, using its default ACTION=CREATE, and the edit
    // link each open a wizard on its first page, while Rename is not handled and opens none.
    EXPECT_EQ(modal, (std::vector<std::string> {"报表创建向导 _  选择视图", "报表创建向导 _  选择视图"}));
    delete centre;
    PlugInClient<TReportManClient>().UnregisterFromHost(registry);
    EXPECT_FALSE(registry->QueryFunction("报表管理.报表中心"));
}
