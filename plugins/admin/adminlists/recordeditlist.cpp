#include "plugins/admin/adminlists/recordeditlist.h"

#include <QAction>

TSys_RecordEditFm::TSys_RecordEditFm(QWidget* Parent)
    : TAdminLogFm(Parent)
{
    setWindowTitle("修改记录列表");
}

void TSys_RecordEditFm::InitData()
{
    InitLogData("系统管理.修改记录", "Sys_RecordEdit");
    // Audit rows have no editor to open (the list has no receipt link), so "明细" goes with the
    // other record buttons rather than stay as a button that does nothing.
    for (QAction* button : {BtnNew, BtnEdit, BtnDelete, BtnDetail})
        button->setVisible(false);
}
