/*
 * Shows one stored record in a window and takes it through browsing, inserting, editing, saving,
 * deleting and closing. ApplinkInit builds the window through FormCreate, takes key and action
 * from the link, loads MasterDataset and copies it into the sheets' controls. EditState and KeyNo
 * steer the rest: they decide which buttons and sheets are enabled and whether the controls may be
 * refilled, so they are set before ControlEditState is called. A save runs from the controls
 * through the field checks into the dataset and then to the server, and returns to browse state
 * only once the record is posted. FormClose lets go of the datasets and announces the end once.
 */
#include "zaru/forms/editor/weditorfm.h"
#include "zaru/core/qtext.h"

#include "platform/dataset/clientdataset.h"
#include "platform/text/datetime.h"
#include "platform/text/numbertext.h"
#include "platform/text/sqlquote.h"
#include "platform/text/stringlist.h"
#include "platform/text/trim.h"
#include "zaru/controls/edits/kvbsuperedit.h"
#include "zaru/controls/grid/kvbcustomgrid.h"
#include "zaru/controls/images/formimages.h"
#include "zaru/controls/images/imageindex.h"
#include "zaru/controls/inputs/containers.h"
#include "zaru/controls/inputs/controlhints.h"
#include "zaru/core/clientutils.h"
#include "zaru/core/dataenvironment.h"
#include "zaru/core/dialogs.h"
#include "zaru/core/formhost.h"
#include "zaru/core/global.h"
#include "zaru/core/interfaces/servicesinterface.h"
#include "zaru/forms/common/actionrights.h"
#include "zaru/forms/common/applinkparams.h"
#include "zaru/forms/common/functionmeta.h"
#include "zaru/forms/editor/editorcontrols.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <type_traits>

using tarvix::text::quoted;

namespace {

// A missing row, a closed or empty dataset, an unknown column and an empty value all give an empty
// text, so callers need no checks of their own but cannot tell these cases apart.
std::string textOf(TDataSet* row, const char* name)
{
    if (!row || !row->active() || row->isEmpty())
        return {};
    const tarvix::dataset::Field* field = row->findField(name);
    return field ? field->asString() : std::string();
}

bool hasRows(TDataSet* rows)
{
    return rows && rows->active() && !rows->isEmpty();
}

// Shown and enabled by the editor's own settings (the window itself may not be on the screen).
bool usable(const QToolButton* button)
{
    return !HiddenByCode(button) && button->isEnabled();
}

// Presses the button's release in the editor's own terms: print opens its menu.
class PrintButtonRelease : public QObject {
public:
    PrintButtonRelease(TWEditorFm* Editor)
        : QObject(Editor)
        , FEditor(Editor)
    { }

protected:
    // Returning true keeps the release from reaching the button, so BtnPrintMouseUp alone decides
    // what it does. Other events pass through untouched.
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() == QEvent::MouseButtonRelease && Watched == FEditor->BtnPrint) {
            FEditor->BtnPrintMouseUp(static_cast<QMouseEvent*>(Event)->button());
            return true;
        }
        return false;
    }

private:
    // Not owned: the editor is the filter's parent and deletes it.
    TWEditorFm* FEditor;
};

} // namespace

// Only the fixed widgets are made here. What depends on the function name, the user or the
// connection waits for FormCreate, so these can still be set after construction.
TWEditorFm::TWEditorFm(QWidget* Parent)
    : QWidget(Parent)
    , TRecordPanel(KeyNo)
{
    setObjectName("WEditorFm");
    resize(780, 600);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    MainToolBar = new QWidget(this);
    MainToolBar->setObjectName("MainToolBar");
    auto* barLayout = new QHBoxLayout(MainToolBar);
    barLayout->setContentsMargins(2, 2, 2, 2);
    SpToolbar = new QSplitter(Qt::Horizontal, MainToolBar);
    SpToolbar->setObjectName("SpToolbar");
    barLayout->addWidget(SpToolbar);
    FrameNav = new QWidget(SpToolbar);
    FrameNav->setObjectName("FrameNav");
    // The layout installs itself on the panel. It has to exist before AddButton is called, which
    // adds to Panel->layout() without a check.
    new QHBoxLayout(FrameNav);
    FrameNav->layout()->setContentsMargins(0, 0, 0, 0);
    BtnBack = AddButton(FrameNav, "BtnBack", "上一条", "", iiGoPrevious);
    BtnNext = AddButton(FrameNav, "BtnNext", "下一条", "", iiGoNext);
    // There is no list yet; RefreshSteps enables the two when the link names one.
    BtnBack->setEnabled(false);
    BtnNext->setEnabled(false);
    PanelButtons = new QWidget(SpToolbar);
    PanelButtons->setObjectName("PanelButtons");
    new QHBoxLayout(PanelButtons);
    PanelButtons->layout()->setContentsMargins(0, 0, 0, 0);
    // The fourth argument is the action word that InitActionRight compares with the user's rights.
    // New and Copy share Insert, so one right governs both.
    BtnNew = AddButton(PanelButtons, "BtnNew", "新增", "Insert", iiDocumentNew);
    BtnEdit = AddButton(PanelButtons, "BtnEdit", "修改", "Edit", iiDocumentProperties);
    BtnSave = AddButton(PanelButtons, "BtnSave", "保存", "", iiDocumentSave);
    BtnDelete = AddButton(PanelButtons, "BtnDelete", "删除", "Delete", iiEditDelete);
    BtnCancel = AddButton(PanelButtons, "BtnCancel", "取消", "", iiEditUndo);
    BtnCopy = AddButton(PanelButtons, "BtnCopy", "复制", "Insert", iiEditCopy);
    BtnPrint = AddButton(PanelButtons, "BtnPrint", "打印", "Print", iiDocumentPrint);
    static_cast<QHBoxLayout*>(PanelButtons->layout())->addStretch(1);
    SpToolbar->setStretchFactor(1, 1);
    layout->addWidget(MainToolBar);

    PopupMenuPrint = new QMenu(this);
    PopupMenuPrint->setObjectName("PopupMenuPrint");
    BtnPrint->setPopupMode(QToolButton::MenuButtonPopup);
    BtnPrint->installEventFilter(new PrintButtonRelease(this));
    connect(BtnNew, &QToolButton::clicked, this, [this] { BtnNewClick(); });
    connect(BtnEdit, &QToolButton::clicked, this, [this] { BtnEditClick(); });
    connect(BtnSave, &QToolButton::clicked, this, &TWEditorFm::BtnSaveClick);
    connect(BtnDelete, &QToolButton::clicked, this, &TWEditorFm::BtnDeleteClick);
    connect(BtnCancel, &QToolButton::clicked, this, &TWEditorFm::BtnCancelClick);
    connect(BtnCopy, &QToolButton::clicked, this, [this] { BtnCopyClick(); });
    connect(BtnBack, &QToolButton::clicked, this, &TWEditorFm::BtnBackClick);
    connect(BtnNext, &QToolButton::clicked, this, &TWEditorFm::BtnNextClick);

    PanelGuide = new QWidget(this);
    PanelGuide->setObjectName("PanelGuide");
    auto* guideLayout = new QHBoxLayout(PanelGuide);
    guideLayout->setContentsMargins(6, 4, 6, 4);
    LabelGuide = new QLabel("注：", PanelGuide);
    LabelGuide->setObjectName("LabelGuide");
    LabelGuide->setWordWrap(true);
    guideLayout->addWidget(LabelGuide);
    PanelGuide->hide();
    layout->addWidget(PanelGuide);

    PanelMaster = new QWidget(this);
    PanelMaster->setObjectName("PanelMaster");
    auto* masterLayout = new QVBoxLayout(PanelMaster);
    masterLayout->setContentsMargins(2, 2, 2, 2);
    // A window made smaller than its sheets scrolls them rather than cutting their inputs off.
    auto* scroll = new QScrollArea(PanelMaster);
    scroll->setObjectName("ScrollMaster");
    scroll->setFrameShape(QFrame::NoFrame);
    // The tab widget grows with the window but does not shrink below its minimum size; from there
    // on the scroll bars take over. FitSheetsToTheirInputs supplies the minimum for sheets without
    // a layout.
    scroll->setWidgetResizable(true);
    PageControl1 = new QTabWidget;
    PageControl1->setObjectName("PageControl1");
    scroll->setWidget(PageControl1);
    masterLayout->addWidget(scroll);
    layout->addWidget(PanelMaster, 1);
    // This has to be the first sheet: CreatePages leaves index 0 out of the view rights, and
    // saving returns to index 0.
    TabSheetBase = AddSheet("基本信息", "TabSheetBase");

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName("StatusBar1");
    StatusBar1->setSizeGripEnabled(false);
    // ShowStatus and ClearData use the first three panels and leave the fourth alone.
    const int widths[4] = {100, 150, 150, 50};
    for (int i = 0; i < 4; ++i) {
        StatusPanels[i] = new QLabel(StatusBar1);
        StatusPanels[i]->setFixedWidth(widths[i]);
        StatusBar1->addWidget(StatusPanels[i]);
    }
    layout->addWidget(StatusBar1);
}

TWEditorFm::~TWEditorFm() = default;

// Hint is more than a text for the user: InitActionRight reads it back to decide whether the
// button stays. Panel must already have a layout.
QToolButton* TWEditorFm::AddButton(
    QWidget* Panel, const char* Name, const QString& Caption, const char* Hint, int Image)
{
    auto* button = new QToolButton(Panel);
    button->setObjectName(Name);
    button->setText(Caption);
    button->setIcon(GetImages24()->GetIcon(Image));
    button->setIconSize(QSize(24, 24));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    SetHint(button, Hint);
    Panel->layout()->addWidget(button);
    return button;
}

// The sheet needs no parent here because addTab takes it over. Caption is also the key under which
// the page rights are looked up, so changing it changes which rule applies.
QWidget* TWEditorFm::AddSheet(const QString& Caption, const QString& Name)
{
    auto* sheet = new QWidget;
    sheet->setObjectName(Name);
    PageControl1->addTab(sheet, Caption);
    return sheet;
}

HRESULT TWEditorFm::QueryInterface(const TGUID& iid, void** obj) noexcept
{
    return QueryInterfaceOf<IWGCFormInterface>(this, iid, obj);
}

QString TWEditorFm::StatusText(int Panel) const
{
    return StatusPanels[Panel]->text();
}

// The name is the one kept by FormCreate, while the group is read from TGlobal at each call.
TEditorUser TWEditorFm::User() const
{
    return {UserName, TGlobal::GetInstance()->Group};
}

// Sheets hidden by the view rights are left out, so their controls are neither read from the
// dataset nor saved to it. A sheet that is merely not in front still counts as shown.
std::vector<QWidget*> TWEditorFm::ShownSheets() const
{
    std::vector<QWidget*> sheets;
    for (int i = 0; i < PageControl1->count(); ++i)
        if (PageControl1->isTabVisible(i))
            sheets.push_back(PageControl1->widget(i));
    return sheets;
}

bool TWEditorFm::Confirm(const std::string& Text)
{
    return MessageBoxDlg(Text, "Tarvix提示", TMsgDlgType::mtConfirmation, mbOK | mbCancel) == mrOk;
}

// ---- building

void TWEditorFm::FormCreate()
{
    // ApplinkInit, DoShowModal and showEvent all call this, and the first one does the work.
    // FunctionName and ReceiptType must be set by then, as the rules and rights are looked up by
    // them.
    if (FCreated)
        return;
    FCreated = true;
    UserName = TGlobal::GetInstance()->UserName;
    // A dataset set beforehand is used as it is and stays with whoever made it; FMaster owns only
    // the one created here.
    if (!MasterDataset) {
        FMaster.reset(GetFormConnection()->NewClientDataSet(nullptr));
        MasterDataset = FMaster.get();
    }
    // The order matters. InitTBField supplies the table and says whether rights apply, CreatePages
    // hides sheets before InitControls prepares the shown ones, and InitPageData fills the combo
    // boxes before a record is read into them.
    InitTBField();
    InitActionRight();
    CreatePages();
    InitControls();
    InitPageData();
    EditState = esBrowse;
    KeyNo = 0;
    // Runs after EditState and KeyNo are set, since it derives the buttons from them. With key 0
    // there is no record to act on yet.
    ControlEditState(true);
    FitSheetsToTheirInputs();
}

void TWEditorFm::FitSheetsToTheirInputs()
{
    // A designed sheet places its inputs itself: it needs room to their right and bottom edges.
    for (int i = 0; i < PageControl1->count(); ++i) {
        QWidget* sheet = PageControl1->widget(i);
        // A sheet with a layout gets its minimum from the layout. Otherwise the far corner of the
        // children plus 10 is used: a last input ending at (399, 299) makes the sheet at least 409
        // by 309.
        if (!sheet->layout())
            sheet->setMinimumSize(sheet->childrenRect().bottomRight().x() + 10,
                sheet->childrenRect().bottomRight().y() + 10);
    }
}

void TWEditorFm::InitTBField()
{
    FunctionRow = TFunctionMeta::LoadRow(FunctionName);
    const TFunctionMeta meta = TFunctionMeta::FromRow(FunctionName, FunctionRow);
    TableName = meta.TableName;
    KeyField = meta.KeyField;
    ValueField = meta.ValueField;
    UseActionRight = meta.ActionRight;
    const std::string guide = textOf(FunctionRow, "vGuide");
    // The guide panel was hidden by the constructor and appears only when the function has a text
    // for it.
    if (!guide.empty()) {
        LabelGuide->setText(q(guide));
        PanelGuide->show();
    }
}

void TWEditorFm::InitActionRight()
{
    if (!UseActionRight)
        return;
    const TActionRights rights = TActionRights::Load(GetFormConnection(), FunctionName);
    UserActionWords = rights.Words();
    // The search covers PanelButtons alone, so Back and Next need no right. A button hidden here
    // also fails usable(), which keeps an app link from pressing it.
    for (QToolButton* button : PanelButtons->findChildren<QToolButton*>())
        if (!rights.Allows(HintOf(button)))
            button->hide();
}

void TWEditorFm::CreatePages()
{
    PageRows = TGlobal::GetInstance()->GetDictDataset(
        q("Pag." + ReceiptType), " Select * from Sys_PageControl Where vReceiptType= " + quoted(ReceiptType));
    // Starts at 1 so that the base sheet stays visible whatever the rules say. A sheet for which
    // ViewRight gives no answer keeps the visibility it has.
    for (int i = 1; i < PageControl1->count(); ++i)
        if (std::optional<bool> right
            = TEditorRules::ViewRight(PageRows, PageControl1->tabText(i).toStdString(), User()))
            PageControl1->setTabVisible(i, *right);
}

void TWEditorFm::SetEditPanelEnabled(bool Enabled)
{
    // Being allowed to see a sheet does not mean being allowed to change it: without the change
    // right a visible sheet stays disabled while the others are edited. The base sheet is subject
    // to this too.
    for (int i = 0; i < PageControl1->count(); ++i)
        if (PageControl1->isTabVisible(i))
            PageControl1->widget(i)->setEnabled(
                Enabled && TEditorRules::ChangeRight(PageRows, PageControl1->tabText(i).toStdString(), User()));
}

void TWEditorFm::InitControls()
{
    CheckInputRows = TFunctionMeta::LoadCheckRows(ReceiptType, TableName);
    if (!CheckInputRows || !CheckInputRows->active())
        return;
    // No rules are stored for this receipt type and table yet, so rows are written for the
    // controls found and nothing is marked or filled during this opening.
    if (CheckInputRows->isEmpty()) {
        SaveControls();
        return;
    }
    for (QWidget* sheet : ShownSheets())
        InitPageControls(sheet);
}

void TWEditorFm::InitPageControls(QWidget* Container)
{
    std::vector<QWidget*> required;
    // Only direct children are visited and group boxes are entered by recursion, so Container is
    // the parent of each control handled here. The position of the required mark depends on that.
    for (QWidget* control : Container->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (qobject_cast<QGroupBox*>(control)) {
            InitPageControls(control);
            continue;
        }
        const std::string name = control->objectName().toStdString();
        // locate also moves CheckInputRows to the matching row, and both bCheckInput and
        // FillFromCheckRow below read that current row.
        if (name.empty() || !CheckInputRows->locate("vControlName", tarvix::dataset::Variant(name)))
            continue;
        if (CheckInputRows->fieldByName("bCheckInput").asBoolean())
            required.push_back(control);
        TEditorControls::FillFromCheckRow(control, *CheckInputRows, TableName, GetFormConnection());
    }
    for (QWidget* control : required) {
        auto* mark = new QLabel("*", Container);
        mark->setObjectName("LabelRequired_" + control->objectName());
        mark->setAttribute(Qt::WA_TranslucentBackground);
        mark->setStyleSheet("color: red; background: transparent;");
        mark->adjustSize();
        // The mark sits just left of the input in the same parent's coordinates: an input at (100,
        // 40) gets its star at (90, 44).
        mark->move(control->x() - 10, control->y() + 4);
        // A child added to a parent that is already on the screen stays hidden until it is shown
        // explicitly.
        mark->setVisible(true);
    }
}

void TWEditorFm::SaveControls()
{
    // Without a table name the new rows could not be assigned, and without an open dataset there
    // is nothing to append to.
    if (TableName.empty() || !CheckInputRows || !CheckInputRows->active())
        return;
    for (int i = 0; i < PageControl1->count(); ++i) {
        QWidget* sheet = PageControl1->widget(i);
        if (!PageControl1->isTabVisible(i) || sheet->objectName() == "TabSheetFunc")
            continue;
        PageControl1->setCurrentIndex(i);
        SavePanelControls(sheet);
    }
    PageControl1->setCurrentIndex(0);
    // The rows are read again so that later checks work with what the server stored and not with
    // the locally appended rows.
    GetFormConnection()->RefreshQuery(CheckInputRows, TFunctionMeta::ChkSQL(ReceiptType, TableName));
}

void TWEditorFm::RzToolbar1DblClick()
{
    // Controls that already have a row are passed over, so this adds rows for new controls and
    // leaves existing rules as they are.
    SaveControls();
}

void TWEditorFm::SavePanelControls(QWidget* Container)
{
    for (QWidget* control : Container->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (HiddenByCode(control))
            continue;
        // The metaobject comparison matches plain frames only. Classes derived from QFrame, labels
        // among them, go on to the tests below.
        if (qobject_cast<TFieldPanel*>(control) || control->metaObject() == &QFrame::staticMetaObject
            || control->inherits("TKVBDBGrid"))
            continue;
        if (qobject_cast<QGroupBox*>(control)) {
            SavePanelControls(control);
            continue;
        }
        const std::string name = control->objectName().toStdString();
        if (name.empty() || !TEditorControls::TakesCheckRow(control))
            continue;
        // An existing row wins, so running this again creates no duplicates and overwrites no
        // caption or rule.
        if (CheckInputRows->locate("vControlName", tarvix::dataset::Variant(name)))
            continue;
        const TEditorControls::TCheckRowTexts texts = TEditorControls::CheckRowTexts(control);
        CheckInputRows->append();
        CheckInputRows->fieldByName("vReceiptType").setAsString(ReceiptType);
        CheckInputRows->fieldByName("vTableName").setAsString(TableName);
        CheckInputRows->fieldByName("vControlName").setAsString(name);
        CheckInputRows->fieldByName("vCheckField").setAsString(texts.CheckField);
        CheckInputRows->fieldByName("vCaption").setAsString(texts.Caption);
        CheckInputRows->post();
        GetFormConnection()->DoPost(CheckInputRows, "Sys_CheckInput", "iNo", false);
    }
}

void TWEditorFm::InitPageData()
{
    // The menu has to be filled before the test below, which hides the print button when there is
    // nothing in it.
    InitPopupmenu(PopupMenuPrint);
    // Rights may hide the button; an empty menu hides it too, but a menu never shows it again.
    if (PopupMenuPrint->actions().isEmpty())
        BtnPrint->hide();
    // Only edits placed directly on a sheet are given the connection here; those inside a group
    // box or panel are not reached.
    for (int i = 0; i < PageControl1->count(); ++i)
        for (TKVBSuperEdit* edit :
            PageControl1->widget(i)->findChildren<TKVBSuperEdit*>(QString(), Qt::FindDirectChildrenOnly))
            edit->ConnectionEx = GetFormConnection();
    // The queued queries run now, before ApplinkInit loads the record, so the combo boxes have
    // their entries when the values arrive. A result replaces whatever entries the box had.
    for (auto& [sql, combo] : ComboSQLQueue) {
        if (!combo)
            continue;
        TStringList items;
        TClientUtils::SetComboboxItemsBySQL(GetFormConnection(), sql, items);
        combo->clear();
        for (std::size_t i = 0; i < items.count(); ++i)
            combo->addItem(q(items.at(i)));
    }
    PageControl1->setCurrentIndex(0);
}

void TWEditorFm::InitPopupmenu(QMenu* Menu)
{
    Menu->clear();
    TDataSet* rows = TGlobal::GetInstance()->GetDictDataset(
        q(FunctionName + ".Popupmenu"), TEditorRules::PrintMenuSQL(FunctionName, User()));
    AddPrintEntries(Menu, TEditorRules::PrintMenu(rows));
}

void TWEditorFm::AddPrintEntries(QMenu* Menu, const std::vector<TEditorRules::TPrintEntry>& Entries)
{
    // An entry with entries of its own becomes a submenu by recursion and is not connected; only
    // the leaves start a print. Tag and hint travel on the action, where NPrintMenuClick picks
    // them up.
    for (const TEditorRules::TPrintEntry& entry : Entries) {
        QAction* item = Menu->addAction(q(entry.Caption));
        SetHint(item, entry.Hint);
        item->setProperty("Tag", entry.Tag);
        if (!entry.Items.empty()) {
            auto* sub = new QMenu(Menu);
            AddPrintEntries(sub, entry.Items);
            item->setMenu(sub);
        } else {
            connect(item, &QAction::triggered, this, [this, item] { NPrintMenuClick(item); });
        }
    }
}

void TWEditorFm::BtnPrintMouseUp(Qt::MouseButton Button)
{
    if (Button != Qt::LeftButton)
        return;
    PopupMenuPrint->popup(BtnPrint->mapToGlobal(QPoint(0, BtnPrint->height() + 2)));
}

void TWEditorFm::NPrintMenuClick(QAction* Sender)
{
    // Printing works from the stored record, so it is refused while changes are open and when no
    // record is loaded, which key 0 stands for.
    if (EditState != esBrowse || KeyNo == 0 || !Sender)
        return;
    GetFormServices()->WGC_Navigate(nullptr,
        TEditorRules::PrintLink(
            ReceiptType, Sender->property("Tag").toInt(), HintOf(Sender), TableName, KeyField, KeyNo));
}

// ---- states

void TWEditorFm::ControlEditState(bool Browse)
{
    // Browse decides the record buttons, but RefreshSteps looks at EditState. Callers therefore
    // set EditState first, or the two groups of buttons would disagree.
    const TEditorRules::TButtons buttons = TEditorRules::Enablement(Browse, KeyNo);
    BtnNew->setEnabled(buttons.New);
    BtnEdit->setEnabled(buttons.Edit);
    BtnDelete->setEnabled(buttons.Delete);
    BtnCopy->setEnabled(buttons.Copy);
    BtnPrint->setEnabled(buttons.Print);
    BtnSave->setEnabled(buttons.Save);
    BtnCancel->setEnabled(buttons.Cancel);
    RefreshSteps();
    SetEditPanelEnabled(!Browse);
}

bool TWEditorFm::CheckCanDelete()
{
    std::unique_ptr<TClientDataSet> rows
        = GetFormConnection()->OpenQuery(TEditorRules::CheckCanDeleteSQL(ReceiptType, KeyNo));
    // A result other than 0 is a veto, and the first column of that row holds the words to show.
    // No row at all lets the deletion go on.
    if (hasRows(rows.get()) && rows->fieldByName("iResult").asInteger() != 0) {
        ShowMessage(rows->field(0).asString());
        return false;
    }
    return true;
}

bool TWEditorFm::CheckInputData()
{
    // Without rules there is nothing to check, and the save goes ahead.
    if (!hasRows(CheckInputRows))
        return true;
    // Not every table has an owner or a deletion mark, so the query is told which of the two
    // columns it may use.
    const bool owner = MasterDataset && MasterDataset->findField("vOwner");
    const bool deleted = MasterDataset && MasterDataset->findField("bDeleted");
    for (CheckInputRows->first(); !CheckInputRows->eof(); CheckInputRows->next()) {
        if (!CheckInputRows->fieldByName("bCheckSame").asBoolean())
            continue;
        // The value comes from the control and not from the dataset, which is not filled until
        // DoSave runs.
        const std::string value = TClientUtils::GetInputValue(this, textOf(CheckInputRows, "vControlName"));
        // An empty value is no duplicate of another empty one; if the field is required, the
        // second loop reports it.
        if (value.empty())
            continue;
        // EditState and KeyNo are passed so that a record being changed does not collide with
        // itself.
        std::unique_ptr<TClientDataSet> found
            = GetFormConnection()->OpenQuery(TEditorRules::UniqueSQL(textOf(CheckInputRows, "vCheckField"), TableName,
                value, owner, deleted, EditState == esInsert, KeyField, KeyNo));
        if (hasRows(found.get())) {
            ShowMessage(textOf(CheckInputRows, "vCaption") + "重复！"
                + (owner ? "拥有者是：" + found->fieldByName("vOwner").asString() : std::string()));
            return false;
        }
    }
    // Required fields are checked after the duplicates, so when both are wrong the user hears of
    // the duplicate first. Either loop stops at its first finding.
    for (CheckInputRows->first(); !CheckInputRows->eof(); CheckInputRows->next()) {
        if (!CheckInputRows->fieldByName("bCheckInput").asBoolean())
            continue;
        if (TClientUtils::GetInputValue(this, textOf(CheckInputRows, "vControlName")).empty()) {
            ShowMessage(textOf(CheckInputRows, "vCaption") + "未输入！");
            return false;
        }
    }
    return true;
}

void TWEditorFm::DoCancel()
{
    // The pending row is dropped first so that the code below sees the stored one. EditState must
    // also change before ReadData, which does nothing outside browse state.
    DropPendingRecord();
    EditState = esBrowse;
    // What was typed and then cancelled must not stay in the controls, where the next save would
    // store it: they show the stored record again (the one a new record or a copy began from).
    if (KeyNo == 0 && hasRows(MasterDataset))
        if (const tarvix::dataset::Field* key = MasterDataset->findField(KeyField))
            KeyNo = key->asInteger();
    // KeyNo has its final value by now. With 0 still in it, Edit, Delete and Copy would stay off
    // although a record is shown.
    ControlEditState(true);
    if (hasRows(MasterDataset))
        ReadData();
    else
        ClearData();
}

void TWEditorFm::ClearData()
{
    for (int i = 0; i < 3; ++i)
        StatusPanels[i]->clear();
    // Hidden sheets are cleared as well, unlike in reading and saving, which keep to the shown
    // ones.
    for (int i = 0; i < PageControl1->count(); ++i)
        TClientUtils::ClearControl(PageControl1->widget(i));
}

void TWEditorFm::ReadData()
{
    // Refilling the controls during an edit would overwrite what the user has typed.
    if (EditState != esBrowse || !hasRows(MasterDataset))
        return;
    ReadMasterData();
    ShowStatus();
}

void TWEditorFm::ShowStatus()
{
    StatusPanels[0]->setText(q("编号：" + std::to_string(KeyNo)));
    // A table without a creator or an owner (the users, say) has nobody to name there, and a
    // panel it leaves keeps what a derived editor wrote into it.
    if (MasterDataset && MasterDataset->findField("vCreator"))
        StatusPanels[1]->setText(q("录入：" + TClientUtils::GetUserName(textOf(MasterDataset, "vCreator"))));
    if (MasterDataset && MasterDataset->findField("vOwner"))
        StatusPanels[2]->setText(q("拥有者：" + TClientUtils::GetUserName(textOf(MasterDataset, "vOwner"))));
    if (!ValueField.empty())
        setWindowTitle(q(ReceiptType + "_" + textOf(MasterDataset, ValueField.c_str())));
}

bool TWEditorFm::ReadMasterData()
{
    // Stops at the first sheet that cannot be read and reports false; sheets before it are already
    // filled.
    for (QWidget* sheet : ShownSheets())
        if (sheet->objectName() != "TabSheetFunc" && !TClientUtils::ReadPanelData(sheet, MasterDataset, KeyField))
            return false;
    return true;
}

bool TWEditorFm::SaveMasterData()
{
    // The dataset must be in its edit or insert state here, since the sheets write straight into
    // its fields.
    for (QWidget* sheet : ShownSheets())
        if (sheet->objectName() != "TabSheetFunc" && !TClientUtils::SavePanelData(sheet, MasterDataset, KeyField))
            return false;
    // Columns the table does not have are skipped, so one list of stamps serves different tables.
    // The type is tested at compile time, and only the matching setter is compiled for each call.
    const auto set = [this](const char* name, auto value) {
        if (tarvix::dataset::Field* field = MasterDataset->findField(name)) {
            if constexpr (std::is_same_v<decltype(value), bool>)
                field->setAsBoolean(value);
            else
                field->setAsString(value);
        }
    };
    // The stamps come after the sheets, so they win over a control bound to the same column.
    // Creator and owner are set for a new record only, and a later change leaves both alone.
    if (EditState == esInsert) {
        set("vReceiptType", ReceiptType);
        set("vCreator", UserName);
        set("vOwner", UserName);
        set("bDeleted", false);
    } else {
        set("vEditor", UserName);
    }
    return true;
}

void TWEditorFm::GetDataSetMasterSQL(std::string& SQL)
{
    // The statement is built for the current KeyNo, so that has to be set before the record is
    // requested.
    SQL = TEditorRules::MasterSQL(TableName, KeyField, KeyNo);
}

void TWEditorFm::RefreshData()
{
    if (EditState != esBrowse)
        return;
    // Without a table there is nothing to ask for.
    if (TableName.empty()) {
        ClearData();
        return;
    }
    std::string sql;
    GetDataSetMasterSQL(sql);
    GetFormConnection()->RefreshQuery(MasterDataset, sql);
    ReadData();
    // ReadData does nothing for an empty result, so without this the controls would go on showing
    // the previous record.
    if (MasterDataset->isEmpty())
        ClearData();
}

void TWEditorFm::CustSaveData() { }

// Does nothing here. ApplinkInit passes the link's text, one name=value per line, once the window
// is in insert state.
void TWEditorFm::ApplinkDoAdd(const std::string&) { }

// ---- saving and deleting

void TWEditorFm::DropPendingRecord()
{
    // Cancelling in browse state does nothing.
    if (MasterDataset)
        MasterDataset->cancel();
}

void TWEditorFm::DoSave()
{
    IConnection* connection = GetFormConnection();
    // The record as it was before the change, for the columns the field rules do not let change.
    std::unique_ptr<TClientDataSet> snapshot;
    bool reverted = false;
    const auto prepare = [&] {
        // The dataset needs its columns before it can take values, so one that is not open yet is
        // opened with the record's query.
        if (!MasterDataset->active()) {
            std::string sql;
            GetDataSetMasterSQL(sql);
            connection->RefreshQuery(MasterDataset, sql);
        }
        // A new record has no earlier values, so snapshot stays null, and fill takes that as the
        // sign to skip the field rules.
        if (EditState != esInsert) {
            snapshot.reset(connection->NewClientDataSet(nullptr));
            // The copy has to be made before fill writes the controls into MasterDataset, or there
            // would be nothing to compare with and put back.
            connection->CopyClientData(MasterDataset, snapshot.get());
        }
    };
    const auto fill = [&] {
        if (!SaveMasterData())
            return false;
        if (!snapshot)
            return true;
        std::string captions;
        for (const std::string& column :
            TEditorRules::RefusedChanges(*snapshot, *MasterDataset, CheckInputRows, UserName)) {
            // Just the refused column goes back to its old value and the rest is still posted. A
            // secret changed from 旧 to 新 without the right becomes 旧 again, while a new short name
            // typed beside it is stored.
            MasterDataset->fieldByName(column).setAsVariant(snapshot->fieldByName(column).asVariant());
            if (!captions.empty())
                captions += "，";
            // NotVisible is what the caption lookup answers when it has no usable caption, so the
            // column's own name is shown.
            const std::string caption = TDataEnvironment::GetInstance()->GetTitleCaption(column);
            captions += caption == "NotVisible" ? column : caption;
        }
        reverted = !captions.empty();
        if (reverted)
            ShowMessage("不允许修改以下数据：" + captions);
        return true;
    };
    // On failure the method ends with EditState unchanged, so the typed text stays and the same
    // save can be tried again.
    if (!PostRecord(connection, MasterDataset, TableName, KeyField, EditState == esInsert, prepare, fill))
        return;
    // The record is stored: whatever follows, the window must not offer to insert it again.
    try {
        // An error in this step is only reported. Letting it out would leave the window in insert
        // state with its record already stored.
        DoCustomSave();
    } catch (const std::exception&) {
        ShowMessage("保存时出现异常！");
    }
    EditState = esBrowse;
    ControlEditState(true);
    // Put back values show what was stored, not what was typed.
    if (reverted)
        ReadMasterData();
    ShowStatus();
}

void TWEditorFm::DoCustomSave()
{
    // The statement is sent only when the option is exactly 是; an option that is not set counts as
    // off.
    if (TClientUtils::GetOptionValue(GetFormServices(), "AutoTaskCount", "") == "是")
        GetFormConnection()->ExecSQL(TEditorRules::AutoTaskCountSQL(UserName, ReceiptType, TableName));
}

void TWEditorFm::DoDelete()
{
    if (!Confirm("确定删除" + ReceiptType + "?"))
        return;
    try {
        // Throws when the server does not confirm, which skips both DoCancel and close(), so the
        // window stays open with the record in it.
        DoDeleteData();
        // Leaves the window in browse state, so close() does not ask about unsaved data.
        DoCancel();
        close();
    } catch (const std::exception&) {
        ShowMessage("删除时出现异常！");
    }
}

void TWEditorFm::DoDeleteData()
{
    // An answer of 0 is no error by itself, so it is turned into an exception to end in the same
    // handler as a failed call.
    if (GetFormConnection()->DoDeleteEx(TableName.c_str(), "", KeyField.c_str(), "", KeyNo) == 0)
        throw std::runtime_error("删除时出现异常！");
}

// ---- buttons

void TWEditorFm::CommitPendingEdit()
{
    // An open cell editor is a child inside its view, so the walk goes upwards from the focus
    // widget until it meets a view or a grid.
    for (QWidget* focus = QApplication::focusWidget(); focus; focus = focus->parentWidget()) {
        // The walk ends here when the focus is in another window, and also when it arrives at the
        // editor itself, which is not its own ancestor.
        if (!isAncestorOf(focus))
            return;
        if (auto* view = qobject_cast<QAbstractItemView*>(focus)) {
            // If the view itself has the focus, no cell editor is being typed in and there is
            // nothing to commit.
            if (QWidget* editor = QApplication::focusWidget(); editor && editor != view) {
                // Both are protected slots of the view, so they are called by name. The text is
                // committed first, because closing alone would discard it.
                QMetaObject::invokeMethod(view, "commitData", Qt::DirectConnection, Q_ARG(QWidget*, editor));
                QMetaObject::invokeMethod(view, "closeEditor", Qt::DirectConnection, Q_ARG(QWidget*, editor),
                    Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::NoHint));
            }
            return;
        }
        if (auto* grid = qobject_cast<TKVBCustomGrid*>(focus)) {
            grid->HideEditor();
            return;
        }
    }
}

void TWEditorFm::BtnSaveClick()
{
    // Keeps a direct call in browse state from posting a record nobody is editing.
    if (EditState == esBrowse)
        return;
    // Comes first because the next steps change the sheet and the focus, and the open cell editor
    // is found through the focus.
    CommitPendingEdit();
    PageControl1->setCurrentIndex(0);
    // Moving the focus makes an input that takes over its text on losing focus do so before the
    // checks read it. The first enabled control on the base sheet that accepts focus gets it.
    for (QWidget* control : TabSheetBase->findChildren<QWidget*>())
        if (control->focusPolicy() != Qt::NoFocus && !HiddenByCode(control) && control->isEnabled()) {
            control->setFocus();
            break;
        }
    if (CheckInputData())
        DoSave();
}

void TWEditorFm::BtnDeleteClick()
{
    // The server is asked before the user, so nobody confirms a deletion that would then be
    // refused.
    if (CheckCanDelete())
        DoDelete();
}

void TWEditorFm::BtnCancelClick()
{
    DoCancel();
}

// ---- the opening list

TDataSet* TWEditorFm::CurrentList()
{
    // The list belongs to another window and may be gone, so it is looked up by name at each use;
    // a failed lookup gives null and not an old pointer. Without a name, ListDataset is returned
    // as it stands.
    if (!FListDatasetName.empty()) {
        TDataSet* list = nullptr;
        ListDataset = GetFormServices()->GetDataset(q(FListDatasetName), list) == S_OK ? list : nullptr;
    }
    return ListDataset;
}

void TWEditorFm::RefreshSteps()
{
    TDataSet* list = CurrentList();
    // Count and position are asked only of an open list; otherwise zeros are passed. On row 3 of 3
    // in browse state Next is off and Back is on.
    const bool has = list && list->active();
    const TEditorRules::TSteps steps = TEditorRules::StepEnablement(
        has, EditState == esBrowse, has ? list->recordCount() : 0, has ? list->recNo() : 0);
    BtnBack->setEnabled(steps.Back);
    BtnNext->setEnabled(steps.Next);
}

void TWEditorFm::BtnBackClick()
{
    TDataSet* list = CurrentList();
    if (!list || !list->active() || EditState != esBrowse)
        return;
    // This moves the opening list itself, so its own current row follows the record shown here.
    // The list must contain a column named like KeyField.
    list->prior();
    KeyNo = list->fieldByName(KeyField).asInteger();
    RefreshData();
    RefreshSteps();
}

void TWEditorFm::BtnNextClick()
{
    TDataSet* list = CurrentList();
    if (!list || !list->active() || EditState != esBrowse)
        return;
    list->next();
    KeyNo = list->fieldByName(KeyField).asInteger();
    RefreshData();
    RefreshSteps();
}

// ---- the app link

void TWEditorFm::ApplinkInit(TObject*, const char* Params, bool& Handled)
{
    // Must run before the link is evaluated, because FormCreate sets KeyNo to 0 and would wipe out
    // the link's key.
    FormCreate();
    const std::string text = Params ? Params : "";
    const TAppLinkParams params(text);
    FListDatasetName = params.Value("ListDataset");
    if (!FListDatasetName.empty())
        CurrentList();
    // A missing or unreadable key becomes 0, which stands for no record.
    KeyNo = ExtStrToInt(params.Value("KeyField"));
    const std::string action = QString::fromStdString(params.Value("Action")).toUpper().toStdString();
    // The record is loaded and the buttons are set before the action, since the action presses a
    // button and a disabled one would not react.
    RefreshData();
    ControlEditState(true);
    if (action == "INSERT") {
        // Going through the button makes the link obey the same rights and state as the user.
        if (usable(BtnNew))
            BtnNew->click();
        // The insert may not have started, for lack of the right for example; then the link's
        // values are not applied.
        if (EditState == esInsert) {
            std::string lines = text;
            // Action=INSERT&vName=x becomes two lines, Action=INSERT and vName=x.
            std::replace(lines.begin(), lines.end(), '&', '\n');
            ApplinkDoAdd(lines);
        }
    } else if (action == "EDIT") {
        if (usable(BtnEdit))
            BtnEdit->click();
    } else if (action == "DELETE") {
        if (usable(BtnDelete)) {
            BtnDelete->click();
            // Tells the caller that there is no window to keep. It is set once the button was
            // pressed, however the deletion ended.
            Handled = false;
        }
    }
    // A deletion may have closed the window by now. FormClose has then emptied the list's name, so
    // both steps are simply turned off.
    RefreshSteps();
}

std::int32_t TWEditorFm::DoShowModal()
{
    FormCreate();
    // Clears the result of an earlier showing; FormClose replaces mrNone with mrCancel, but leaves
    // a chosen result alone.
    ModalResult = mrNone;
    ShowModal(this);
    return ModalResult;
}

void TWEditorFm::Do_Close()
{
    close();
}

void TWEditorFm::showEvent(QShowEvent* Event)
{
    FormCreate();
    // A window of its own opens centred on the main window (on the screen without one).
    if (!FPlaced && isWindow()) {
        // Placed once only, so a window hidden and shown again stays where the user moved it.
        FPlaced = true;
        QRect area = screen() ? screen()->availableGeometry() : QRect();
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top != this && qobject_cast<QMainWindow*>(top) && top->isVisible())
                area = top->frameGeometry();
        // Subtracting the window's own centre gives its top left corner: 780 by 600 in an area of
        // 1920 by 1040 at the origin goes to (959 - 389, 519 - 299) = (570, 220).
        if (area.isValid())
            move(area.center() - rect().center());
    }
    QWidget::showEvent(Event);
}

bool TWEditorFm::FormCloseQuery()
{
    return EditState == esBrowse || Confirm("数据尚未保存，确定要关闭？");
}

void TWEditorFm::closeEvent(QCloseEvent* Event)
{
    // Once the window has been closed there is nothing left to ask, so a later close is accepted
    // without a question.
    if (!FClosed && !FormCloseQuery()) {
        Event->ignore();
        return;
    }
    if (!FClosed)
        FormClose();
    Event->accept();
}

void TWEditorFm::FormClose()
{
    // Set before Closed is emitted, so that a receiver which closes the window again does not
    // start this a second time.
    FClosed = true;
    ComboSQLQueue.clear();
    // The pointer is cleared before the owner frees the dataset. One that was supplied from
    // outside is only let go.
    MasterDataset = nullptr;
    FMaster.reset();
    // The cached datasets are TGlobal's.
    FunctionRow = PageRows = CheckInputRows = nullptr;
    ListDataset = nullptr;
    FListDatasetName.clear();
    if (ModalResult == mrNone)
        ModalResult = mrCancel;
    // Emitted last, when the result is settled and the datasets are released, so receivers must
    // not expect to read the record here.
    emit Closed();
}

// ---- helpers

void TWEditorFm::AddDictionaryComboboxItem(const std::string& SQL, QComboBox* Items)
{
    // The query is only queued; InitPageData runs it during FormCreate, so entries must be added
    // before that.
    ComboSQLQueue.emplace_back(SQL, Items);
}

void TWEditorFm::SaveMultiData(
    const std::string& Field1, const std::string& Field2, const std::string& Separator, const std::string& Text)
{
    // The cut is at the first separator: a-b-c with - gives a and b-c. With no separator in the
    // text, or an empty one, the whole text goes to Field1 and Field2 becomes empty.
    const std::size_t at = Separator.empty() ? std::string::npos : Text.find(Separator);
    MasterDataset->fieldByName(Field1).setAsString(Text.substr(0, at));
    MasterDataset->fieldByName(Field2).setAsString(at == std::string::npos ? "" : Text.substr(at + Separator.size()));
}

std::int32_t TWEditorFm::ExtStrToInt(const std::string& Text)
{
    const std::optional<std::int64_t> value = tarvix::text::tryParseInteger(Text);
    // Numbers outside 32 bits give 0 and are not wrapped: 3000000000 would otherwise turn into a
    // negative key.
    return value && *value >= std::numeric_limits<std::int32_t>::min()
            && *value <= std::numeric_limits<std::int32_t>::max()
        ? static_cast<std::int32_t>(*value)
        : 0;
}

TDateTime TWEditorFm::ExtStrToDateTime(const std::string& Text)
{
    // Unreadable text gives 0, which callers cannot tell from a real date with that value.
    return tarvix::text::tryParseDateTime(Text).value_or(0.0);
}

double TWEditorFm::ExtStrToFloat(const std::string& Text)
{
    // Blank counts as 0, but unlike the integer and date helpers other unreadable text throws, so
    // callers must be ready for that.
    if (tarvix::text::trimmed(Text).empty())
        return 0;
    if (std::optional<double> value = tarvix::text::tryParseFloat(Text))
        return *value;
    throw std::invalid_argument("'" + Text + "' is not a valid floating point value");
}

std::string TWEditorFm::GetUserDepartment() const
{
    return TGlobal::GetInstance()->Department;
}

void TWEditorFm::MenuItemOnClick(QAction* Item)
{
    if (!Item)
        return;
    Item->setCheckable(true);
    Item->setChecked(true);
    // The action may sit in several menus, and each of them gets it as the default. Check marks on
    // other entries are left as they are.
    for (QObject* owner : Item->associatedObjects())
        if (auto* menu = qobject_cast<QMenu*>(owner))
            menu->setDefaultAction(Item);
}
