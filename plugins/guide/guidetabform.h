#pragma once

// The start page "导航": a title greeting the user, the page buttons of Guide.ini on the left,
// the selected page's task tiles above the guide page, and two notice lists on the right,
// refreshed every minute while the window is the active one. Tiles and notices open app links.

#include "plugins/guide/guidemodel.h"
#include "zaru/core/interfaces/servicesinterface.h"

#include <QWidget>

#include <memory>
#include <vector>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QSplitter;
class QStackedWidget;
class QTextBrowser;
class QTimer;
class QVBoxLayout;
class TMySelector;
class TMyTaskItem;

class TGuideTabFm : public QWidget, public ICRMApplink {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TGuideTabFm(QWidget* Parent = nullptr);
    ~TGuideTabFm() override;

    // ICRMApplink: the first call builds the pages; every call shows the guide page and
    // refreshes the notices.
    HRESULT QueryInterface(const TGUID& iid, void** obj) noexcept override;
    std::int32_t _AddRef() noexcept override { return -1; }
    std::int32_t _Release() noexcept override { return -1; }
    void ApplinkInit(TObject* Sender, const char* Params, bool& Handled) override;

    void LoadGuide();
    void RefreshNotices();
    void SelectorClick(TMySelector* Selector);
    void TaskItemClick(TMyTaskItem* Tile);
    void HTMLItemClick(QListWidgetItem* Item);
    // The minute's refresh, only while this is the active window.
    void TimerNoticeTimer();
    void FormResize();
    void ActLabelHelpClick();

    // The model of the loaded Guide.ini; none before the first ApplinkInit.
    const GuideModel* Model() const { return FModel.get(); }
    const std::vector<TMySelector*>& Selectors() const { return FSelectors; }
    // The page each selector shows, in the same order.
    const std::vector<QWidget*>& Sheets() const { return FSheets; }

    QWidget* CaptionPanel;
    QLabel* LabelGuideCaption;
    QLabel* ActLabelHelp;
    QWidget* LeftPanel;
    QSplitter* Splitter;
    QStackedWidget* PageControlMain;
    QTextBrowser* Browser;
    QListWidget* PolyList1;
    QListWidget* PolyList2;
    QWidget* InforBar;
    QLabel* LabelPageDes;
    QTimer* TimerNotice;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void BuildPages();
    void BuildTaskItems(QWidget* Sheet, const TGuidePage& Page);
    void FillNoticeList(QListWidget* List, const std::string& Heading, const std::string& SQL);
    void ShowGuidePage();
    bool IsActiveChild() const;

    QVBoxLayout* FSelectorLayout;
    std::unique_ptr<GuideModel> FModel;
    bool FLoaded = false;
    bool FRefreshing = false;
    bool FNoticeErrorShown = false;
    std::vector<TMySelector*> FSelectors;
    std::vector<QWidget*> FSheets;
};
