/*
 * Shows or hides a centre's menu entries: the list export if the user's Group contains "A0", the
 * other three by what CheckFunctionName answers for each name.
 */
#include "plugins/customer/centrerights.h"

#include "zaru/core/global.h"
#include "zaru/forms/centre/wcentrefm.h"

#include <QAction>

void ShowCentreRightsByUser(TWCentreFm& Centre)
{
    Centre.NExportList->setVisible(TGlobal::GetInstance()->Group.find("A0") != std::string::npos);
    IServicesInterface* services = Centre.GetFormServices();
    Centre.MIShareState->setVisible(services->CheckFunctionName("业务.*资料共享"));
    Centre.MIAssignTo->setVisible(services->CheckFunctionName("业务.*资料分配"));
    Centre.MITransTo->setVisible(services->CheckFunctionName("业务.*资料转移"));
}
