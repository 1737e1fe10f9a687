#pragma once

// The record editor for records tagged with product types: beside the base page's controls a
// check tree of the receipt type's product types; the ticked types are saved in vProductType.

#include "zaru/forms/editor/weditorfm.h"

class TCheckTree;
class TFieldMemo;
class TFieldPanel;
class QTreeWidgetItem;

class ZARU_EXPORT TWProductFm : public TWEditorFm {
    Q_OBJECT

public:
    explicit TWProductFm(QWidget* Parent = nullptr);
    ~TWProductFm() override;

    void InitPageData() override;
    void ClearData() override;
    bool ReadMasterData() override;
    bool SaveMasterData() override;

    void LoadProductType();
    void ClearProductType();
    // The ticked node texts in tree order, each followed by ";".
    std::string GetSelectedItems() const;
    void SetItems(const std::string& Text);

    std::unique_ptr<TClientDataSet> ProductTypeRows;
    TCheckTree* CheckTreeType;
    TFieldPanel* PanelMain;
    TFieldMemo* Memo;

protected:
    void FormClose() override;

private:
    void TreeItemChanged(QTreeWidgetItem* Item);
};
