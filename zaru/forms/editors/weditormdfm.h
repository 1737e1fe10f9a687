#pragma once

// The approval editor for documents with detail lines (a contact with its numbers, an order with
// its items): the master on the pages above, the lines in a document grid below whose columns
// come from the design and from Sys_initCols, both saved in one call. Lines can be written to and
// read from ".dtl" files; a "流程" button turns the document into the next business object.
//
// Deliberate differences from the editor this one follows:
// - Without a required column, a line whose data cells are all empty is blank and not saved.
// - A save that fails puts the detail rows and the master back as they were, so a retry stores
//   each new line once.
// - A line whose key names no detail row is saved as a new line; it never touches another row.

#include "zaru/forms/editors/detaillines.h"
#include "zaru/forms/editors/weditorflowfm.h"

class TKVBStringGrid;

class ZARU_EXPORT TWEditorMDFm : public TWEditorFlowFm {
    Q_OBJECT

public:
    explicit TWEditorMDFm(QWidget* Parent = nullptr);
    ~TWEditorMDFm() override;

    // ---- fields, set by the derived editor in InitTBField
    std::string DetailTable, DetailKeyField, DetailLinkField, DetailRequiredColumn;
    std::unique_ptr<TClientDataSet> DetailDataset;
    QString FlowDatasetName;
    std::int32_t CountControl = 0;

    // ---- overridden steps
    void InitPageData() override;
    void ControlEditState(bool Browse) override;
    void ClearData() override;
    void DoDeleteData() override;
    void DoSave() override;
    void ReadData() override;
    void RefreshData() override;
    void ApplinkDoAdd(const std::string& Params) override;
    void NPrintMenuClick(QAction* Sender) override;
    // ---- added after the approval editor's
    virtual void SaveMasterBefore();
    virtual void ReadDetailData();
    virtual void ReadDetailDataOther(int Row);
    virtual void SaveDetailData();
    virtual void SaveDetailDataOther(int Row);
    virtual void SaveDetailAfter();
    virtual void GetDataSetDetailSQL(std::string& SQL);
    virtual void ClearDetailData();
    virtual bool CheckCanDeleteDetail(int Row);
    virtual void LoadOriginMain(const std::string& OriginDataset);
    virtual void LoadOriginDetail(const std::string& OriginKeyNo);

    // ---- helpers for derived editors
    // The sum of the column's numbers over all lines; cells that are no number count 0.
    double ComputeTotal(const std::string& ColName) const;
    // False, with "明细还没有输入！", when no line has the column filled.
    bool CheckInputDetailData(const std::string& ColName);

    void InitCols();
    void RefreshFlowData();
    void NAddDetailClick();
    void NInsertDetailClick();
    void NDelDetailClick();
    void NLoadClick();
    void NSaveClick();
    // The grid's lines as named cells.
    TDetailCells& Cells();
    TDetailLines::TKeys Keys() const;

    // ---- components
    TKVBStringGrid* KVBStringGridDetail;
    QToolButton* BtnFlow;
    QMenu *PopupMenuFlow, *PopupMenu;
    QAction *NAddDetail, *NDelDetail, *NInsertDetail, *NLoad, *NSave, *NCut, *NCopy, *NPaste;

    static constexpr const char* kDetailFilter = "Tarvix明细文件(*.dtl)|*.dtl|所有文件(*.*)|*.*";

protected:
    void FormClose() override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void EnsureDetailDataset();
    std::unique_ptr<TDetailCells> FCells;
};
