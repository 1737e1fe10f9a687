/*
 * Lets the user change who may see a set of records, whether they are shared and who owns them,
 * through modal dialogs on one base class. The base keeps the connection, table and keys, and puts
 * the buttons under a body that the derived constructors fill. DoShowModal starts the event loop;
 * the first show event runs FormShow to load the choices, and OK runs ButtonOKClick, which sends
 * one update and then accepts. Both run inside Guarded, so a failed statement shows an error box
 * and skips accept. Reads and updates select their records by the same Condition.
 */
#include "provider/sharingforms.h"

#include "platform/dataset/clientdataset.h"
#include "platform/text/sqlquote.h"
#include "platform/text/stringlist.h"
#include "zaru/core/dialogs.h"
#include "zaru/core/interfaces/databaseinterface.h"
#include "zaru/core/utils.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>

namespace {

constexpr char kNoRecordText[] = "数据不存在，无法设置权限";

// Copies the names TUtils puts into its string list to Qt strings, taking the bytes as UTF-8. It
// is called from FormShow and not from a constructor, so a failure ends in Guarded's error box.
QStringList allUsers()
{
    TStringList users;
    TUtils::GetAllUsers(users);
    QStringList names;
    for (std::size_t i = 0; i < users.count(); ++i)
        names << QString::fromStdString(users[i]);
    return names;
}

} // namespace

// The comma alone decides: key iNo with "3" gives iNo='3', with "1,2,3" it gives iNo in (1,2,3). A
// lone text key must come unquoted, since it is quoted here, but one that holds a comma takes the
// list branch and must come quoted.
std::string RecordCondition(const std::string& KeyField, const std::string& KeyValues)
{
    if (KeyValues.find(',') == std::string::npos)
        return KeyField + "=" + tarvix::text::quoted(KeyValues);
    return KeyField + " in (" + KeyValues + ")";
}

// Derived constructors add their controls through Body() after this one has run. FormShow cannot
// be called from here, because the derived object does not exist yet.
TSharingForm::TSharingForm(IConnection* Connection, std::string TableName, std::string KeyField, std::string KeyValues,
    const QString& Caption, int Width, int Height)
    : FConnection(Connection)
    , FTableName(std::move(TableName))
    , FKeyField(std::move(KeyField))
    , FKeyValues(std::move(KeyValues))
    , body_(new QVBoxLayout)
{
    // With this attribute exec() deletes the form before it returns, so a form must be made with
    // new.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(Caption);
    resize(Width, Height);

    auto* ok = new QPushButton(QStringLiteral("确定"));
    ok->setObjectName("ButtonOK");
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取消"));
    cancel->setObjectName("ButtonCancel");
    connect(ok, &QPushButton::clicked, this, [this] { Guarded([this] { ButtonOKClick(); }); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    // Adding body_ gives it an owner. Stretch 1 hands it the spare height, which keeps the buttons
    // at the bottom.
    layout->addLayout(body_, 1);
    layout->addLayout(buttons);
}

HRESULT TSharingForm::QueryInterface(const TGUID& iid, void** obj) noexcept
{
    return QueryInterfaceOf<IWGCFormInterface>(this, iid, obj);
}

void TSharingForm::ApplinkInit(TObject*, const char*, bool&) { }

std::int32_t TSharingForm::DoShowModal()
{
    // The form is already deleted when exec() returns, so no member may be used after the call.
    return exec() == QDialog::Accepted ? mrOk : mrCancel;
}

void TSharingForm::Do_Close()
{
    // Closing a visible dialog rejects it, so a running DoShowModal answers mrCancel.
    close();
}

std::string TSharingForm::Condition() const
{
    return RecordCondition(FKeyField, FKeyValues);
}

// Qt does not support exceptions that leave an event handler, so the show event and the OK click
// pass their work through here.
void TSharingForm::Guarded(const std::function<void()>& action)
{
    try {
        action();
    } catch (const std::exception& e) {
        MessageDlg(e.what(), TMsgDlgType::mtError, mbOK);
    }
}

void TSharingForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A window can get further show events, and a second FormShow would append the users to the
    // lists again.
    if (shown_)
        return;
    // Set before FormShow runs, so that neither a failed load nor a message box opened by it can
    // start the load a second time.
    shown_ = true;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    Guarded([this] { FormShow(); });
}

// ---- TFormAssignDataTo -----------------------------------------------------------------------

TFormAssignDataTo::TFormAssignDataTo(
    IConnection* Connection, std::string TableName, std::string KeyField, std::string KeyValues)
    : TSharingForm(Connection, std::move(TableName), std::move(KeyField), std::move(KeyValues),
        QStringLiteral("数据授权"), 456, 500)
    , CheckListBoxUsers(new QListWidget)
{
    CheckListBoxUsers->setObjectName("CheckListBoxUsers");
    auto* pages = new QTabWidget;
    pages->addTab(CheckListBoxUsers, QStringLiteral("授权用户"));
    Body()->addWidget(pages);
}

void TFormAssignDataTo::FormShow()
{
    for (const QString& user : allUsers()) {
        auto* item = new QListWidgetItem(user, CheckListBoxUsers);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Qt draws a check box for an item once it has a check state, so the unchecked state is
        // set explicitly.
        item->setCheckState(Qt::Unchecked);
    }
    const auto rows = FConnection->OpenQuery("select vAllowedUsers from " + FTableName + " where " + Condition());
    // Without a row there is no field to read; the users stay unchecked as the loop above left
    // them.
    if (rows->isEmpty()) {
        ShowMessage(kNoRecordText);
        return;
    }
    // Names are enclosed in commas, so li does not match a stored ",lily,".
    const std::string allowed = rows->fieldByName("vAllowedUsers").asString();
    for (int i = 0; i < CheckListBoxUsers->count(); ++i) {
        QListWidgetItem* item = CheckListBoxUsers->item(i);
        const std::string name = item->text().toStdString();
        const bool listed = allowed.find(',' + name + ',') != std::string::npos;
        item->setCheckState(listed ? Qt::Checked : Qt::Unchecked);
    }
}

// The leading comma and the one behind each name give the first and the last name the two commas
// FormShow searches for.
std::string TFormAssignDataTo::AllowedUsersText() const
{
    std::string text = ",";
    for (int i = 0; i < CheckListBoxUsers->count(); ++i)
        if (CheckListBoxUsers->item(i)->checkState() == Qt::Checked)
            text += CheckListBoxUsers->item(i)->text().toStdString() + ",";
    return text;
}

void TFormAssignDataTo::ButtonOKClick()
{
    // The same record condition as the read, so several pre-quoted text keys work too.
    FConnection->ExecSQL("update " + FTableName + " set vAllowedUsers=" + tarvix::text::quoted(AllowedUsersText())
        + " where " + Condition());
    accept();
}

// ---- TFormChangeShareState -------------------------------------------------------------------

TFormChangeShareState::TFormChangeShareState(
    IConnection* Connection, std::string TableName, std::string KeyField, std::string KeyValues)
    : TSharingForm(Connection, std::move(TableName), std::move(KeyField), std::move(KeyValues),
        QStringLiteral("数据共享"), 375, 200)
    , RadioButtonShare(new QRadioButton(QStringLiteral("共享")))
    , RadioButtonNoShare(new QRadioButton(QStringLiteral("不共享")))
{
    RadioButtonShare->setObjectName("RadioButtonShare");
    RadioButtonNoShare->setObjectName("RadioButtonNoShare");
    auto* choices = new QHBoxLayout;
    choices->addWidget(RadioButtonShare);
    choices->addWidget(RadioButtonNoShare);
    choices->addStretch();
    Body()->addWidget(new QLabel(QStringLiteral("当前数据：")));
    Body()->addLayout(choices);
    Body()->addStretch();
}

void TFormChangeShareState::FormShow()
{
    const auto rows = FConnection->OpenQuery("select bShare from " + FTableName + " where " + Condition());
    if (rows->isEmpty()) {
        ShowMessage(kNoRecordText);
        return;
    }
    if (rows->fieldByName("bShare").asBoolean())
        RadioButtonShare->setChecked(true);
    else
        RadioButtonNoShare->setChecked(true);
}

void TFormChangeShareState::ButtonOKClick()
{
    // With neither button checked this writes 0, the same as not shared.
    FConnection->ExecSQL("update " + FTableName + " set bShare=" + (RadioButtonShare->isChecked() ? "1" : "0")
        + " where " + Condition());
    accept();
}

// ---- TFormTransDataTo ------------------------------------------------------------------------

TFormTransDataTo::TFormTransDataTo(
    IConnection* Connection, std::string TableName, std::string KeyField, std::string KeyValues)
    : TSharingForm(Connection, std::move(TableName), std::move(KeyField), std::move(KeyValues),
        QStringLiteral("数据拥有者"), 378, 207)
    , ComboBoxUsers(new QComboBox)
{
    ComboBoxUsers->setObjectName("ComboBoxUsers");
    Body()->addWidget(new QLabel(QStringLiteral("将当前数据转移给：")));
    Body()->addWidget(ComboBoxUsers);
    Body()->addStretch();
}

void TFormTransDataTo::FormShow()
{
    ComboBoxUsers->addItems(allUsers());
    // Filling an empty combo box selects its first entry. Clearing the selection makes the user
    // choose an owner, and ButtonOKClick tests for this -1.
    ComboBoxUsers->setCurrentIndex(-1);
}

void TFormTransDataTo::ButtonOKClick()
{
    if (ComboBoxUsers->currentIndex() < 0)
        return;
    FConnection->ExecSQL("update " + FTableName
        + " set vOwner=" + tarvix::text::quoted(ComboBoxUsers->currentText().toStdString()) + " where " + Condition());
    accept();
}
