#include "plugins/customer/cust_centre.h"

#include "platform/text/stringlist.h"
#include "plugins/customer/centrerights.h"
#include "plugins/customer/custmain.h"
#include "plugins/customer/rules/customerquota.h"
#include "zaru/core/dialogs.h"
#include "zaru/forms/pickers/searchdlg.h"
#include "zaru/forms/search/quicksearchbar.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QToolButton>

TCust_CentreFm::TCust_CentreFm(QWidget* Parent)
    : TWCentreFm(Parent)
{
    setWindowTitle("客户中心");
    // The file its users have, also when the window is opened while the supplier centre is open.
    KeepLayoutAs("Centre");
    QToolButton* who = Panel3->SpeedButtonWho;
    who->setText("查询客户的拥有者");
    who->setToolTip("查询客户的拥有者");
    connect(who, &QToolButton::clicked, this, &TCust_CentreFm::SpeedButtonWhoClick);
    Panel3->WhoShown = true;
    who->show();
}

IConnection* TCust_CentreFm::GetFormConnection()
{
    return GetClientConnection();
}

IServicesInterface* TCust_CentreFm::GetFormServices()
{
    return GetClientServices();
}

void TCust_CentreFm::InitData()
{
    FunctionName = "业务.客户中心";
    ReceiptType = "客户";
    SettingsName = "CustomerIni";
    RelatedItemsIni = "ItemCustomer.ini";
    BtnSMS->setVisible(true);
    ShowCentreRightsByUser(*this);
    TWCentreFm::InitData();
}

bool TCust_CentreFm::CheckCanTrans(const std::string& NewOwner, const std::string& KeyList)
{
    if (TCustomerQuota::CheckCanTrans(GetFormConnection(), NewOwner, TableName, KeyField, KeyList))
        return true;
    ShowMessage(TCustomerQuota::Refusal);
    return false;
}

namespace {

// What the user typed in the value box the chosen field shows: under a number field such as
// 单位编号 that is the number box, which takes a name as well.
QString shownSearchText(const TQuickSearchBar& bar)
{
    if (const auto* edit = qobject_cast<const QLineEdit*>(bar.ShownValueControl()))
        return edit->text();
    if (const auto* list = qobject_cast<const QComboBox*>(bar.ShownValueControl()))
        return list->currentText();
    return bar.EditValueString->text();
}

} // namespace

void TCust_CentreFm::SpeedButtonWhoClick()
{
    const std::string text = shownSearchText(*Panel3).trimmed().toStdString();
    if (text.empty()) {
        ShowMessage(TCustomerQuota::OwnerLookupEmpty);
        return;
    }
    // Only to be read: the choice is not used.
    TStringList chosen;
    TUtils_SearchDlg::CommShowDlg(GetFormConnection(), TCustomerQuota::OwnerLookupSQL(text), "编号", "名称", chosen);
}
