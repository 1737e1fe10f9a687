/*
 * Wires the dialog's widgets to a TSearchEditorModel and offers static calls that build the
 * dialog, prepare it for one use, run it modally and copy the results out. Picking a field fills
 * the operator box, the chosen operator decides the kind of value controls, and adding a condition
 * updates the model, the list and the SQL text. Row i of the list stands for condition i of the
 * model, so both must change together. The SQL text is separate state that the user can edit;
 * callers receive it as SQL, while the stream gets the model's conditions. SetDataset must run
 * before a field can be picked.
 */
#include "zaru/forms/search/searcheditor.h"
#include "zaru/core/qtext.h"

#include "platform/dataset/clientdataset.h"
#include "platform/text/streamstrings.h"
#include "platform/text/trim.h"
#include "zaru/core/dialogs.h"
#include "zaru/core/formhost.h"
#include "zaru/core/global.h"
#include "zaru/core/interfaces/databaseinterface.h"
#include "zaru/forms/common/functionmeta.h"
#include "zaru/forms/common/standardicons.h"
#include "zaru/forms/pickers/searchdlg.h"
#include "zaru/forms/search/bookmarkstream.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>

namespace {

// Keeps every key from reaching the allowed-users box: it is filled by the user picker only.
class DropKeys : public QObject {
public:
    using QObject::QObject;
    // Answering true stops the event before the box sees it. Input method events are caught
    // besides key presses because composed text, such as Chinese, arrives through them. Mouse
    // events pass, so the picker button inside the box still works, and setText is not affected.
    bool eventFilter(QObject*, QEvent* Event) override
    {
        return Event->type() == QEvent::KeyPress || Event->type() == QEvent::InputMethod;
    }
};

// The dialog of a class operation, freed when the operation returns.
std::unique_ptr<TSearchEditorFM> makeDialog(
    IConnection* Connection, const std::string& TableName, const QString& DatasetName)
{
    auto dialog = std::make_unique<TSearchEditorFM>(Connection);
    // The fields are loaded before the caller runs its own Init method, so each use starts with a
    // filled field list.
    dialog->SetDataset(TableName, DatasetName);
    return dialog;
}

// The caller still owns the dialog after it closes, so the result and later the widgets can be
// read. Cancel and closing the window both give false.
bool runDialog(TSearchEditorFM& Dialog)
{
    ShowModal(&Dialog);
    return Dialog.result() == QDialog::Accepted;
}

} // namespace

// Creates the widgets, lays out both tabs and connects the handlers last, so that setting up the
// controls does not trigger them. The connection is kept as a plain pointer that this class does
// not free; it must stay valid while the dialog is in use.
TSearchEditorFM::TSearchEditorFM(IConnection* Connection, QWidget* Parent)
    : QDialog(Parent)
    , FConnection(Connection)
{
    setObjectName("SearchEditorFM");
    setWindowTitle("书签");
    resize(760, 600);

    Label1 = new QLabel("书签名称：", this);
    EditName = new QLineEdit(this);
    EditName->setObjectName("EditName");
    SpeedButtonOK = new QPushButton("确 定", this);
    SpeedButtonOK->setObjectName("SpeedButtonOK");
    SpeedButtonCancel = new QPushButton("取 消", this);
    SpeedButtonCancel->setObjectName("SpeedButtonCancel");
    auto* top = new QHBoxLayout;
    top->addWidget(Label1);
    top->addWidget(EditName, 1);
    top->addStretch();
    top->addWidget(SpeedButtonOK);
    top->addWidget(SpeedButtonCancel);

    PageControl = new QTabWidget(this);
    TabSheet1 = new QWidget(PageControl);
    PageControl->addTab(TabSheet1, "条件定义");
    ListBoxFields = new QListWidget(TabSheet1);
    ListBoxFields->setObjectName("ListBoxFields");
    ListBoxFields->setFixedWidth(160);
    EditFieldName = new QLineEdit(TabSheet1);
    EditFieldName->setObjectName("EditFieldName");
    EditFieldName->setReadOnly(true);
    RadioButtonAnd = new QRadioButton("并且", TabSheet1);
    RadioButtonAnd->setObjectName("RadioButtonAnd");
    RadioButtonAnd->setChecked(true);
    RadioButtonOr = new QRadioButton("或者", TabSheet1);
    RadioButtonOr->setObjectName("RadioButtonOr");
    ComboboxOpType = new QComboBox(TabSheet1);
    ComboboxOpType->setObjectName("ComboboxOpType");
    ComboboxOpType->setMaxVisibleItems(20);
    LabelValue = new QLabel("选择或输入值：", TabSheet1);
    LabelValue->hide();
    // FValues supplies the value controls, and the members assigned below point to the same
    // widgets. ComboboxOpTypeChange switches between them through FValues, so they should not be
    // replaced here on their own.
    FValues = std::make_unique<TSearchValueControls>(TabSheet1);
    EditValueString = FValues->EditValueString;
    EditValueNumber = FValues->EditValueNumber;
    EditValueNumber->setText("0");
    // The validator lets the user type digits and dots only, so no sign can be entered, but an
    // empty box or "1.2.3" is still possible. Whether the text is a number is decided when the
    // condition is added, where ESearchValueError is caught.
    EditValueNumber->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9.]*"), EditValueNumber));
    DatePickerStart = FValues->DatePickerStart();
    LabelDate = FValues->LabelDate();
    DatePickerEnd = FValues->DatePickerEnd();
    ComboValueString = FValues->ComboValueString();
    ButtonAdd = new QPushButton("添加", TabSheet1);
    ButtonAdd->setObjectName("ButtonAdd");
    ButtonDelete = new QPushButton("删除", TabSheet1);
    ButtonDelete->setObjectName("ButtonDelete");
    ListView = new QTreeWidget(TabSheet1);
    ListView->setObjectName("ListView");
    ListView->setRootIsDecorated(false);
    ListView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListView->setHeaderLabels({"条件项目", "条件值"});
    ListView->setColumnWidth(0, 160);
    ListView->setColumnWidth(1, 565);
    MemoSQL = new QPlainTextEdit(TabSheet1);
    MemoSQL->setObjectName("MemoSQL");

    PopupMenuSystemParas = new QMenu(this);
    QAction* userCode = PopupMenuSystemParas->addAction("当前用户代码");
    userCode->setObjectName("CustomItem1");
    QAction* userName = PopupMenuSystemParas->addAction("当前用户名称");
    userName->setObjectName("CustomItem2");
    // With this policy Qt emits customContextMenuRequested instead of opening the line edit's
    // standard menu, so the two placeholders below replace the usual entries.
    EditValueString->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(EditValueString, &QWidget::customContextMenuRequested, this,
        [this](const QPoint& at) { PopupMenuSystemParas->popup(EditValueString->mapToGlobal(at)); });
    // The placeholder replaces the whole text of the box rather than being inserted at the cursor.
    connect(userCode, &QAction::triggered, this, [this] { EditValueString->setText("[%用户代码%]"); });
    connect(userName, &QAction::triggered, this, [this] { EditValueString->setText("[%用户名称%]"); });

    auto* values = new QHBoxLayout;
    // The value controls share one row. Hidden widgets take no room in a Qt layout, and the
    // stretch after them keeps the visible ones at the left.
    for (QWidget* w : std::initializer_list<QWidget*> {
             EditValueString, EditValueNumber, DatePickerStart, LabelDate, DatePickerEnd, ComboValueString})
        values->addWidget(w);
    values->addStretch();
    auto* condition = new QGridLayout;
    condition->addWidget(new QLabel("条件项目：", TabSheet1), 0, 0);
    condition->addWidget(EditFieldName, 0, 1);
    condition->addWidget(RadioButtonAnd, 0, 2);
    condition->addWidget(RadioButtonOr, 0, 3);
    condition->addWidget(new QLabel("条件：", TabSheet1), 1, 0);
    condition->addWidget(ComboboxOpType, 1, 1);
    condition->addWidget(LabelValue, 2, 0);
    condition->addLayout(values, 2, 1, 1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ButtonAdd);
    buttons->addWidget(ButtonDelete);
    auto* right = new QVBoxLayout;
    right->addLayout(condition);
    right->addLayout(buttons);
    right->addWidget(ListView, 1);
    right->addWidget(new QLabel("SQL脚本：", TabSheet1));
    right->addWidget(MemoSQL, 1);
    auto* sheet1 = new QHBoxLayout(TabSheet1);
    sheet1->addWidget(ListBoxFields);
    sheet1->addLayout(right, 1);

    TabSheet2 = new QWidget(PageControl);
    PageControl->addTab(TabSheet2, "权限");
    CheckBoxShare = new QCheckBox("完全共享", TabSheet2);
    CheckBoxShare->setObjectName("CheckBoxShare");
    CheckBoxShare->setChecked(true);
    BtnEditvAllowedUsers = new QLineEdit(TabSheet2);
    BtnEditvAllowedUsers->setObjectName("BtnEditvAllowedUsers");
    // installEventFilter does not take ownership; making the box the filter's parent frees the
    // filter together with the box.
    BtnEditvAllowedUsers->installEventFilter(new DropKeys(BtnEditvAllowedUsers));
    QAction* pick
        = BtnEditvAllowedUsers->addAction(StandardIcon(QStyle::SP_DialogOpenButton), QLineEdit::TrailingPosition);
    pick->setObjectName("BtnEditvAllowedUsersButton");
    auto* sheet2 = new QGridLayout(TabSheet2);
    sheet2->addWidget(CheckBoxShare, 0, 0, 1, 2);
    sheet2->addWidget(new QLabel("授权用户", TabSheet2), 1, 0);
    sheet2->addWidget(BtnEditvAllowedUsers, 1, 1);
    sheet2->setRowStretch(2, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(PageControl, 1);

    // The operator box is still empty, so its index is -1. This call brings the model and the
    // value controls into line with having no operator.
    ComboboxOpTypeChange();
    // The share box was checked before its signal was connected, so the handler is called once by
    // hand to disable the allowed-users box.
    CheckBoxShareClick();
    connect(ListBoxFields, &QListWidget::itemClicked, this,
        [this](QListWidgetItem* item) { ListBoxFieldsClick(item->text()); });
    // The activated signal fires when the user chooses an entry, not when code clears the box or
    // sets its index. That is why ListBoxFieldsClick calls the handler itself after refilling the
    // box.
    connect(ComboboxOpType, &QComboBox::activated, this, [this](int) { ComboboxOpTypeChange(); });
    // A picked value is remembered under the name of the current field, and the model passes these
    // values on when it builds a later pick list. Filling the box from code does not count as a
    // pick.
    connect(ComboValueString, &QComboBox::activated, this, [this](int index) {
        if (index >= 0)
            FModel.SetComboValue(FModel.CurrentField(), ComboValueString->itemText(index).toStdString());
    });
    connect(ButtonAdd, &QPushButton::clicked, this, &TSearchEditorFM::ButtonAddClick);
    connect(ButtonDelete, &QPushButton::clicked, this, &TSearchEditorFM::ButtonDeleteClick);
    connect(SpeedButtonOK, &QPushButton::clicked, this, &TSearchEditorFM::SpeedButtonOKClick);
    connect(SpeedButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(CheckBoxShare, &QCheckBox::toggled, this, &TSearchEditorFM::CheckBoxShareClick);
    connect(pick, &QAction::triggered, this, &TSearchEditorFM::BtnEditvAllowedUsersButtonClick);
}

TSearchEditorFM::~TSearchEditorFM() = default;

// The table name selects the check rows, while the dataset name supplies the fields. The list
// holds captions only, so when two fields share a caption both entries lead to the first of them.
void TSearchEditorFM::SetDataset(const std::string& TableName, const QString& DatasetName)
{
    FModel.SetTableName(TableName);
    FModel.SetFields(TQuickSearchModel::FieldsOf(TGlobal::GetInstance()->GetDataset(DatasetName)));
    ListBoxFields->clear();
    for (const TSearchField& field : FModel.Fields())
        ListBoxFields->addItem(q(field.Caption));
    FModel.SetCheckRows(TFunctionMeta::LoadTableCheckRows(TableName));
}

// A one-off search has neither a name nor rights. FNewView stays false, so the OK handler skips
// its name checks.
void TSearchEditorFM::DoSearchInit()
{
    Label1->hide();
    EditName->hide();
    EditName->setEnabled(false);
    TabSheet2->setEnabled(false);
    setWindowTitle("查找");
}

void TSearchEditorFM::DoNewViewInit(const std::string& Name, const std::string& Ext)
{
    FExt = Ext;
    // Turns on the checks for a blank or duplicate name in SpeedButtonOKClick, which appends FExt
    // to the name for its lookup.
    FNewView = true;
    Label1->show();
    EditName->show();
    EditName->setText(q(Name));
    EditName->setEnabled(true);
    setWindowTitle("新建书签");
}

// The name is locked because name plus extension is the key the bookmark is loaded under.
// Conditions and the And/Or choice come from the stream; the SQL text does not, and
// ShowEditViewDialog sets it afterwards.
void TSearchEditorFM::DoEditViewInit(const std::string& Name, const std::string& Ext, bool& IsRaw)
{
    FExt = Ext;
    Label1->show();
    EditName->show();
    EditName->setText(q(Name));
    EditName->setEnabled(false);
    setWindowTitle("编辑书签");
    TStream stream;
    std::string owner;
    FConnection->LoadFromFileBase(owner, Name + Ext, stream);
    LoadFromStream(stream, IsRaw);
}

// Writes the current And/Or choice and the model's conditions. Hand edits in the SQL text are not
// part of this; they reach the caller through SQL.
void TSearchEditorFM::SaveToStream(TStream& Stream) const
{
    TBookmarkStream::Save(Stream, RadioButtonAnd->isChecked(), FModel.Conditions());
}

void TSearchEditorFM::LoadFromStream(TStream& Stream, bool& IsRaw)
{
    const TBookmark bookmark = TBookmarkStream::Load(Stream);
    RadioButtonAnd->setChecked(bookmark.JoinAnd);
    // Both buttons must be set. Qt ignores unchecking the checked button of an exclusive group, so
    // when JoinAnd is false it is this line that checks "or" and thereby releases "and".
    RadioButtonOr->setChecked(!bookmark.JoinAnd);
    IsRaw = bookmark.Raw;
    FModel.SetConditions(bookmark.Conditions);
    ShowRows();
}

// Rebuilds the list in the order of the model's conditions, which keeps row numbers usable as
// condition indexes. Each item adds itself to the list view in its constructor and is owned by it.
void TSearchEditorFM::ShowRows()
{
    ListView->clear();
    for (const TBookmarkCondition& condition : FModel.Conditions())
        new QTreeWidgetItem(ListView, QStringList {q(condition.Caption), q(condition.Display)});
}

std::string TSearchEditorFM::SQLText() const
{
    return MemoSQL->toPlainText().toStdString();
}

std::string TSearchEditorFM::GetUserCode() const
{
    return TGlobal::GetInstance()->UserName;
}

TSearchInput TSearchEditorFM::Input() const
{
    return FValues->Input();
}

void TSearchEditorFM::ListBoxFieldsClick(const QString& Caption)
{
    EditFieldName->setText(Caption);
    // The model must choose the field first, since the operators and the selected index read below
    // belong to the field just chosen.
    FModel.ChooseField(Caption.toStdString());
    ComboboxOpType->clear();
    for (const TSearchOperator& op : FModel.Operators())
        ComboboxOpType->addItem(q(op.Caption));
    LabelValue->show();
    ComboboxOpType->setCurrentIndex(FModel.OperatorIndex());
    ComboboxOpTypeChange();
}

// The operator is selected before anything else because the value kind and the pick list both
// follow from it. The pick list is fetched again on each call, since values picked meanwhile for
// other fields may change it.
void TSearchEditorFM::ComboboxOpTypeChange()
{
    FModel.SelectOperator(ComboboxOpType->currentIndex());
    FValues->ShowKind(FModel.ValueKind());
    if (FModel.ValueKind() == svkPickList)
        FValues->FillPickList(FModel.PickList());
}

void TSearchEditorFM::ButtonAddClick()
{
    if (EditFieldName->text().isEmpty() || ComboboxOpType->currentText().isEmpty())
        return;
    std::string line;
    try {
        // The value is checked before the condition is stored, so on an exception the model, the
        // list and the SQL text are all unchanged and the user can correct the entry.
        line = FModel.AddCondition(Input(), RadioButtonAnd->isChecked(), SQLText());
    } catch (const ESearchValueError& e) {
        MessageBoxDlg(e.what(), "错误提示", TMsgDlgType::mtError, mbOK);
        return;
    }
    const TBookmarkCondition& added = FModel.Conditions().back();
    new QTreeWidgetItem(ListView, QStringList {q(added.Caption), q(added.Display)});
    // Each condition starts a new line that carries its own joiner. With "a= 1" in the text and
    // "and" checked, adding "b= 2" appends the line " And b= 2".
    MemoSQL->appendPlainText(q(line));
}

void TSearchEditorFM::ButtonDeleteClick()
{
    std::vector<int> rows;
    // Rows are collected from last to first, so taking one out of the list below does not shift
    // the rows still to be taken.
    for (int i = ListView->topLevelItemCount() - 1; i >= 0; --i)
        if (ListView->topLevelItem(i)->isSelected())
            rows.push_back(i);
    std::string text = SQLText();
    std::vector<std::string> missing;
    // Works on a copy of the text while the conditions are still in the model. A condition not
    // found in the text is noted by its display text, copied because the condition itself is
    // removed before the message appears.
    for (int row : rows) {
        if (row >= static_cast<int>(FModel.Conditions().size()))
            continue;
        const TBookmarkCondition& condition = FModel.Conditions()[static_cast<std::size_t>(row)];
        if (const std::optional<std::string> without = TSearchEditorModel::WithoutCondition(text, condition.SQL))
            text = *without;
        else
            missing.push_back(condition.Display);
    }
    FModel.RemoveConditions(rows);
    // takeTopLevelItem hands the item over to the caller, which therefore has to delete it.
    for (int row : rows)
        delete ListView->takeTopLevelItem(row);
    // setPlainText resets the cursor and the undo history, so it is skipped when the text has not
    // changed.
    if (text != SQLText())
        MemoSQL->setPlainText(q(text));
    // A condition edited by hand is the user's to take out of the text.
    for (const std::string& display : missing)
        MessageBoxDlg(
            "SQL脚本中找不到条件“" + display + "”，请在SQL脚本中修改。", "提示", TMsgDlgType::mtInformation, mbOK);
}

// Returning without accept keeps the dialog open for correction. The blank text check applies to
// all uses, the name checks to a new bookmark alone.
void TSearchEditorFM::SpeedButtonOKClick()
{
    if (!TSearchEditorModel::SQLTextAccepted(SQLText())) {
        ShowMessage("条件不能为空，请添加！");
        return;
    }
    if (FNewView) {
        const std::string name = EditName->text().toStdString();
        if (tarvix::text::trimmed(name).empty()) {
            MessageBoxDlg("书签名称不能为空！", "错误提示", TMsgDlgType::mtError, mbOK);
            return;
        }
        // The blank test above trims the name, but the lookup uses it as typed, which is also the
        // form ShowNewViewDialog hands back.
        if (FConnection->FileBaseExists(name + FExt)) {
            MessageBoxDlg("重复的书签名称", "错误提示", TMsgDlgType::mtError, mbOK);
            return;
        }
    }
    accept();
}

// Disabling the box keeps its text, so the users reappear when sharing is switched off, and the
// callers read them in either state.
void TSearchEditorFM::CheckBoxShareClick()
{
    BtnEditvAllowedUsers->setEnabled(!CheckBoxShare->isChecked());
}

void TSearchEditorFM::BtnEditvAllowedUsersButtonClick()
{
    std::string users;
    // The box changes only when the picker answers true; otherwise the users stay as they were.
    if (TUtils_SearchDlg::GetUsers(true, BtnEditvAllowedUsers->text().toStdString(), users))
        BtnEditvAllowedUsers->setText(q(users));
}

bool TSearchEditorFM::ShowSearchDialog(
    IConnection* Connection, const std::string& TableName, const QString& DatasetName, std::string& SQL)
{
    // Cleared before the dialog opens, so after Cancel the caller holds an empty text and not an
    // earlier one.
    SQL.clear();
    auto dialog = makeDialog(Connection, TableName, DatasetName);
    dialog->DoSearchInit();
    if (!runDialog(*dialog))
        return false;
    SQL = TSearchEditorModel::OneLine(dialog->SQLText());
    return true;
}

bool TSearchEditorFM::ShowNewViewDialog(IConnection* Connection, const std::string& TableName,
    const QString& DatasetName, const std::string& Ext, TStream& Stream, std::string& Name, bool& Share,
    std::string& AllowedUsers, std::string& SQL)
{
    auto dialog = makeDialog(Connection, TableName, DatasetName);
    dialog->DoNewViewInit(Name, Ext);
    if (!runDialog(*dialog))
        return false;
    // Results are copied only after OK, so Cancel leaves the caller's arguments and stream
    // untouched.
    Name = dialog->EditName->text().toStdString();
    Share = dialog->CheckBoxShare->isChecked();
    AllowedUsers = dialog->BtnEditvAllowedUsers->text().toStdString();
    SQL = TSearchEditorModel::OneLine(dialog->SQLText());
    dialog->SaveToStream(Stream);
    return true;
}

bool TSearchEditorFM::ShowEditViewDialog(IConnection* Connection, const std::string& TableName,
    const QString& DatasetName, const std::string& Ext, TStream& Stream, std::string& Name, bool& Share,
    std::string& AllowedUsers, std::string& SQL, bool& StreamWritten)
{
    auto dialog = makeDialog(Connection, TableName, DatasetName);
    bool raw = false;
    dialog->DoEditViewInit(Name, Ext, raw);
    dialog->CheckBoxShare->setChecked(Share);
    // The toggled signal does not fire when Share equals the state the box already has, so the
    // handler is called directly to cover both cases.
    dialog->CheckBoxShareClick();
    dialog->BtnEditvAllowedUsers->setText(q(AllowedUsers));
    // The stored text is shown as it is and not rebuilt from the conditions, which preserves
    // earlier hand edits.
    dialog->MemoSQL->setPlainText(q(SQL));
    const bool confirmed = runDialog(*dialog);
    // These values are copied before the result is tested; moving the test up would change what
    // callers receive after Cancel.
    Name = std::string(tarvix::text::trimmed(dialog->EditName->text().toStdString()));
    Share = dialog->CheckBoxShare->isChecked();
    AllowedUsers = dialog->BtnEditvAllowedUsers->text().toStdString();
    SQL = TSearchEditorModel::OneLine(dialog->SQLText());
    if (!confirmed)
        return false;
    StreamWritten = !raw;
    if (!raw) {
        // Starts from an empty stream so that the conditions do not end up behind content the
        // caller's stream already held.
        Stream = TStream();
        dialog->SaveToStream(Stream);
    }
    return true;
}

// Needs neither a dialog nor a connection, just like LoadSQLFromStream below.
void TSearchEditorFM::SaveSQLToStream(TStream& Stream, const std::string& SQL)
{
    TBookmarkStream::SaveSQLToStream(Stream, SQL);
}

std::string TSearchEditorFM::LoadSQLFromStream(TStream& Stream, bool& IsRaw)
{
    return TBookmarkStream::LoadSQLFromStream(Stream, IsRaw);
}
