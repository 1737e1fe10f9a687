#pragma once

// The dictionary editor "字典编辑": a check tree of the dictionaries the user may edit, grouped by
// the part of their caption before "\", and one page per ticked dictionary.

#include "zaru/core/interfaces/servicesinterface.h"

#include <QWidget>

#include <string>
#include <vector>

class IConnection;
class QAction;
class QSplitter;
class QTabWidget;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class TDictEditorFrame;

class TDictionaryEditorFm : public QWidget, public ICRMApplink {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TDictionaryEditorFm(QWidget* Parent = nullptr);
    ~TDictionaryEditorFm() override;

    // DictTable=group\name opens that dictionary's page.
    void ApplinkInit(TObject* Sender, const char* Params, bool& Handled) override;
    HRESULT QueryInterface(const TGUID& iid, void** obj) noexcept override;
    std::int32_t _AddRef() noexcept override { return -1; }
    std::int32_t _Release() noexcept override { return -1; }

    // The dictionaries the user may edit, into the tree; once.
    void FormCreate();
    // The page of a dictionary by its caption (group\name): opened once, or closed after the
    // events being handled.
    void OpenDictionary(const std::string& Caption);
    void CloseDictionary(const std::string& Caption);
    // The page of a dictionary; none while it is closed.
    TDictEditorFrame* PageOf(const std::string& Caption) const;

    QToolBar* ToolBar;
    QAction* BtnExit;
    QSplitter* Splitter;
    QTreeWidget* CheckTreeDicts;
    QTabWidget* PageControl;

protected:
    void showEvent(QShowEvent* Event) override;
    // Taken up again, the pages show the rows other windows changed meanwhile.
    bool event(QEvent* Event) override;

private:
    struct TDictRow {
        std::string TableName;
        std::string Caption;
    };
    void ItemChanged(QTreeWidgetItem* Item);
    const TDictRow* RowOf(const std::string& Caption) const;
    IConnection* Connection() const;

    std::vector<TDictRow> FRows;
    bool FCreated = false;
};
