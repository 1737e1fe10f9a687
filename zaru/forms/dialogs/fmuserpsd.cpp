/*
 * Asks for a password and compares it with the one handed to InitFm. The order is InitFm, then the
 * modal run, then CheckUserPsd, which reads the dialog's result and the text left in the edit.
 */
#include "zaru/forms/dialogs/fmuserpsd.h"

#include "zaru/core/dialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFmUserPsd::TFmUserPsd(QWidget* Parent)
    : QDialog(Parent)
{
    setObjectName("FmUserPsd");
    setWindowTitle("用户密码");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("请输入用户密码", this));
    EditUserPsd = new QLineEdit(this);
    EditUserPsd->setObjectName("EditUserPsd");
    EditUserPsd->setEchoMode(QLineEdit::Password);
    layout->addWidget(EditUserPsd);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    BitBtnOK = new QPushButton("确定", this);
    BitBtnOK->setObjectName("BitBtnOK");
    BitBtnOK->setDefault(true);
    BitBtnCancel = new QPushButton("取消", this);
    BitBtnCancel->setObjectName("BitBtnCancel");
    row->addWidget(BitBtnOK);
    row->addWidget(BitBtnCancel);
    layout->addLayout(row);
    connect(BitBtnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFmUserPsd::InitFm(const std::string& UserName, const std::string& Password)
{
    FUserName = UserName;
    FPassword = Password;
}

bool TFmUserPsd::CheckUserPsd()
{
    // Cancelling counts as a failed check but brings no message; only a wrong entry does.
    if (result() != QDialog::Accepted)
        return false;
    // The comparison is exact, with case and blanks counting. The edit's text is converted to
    // UTF-8, so FPassword must be UTF-8 as well.
    if (EditUserPsd->text().toStdString() == FPassword)
        return true;
    ShowMessage("用户" + FUserName + "密码不正确");
    return false;
}
