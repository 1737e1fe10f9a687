/*
 * Lists the months that TPickerLists::Months gives for today and accepts only with one selected;
 * the caller reads Month once the dialog has closed.
 */
#include "zaru/forms/pickers/getmonthfm.h"

#include "zaru/controls/controlhooks.h"
#include "zaru/core/dialogs.h"
#include "zaru/forms/pickers/pickerlists.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TPLAT_GetMonthFm::TPLAT_GetMonthFm(QWidget* Parent)
    : QDialog(Parent)
{
    setObjectName("PLAT_GetMonthFm");
    setWindowTitle("选择月份");
    ListboxMonth = new QListWidget(this);
    ListboxMonth->setObjectName("ListboxMonth");
    const QDate today = ControlToday();
    for (const std::string& month :
        TPickerLists::Months(tarvix::text::encodeDate(today.year(), today.month(), today.day())))
        ListboxMonth->addItem(QString::fromStdString(month));
    BitBtnOK = new QPushButton("确定", this);
    BitBtnOK->setObjectName("BitBtnOK");
    BitBtnOK->setDefault(true);
    BitBtnCancel = new QPushButton("取消", this);
    BitBtnCancel->setObjectName("BitBtnCancel");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtnOK);
    buttons->addWidget(BitBtnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ListboxMonth, 1);
    layout->addLayout(buttons);
    connect(BitBtnOK, &QPushButton::clicked, this, &TPLAT_GetMonthFm::BitBtnOKClick);
    // A double click takes the same checked path as the OK button.
    connect(ListboxMonth, &QListWidget::itemDoubleClicked, this, &TPLAT_GetMonthFm::BitBtnOKClick);
    connect(BitBtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

std::string TPLAT_GetMonthFm::Month() const
{
    // A list can have a current item that is not selected, so both are tested; an empty string
    // means no choice. After a cancel a selected month is still returned, so callers must look at
    // the dialog's result first.
    const QListWidgetItem* item = ListboxMonth->currentItem();
    return item && item->isSelected() ? item->text().toStdString() : std::string();
}

void TPLAT_GetMonthFm::BitBtnOKClick()
{
    // The dialog stays open after the message, so an accepted dialog has a month.
    if (Month().empty()) {
        ShowMessage("请选择月份！");
        return;
    }
    accept();
}
