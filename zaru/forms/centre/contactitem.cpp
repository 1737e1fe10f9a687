/*
 * Turns one configuration section into a tab with a grid, buttons and links. Register reads the
 * section first, since Execute finds or makes the tab by the section name and builds one button
 * per registered action. Loading then fills the placeholders of the statement from the user, the
 * published master row and the parameters, and queries the frame's datasets; a button or a
 * double-click fills a link template from those same sources plus the current grid rows. FParams
 * is the state shared by all of this, and the list at the end owns the items, so removing one also
 * removes its tab.
 */
#include "zaru/forms/centre/contactitem.h"

#include "platform/dataset/clientdataset.h"
#include "platform/text/inifile.h"
#include "platform/text/sqlquote.h"
#include "platform/text/stringlist.h"
#include "platform/text/textcompare.h"
#include "zaru/controls/dbgrid/kvbdbgrid.h"
#include "zaru/core/expr/exprtext.h"
#include "zaru/core/global.h"
#include "zaru/core/interfaces/databaseinterface.h"
#include "zaru/core/interfaces/servicesinterface.h"
#include "zaru/forms/centre/centresettings.h"
#include "zaru/forms/centre/dockabledbgridframe.h"
#include "zaru/forms/centre/placeholders.h"
#include "zaru/forms/common/applinkparams.h"

#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Key is matched against the section's keys, Name becomes the action's name, and Position serves
// both as insertion index and as Order.
struct TStandardAction {
    const char* Key;
    const char* Name;
    const char* Caption;
    std::int32_t ImageIndex;
    std::int32_t Position;
    bool NeedData;
};

const TStandardAction kStandardActions[] = {
    {"InsertAction", "Insert", "新增", 1, 0, false},
    {"EditAction", "Edit", "修改", 2, 1, true},
    {"DeleteAction", "Delete", "删除", 3, 2, true},
    {"ListAction", "List", "列表", 4, 3, false},
    {"ReportAction", "Report", "报表", 5, 4, false},
};

// Upper case, because Register searches for it in the upper-cased key.
const std::string kCustomMark = ".ACTION.NAME";

// Captions are compared exactly and the first match wins, so a page with the same caption counts
// as the item's tab whoever made it.
int tabOf(QTabWidget* PageControl, const std::string& Caption)
{
    const QString caption = QString::fromStdString(Caption);
    for (int i = 0; i < PageControl->count(); ++i)
        if (PageControl->tabText(i) == caption)
            return i;
    return -1;
}

// Shared by all items and only ever counted up, so each frame gets its own object name: FRM1, FRM2
// and so on.
int frameCounter = 0;

} // namespace

TContactItem::TContactItem(IServicesInterface* Services, IConnection* Connection)
    : FServices(Services)
    , FConnection(Connection)
{ }

TContactItem::~TContactItem()
{
    // Deleting the sheet also deletes its child frame, whose handlers hold a pointer to this item.
    // The QPointer is null when the tab control has already destroyed the sheet, and the delete
    // then does nothing.
    delete FTabSheet.data();
}

void TContactItem::Register(
    const tarvix::text::IniFile& Ini, const std::string& MainIniName_, const std::string& Section)
{
    for (const std::string& key : Ini.readSection(Section)) {
        const auto standard = std::find_if(std::begin(kStandardActions), std::end(kStandardActions),
            [&](const TStandardAction& a) { return tarvix::text::sameText(a.Key, key); });
        if (standard != std::end(kStandardActions)) {
            // CreateAction does nothing for a name already there, and the lookup after it finds
            // the old or the new action, so registering again updates an action in place.
            CreateAction(standard->Position, standard->Name);
            TContactItemAction* action = ActionByName(standard->Name);
            action->AppLink = Ini.readString(Section, key, "");
            action->Caption = standard->Caption;
            action->ImageIndex = standard->ImageIndex;
            action->Order = standard->Position;
            // The flag is only raised here; an action that already had it keeps it.
            if (standard->NeedData)
                action->NeedData = true;
            continue;
        }
        const std::string upper = exprtext::UpperCase(key);
        const std::size_t mark = upper.find(kCustomMark);
        if (mark == std::string::npos)
            continue;
        // The mark is cut out of the key: "Print.Action.Name" has it at 5 and gives the name
        // "PRINT". The key only announces the button and its own value is not read; the settings
        // come from the sibling keys built on that name.
        const std::string name = upper.substr(0, mark) + upper.substr(mark + kCustomMark.size());
        CreateAction(Ini.readInteger(Section, name + ".Action.Order", 0), name);
        TContactItemAction* action = ActionByName(name);
        action->AppLink = Ini.readString(Section, name + ".Action.Applink", "");
        action->Caption = Ini.readString(Section, name + ".Action.Caption", "");
        action->ImageIndex = Ini.readInteger(Section, name + ".Action.ImageIndex", 0);
        action->Order = Ini.readInteger(Section, name + ".Action.Order", 100);
        action->NeedData = Ini.readBool(Section, name + ".Action.NeedData", false);
    }

    MainIniName = MainIniName_;
    FSectionName = Section;
    GridAction = Ini.readString(Section, "GridAction", "");
    KeyField = Ini.readString(Section, "KeyField", "");
    DetailKeyField = Ini.readString(Section, "DetailKeyField", "");
    Command = Ini.readString(Section, "Command", "");
    CommandDetail = Ini.readString(Section, "CommandDetail", "");
    Kinds = Ini.readString(Section, "Kinds", "");
    // The user code is asked for only when the statement uses it, and is put in once here, so
    // later loads start from the finished text.
    if (Command.find("[%UserName%]") != std::string::npos) {
        QString userCode;
        GuardedCheck(FServices->GetSystemVariable("UserCode", userCode));
        Command = ReplacePlaceholder(Command, "%UserName%", userCode.toStdString());
    }
    // Registering an item again also reactivates one that was switched off.
    FActive = true;
}

bool TContactItem::CreateAction(std::int32_t Position, const std::string& Name)
{
    if (ActionByName(Name))
        return false;
    auto action = std::make_unique<TContactItemAction>();
    // Stored in upper case, which also shapes the button's object name: "Insert" gives
    // BUTTON_INSERT.
    action->Name = exprtext::UpperCase(Name);
    // A negative position is raised to 0 before the cast, which would otherwise make it huge and
    // put the action last. With two actions present, position 5 becomes 2 and -1 becomes 0. The
    // result depends on key order: Delete (2), Insert (0), Edit (1) ends as Insert, Edit, Delete.
    const std::size_t at = std::min(FActions.size(), static_cast<std::size_t>(std::max(Position, 0)));
    FActions.insert(FActions.begin() + static_cast<std::ptrdiff_t>(at), std::move(action));
    return true;
}

// The list keeps ownership; the pointer stays valid while further actions are inserted, because
// only the owning pointers move.
TContactItemAction* TContactItem::ActionByName(const std::string& Name)
{
    for (const auto& action : FActions)
        if (tarvix::text::sameText(action->Name, Name))
            return action.get();
    return nullptr;
}

bool TContactItem::KindsAllow(const std::string& Kinds, const std::string& ReceiptType)
{
    if (Kinds.empty())
        return true;
    const std::string kinds = exprtext::UpperCase(Kinds);
    tarvix::text::StringList lines;
    lines.setText(ReceiptType);
    for (std::size_t i = 0; i < lines.count(); ++i) {
        const std::string line = exprtext::UpperCase(lines[static_cast<int>(i)]);
        // A blank line is skipped because an empty text is found in every string and would allow
        // any kind. The match is by substring, so the line "ord" is accepted by the kinds
        // "SALE,ORDER". A receipt type without text is refused once kinds are set.
        if (!line.empty() && kinds.find(line) != std::string::npos)
            return true;
    }
    return false;
}

// ---- the tab

void TContactItem::Execute(QTabWidget* PageControl)
{
    const int index = tabOf(PageControl, FSectionName);
    if (!FActive) {
        if (index >= 0)
            PageControl->setTabVisible(index, false);
        return;
    }
    // An existing tab is made visible again but not selected, and its buttons are not rebuilt.
    if (index >= 0) {
        PageControl->setTabVisible(index, true);
        return;
    }

    FPageControl = PageControl;
    auto* sheet = new QWidget(PageControl);
    sheet->setObjectName(QString::fromStdString(FSectionName));
    FTabSheet = sheet;
    FFrame = new TDockableDBGridFrame(sheet);
    FFrame->setObjectName(QString("FRM%1").arg(++frameCounter));
    FFrame->KeyField = KeyField;
    // The connection is handed over here, and PrepareDatasetDetail below needs it, so this call
    // comes first.
    FFrame->PrepareDataset(FServices, FConnection);
    FFrame->DBGrid->SetFormatFileName(QString::fromStdString(FSectionName));
    if (!CommandDetail.empty()) {
        FFrame->PrepareDatasetDetail();
        FFrame->GridDetail->SetFormatFileName(QString::fromStdString(FSectionName + "Detail"));
        FFrame->DetailCommand = CommandDetail;
        const int width = TCentreSettings::DetailWidth(
            TCentreSettings::File(), MainIniName, FSectionName, PageControl->width() / 2);
        // Leaves the main grid at least one pixel. A control 1000 wide with a detail width of 400
        // is split 600 and 400; with a detail width of 1200 the total becomes 1201 and the split 1
        // and 1200.
        const int total = std::max(PageControl->width(), width + 1);
        FFrame->Splitter1->setSizes({total - width, width});
    }
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FFrame);
    for (const auto& action : FActions)
        FFrame->CreateButton(*action, [this](QToolButton* button) { EditProc(button); });
    // The frame is the connection's context, so the handler goes away with the frame. It reads
    // FParams when pressed, not the value of this moment.
    QObject::connect(FFrame->ToolButtonRefresh, &QAction::triggered, FFrame, [this] { RefreshDataNoCheck(FParams); });
    FFrame->DBGrid->OnDblClick = [this](QObject*) { GridDBClickProc(); };
    PageControl->setCurrentIndex(PageControl->addTab(sheet, QString::fromStdString(FSectionName)));
}

bool TContactItem::TabShown() const
{
    if (!FTabSheet || !FPageControl)
        return false;
    // Looked up afresh each time, as the index changes when other tabs are added or removed.
    const int index = FPageControl->indexOf(FTabSheet.data());
    return index >= 0 && FPageControl->isTabVisible(index) && FPageControl->currentIndex() == index;
}

// ---- loading

void TContactItem::RefreshData(const std::string& Params)
{
    // Parameters that arrive while the tab is not shown are not kept, so the same text still
    // queries once the tab is up. After UpdateParam with that text this call does nothing;
    // UpdateViews loads it then.
    if (Params == FParams || !TabShown())
        return;
    FParams = Params;
    RefreshDataNoCheck(Params);
}

void TContactItem::RefreshDataNoCheck(const std::string& Params)
{
    if (!FFrame)
        return;
    // The main grid loads first, because the detail statement takes its key from the main grid's
    // current row.
    FConnection->RefreshQuery(FFrame->MainDataset(), ReplaceParams(Command, Params));
    // Also gives the frame the new parameters, which it uses again whenever the main row changes.
    FFrame->UpdateDetail(Params);
}

void TContactItem::UpdateViews()
{
    if (!FParams.empty())
        RefreshDataNoCheck(FParams);
}

bool TContactItem::GetMainDataset()
{
    // Looked up again on each call, since the dataset may have been closed or emptied since the
    // last one.
    FMainDataset = MainDatasetOf(FParams);
    return FMainDataset != nullptr;
}

TDataSet* TContactItem::MainDatasetOf(const std::string& Params) const
{
    // "MainDataset=Customers;Id=7" gives the name Customers; without that entry there is no master
    // row.
    const std::string name = TAppLinkParams(Params, ';').Value("MainDataset");
    if (name.empty())
        return nullptr;
    TDataSet* dataset = nullptr;
    GuardedCheck(FServices->GetDataset(QString::fromStdString(name), dataset));
    return dataset && dataset->active() && !dataset->isEmpty() ? dataset : nullptr;
}

std::string TContactItem::ReplaceParams(const std::string& Text, const std::string& Params)
{
    TGlobal* global = TGlobal::GetInstance();
    // The user's code and roles go in without added quotes, unlike the values below.
    std::string sql = ReplacePlaceholder(Text, "%用户代码%", global->UserName);
    sql = ReplacePlaceholder(sql, "%用户角色%", global->Group);
    const TAppLinkParams params(Params, ';');
    // Master fields come before the parameters, so a name found in both takes the row's value:
    // with Id 12 in the row and Id=7 in the parameters, 12 goes in.
    if (TDataSet* master = MainDatasetOf(Params))
        for (std::size_t i = 0; i < master->fieldCount(); ++i) {
            const tarvix::dataset::Field& field = master->field(i);
            sql = ReplacePlaceholder(sql, field.fieldName(), tarvix::text::quoted(field.asString()));
        }
    for (const auto& [name, value] : params.Items())
        sql = ReplacePlaceholder(sql, name, tarvix::text::quoted(value));
    return sql;
}

std::string TContactItem::CurrentText(TDataSet* DataSet, const std::string& Column)
{
    if (!DataSet || !DataSet->active() || DataSet->isEmpty())
        return {};
    const tarvix::dataset::Field* field = DataSet->findField(Column);
    return field ? field->asString() : std::string();
}

std::string TContactItem::GetAppLink(const std::string& Template)
{
    // Without a current row the key is filled with empty text, so a link for a new record works on
    // an empty grid.
    std::string link = ReplacePlaceholderNoCase(
        Template, "KeyField", CurrentText(FFrame ? FFrame->MainDataset() : nullptr, KeyField));
    // When the detail lacks the column, the placeholder is left for the master fields and
    // parameters below.
    if (FFrame && FFrame->DetailDataset() && FFrame->DetailDataset()->findField(DetailKeyField))
        link = ReplacePlaceholderNoCase(link, "DetailKeyField", CurrentText(FFrame->DetailDataset(), DetailKeyField));
    const TAppLinkParams params(FParams, ';');
    if (GetMainDataset())
        for (std::size_t i = 0; i < FMainDataset->fieldCount(); ++i) {
            const tarvix::dataset::Field& field = FMainDataset->field(i);
            link = ReplacePlaceholder(link, field.fieldName(), field.asString());
        }
    for (const auto& [name, value] : params.Items())
        link = ReplacePlaceholder(link, name, value);
    return link;
}

// ---- buttons and grid

void TContactItem::EditProc(QToolButton* Button)
{
    TContactItemAction* action = nullptr;
    // The button is tied to its action by the object name CreateButton gave it.
    for (const auto& a : FActions)
        if (tarvix::text::sameText("BUTTON_" + a->Name, Button->objectName().toStdString()))
            action = a.get();
    if (!action || action->AppLink.empty())
        return;
    TDataSet* data = FFrame ? FFrame->MainDataset() : nullptr;
    if (action->NeedData && (!data || !data->active() || data->isEmpty()))
        return;
    FServices->WGC_Navigate(nullptr, GetAppLink(action->AppLink));
    RefreshDataNoCheck(FParams);
}

void TContactItem::GridDBClickProc()
{
    TDataSet* data = FFrame ? FFrame->MainDataset() : nullptr;
    if (!data || !data->active() || data->isEmpty())
        return;
    // An item without a grid action yields an empty link, and the double-click does nothing.
    const std::string link = GetAppLink(GridAction);
    if (link.empty())
        return;
    FServices->WGC_Navigate(nullptr, link);
    // A link containing this text, in exactly this case, leaves the grid as it was loaded and
    // keeps its current row.
    if (link.find("DocumentFTP") == std::string::npos)
        RefreshDataNoCheck(FParams);
}

// ---- the list

TContactItems::TContactItems(IServicesInterface* Services, IConnection* Connection)
    : FServices(Services)
    , FConnection(Connection)
{ }

TContactItem* TContactItems::RegisterItem(
    const tarvix::text::IniFile& Ini, const std::string& MainIniName, const std::string& Section)
{
    // A known section is read into its existing item, which keeps its tab and parameters.
    TContactItem* item = GetItem(Section);
    if (!item) {
        // The item has no name until Register runs, so GetItem cannot find it before then.
        FItems.push_back(std::make_unique<TContactItem>(FServices, FConnection));
        item = FItems.back().get();
    }
    item->Register(Ini, MainIniName, Section);
    return item;
}

void TContactItems::UnRegisterItem(const std::string& Section)
{
    const int index = IndexOf(Section);
    // Destroys the item with its tab; pointers to it become invalid and the indexes after it drop
    // by one.
    if (index >= 0)
        FItems.erase(FItems.begin() + index);
}

TContactItem* TContactItems::GetItem(const std::string& Section) const
{
    const int index = IndexOf(Section);
    return index >= 0 ? FItems[static_cast<std::size_t>(index)].get() : nullptr;
}

TContactItem* TContactItems::GetItems(int Index) const
{
    return Index >= 0 && Index < Count() ? FItems[static_cast<std::size_t>(Index)].get() : nullptr;
}

int TContactItems::IndexOf(const std::string& Section) const
{
    for (std::size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i]->ContactName() == Section)
            return static_cast<int>(i);
    return -1;
}
