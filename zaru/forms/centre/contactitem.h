#pragma once

// The related items of a centre window: one tab each, configured by a section of a text the
// server keeps (the section name is the tab's caption). An item reads its statements, buttons,
// links and kinds from its section, makes its tab and frame when it is first shown, and fills its
// grid for the parameters the centre gives it ("MainDataset=<published list>;<key>=<value>").

#include "zaru/core/interfaces/platformtypes.h"
#include "zaru/core/zaru_global.h"
#include "zaru/forms/centre/contactitemaction.h"

#include <QPointer>
#include <QTabWidget>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class IConnection;
class IServicesInterface;
class QToolButton;
class TDockableDBGridFrame;

namespace tarvix::text {
class IniFile;
}

class ZARU_EXPORT TContactItem {
public:
    TContactItem(IServicesInterface* Services, IConnection* Connection);
    ~TContactItem();
    TContactItem(const TContactItem&) = delete;
    TContactItem& operator=(const TContactItem&) = delete;

    // Reads the item's section: its buttons in the order of the keys and their positions, its
    // statements, links and kinds; "[%UserName%]" in the statement becomes the user code.
    void Register(const tarvix::text::IniFile& Ini, const std::string& MainIniName, const std::string& Section);
    // A new action at min(count, Position) unless one of that name (letter case aside) exists;
    // true when it was made.
    bool CreateAction(std::int32_t Position, const std::string& Name);
    TContactItemAction* ActionByName(const std::string& Name);
    const std::vector<std::unique_ptr<TContactItemAction>>& Actions() const { return FActions; }

    // Shows the item's tab (making it, its frame and buttons the first time) while it is active,
    // hides it otherwise.
    void Execute(QTabWidget* PageControl);
    void SetActive(bool Value) { FActive = Value; }
    bool Active() const { return FActive; }
    // Whether the item is wanted for a kind of master record: always with no kinds, else when a
    // line of the receipt type occurs in the kinds (letter case aside).
    static bool KindsAllow(const std::string& Kinds, const std::string& ReceiptType);

    // Queries only for new parameters while the tab is the one shown, and keeps them.
    void RefreshData(const std::string& Params);
    // Queries for these parameters whatever was shown before; keeps nothing.
    void RefreshDataNoCheck(const std::string& Params);
    // Keeps the parameters for when the tab is chosen.
    void UpdateParam(const std::string& Params) { FParams = Params; }
    void UpdateViews();

    // A link template filled from the current rows and the parameters, values unquoted.
    std::string GetAppLink(const std::string& Template);
    // The grid statement filled: the user's code and roles, then the master row's fields and the
    // parameters, each value quoted.
    std::string ReplaceParams(const std::string& Text) { return ReplaceParams(Text, FParams); }
    // The published master dataset the kept parameters name, when it has a current row.
    bool GetMainDataset();

    // A tool button pressed; the action of its name opens its link and the grid reloads.
    void EditProc(QToolButton* Button);
    // A double-click on the grid opens the grid action's link.
    void GridDBClickProc();

    const std::string& ContactName() const { return FSectionName; }
    TDockableDBGridFrame* GetFrame() const { return FFrame; }
    QWidget* GetTabSheet() const { return FTabSheet.data(); }
    // The tab exists, shows, and is the current page.
    bool TabShown() const;
    const std::string& Params() const { return FParams; }

    std::string MainIniName;
    std::string Command;
    std::string CommandDetail;
    std::string Kinds;
    std::string GridAction;
    std::string KeyField;
    std::string DetailKeyField;

private:
    std::string ReplaceParams(const std::string& Text, const std::string& Params);
    // The published master dataset the parameters name, when it has a current row.
    TDataSet* MainDatasetOf(const std::string& Params) const;
    // The current row's text of a column; empty when the dataset is closed, empty or lacks it.
    static std::string CurrentText(TDataSet* DataSet, const std::string& Column);

    IServicesInterface* FServices;
    IConnection* FConnection;
    std::string FSectionName;
    std::string FParams;
    bool FActive = false;
    std::vector<std::unique_ptr<TContactItemAction>> FActions;
    QPointer<QWidget> FTabSheet;
    QPointer<QTabWidget> FPageControl;
    TDockableDBGridFrame* FFrame = nullptr;
    TDataSet* FMainDataset = nullptr;
};

class ZARU_EXPORT TContactItems {
public:
    TContactItems(IServicesInterface* Services, IConnection* Connection);

    TContactItem* RegisterItem(
        const tarvix::text::IniFile& Ini, const std::string& MainIniName, const std::string& Section);
    void UnRegisterItem(const std::string& Section);
    // Exact comparison of the section name.
    TContactItem* GetItem(const std::string& Section) const;
    TContactItem* GetItems(int Index) const;
    int IndexOf(const std::string& Section) const;
    int Count() const { return static_cast<int>(FItems.size()); }
    void Clear() { FItems.clear(); }

private:
    IServicesInterface* FServices;
    IConnection* FConnection;
    std::vector<std::unique_ptr<TContactItem>> FItems;
};
