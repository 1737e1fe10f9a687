#include "plugins/guide/guidetabform.h"

#include "platform/dataset/clientdataset.h"
#include "platform/text/pathresolver.h"
#include "plugins/guide/guideclient.h"
#include "plugins/guide/myselector.h"
#include "plugins/guide/mytaskitem.h"
#include "zaru/controls/images/formimages.h"
#include "zaru/core/dialogs.h"
#include "zaru/core/global.h"
#include "zaru/core/remotewait.h"

#include <QDesktopServices>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>

#include <filesystem>

namespace {

// These three names are relative to the installation root and are resolved by LocalFile.
constexpr const char* GuidePage = "wwwroot\\guide.html";
constexpr const char* HelpPage = "help\\index.html";
constexpr const char* NoticeIcon = "Ico\\Item.ico";
const QColor CaptionColor(0, 51, 153);
// The item data slot where FillNoticeList leaves a notice's link and HTMLItemClick finds it.
constexpr int NoticeUrlRole = Qt::UserRole;

// The tiles' pictures: the shared pictures at 48 pixels, in the shared order.
const TImageList& ImageList48()
{
    // Filled on the first call and then used by every window. Pictures added to the shared list
    // after that do not appear here.
    static const TImageList images = [] {
        TImageList list(48, 48);
        const TImageList* shared = GetImages24();
        for (int i = 0; i < shared->Count(); ++i)
            list.Add(shared->GetBitmap(i));
        return list;
    }();
    return images;
}

QFont CaptionFont(int PixelSize)
{
    QFont font;
    font.setFamilies({"宋体", "SimSun"});
    font.setPixelSize(PixelSize);
    return font;
}

QLabel* CaptionLabel(QWidget* Parent, int PixelSize)
{
    auto* label = new QLabel(Parent);
    label->setFont(CaptionFont(PixelSize));
    label->setStyleSheet(QString("color: %1;").arg(CaptionColor.name()));
    return label;
}

// A local file below the installation root; empty when the name leaves it or nothing is there.
QString LocalFile(const char* Name)
{
    // Looking at the file can throw as well as resolving its name. Either way the result is an
    // empty name, which the callers take as nothing to show.
    try {
        const std::filesystem::path file = tarvix::text::PathResolver(sParDir).resolve(Name);
        if (std::filesystem::is_regular_file(file))
            return QString::fromStdString(file.string());
    } catch (const std::exception&) { }
    return {};
}

// Other kinds of link, and any link while there are no services, are dropped without a message.
void Navigate(QObject* Sender, const std::string& Link)
{
    if (!GuideModel::IsAppLink(Link))
        return;
    if (IServicesInterface* services = GetPlugInServices())
        services->WGC_Navigate(Sender, Link);
}

void ShowError(const std::exception& Error)
{
    MessageBoxDlg(Error.what(), "错误提示", TMsgDlgType::mtError, mbOK);
}

// Raises a flag of a window for a scope and lowers it however the scope is left, by a throw too,
// so a failure cannot keep it up for good; a window gone meanwhile is left alone.
class RaisedFlag {
public:
    RaisedFlag(QObject* Owner, bool& Flag)
        : FOwner(Owner)
        , FFlag(Flag)
    {
        // The flag is raised whatever it was before, so callers must test it first; a nested guard
        // would lower it too early.
        FFlag = true;
    }
    ~RaisedFlag()
    {
        // The flag is a member of the owner. Once the owner is destroyed the QPointer is null, and
        // the dangling reference is not written to.
        if (FOwner)
            FFlag = false;
    }
    // A copy would lower the flag at the end of its own life, while the first guard still needs it
    // up.
    RaisedFlag(const RaisedFlag&) = delete;
    RaisedFlag& operator=(const RaisedFlag&) = delete;

private:
    QPointer<QObject> FOwner;
    bool& FFlag;
};

} // namespace

TGuideTabFm::TGuideTabFm(QWidget* Parent)
    : QWidget(Parent)
{
    setWindowTitle("导航");
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
    // Closing frees the window with its pages and the Guide.ini it read.
    setAttribute(Qt::WA_DeleteOnClose);

    CaptionPanel = new QWidget(this);
    CaptionPanel->setFixedHeight(44);
    LabelGuideCaption = CaptionLabel(CaptionPanel, 16);
    LabelGuideCaption->move(16, 13);
    ActLabelHelp = new QLabel("<a href=\"help\">Tarvix 帮助中心</a>", CaptionPanel);
    QFont helpFont = ActLabelHelp->font();
    helpFont.setPixelSize(13);
    helpFont.setUnderline(true);
    ActLabelHelp->setFont(helpFont);
    ActLabelHelp->setCursor(Qt::PointingHandCursor);
    ActLabelHelp->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    connect(ActLabelHelp, &QLabel::linkActivated, this, [this] { ActLabelHelpClick(); });
    // The caption panel has no layout, so its resize events are watched to put the help link back
    // at the right edge.
    CaptionPanel->installEventFilter(this);

    LeftPanel = new QWidget(this);
    LeftPanel->setFixedWidth(200);
    FSelectorLayout = new QVBoxLayout(LeftPanel);
    FSelectorLayout->setContentsMargins(6, 6, 6, 6);
    FSelectorLayout->setSpacing(2);
    // The stretch stays the last entry and pushes the selectors to the top; BuildPages inserts in
    // front of it.
    FSelectorLayout->addStretch();

    Splitter = new QSplitter(Qt::Horizontal, this);
    auto* pages = new QWidget(Splitter);
    auto* pagesLayout = new QVBoxLayout(pages);
    pagesLayout->setContentsMargins(0, 0, 0, 0);
    pagesLayout->setSpacing(0);
    PageControlMain = new QStackedWidget(pages);
    Browser = new QTextBrowser(pages);
    Browser->setFixedHeight(100);
    // The browser must not load a clicked link itself. anchorClicked is still emitted and leads to
    // Navigate.
    Browser->setOpenLinks(false);
    connect(Browser, &QTextBrowser::anchorClicked, this,
        [this](const QUrl& Link) { Navigate(this, Link.toString().toStdString()); });
    pagesLayout->addWidget(PageControlMain, 1);
    pagesLayout->addWidget(Browser);
    auto* notices = new QSplitter(Qt::Vertical, Splitter);
    PolyList1 = new QListWidget(notices);
    PolyList2 = new QListWidget(notices);
    for (QListWidget* list : {PolyList1, PolyList2})
        connect(list, &QListWidget::itemClicked, this, [this](QListWidgetItem* Item) { HTMLItemClick(Item); });
    // Extra width is shared out 77 to 23, the same proportion as the starting sizes of 770 and
    // 230.
    Splitter->setStretchFactor(0, 77);
    Splitter->setStretchFactor(1, 23);
    Splitter->setSizes({770, 230});

    InforBar = new QWidget(this);
    InforBar->setFixedHeight(53);
    LabelPageDes = CaptionLabel(InforBar, 16);
    auto* barLayout = new QHBoxLayout(InforBar);
    barLayout->setContentsMargins(16, 0, 16, 0);
    barLayout->addWidget(LabelPageDes);

    auto* middle = new QHBoxLayout;
    middle->setSpacing(0);
    middle->addWidget(LeftPanel);
    middle->addWidget(Splitter, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(CaptionPanel);
    layout->addLayout(middle, 1);
    layout->addWidget(InforBar);

    const std::pair<QObject*, const char*> names[]
        = {{CaptionPanel, "CaptionPanel"}, {LabelGuideCaption, "LabelGuideCaption"}, {ActLabelHelp, "ActLabelHelp"},
            {LeftPanel, "LeftPanel"}, {PageControlMain, "PageControlMain"}, {Browser, "Browser"},
            {PolyList1, "PolyList1"}, {PolyList2, "PolyList2"}, {InforBar, "InforBar"}, {LabelPageDes, "LabelPageDes"}};
    for (const auto& [part, name] : names)
        part->setObjectName(name);

    TimerNotice = new QTimer(this);
    // One tick a minute, counted from construction. A tick before the guide is loaded finds no
    // model, and RefreshNotices returns at once.
    TimerNotice->setInterval(60000);
    connect(TimerNotice, &QTimer::timeout, this, [this] { TimerNoticeTimer(); });
    TimerNotice->start();
}

TGuideTabFm::~TGuideTabFm() = default;

HRESULT TGuideTabFm::QueryInterface(const TGUID& iid, void** obj) noexcept
{
    return QueryInterfaceOf<ICRMApplink>(this, iid, obj);
}

void TGuideTabFm::ApplinkInit(TObject*, const char*, bool&)
{
    // The registry drops what an opening raises, so the window tells the user itself.
    try {
        // A later call on a loaded window keeps its pages and only renews the guide page and
        // notices. If reading the model throws, FLoaded stays false, so the next call tries again.
        if (!FLoaded)
            LoadGuide();
        ShowGuidePage();
        RefreshNotices();
    } catch (const std::exception& error) {
        ShowError(error);
    }
}

void TGuideTabFm::LoadGuide()
{
    TGlobal& global = *TGlobal::GetInstance();
    const tarvix::text::IniFile* ini = global.GetMemini("Guide.ini");
    IServicesInterface* services = GetPlugInServices();
    // Without services no right is granted, and every tile that names a function comes out
    // disabled.
    const auto hasRight = [services](const std::string& FunctionName) {
        return services && services->CheckFunctionName(FunctionName.c_str());
    };
    // Read whole before anything is shown: a bad index leaves the window as it was.
    FModel
        = std::make_unique<GuideModel>(*ini, TGuideUser {global.UserName, global.Group, global.Department}, hasRight);
    // Set before the pages are built: should the building fail halfway, the next call does not add
    // a second set of selectors and sheets.
    FLoaded = true;
    LabelGuideCaption->setText(QString::fromStdString(FModel->Caption()));
    LabelGuideCaption->adjustSize();
    BuildPages();
    const int start = FModel->StartPage();
    // Without pages there is no selector to press and the index would be out of range.
    if (start < 0)
        return;
    TMySelector* selector = FSelectors[static_cast<std::size_t>(start)];
    // setChecked does not emit clicked, so the page change is called for directly.
    selector->setChecked(true);
    SelectorClick(selector);
}

void TGuideTabFm::BuildPages()
{
    // Hidden pages get a selector and a sheet too. Skipping them would shift the indexes that
    // StartPage and SelectorClick rely on.
    for (const TGuidePage& page : FModel->Pages()) {
        auto* selector = new TMySelector(LeftPanel);
        selector->setIcon(GetImages24()->GetIcon(page.ImageIndex));
        selector->setText(QString::fromStdString(page.Name));
        selector->Description = QString::fromStdString(page.Description);
        selector->Department = QString::fromStdString(page.Department);
        selector->Group = QString::fromStdString(page.Group);
        // Only the selector is hidden; the sheet can still be shown when StartPage falls back to a
        // hidden page.
        selector->setVisible(page.Visible);
        connect(selector, &QToolButton::clicked, this, [this, selector] { SelectorClick(selector); });
        // The last position belongs to the stretch. For the first page count() is 1 and the
        // selector goes in at 0, for the second at 1.
        FSelectorLayout->insertWidget(FSelectorLayout->count() - 1, selector);
        FSelectors.push_back(selector);

        auto* sheet = new QWidget;
        sheet->setObjectName(QString::fromStdString(page.Name));
        auto* sheetLayout = new QVBoxLayout(sheet);
        sheetLayout->setContentsMargins(0, 0, 0, 0);
        sheetLayout->setSpacing(0);
        auto* heading = new QWidget(sheet);
        heading->setFixedHeight(50);
        QLabel* caption = CaptionLabel(heading, 16);
        QFont font = caption->font();
        // The point size replaces the pixel size that CaptionLabel set.
        font.setPointSize(12);
        caption->setFont(font);
        caption->setText(QString::fromStdString(page.Caption));
        caption->move(30, 15);
        // The heading has no layout, so the label must take the size of its text by itself.
        caption->adjustSize();
        auto* scroll = new QScrollArea(sheet);
        scroll->setFrameShape(QFrame::NoFrame);
        // The tile area grows with the view, but not below the minimum size BuildTaskItems gives
        // it; below that the scroll bars appear.
        scroll->setWidgetResizable(true);
        auto* tiles = new QWidget;
        tiles->setObjectName(QString::fromStdString(page.Name));
        BuildTaskItems(tiles, page);
        scroll->setWidget(tiles);
        sheetLayout->addWidget(heading);
        sheetLayout->addWidget(scroll, 1);
        PageControlMain->addWidget(sheet);
        // This list holds the inner tile areas, while the stacked widget holds the sheets around
        // them.
        FSheets.push_back(tiles);
    }
}

void TGuideTabFm::BuildTaskItems(QWidget* Sheet, const TGuidePage& Page)
{
    QRect bounds;
    for (const TGuideTile& tile : Page.Tiles) {
        auto* item = new TMyTaskItem(Sheet);
        item->FunctionName = QString::fromStdString(tile.FunctionName);
        // Qt sends no mouse clicks to a disabled widget, so a tile the user has no right to does
        // not navigate.
        item->setEnabled(tile.Enabled);
        item->SetImage(ImageList48().GetBitmap(tile.ImageIndex));
        item->SetCaption(QString::fromStdString(tile.Caption));
        item->SetDescription(QString::fromStdString(tile.Description));
        item->move(tile.Left, tile.Top);
        item->URL = QString::fromStdString(tile.URL);
        connect(item, &TMyTaskItem::clicked, this, [this, item] { TaskItemClick(item); });
        // Taken after the move, so the rectangle holds the final place. A tile 200 wide at Left 20
        // ends at 219, which makes the minimum width 229. Without tiles the null rectangle ends at
        // -1 and the minimum is 9 by 9.
        bounds |= item->geometry();
    }
    // Tiles keep their places; a page larger than the window scrolls.
    Sheet->setMinimumSize(bounds.right() + 10, bounds.bottom() + 10);
}

void TGuideTabFm::SelectorClick(TMySelector* Selector)
{
    LabelPageDes->setText(Selector->Description);
    // BuildPages adds selector and sheet in the same step, so i fits both. The match is by text:
    // if two pages had the same name, the first would be shown.
    for (std::size_t i = 0; i < FSelectors.size(); ++i)
        if (FSelectors[i]->text() == Selector->text()) {
            FSelectors[i]->setChecked(true);
            PageControlMain->setCurrentIndex(static_cast<int>(i));
            return;
        }
}

void TGuideTabFm::TaskItemClick(TMyTaskItem* Tile)
{
    Navigate(this, Tile->URL.toStdString());
}

void TGuideTabFm::HTMLItemClick(QListWidgetItem* Item)
{
    // The heading row carries no link; its data reads as an empty string, which Navigate drops.
    Navigate(this, Item->data(NoticeUrlRole).toString().toStdString());
}

void TGuideTabFm::RefreshNotices()
{
    // A tick may come while a remote call of the last refresh waits.
    if (!FModel || FRefreshing)
        return;
    // Raised only after the test above, and lowered again when a query throws; otherwise one
    // failure would end all later refreshes.
    const RaisedFlag refreshing(this, FRefreshing);
    // If this list fails, the exception skips the second one, which keeps its old rows until the
    // next refresh.
    FillNoticeList(PolyList1, FModel->NoticeCaption(1), FModel->GetNoticeSQL(1));
    FillNoticeList(PolyList2, FModel->NoticeCaption(2), FModel->GetNoticeSQL(2));
}

void TGuideTabFm::FillNoticeList(QListWidget* List, const std::string& Heading, const std::string& SQL)
{
    // Row 0 is the heading. It is made on the first fill and kept, so later refreshes replace only
    // the rows below it.
    if (List->count() == 0) {
        auto* heading = new QListWidgetItem(List);
        QFont font = heading->font();
        font.setBold(true);
        heading->setFont(font);
        heading->setForeground(CaptionColor);
        // Without the selectable flag the heading cannot be highlighted like a notice.
        heading->setFlags(Qt::ItemIsEnabled);
    }
    List->item(0)->setText(QString::fromStdString(Heading));
    // takeItem gives the item to the caller, hence the delete. The old rows go before the query
    // runs, so after a failed query only the heading is left.
    while (List->count() > 1)
        delete List->takeItem(1);
    // A list without a query keeps only its heading.
    if (SQL.empty())
        return;
    InterfacePtr<IConnection> connection = PlugInClient<TGuideClient>().GetClientConnection();
    if (!connection)
        throw std::runtime_error("没有连接到服务器，无法读取通知");
    // The query from Guide.ini must deliver the columns Caption and URL, which the loop reads by
    // name.
    const std::unique_ptr<TClientDataSet> notices = connection->OpenQuery(SQL);
    const QString iconFile = LocalFile(NoticeIcon);
    const QIcon icon = iconFile.isEmpty() ? QIcon() : QIcon(iconFile);
    QFont font = List->font();
    font.setPointSize(9);
    for (notices->first(); !notices->eof(); notices->next()) {
        // Giving the list to the constructor appends the item and makes the list its owner.
        auto* item
            = new QListWidgetItem(icon, QString::fromStdString(notices->fieldByName("Caption").asString()), List);
        item->setData(NoticeUrlRole, QString::fromStdString(notices->fieldByName("URL").asString()));
        item->setToolTip(item->data(NoticeUrlRole).toString());
        item->setForeground(List->palette().color(QPalette::Link));
        item->setFont(font);
        // Fixes the row height at 20 pixels and asks for no width of its own.
        item->setSizeHint(QSize(0, 20));
    }
}

void TGuideTabFm::ShowGuidePage()
{
    const QString page = LocalFile(GuidePage);
    // When the file is missing the browser keeps what it shows.
    if (!page.isEmpty())
        Browser->setSource(QUrl::fromLocalFile(page));
}

// A tick let pass is not made up for; the next chance comes a minute later.
void TGuideTabFm::TimerNoticeTimer()
{
    // A tick that comes while another call waits is let pass, and so is one that comes while the
    // box of the last failure is open (the timer runs on under it): one failure shows one box.
    if (!IsActiveChild() || TRemoteWait::Waiting() || FNoticeErrorShown)
        return;
    try {
        RefreshNotices();
    } catch (const std::exception& error) {
        // By now the unwinding has lowered FRefreshing, so during the box this flag alone stops
        // further ticks.
        const RaisedFlag boxOpen(this, FNoticeErrorShown);
        ShowError(error);
    }
}

// An MDI child is the active one when its area says so, even while the client is in the
// background; a window of its own when it has the focus.
bool TGuideTabFm::IsActiveChild() const
{
    // In an MDI area the parent widget is the QMdiSubWindow around this form. currentSubWindow is
    // asked because activeSubWindow can be null while the application is inactive.
    if (auto* child = qobject_cast<QMdiSubWindow*>(parentWidget()); child && child->mdiArea())
        return child->mdiArea()->currentSubWindow() == child;
    return isActiveWindow();
}

void TGuideTabFm::FormResize()
{
    ActLabelHelp->adjustSize();
    // The link starts 130 pixels from the right edge, centred in height: in a panel 1000 wide and
    // 44 high, a label 16 high goes to (870, 14).
    ActLabelHelp->move(CaptionPanel->width() - 130, (CaptionPanel->height() - ActLabelHelp->height()) / 2);
}

void TGuideTabFm::ActLabelHelpClick()
{
    const QString page = LocalFile(HelpPage);
    // Opens in the system's own program for the file type; without the file the click does
    // nothing.
    if (!page.isEmpty())
        QDesktopServices::openUrl(QUrl::fromLocalFile(page));
}

bool TGuideTabFm::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == CaptionPanel && Event->type() == QEvent::Resize)
        FormResize();
    // The event is passed on, not consumed, so the panel still handles its own resize.
    return QWidget::eventFilter(Watched, Event);
}
