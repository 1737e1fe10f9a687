/*
 * Shows a check tree of the dictionaries the user may edit beside a tab control with one page per
 * opened dictionary. FormCreate reads the list once; it fills the tree and is what a later open is
 * checked against. A tick runs through ItemChanged to OpenDictionary or CloseDictionary, while a
 * link calls OpenDictionary first and then sets the tick itself. The full caption ties the parts
 * together: it is kept in the row, in the tree leaf and as a property of the page.
 */
#include "plugins/dictionary/dictionaryeditorfm.h"

#include "platform/text/trim.h"
#include "plugins/dictionary/dicteditorframe.h"
#include "plugins/dictionary/dicteditorlogic.h"
#include "plugins/dictionary/dictmanclient.h"
#include "zaru/core/dialogs.h"
#include "zaru/core/formhost.h"
#include "zaru/core/global.h"
#include "zaru/core/interfaces/databaseinterface.h"
#include "zaru/core/remotewait.h"
#include "zaru/forms/common/applinkparams.h"
#include "zaru/forms/common/standardicons.h"

#include <QPointer>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Each dictionary node keeps its whole caption, by which its row and page are found.
constexpr int kCaptionRole = Qt::UserRole + 1;

} // namespace

TDictionaryEditorFm::TDictionaryEditorFm(QWidget* Parent)
    : QWidget(Parent)
{
    setObjectName("DictionaryEditorFm");
    setWindowTitle("字典编辑");
    ToolBar = new QToolBar(this);
    ToolBar->setObjectName("ToolBar");
    ToolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    BtnExit = ToolBar->addAction(StandardIcon(QStyle::SP_DialogCloseButton), "退出");
    BtnExit->setObjectName("BtnExit");

    Splitter = new QSplitter(Qt::Horizontal, this);
    CheckTreeDicts = new QTreeWidget(Splitter);
    CheckTreeDicts->setObjectName("CheckTreeDicts");
    CheckTreeDicts->setHeaderHidden(true);
    PageControl = new QTabWidget(Splitter);
    PageControl->setObjectName("PageControl");
    PageControl->setTabPosition(QTabWidget::South);
    Splitter->addWidget(CheckTreeDicts);
    Splitter->addWidget(PageControl);
    // Only the page area stretches, so widening the window leaves the tree at its width.
    Splitter->setStretchFactor(1, 1);
    Splitter->setSizes({200, 800});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar);
    layout->addWidget(Splitter, 1);

    connect(BtnExit, &QAction::triggered, this, [this] { CloseFormWindow(this); });
    // itemChanged also fires for changes made by code, which is why FormCreate and ApplinkInit
    // block the tree's signals while they set check states.
    connect(CheckTreeDicts, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int) { ItemChanged(item); });
}

TDictionaryEditorFm::~TDictionaryEditorFm() = default;

HRESULT TDictionaryEditorFm::QueryInterface(const TGUID& iid, void** obj) noexcept
{
    return QueryInterfaceOf<ICRMApplink>(this, iid, obj);
}

IConnection* TDictionaryEditorFm::Connection() const
{
    return DictConnection();
}

// The list is loaded on the first show, unless a link has loaded it before. An exception must not
// leave a Qt event handler, so it ends in a message and the window still appears.
void TDictionaryEditorFm::showEvent(QShowEvent* Event)
{
    try {
        FormCreate();
    } catch (const std::exception& e) {
        MessageDlg(e.what(), TMsgDlgType::mtError, mbOK);
    }
    QWidget::showEvent(Event);
}

bool TDictionaryEditorFm::event(QEvent* Event)
{
    // The phone kinds' list, say, adds rows to a table a page shows; a page being edited keeps
    // what is typed and reads again after its save. Not inside a call that waits: once it is over.
    if (Event->type() == QEvent::WindowActivate && FCreated)
        TRemoteWait::AfterWait(this, [this] {
            // Only pages in Browse mode are read again; a page in another mode is passed over, so
            // its unsaved input survives.
            for (int i = 0; i < PageControl->count(); ++i)
                if (auto* page = qobject_cast<TDictEditorFrame*>(PageControl->widget(i)))
                    if (page->Mode() == TFrameMode::Browse)
                        page->RefreshData();
        });
    return QWidget::event(Event);
}

void TDictionaryEditorFm::FormCreate()
{
    if (FCreated)
        return;
    // Set before the query, so later shows and links don't run the load a second time.
    FCreated = true;
    const TGlobal& user = *TGlobal::GetInstance();
    std::unique_ptr<TClientDataSet> rows(Connection()->NewClientDataSet(nullptr));
    Connection()->RefreshQuery(rows.get(), DictionaryVisibilitySQL(user.UserName, user.Group));
    std::vector<std::string> captions;
    for (rows->first(); !rows->eof(); rows->next()) {
        FRows.push_back(
            {rows->fieldByName("vDictTableName").asString(), rows->fieldByName("vDictTableCaption").asString()});
        // Captions are collected apart because the grouping works on captions alone; RowOf leads
        // from a caption back to its table name.
        captions.push_back(FRows.back().Caption);
    }
    // The leaves are already in the tree when their check state is set, so without the blocker
    // each one would run ItemChanged and ask to close a page that was never opened.
    const QSignalBlocker quiet(CheckTreeDicts);
    for (const TDictTreeGroup& group : GroupDictionaries(captions)) {
        auto* node = new QTreeWidgetItem(
            CheckTreeDicts, {QString::fromStdString(group.Group.empty() ? "未分组" : group.Group)});
        for (const TDictTreeItem& item : group.Items) {
            auto* leaf = new QTreeWidgetItem(node, {QString::fromStdString(item.Name)});
            leaf->setData(0, kCaptionRole, QString::fromStdString(item.Caption));
            leaf->setFlags(leaf->flags() | Qt::ItemIsUserCheckable);
            leaf->setCheckState(0, Qt::Unchecked);
        }
        node->setExpanded(true);
    }
}

// Answers the first row with exactly this caption, or null. The pointer leads into FRows and stays
// valid because FRows grows only in FormCreate, which fills it once.
const TDictionaryEditorFm::TDictRow* TDictionaryEditorFm::RowOf(const std::string& Caption) const
{
    for (const TDictRow& row : FRows)
        if (row.Caption == Caption)
            return &row;
    return nullptr;
}

void TDictionaryEditorFm::ItemChanged(QTreeWidgetItem* Item)
{
    // Group nodes have no parent and stand for no dictionary, so their changes are ignored.
    if (!Item->parent())
        return;
    const std::string caption = Item->data(0, kCaptionRole).toString().toStdString();
    if (Item->checkState(0) == Qt::Checked)
        OpenDictionary(caption);
    else
        CloseDictionary(caption);
}

// Compares the stored full caption, not the tab text: the tab shows the name alone, and "A\x" and
// "B\x" would look the same there.
TDictEditorFrame* TDictionaryEditorFm::PageOf(const std::string& Caption) const
{
    for (int i = 0; i < PageControl->count(); ++i)
        if (PageControl->widget(i)->property("DictCaption").toString().toStdString() == Caption)
            return qobject_cast<TDictEditorFrame*>(PageControl->widget(i));
    return nullptr;
}

void TDictionaryEditorFm::OpenDictionary(const std::string& Caption)
{
    const TDictRow* row = RowOf(Caption);
    // An unknown caption opens nothing, and a dictionary that has its page already gets no second
    // one.
    if (!row || PageOf(Caption))
        return;
    auto* frame = new TDictEditorFrame(Connection(), PageControl);
    // PageOf finds the page by this property, so it has to be set before anything looks the page
    // up, including the CloseDictionary call below when the table fails to open.
    frame->setProperty("DictCaption", QString::fromStdString(Caption));
    PageControl->setCurrentIndex(PageControl->addTab(frame, QString::fromStdString(DictionaryName(Caption))));
    try {
        frame->OpenTable(row->TableName);
    } catch (const std::exception& e) {
        MessageDlg(e.what(), TMsgDlgType::mtError, mbOK);
        CloseDictionary(Caption);
    }
}

void TDictionaryEditorFm::CloseDictionary(const std::string& Caption)
{
    // A guarded pointer, because the page may be destroyed before the queued call runs. Two close
    // requests for one page are harmless too: the second finds the pointer null.
    QPointer<TDictEditorFrame> page = PageOf(Caption);
    if (!page)
        return;
    // The page may be the one whose event is running: it goes once that is handled.
    QMetaObject::invokeMethod(
        this,
        [this, page] {
            if (!page)
                return;
            // removeTab only takes the page out of the tab control and doesn't delete it, hence
            // the delete that follows.
            PageControl->removeTab(PageControl->indexOf(page));
            delete page.data();
            if (PageControl->count() > 0)
                PageControl->setCurrentIndex(PageControl->count() - 1);
        },
        Qt::QueuedConnection);
}

void TDictionaryEditorFm::ApplinkInit(TObject*, const char* Params, bool&)
{
    // A link may arrive before the window was ever shown; without the rows RowOf would refuse
    // every caption.
    FormCreate();
    const std::string caption(tarvix::text::trimmed(TAppLinkParams(Params ? Params : "").Value("DictTable")));
    // Only a full caption with a backslash that is in the user's own list goes on, so a link can't
    // open a dictionary the tree doesn't offer.
    if (caption.empty() || caption.find('\\') == std::string::npos || !RowOf(caption))
        return;
    OpenDictionary(caption);
    // The page has been dealt with above, so the tick is set without passing through ItemChanged
    // again.
    const QSignalBlocker quiet(CheckTreeDicts);
    const QString name = QString::fromStdString(DictionaryName(caption));
    // The search goes by the displayed name and has to descend into the groups. Several groups may
    // hold the same name, so the full caption decides which leaf is ticked.
    for (QTreeWidgetItem* item : CheckTreeDicts->findItems(name, Qt::MatchExactly | Qt::MatchRecursive)) {
        item->setSelected(true);
        if (item->data(0, kCaptionRole).toString().toStdString() == caption)
            item->setCheckState(0, Qt::Checked);
    }
}
