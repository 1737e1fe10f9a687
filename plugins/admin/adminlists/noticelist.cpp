/*
 * Builds the notice settings editor and ties its inputs together. The constructor places the
 * inputs, InitPageData fills both user lists from one query, and CheckInputData hands the entries
 * to the shared notice rule. The publisher list is a plain combo box without a field name: what is
 * picked there reaches the record only through the publisher edit.
 */
#include "plugins/admin/adminlists/noticelist.h"

#include "platform/dataset/clientdataset.h"
#include "plugins/admin/logic/listeditorrules.h"
#include "zaru/controls/inputs/choiceinputs.h"
#include "zaru/controls/inputs/textinputs.h"

TSys_DicNoticeFM::TSys_DicNoticeFM(QWidget* Parent)
    : TAdminListEditFm(Parent)
{
    setWindowTitle("公告设置");
    const TPageLayout page = BaseLayout();
    EditvKind = page.Input<TFieldEdit>("类  别", "EditvKind", "vKind", kLeft, 0, kWidth);
    EditvUserName = page.Input<TFieldEdit>("发布人", "EditvUserName", "vUserName", kLeft, 1, kWidth);
    // Picks one publisher at a time into the edit beside it.
    auto* publisher = new QComboBox(TabSheetBase);
    publisher->setObjectName("ComboBoxUserName");
    publisher->setGeometry(page.Cell(kRight, 1, kWidth));
    ComboBoxUserName = publisher;
    // Qt emits activated only for a choice the user makes, so refilling the list in InitPageData
    // adds no publisher.
    connect(publisher, &QComboBox::activated, this, [this] { ComboBoxUserNameCloseUp(); });
    CheckBoxbSign = Flag(page, "必须审批", "CheckBoxbSign", "bSign", kLeft, 2);
    auto* signer = page.Input<TFieldComboBox>("审批人", "ComboBoxSigner", "vSigner", kRight, 2, kWidth);
    signer->SetStyle(TFieldComboBox::csDropDownList);
    ComboBoxSigner = signer;
    // Unticking approval empties the signer, so no name stays behind for a notice that needs no
    // approval.
    connect(CheckBoxbSign, &QCheckBox::toggled, this, [this](bool checked) {
        if (!checked)
            ComboBoxSigner->setCurrentIndex(-1);
    });
    auto* days = page.Input<TNumberEdit>("审批期限（天）", "EditiLimitDays", "iLimitDays", kLeft, 3, 120);
    days->move(days->x() + 40, days->y());
    EditiLimitDays = days;
    FitRows(4);
}

void TSys_DicNoticeFM::InitTBField()
{
    FunctionName = "系统管理.公告设置";
    ReceiptType = "公告设置";
    TWListEditFm::InitTBField();
}

void TSys_DicNoticeFM::InitPageData()
{
    TWListEditFm::InitPageData();
    // The flag reads the other way round from its name: 0 is a usable user, and AddUserNodes draws
    // a true value as frozen.
    const auto users = GetFormConnection()->OpenQuery(" SELECT vUserName FROM sys_SystemUser where bIsUse = 0");
    QStringList names;
    for (users->first(); !users->eof(); users->next())
        names << QString::fromStdString(users->field(0).asString());
    for (QComboBox* combo : {ComboBoxUserName, ComboBoxSigner}) {
        combo->clear();
        combo->addItems(names);
        // Qt selects the first item when an empty box is filled, so without this the first user
        // would look chosen.
        combo->setCurrentIndex(-1);
    }
}

void TSys_DicNoticeFM::DoAdd()
{
    TWListEditFm::DoAdd();
    // Ticked after the base call, so nothing that call does to the inputs can undo it.
    CheckBoxbSign->setChecked(true);
}

void TSys_DicNoticeFM::ComboBoxUserNameCloseUp()
{
    const std::string name = ComboBoxUserName->currentText().toStdString();
    if (name.empty())
        return;
    EditvUserName->setText(
        QString::fromStdString(TListEditorRules::MergePublisher(EditvUserName->text().toStdString(), name)));
}

bool TSys_DicNoticeFM::CheckInputData()
{
    return Accept(TAdminInputChecks::Notice(EditvKind->text().toStdString(), EditvUserName->text().toStdString(),
        CheckBoxbSign->isChecked(), ComboBoxSigner->currentText().toStdString()));
}
