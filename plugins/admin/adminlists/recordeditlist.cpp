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
    for (QAction* button : {BtnNew, BtnEdit, BtnDelete})
        button->setVisible(false);
}
