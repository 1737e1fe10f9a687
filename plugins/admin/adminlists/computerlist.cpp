/*
 * Builds the editor panel for registered computers, with two buttons that clear the date or set it
 * to today. Each input names its column, and the buttons change only the date edit.
 * CheckInputData() hands the texts of both limits to the shared check.
 */
#include "plugins/admin/adminlists/computerlist.h"

#include "platform/text/datetime.h"
#include "zaru/controls/controlhooks.h"
#include "zaru/controls/inputs/choiceinputs.h"
#include "zaru/controls/inputs/dateinputs.h"
#include "zaru/controls/inputs/textinputs.h"

#include <QDate>
#include <QPushButton>

TSys_MacFM::TSys_MacFM(QWidget* Parent)
    : TAdminListEditFm(Parent)
{
    setWindowTitle("计算机注册");
    const TPageLayout page = BaseLayout();
    EditvComputerName = page.Input<TFieldEdit>("计算机名", "EditvComputerName", "vComputerName", kLeft, 0, kWidth);
    EditvMacAddress = page.Input<TFieldEdit>("MAC地址", "EditvMacAddress", "vMacAddress", kRight, 0, kWidth);
    DateEditdDate = page.Input<TDateTextEdit>("日  期", "DateEditdDate", "dDate", kLeft, 1, 140);
    // The buttons are placed from the date edit's final geometry, so they follow it when its cell
    // changes. The first covers right + 6 to right + 59, and the second starts at right + 64.
    const QRect date = DateEditdDate->geometry();
    BtnClearDate = new QPushButton("清除", TabSheetBase);
    BtnClearDate->setObjectName("BtnClearDate");
    BtnClearDate->setGeometry(date.right() + 6, date.y(), 54, date.height());
    BtnSetDate = new QPushButton("设置", TabSheetBase);
    BtnSetDate->setObjectName("BtnSetDate");
    BtnSetDate->setGeometry(date.right() + 64, date.y(), 54, date.height());
    connect(BtnClearDate, &QPushButton::clicked, this, [this] { DateEditdDate->clear(); });
    connect(BtnSetDate, &QPushButton::clicked, this, [this] {
        const QDate today = ControlToday();
        // The day is split and encoded again because SetDate() takes the text library's date
        // value, not a QDate.
        DateEditdDate->SetDate(tarvix::text::encodeDate(today.year(), today.month(), today.day()));
    });
    EditvUserName = page.Input<TFieldEdit>("用户名", "EditvUserName", "vUserName", kRight, 1, kWidth);
    EditvLimitTime = page.Input<TFieldEdit>("时间限制", "EditvLimitTime", "vLimitTime", kLeft, 2, kWidth);
    // A placeholder is only a sample of the format: while the field is empty, text() returns an
    // empty string, and that is what gets checked.
    EditvLimitTime->setPlaceholderText("08:00-18:00");
    EditvLimitWeek = page.Input<TFieldEdit>("星期限制", "EditvLimitWeek", "vLimitWeek", kRight, 2, kWidth);
    EditvLimitWeek->setPlaceholderText("1-5");
    CheckBoxbRegistered = Flag(page, "注  册", "CheckBoxbRegistered", "bRegistered", kLeft, 3);
    CheckBoxbAllUsers = Flag(page, "全部用户", "CheckBoxbAllUsers", "bAllUsers", kRight, 3);
    FitRows(4);
}

void TSys_MacFM::InitTBField()
{
    // Both names are in place before the base call, and this class assigns no TableName or
    // KeyField of its own.
    FunctionName = "系统管理.计算机注册";
    ReceiptType = "计算机注册";
    TWListEditFm::InitTBField();
}

bool TSys_MacFM::CheckInputData()
{
    return Accept(
        TAdminInputChecks::Computer(EditvLimitTime->text().toStdString(), EditvLimitWeek->text().toStdString()));
}
