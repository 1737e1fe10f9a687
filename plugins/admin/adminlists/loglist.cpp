/*
 * Shows the operation log and lets the delete button empty it.
 */
#include "plugins/admin/adminlists/loglist.h"

#include "zaru/core/dialogs.h"
#include "zaru/core/interfaces/databaseinterface.h"

TFmSys_LogManage::TFmSys_LogManage(QWidget* Parent)
    : TAdminLogFm(Parent)
{
    setWindowTitle("日志列表");
}

void TFmSys_LogManage::InitData()
{
    InitLogData("系统管理.日志管理", "Sys_Log");
}

void TFmSys_LogManage::BtnDeleteClick()
{
    // The base handler runs before the question, whatever the answer.
    TWListFm::BtnDeleteClick();
    if (MessageDlg("确认要清除所有日志吗?", TMsgDlgType::mtInformation, mbOK | mbCancel) != mrOk)
        return;
    // Removes every row, not just the selected or listed ones.
    GetFormConnection()->ExecSQL("truncate table Sys_Log");
    RefreshData();
}
