/*
 * Editor for the steps of an approval route. The constructor places the inputs and then links the
 * tick boxes, so that ticking one clears whatever contradicts it; CheckInputData passes on the
 * receipt type alone. The links act on the toggled signal, which Qt also emits when code changes a
 * box, not just on a click.
 */
#include "plugins/admin/adminlists/workflowlist.h"

#include "zaru/controls/inputs/choiceinputs.h"
#include "zaru/controls/inputs/textinputs.h"

TSys_DicWorkFlowFM::TSys_DicWorkFlowFM(QWidget* Parent)
    : TAdminListEditFm(Parent)
{
    setWindowTitle("工作流设置");
    const TPageLayout page = BaseLayout();
    EditvReceiptType = page.Input<TFieldEdit>("单据类型", "EditvReceiptType", "vReceiptType", kLeft, 0, kWidth);
    EditvAPPlink = page.Input<TFieldEdit>("功能链接", "EditvAPPlink", "vAPPlink", kRight, 0, kWidth);
    EditvName = page.Input<TFieldEdit>("名  称", "EditvName", "vName", kLeft, 1, kWidth);
    // Three flags share the right half of this row: they start at offsets 0, 60 and 120, so the
    // first two may be no wider than 60.
    CheckBoxbStart = Flag(page, "起点", "CheckBoxbStart", "bStart", kRight, 1, 60);
    CheckBoxbEnd = Flag(page, "终点", "CheckBoxbEnd", "bEnd", kRight + 60, 1, 60);
    CheckBoxbRedo = Flag(page, "可能重复", "CheckBoxbRedo", "bRedo", kRight + 120, 1, 100);
    CheckBoxbDepartManager = Flag(page, "部门主管逐级审批", "CheckBoxbDepartManager", "bDepartManager", kLeft, 2, 200);
    EditiLimitDays = page.Input<TNumberEdit>("天数限制", "EditiLimitDays", "iLimitDays", kRight, 2, 120);
    EditvWFCode = page.Input<TFieldEdit>("工作流编码", "EditvWFCode", "vWFCode", kLeft, 3, kWidth);
    EditvReturnWFCode = page.Input<TFieldEdit>("退回编码", "EditvReturnWFCode", "vReturnWFCode", kRight, 3, kWidth);
    EditvScript = page.Input<TFieldEdit>("脚  本", "EditvScript", "vScript", kLeft, 4, kWide);
    EditvAllowedUsers = AllowedUsersEdit(page, "EditvAllowedUsers", kLeft, 5, kWide);
    FitRows(6);

    // Start and end exclude each other. Clearing the other box fires its own handler with false,
    // which does nothing, so the two cannot call each other endlessly. Both may be unticked, as
    // for a step in the middle.
    connect(CheckBoxbStart, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            CheckBoxbEnd->setChecked(false);
    });
    connect(CheckBoxbEnd, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            CheckBoxbStart->setChecked(false);
    });
    // Ticking hands approval to the department heads and empties the script and the named users.
    // Unticking does not bring the old texts back.
    connect(CheckBoxbDepartManager, &QCheckBox::toggled, this, [this](bool on) {
        if (!on)
            return;
        EditvScript->clear();
        EditvAllowedUsers->clear();
    });
}

void TSys_DicWorkFlowFM::InitTBField()
{
    FunctionName = "系统管理.工作流设置";
    ReceiptType = "工作流设置";
    TWListEditFm::InitTBField();
}

bool TSys_DicWorkFlowFM::CheckInputData()
{
    return Accept(TAdminInputChecks::WorkFlow(EditvReceiptType->text().toStdString()));
}
