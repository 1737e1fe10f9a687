/*
 * Dialog that creates or changes one role. It starts in "NowAdd" mode, and LoadGroup switches it
 * to "NowEdit" for a given number. OK checks the name, fetches the row set again, fills in one row
 * and posts it to the server. The dialog closes as accepted only when that post succeeds.
 */
#include "plugins/admin/groupdialog.h"

#include "platform/dataset/clientdataset.h"
#include "platform/text/format.h"
#include "platform/text/sqlquote.h"
#include "platform/text/trim.h"
#include "plugins/admin/logic/groupcodes.h"
#include "plugins/admin/logic/inputchecks.h"
#include "plugins/admin/systemmain.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>

using tarvix::text::quoted;

namespace {

// Also used with number 0 for a new role, to obtain a row set with the table's columns to append
// to.
std::string groupQuery(std::int32_t iNo)
{
    return tarvix::text::formatText("SELECT * FROM Sys_Group where iNo= %d", {iNo});
}

} // namespace

TFmSys_Group::TFmSys_Group(QWidget* Parent)
    : QDialog(Parent)
{
    setObjectName("FmSys_Group");
    setWindowTitle("新建角色");
    resize(480, 360);

    EditvGroupName = new QLineEdit(this);
    EditvGroupName->setObjectName("EditvGroupName");
    EditvDescript = new QPlainTextEdit(this);
    EditvDescript->setObjectName("EditvDescript");
    SpeedButtonOK = new QPushButton("确 定", this);
    SpeedButtonOK->setObjectName("SpeedButtonOK");
    SpeedButtonOK->setDefault(true);
    SpeedButtonCancel = new QPushButton("取消", this);
    SpeedButtonCancel->setObjectName("SpeedButtonCancel");

    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel("角  色", this), 0, 0);
    fields->addWidget(EditvGroupName, 0, 1);
    fields->addWidget(new QLabel("描  述", this), 1, 0, Qt::AlignTop);
    fields->addWidget(EditvDescript, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(SpeedButtonOK);
    buttons->addWidget(SpeedButtonCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    connect(SpeedButtonOK, &QPushButton::clicked, this, &TFmSys_Group::SpeedButtonOKClick);
    connect(SpeedButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Moves the dialog before the base class handles the event. With the main window's centre at (960,
// 540) and a 480 by 360 dialog, whose own centre is (239, 179), the top left corner goes to (721,
// 361). Without a parent the position is left alone.
void TFmSys_Group::showEvent(QShowEvent* Event)
{
    // Centred on the main window the console lives in.
    if (QWidget* main = parentWidget() ? parentWidget()->window() : nullptr)
        move(main->geometry().center() - rect().center());
    QDialog::showEvent(Event);
}

// Call this before the dialog is used for an existing role; otherwise OK adds a new one. If the
// row is no longer there the inputs stay as they are, and OK looks for it again.
void TFmSys_Group::LoadGroup(std::int32_t iNo)
{
    FMode = "NowEdit";
    FiNo = iNo;
    setWindowTitle("属性");
    const auto rows = GetClientConnection()->OpenQuery(groupQuery(iNo) + " ");
    if (rows->locate("iNo", iNo)) {
        EditvGroupName->setText(QString::fromStdString(rows->fieldByName("vGroupName").asString()));
        EditvDescript->setPlainText(QString::fromStdString(rows->fieldByName("vDescript").asString()));
    }
}

// The callback answers whether a code is taken, with one query per code tried. Nothing is
// reserved: the code counts as used only once the role has been posted.
std::string TFmSys_Group::GetNewGroupID()
{
    IConnection* connection = GetClientConnection();
    return TGroupCodes::NextFreeCode([connection](const std::string& code) {
        return !connection->OpenQuery("SELECT vGroupID FROM Sys_Group  WHERE vGroupID = " + quoted(code))->isEmpty();
    });
}

// The rule on the name itself comes first, and the database is asked only about a name that passes
// it. Surrounding blanks are ignored in both tests.
bool TFmSys_Group::CheckGroupName()
{
    const std::string name(tarvix::text::trimmed(EditvGroupName->text().toStdString()));
    TInputCheck refusal = TAdminInputChecks::GroupName(name);
    if (!refusal) {
        std::string sql = "SELECT * FROM Sys_Group  WHERE vGroupName = " + quoted(name);
        // An existing role may keep its own name: for role 7 the query gains " AND iNo <> 7" and
        // so finds only other roles.
        if (FMode == "NowEdit")
            sql += " AND iNo <> " + std::to_string(FiNo);
        if (!GetClientConnection()->OpenQuery(sql)->isEmpty())
            refusal = TAdminInputChecks::GroupNameTaken();
    }
    if (!refusal)
        return true;
    ShowRefusal(*refusal);
    EditvGroupName->setFocus();
    return false;
}

void TFmSys_Group::SpeedButtonOKClick()
{
    if (!CheckGroupName())
        return;
    IConnection* connection = GetClientConnection();
    // Read again rather than kept from LoadGroup, so the edit starts from the row as it is now.
    const auto rows = connection->OpenQuery(groupQuery(FMode == "NowAdd" ? 0 : FiNo));
    if (FMode == "NowAdd") {
        // With every code taken a role without one would be stored: refuse instead.
        const std::string code = GetNewGroupID();
        if (code.empty()) {
            ShowRefusal(TAdminInputChecks::GroupCodesUsedUp());
            return;
        }
        rows->append();
        rows->fieldByName("vGroupID").setAsString(code);
    } else {
        // The role may have been deleted while the dialog was open; the dialog then stays open and
        // nothing is written.
        if (!rows->locate("iNo", FiNo)) {
            ShowMessage("该角色已被删除！");
            return;
        }
        rows->edit();
    }
    rows->fieldByName("vGroupName").setAsString(EditvGroupName->text().toStdString());
    rows->fieldByName("vDescript").setAsString(EditvDescript->toPlainText().toStdString());
    rows->post();
    // After a failed post the dialog stays open with the entries still in it.
    if (connection->DoPost(rows.get(), "Sys_Group", "iNo", false))
        accept();
}
