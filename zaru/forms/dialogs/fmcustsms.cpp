/*
 * Collects the text, range and targets of a bulk short message and accepts only after two checks
 * in a row: the input, then a password if an option asks for it. The constructor builds the
 * controls, but InitUI must follow before the dialog is shown, as it supplies the services, length
 * limit, captions and first counts. The counts on display follow the memo's key releases, while
 * the input check reads the memo afresh and does not depend on them.
 */
#include "zaru/forms/dialogs/fmcustsms.h"

#include "zaru/controls/inputs/controlhints.h"
#include "zaru/core/clientutils.h"
#include "zaru/core/dialogs.h"
#include "zaru/core/formhost.h"
#include "zaru/core/interfaces/servicesinterface.h"
#include "zaru/forms/dialogs/fmuserpsd.h"
#include "zaru/forms/dialogs/smstext.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

TFmCustSMS::TFmCustSMS(QWidget* Parent)
    : TWGCDialog(Parent)
{
    setObjectName("FmCustSMS");
    setWindowTitle("手机短信");
    AddGuide("注：计算字数是按电信公司计算方式，半角字符和全角字符都计1个字数");
    auto* tabs = new QTabWidget(this);
    auto* page = new QWidget;
    auto* pageLayout = new QVBoxLayout(page);
    EditText = new QPlainTextEdit(page);
    EditText->setObjectName("EditText");
    SetHint(EditText, "vText");
    // Key events go to the memo and not to the dialog, so the dialog watches them through a
    // filter.
    EditText->installEventFilter(this);
    pageLayout->addWidget(EditText);
    tabs->addTab(page, "发送内容");
    layout()->addWidget(tabs);

    auto* range = new QHBoxLayout;
    range->addWidget(new QLabel("范围：", this));
    RadioCustomSelect = new QRadioButton("选定", this);
    RadioCustomSelect->setObjectName("RadioCustomSelect");
    RadioAllSelect = new QRadioButton("全部", this);
    RadioAllSelect->setObjectName("RadioAllSelect");
    RadioCustomSelect->setChecked(true);
    range->addWidget(RadioCustomSelect);
    range->addWidget(RadioAllSelect);
    range->addStretch(1);
    static_cast<QVBoxLayout*>(layout())->addLayout(range);

    CheckGroupObject = new QGroupBox(" 发送对象 ", this);
    CheckGroupObject->setObjectName("CheckGroupObject");
    auto* targets = new QHBoxLayout(CheckGroupObject);
    CheckObjectFirst = new QCheckBox("客户", CheckGroupObject);
    CheckObjectContact = new QCheckBox("联系人", CheckGroupObject);
    targets->addWidget(CheckObjectFirst);
    targets->addWidget(CheckObjectContact);
    layout()->addWidget(CheckGroupObject);

    auto* counts = new QHBoxLayout;
    LabelCharCount = new QLabel("实际字数：0", this);
    LabelCharCount->setObjectName("LabelCharCount");
    LabelWideCount = new QLabel("计算字数：0", this);
    LabelWideCount->setObjectName("LabelWideCount");
    counts->addWidget(LabelCharCount);
    counts->addWidget(LabelWideCount);
    counts->addStretch(1);
    BtnConfirm = new QPushButton("发送", this);
    BtnConfirm->setObjectName("BtnConfirm");
    BitBtn2 = new QPushButton("取消", this);
    BitBtn2->setObjectName("BitBtn2");
    // AddButtons is not used here, so the base's button pointers are set by hand; BitBtn1 and
    // BtnConfirm are the same button.
    BitBtn1 = BtnConfirm;
    counts->addWidget(BtnConfirm);
    counts->addWidget(BitBtn2);
    static_cast<QVBoxLayout*>(layout())->addLayout(counts);
    connect(BtnConfirm, &QPushButton::clicked, this, &TFmCustSMS::BtnConfirmClick);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    // A fixed border.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

void TFmCustSMS::InitUI(IServicesInterface* AServices, const std::string& AReceiptType, const std::string& Text,
    bool HasMobile, std::int32_t SelectedCount, std::int32_t TotalCount)
{
    // Must be stored before the limit is read, because GetOptionValue works through it.
    Services = AServices;
    ReceiptType = AReceiptType;
    CharLimit = TSmsText::Limit(TClientUtils::GetOptionValue(Services, "SMSCharControl", "500"));
    EditText->setPlainText(QString::fromStdString(Text));
    const QString type = QString::fromStdString(ReceiptType);
    RadioCustomSelect->setText("选定" + type + " (数量：" + QString::number(SelectedCount) + ")");
    RadioAllSelect->setText("全部" + type + " (数量：" + QString::number(TotalCount) + ")");
    RadioCustomSelect->setFixedWidth(260);
    RadioAllSelect->setFixedWidth(260);
    RadioCustomSelect->setChecked(true);
    CheckObjectFirst->setText(type);
    // Without a mobile number the records themselves cannot be a target: the box is both cleared
    // and locked, which leaves only the contacts to tick.
    CheckObjectFirst->setEnabled(HasMobile);
    CheckObjectFirst->setChecked(HasMobile);
    // Setting the text from code releases no key, so the first counts are made here.
    UpdateCounts();
}

bool TFmCustSMS::eventFilter(QObject* Watched, QEvent* Event)
{
    // At the release the memo already holds the typed character; at the press the filter would run
    // before the memo and count the old text.
    if (Watched == EditText && Event->type() == QEvent::KeyRelease)
        UpdateCounts();
    // The base's answer is passed on, so the memo still gets its events.
    return TWGCDialog::eventFilter(Watched, Event);
}

void TFmCustSMS::UpdateCounts()
{
    const std::string text = EditText->toPlainText().toStdString();
    ByteCount = TSmsText::ByteCount(text);
    CharCount = TSmsText::CharCount(text);
    // This label shows ByteCount and the one below CharCount, in that order; swapping them would
    // contradict the guide at the top, which describes the second.
    LabelCharCount->setText("实际字数：" + QString::number(ByteCount));
    LabelWideCount->setText("计算字数：" + QString::number(CharCount));
}

bool TFmCustSMS::CheckInput()
{
    const std::string text = EditText->toPlainText().toStdString();
    // One ticked target is enough.
    const std::string error
        = TSmsText::InputError(text, CharLimit, CheckObjectFirst->isChecked() || CheckObjectContact->isChecked());
    if (error.empty())
        return true;
    ShowMessage(error);
    // The case is told apart by the message itself, so this literal must stay equal to the one
    // InputError returns. Other errors move the focus to the memo, where the text can be
    // corrected.
    if (error != "未选择发送对象！")
        EditText->setFocus();
    return false;
}

bool TFmCustSMS::CheckPassword()
{
    // The prompt appears only when the option is "是" and the range is all; sending to selected
    // records passes at once.
    if (TClientUtils::GetOptionValue(Services, "SMSControl", "") != "是" || !RadioAllSelect->isChecked())
        return true;
    QString user, password;
    if (Services) {
        Services->GetSystemVariable("UserName", user);
        Services->GetSystemVariable("UserPassword", password);
    }
    TFmUserPsd dialog(this);
    dialog.InitFm(user.toStdString(), password.toStdString());
    ShowModal(&dialog);
    // Must come after the dialog has closed, since it reads its result. Cancelling the prompt
    // answers false and stops the send.
    return dialog.CheckUserPsd();
}

void TFmCustSMS::BtnConfirmClick()
{
    // The password is not asked for until the input is in order. False from either check leaves
    // the dialog open with its text.
    if (CheckInput() && CheckPassword())
        accept();
}
