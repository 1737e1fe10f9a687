// The customer plug-in loaded as the client loads it: its client, its functions in the real
// registry, and the follow-up list opened by its link on the demo database.

#include "plugins/base/tests/plugintesting.h"
#include "zaru/controls/inputs/controlhints.h"
#include "zaru/forms/common/pagingbar.h"
#include "zaru/forms/editor/weditorfm.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>

namespace {

class CustomerPlugInTest : public PlugInTest {
protected:
    CustomerPlugInTest()
        : PlugInTest(TARVIX_QUENDRA, "sales")
    { }
};

TEST_F(CustomerPlugInTest, TheFollowUpListOpensByItsLinkAndOpensItsRecords)
{
    EXPECT_EQ(ClientText(&IClientInterface::GetClientName, *client), "客户模块[Tarvix插件] ");
    EXPECT_EQ(ClientText(&IClientInterface::GetClientVersion, *client), "Ver 5.0 最后更新于2013-07-01");
    EXPECT_EQ(ClientText(&IClientInterface::GetClientAppLink, *client), "app://CustomerCentre");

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

// The supplier card as sales people meet it: opened by its link, with the field rules, rights and
// tab rights of the demo database.
TEST_F(CustomerPlugInTest, TheSupplierCardFollowsTheDemoRules)
{
    TCRMFunctions* registry = TCRMFunctions::GetInstance();
    QObject plugIn;
    client->RegisterToHost(registry, &plugIn);
    ASSERT_TRUE(registry->QueryFunction("业务.供应商"));

    std::string kinds;
    bool deleteShown = true, memoShown = true, printShown = false;
    onModal = [&](QWidget* form) {
        auto* card = qobject_cast<TWEditorFm*>(form);
        ASSERT_NE(card, nullptr);
        EXPECT_STREQ(card->metaObject()->className(), "TFMSupplier");
        ASSERT_EQ(card->EditState, TWEditorFm::esInsert);
        auto* kind = card->findChild<QComboBox*>("ComboCustomerKind");
        for (int i = 0; i < kind->count(); ++i)
            kinds += kind->itemText(i).toStdString() + ";";
        deleteShown = !HiddenByCode(card->BtnDelete);
        printShown = !HiddenByCode(card->BtnPrint);
        memoShown
            = card->PageControl1->isTabVisible(card->PageControl1->indexOf(card->findChild<QWidget*>("TabSheetMemo")));
        auto* name = card->findChild<QLineEdit*>("EditCustomerName");
        name->setText("杭州西湖包装材料有限公司");
        card->BtnSave->click();
        name->setText("宁波东海物流有限公司");
        kind->setCurrentText("B级");
        card->findChild<QLineEdit*>("EditShortName")->setText("东海物流");
        card->BtnSave->click();
        EXPECT_EQ(card->EditState, TWEditorFm::esBrowse);
        card->close();
    };
    registry->WGC_Navigate(nullptr, "app://Supplier?Action=INSERT");
    EXPECT_EQ(kinds, "A级;B级;C级;;");
    EXPECT_FALSE(deleteShown);
    EXPECT_TRUE(printShown);
    EXPECT_FALSE(memoShown);
    EXPECT_EQ(messages_, std::vector<std::string>({"名称重复！拥有者是：manager"}));
    const auto added = rows("select vOwner, vCreator, vCustomerKind, vReceiptType, iCustomerNo from Cust_Supplier "
                            "where vShortName = '东海物流'");
    ASSERT_EQ(added.rows.size(), 1u);
    EXPECT_EQ(added.rows[0][0].asText(), "sales");
    EXPECT_EQ(added.rows[0][1].asText(), "sales");
    EXPECT_EQ(added.rows[0][2].asText(), "B级");
    EXPECT_EQ(added.rows[0][3].asText(), "供应商");

    // Only administrators change a filled short name; the rest of the change is saved.
    messages_.clear();
    const std::string key = added.rows[0][4].asText();
    onModal = [&](QWidget* form) {
        auto* card = qobject_cast<TWEditorFm*>(form);
        card->findChild<QLineEdit*>("EditShortName")->setText("改名");
        card->findChild<QLineEdit*>("EditTel")->setText("0574-8800001");
        card->BtnSave->click();
        card->close();
    };
    registry->WGC_Navigate(nullptr, "app://Supplier?Action=EDIT&KeyField=" + key);
    EXPECT_EQ(messages_, std::vector<std::string>({"不允许修改以下数据：简称"}));
    EXPECT_EQ(scalar("select vShortName from Cust_Supplier where iCustomerNo = " + key).asText(), "东海物流");
    EXPECT_EQ(scalar("select vTel from Cust_Supplier where iCustomerNo = " + key).asText(), "0574-8800001");
}

} // namespace
