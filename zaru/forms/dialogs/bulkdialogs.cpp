/*
 * Builds the modal dialogs from shared pieces: the base constructor installs an empty vertical
 * layout, and each derived constructor appends its guide, inputs and buttons to it from top to
 * bottom. InitUI then stores the connection and puts the record counts into the captions of the
 * choices. Pickers write their answer into the edit, and that text is the only place where the
 * chosen users are kept. OK ends in BitBtn1Click, which a dialog overrides to refuse closing while
 * something is missing.
 */
#include "zaru/forms/dialogs/bulkdialogs.h"

#include "zaru/controls/inputs/controlhints.h"
#include "zaru/controls/inputs/textinputs.h"
#include "zaru/core/dialogs.h"
#include "zaru/core/formhost.h"
#include "zaru/forms/common/userlist.h"
#include "zaru/forms/pickers/searchdlg.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <tuple>

namespace {

QString countText(const QString& Choice, std::int32_t Count)
{
    return Choice + " (数量: " + QString::number(Count) + ")";
}

// Picked, never typed.
TButtonEdit* pickerEdit(QWidget* Parent, const char* Name, const char* Column)
{
    auto* edit = new TButtonEdit(Parent);
    edit->setObjectName(Name);
    SetTextHint(edit, Column);
    // The text changes through the picker's answer, so the stored names keep the separators the
    // picker gave them.
    edit->AllowKeys = false;
    edit->AllowCutPaste = false;
    edit->setMinimumWidth(300);
    return edit;
}

} // namespace

TWGCDialog::TWGCDialog(QWidget* Parent)
    : QDialog(Parent)
{
    // The layout attaches itself to the dialog. AddGuide, AddButtons and AddRangeChoices reach it
    // through layout(), so it must exist before a derived constructor calls them.
    new QVBoxLayout(this);
}

HRESULT TWGCDialog::QueryInterface(const TGUID& iid, void** obj) noexcept
{
    return QueryInterfaceOf<IWGCFormInterface>(this, iid, obj);
}

void TWGCDialog::ApplinkInit(TObject*, const char*, bool&) { }

std::int32_t TWGCDialog::DoShowModal()
{
    ShowModal(this);
    // Anything but Accepted becomes mrCancel, including closing the window by its frame, which
    // QDialog treats as a rejection.
    return result() == QDialog::Accepted ? mrOk : mrCancel;
}

void TWGCDialog::Do_Close()
{
    close();
}

QLabel* TWGCDialog::AddGuide(const QString& Text)
{
    auto* guide = new QLabel(Text, this);
    guide->setObjectName("LabelGuide");
    guide->setStyleSheet("color: blue;");
    layout()->addWidget(guide);
    return guide;
}

void TWGCDialog::AddButtons()
{
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    BitBtn1 = new QPushButton("确定", this);
    BitBtn1->setObjectName("BitBtn1");
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton("取消", this);
    BitBtn2->setObjectName("BitBtn2");
    row->addWidget(BitBtn1);
    row->addWidget(BitBtn2);
    // addLayout belongs to box layouts and not to QLayout. The cast holds as long as the
    // constructor installs a QVBoxLayout.
    static_cast<QVBoxLayout*>(layout())->addLayout(row);
    // The call is virtual, so TFmTransOwner's checks run here in place of the plain accept.
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

std::pair<QRadioButton*, QRadioButton*> TWGCDialog::AddRangeChoices(const QString& Selected, const QString& All)
{
    auto* selected = new QRadioButton(Selected, this);
    selected->setObjectName("RzRadioButton1");
    auto* all = new QRadioButton(All, this);
    all->setObjectName("RzRadioButton2");
    // Both buttons have the dialog as parent, and radio buttons of one parent exclude each other,
    // so checking one clears the other.
    selected->setChecked(true);
    layout()->addWidget(selected);
    layout()->addWidget(all);
    return {selected, all};
}

void TWGCDialog::ShowRangeCounts(
    QRadioButton* Selected, std::int32_t SelectedCount, QRadioButton* All, std::int32_t TotalCount)
{
    // The caption without an earlier count.
    const auto base = [](QRadioButton* button) { return button->text().section(" (", 0, 0); };
    // Counts do not pile up when this runs again: "修改选定客户 (数量: 3)" is cut at the first " (" to
    // "修改选定客户" before the new count is added. A caption must therefore not contain " (" itself.
    Selected->setText(countText(base(Selected), SelectedCount));
    All->setText(countText(base(All), TotalCount));
    Selected->setFixedWidth(250);
    All->setFixedWidth(250);
}

void TWGCDialog::BitBtn1Click()
{
    accept();
}

TRadioGroup::TRadioGroup(const QString& Caption, const QStringList& Items, QWidget* Parent)
    : QGroupBox(Caption, Parent)
{
    auto* column = new QVBoxLayout(this);
    for (const QString& item : Items) {
        // The group box is the parent, so the buttons exclude only those of their own group. Two
        // groups in one dialog, such as range and strategy, keep separate choices.
        auto* button = new QRadioButton(item, this);
        column->addWidget(button);
        Buttons.push_back(button);
    }
    SetItemIndex(0);
}

int TRadioGroup::ItemIndex() const
{
    for (std::size_t i = 0; i < Buttons.size(); ++i)
        if (Buttons[i]->isChecked())
            return static_cast<int>(i);
    // No button is checked, which is also the answer for a group without items.
    return -1;
}

void TRadioGroup::SetItemIndex(int Index)
{
    // An index outside the list leaves the choice as it is, so the constructor's SetItemIndex(0)
    // does nothing when there are no items.
    if (Index >= 0 && Index < static_cast<int>(Buttons.size()))
        Buttons[Index]->setChecked(true);
}

// ---- grant

TFmAssignData::TFmAssignData(QWidget* Parent)
    : TWGCDialog(Parent)
{
    setObjectName("FmAssignData");
    setWindowTitle("授权");
    AddGuide("注：如选择覆盖，将清除原来授权的用户");
    BtnEditvAllowedUsers = pickerEdit(this, "BtnEditvAllowedUsers", "vAllowedUsers");
    layout()->addWidget(BtnEditvAllowedUsers);
    BtnEditvAllowedUsers->OnButtonClick = [this](TButtonEdit*) { BtnEditvAllowedUsersButtonClick(); };
    RzRadioGroup1 = new TRadioGroup(" 范围 ", {"授权选定客户", "授权全部客户"}, this);
    RzRadioGroup1->setObjectName("RzRadioGroup1");
    RzRadioGroup2 = new TRadioGroup(" 策略 ", {"追加", "覆盖"}, this);
    RzRadioGroup2->setObjectName("RzRadioGroup2");
    layout()->addWidget(RzRadioGroup1);
    layout()->addWidget(RzRadioGroup2);
    AddButtons();
}

void TFmAssignData::InitUI(IConnection* AConnection, std::int32_t SelectedCount, std::int32_t TotalCount)
{
    Connection = AConnection;
    // The captions are written whole, so a second call replaces the old counts. Button 0 is the
    // selected records and button 1 all of them, which gives ItemIndex its meaning.
    RzRadioGroup1->Buttons[0]->setText(countText("授权选定客户", SelectedCount));
    RzRadioGroup1->Buttons[1]->setText(countText("授权全部客户", TotalCount));
}

void TFmAssignData::BtnEditvAllowedUsersButtonClick()
{
    std::string users;
    // The edit is written only when the picker answers true; otherwise the earlier users stay.
    if (TUtils_SearchDlg::GetUsers(true, BtnEditvAllowedUsers->text().toStdString(), users))
        BtnEditvAllowedUsers->setText(QString::fromStdString(users));
}

std::string TFmAssignData::StoredUsers() const
{
    // The edit's "li;wang;" is split into two names and joined again as ",li,wang,".
    return TUserList::SemicolonToComma(BtnEditvAllowedUsers->text().toStdString());
}

// ---- sharing

TFmShareState::TFmShareState(QWidget* Parent)
    : TWGCDialog(Parent)
{
    setObjectName("FmShareState");
    setWindowTitle("共享");
    AddGuide("注：选择共享后所有员工都能查看");
    ComboBoxShareState = new QComboBox(this);
    ComboBoxShareState->setObjectName("ComboBoxShareState");
    ComboBoxShareState->addItems({"共享", "不共享"});
    ComboBoxShareState->setCurrentIndex(0);
    layout()->addWidget(ComboBoxShareState);
    std::tie(RzRadioButton1, RzRadioButton2) = AddRangeChoices("修改选定客户", "修改全部客户");
    AddButtons();
}

void TFmShareState::InitUI(IConnection* AConnection, std::int32_t SelectedCount, std::int32_t TotalCount)
{
    Connection = AConnection;
    ShowRangeCounts(RzRadioButton1, SelectedCount, RzRadioButton2, TotalCount);
}

// ---- owner

TFmTransOwner::TFmTransOwner(QWidget* Parent)
    : TWGCDialog(Parent)
{
    setObjectName("FmTransOwner");
    setWindowTitle("转移");
    AddGuide("注：除管理员外，只能转移自己拥有的客户");
    BtnEditvOwner = pickerEdit(this, "BtnEditvOwner", "vOwner");
    BtnEditvOwner->OnButtonClick = [this](TButtonEdit*) { BtnEditvOwnerButtonClick(); };
    layout()->addWidget(BtnEditvOwner);
    std::tie(RzRadioButton1, RzRadioButton2) = AddRangeChoices("转移选定客户", "转移全部客户");
    AddButtons();
}

void TFmTransOwner::InitUI(IConnection* AConnection, std::int32_t SelectedCount, std::int32_t TotalCount)
{
    Connection = AConnection;
    ShowRangeCounts(RzRadioButton1, SelectedCount, RzRadioButton2, TotalCount);
}

void TFmTransOwner::BtnEditvOwnerButtonClick()
{
    std::string user;
    if (TUtils_SearchDlg::GetUsers(false, BtnEditvOwner->text().toStdString(), user))
        BtnEditvOwner->setText(QString::fromStdString(user));
}

void TFmTransOwner::BitBtn1Click()
{
    if (!RzRadioButton1->isChecked() && !RzRadioButton2->isChecked()) {
        ShowMessage("尚未选定转移范围!");
        return;
    }
    // Blanks alone count as no owner. Returning before accept keeps the dialog open, so the user
    // can pick one and press OK again.
    if (BtnEditvOwner->text().trimmed().isEmpty()) {
        ShowMessage("尚未选定拥有者!");
        return;
    }
    accept();
}
