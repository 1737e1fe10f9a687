// The customer plug-in loaded as the client loads it: its client, its functions in the real
// registry, and the follow-up list opened by its link on the demo database.

#include "zaru/core/interfaces/clientinterface.h"
#include "zaru/forms/common/pagingbar.h"
#include "zaru/forms/tests/formsfixture.h"

#include <QAction>
#include <QLabel>
#include <QPointer>

#include <dlfcn.h>

namespace {

std::string textOf(void (IClientInterface::*operation)(char*, std::int32_t&), IClientInterface& client)
{
    char buffer[128] = "";
    std::int32_t len = sizeof buffer;
    (client.*operation)(buffer, len);
    return buffer;
}

class CustomerPlugInTest : public FormsTest {
protected:
    CustomerPlugInTest()
    {
        void* library = ::dlopen(TARVIX_QUENDRA, RTLD_NOW | RTLD_LOCAL);
        EXPECT_NE(library, nullptr) << ::dlerror();
        auto create = reinterpret_cast<TCreateClientFunc>(::dlsym(library, "CreateClient"));
        EXPECT_NE(create, nullptr);
        IClientInterface* made = nullptr;
        create(&made, nullptr, TCRMFunctions::GetInstance());
        client = InterfacePtr<IClientInterface>::Adopt(made);
        SetMdiChildHook([this](TForm* form) { shown = form; });
        TCRMFunctions::SetCheckRightsFunc([](const std::string&) { return true; });
    }
    ~CustomerPlugInTest() override
    {
        TCRMFunctions::SetCheckRightsFunc({});
        SetMdiChildHook({});
        delete shown.data();
    }

    InterfacePtr<IClientInterface> client;
    QPointer<QWidget> shown;
};

TEST_F(CustomerPlugInTest, TheFollowUpListOpensByItsLinkAndOpensItsRecords)
{
    EXPECT_EQ(textOf(&IClientInterface::GetClientName, *client), "客户模块[Tarvix插件] ");
    EXPECT_EQ(textOf(&IClientInterface::GetClientVersion, *client), "Ver 5.0 最后更新于2013-07-01");
    EXPECT_EQ(textOf(&IClientInterface::GetClientAppLink, *client), "app://CustomerCentre");

    TCRMFunctions* registry = TCRMFunctions::GetInstance();
    QObject plugIn;
    client->RegisterToHost(registry, &plugIn);
    ASSERT_TRUE(registry->QueryFunction("业务.跟进记录列表"));

    registry->WGC_Navigate(nullptr, "app://CustRecordList");
    auto* list = qobject_cast<TWListFm*>(shown.data());
    ASSERT_NE(list, nullptr);
    EXPECT_STREQ(list->metaObject()->className(), "TCust_RecordListFm");
    const std::int64_t total = scalar("select count(*) from Cust_Record").asInteger();
    EXPECT_EQ(list->Panel6->LabelCount->text().toStdString(),
        "总数:" + std::to_string(total) + " / 页数:" + std::to_string((total + 19) / 20));
    EXPECT_EQ(list->ListDataset->fieldByName("iNo").asInteger(), 1); // oldest first
    EXPECT_TRUE(list->PageControl1->isHidden());

    list->ListDataset->setRecNo(2);
    const std::string key = list->ListDataset->fieldByName("iNo").asString();
    const std::string party = list->ListDataset->fieldByName("iCustomerNo").asString();
    list->KVBDBGridListDblClick();
    list->BtnDetail->trigger();
    list->BtnNew->trigger();
    const std::string detail = "app://CustRecord?KeyField=" + key + "&iCustomerNo=" + party;
    EXPECT_EQ(RecordedLinks(),
        (std::vector<std::string> {
            detail, detail, "app://CustRecord?Action=INSERT&ListDataset=" + list->ListDatasetName.toStdString()}));

    client->UnregisterFromHost(registry);
    EXPECT_FALSE(registry->QueryFunction("业务.跟进记录列表"));
}

} // namespace
