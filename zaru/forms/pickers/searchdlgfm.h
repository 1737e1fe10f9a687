#pragma once

// The paged lookup dialog: twenty rows a page of any SQL text, a filter on one column, marked
// rows, an optional detail grid of the current row, and column widths from the server text
// Col.ini. The pickers of TUtils_SearchDlg show it.

#include "platform/dataset/clientdataset.h"
#include "platform/dataset/datalink.h"
#include "zaru/core/interfaces/platformtypes.h"
#include "zaru/core/zaru_global.h"
#include "zaru/forms/pickers/lookuppager.h"

#include <QDialog>

#include <string>
#include <vector>

class IConnection;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TKVBDBGrid;
class TPagingBar;

namespace tarvix::text {
class IniFile;
}

class ZARU_EXPORT TPLAT_SearchDlgFm : public QDialog {
    Q_OBJECT

public:
    // The ignore button's result.
    static constexpr int mrIgnoreResult = 5;

    TPLAT_SearchDlgFm(
        IConnection* Connection, const std::string& SQL, const std::string& KeyField, QWidget* Parent = nullptr);
    ~TPLAT_SearchDlgFm() override;

    // The detail variant: the right panel with a read-only grid of the current row's details.
    void ShowStPanels(const std::string& DetailSQL, const std::string& DetailLinkField);
    void ShowIgnore();
    // What every activation does: the first page afresh, the filter's field list from its columns.
    void FormActivate();
    void RefreshData();
    void RefreshPage();
    // The detail grid of the current row (detail variant).
    void RefreshDetail();

    TLookupPager& Pager() { return FPager; }
    TClientDataSet* MasterDataset() const { return FMaster; }
    TClientDataSet* DetailDataset() const { return FDetail; }
    // The rows chosen: the marked ones, or the current row (marked first) when none is.
    std::vector<tarvix::dataset::Bookmark> ChosenRows();

    QGroupBox* GroupBox1;
    QComboBox* ComboBoxFields;
    QLineEdit* EditValue;
    // The count label and the paging controls.
    TPagingBar* PagingBar;
    TKVBDBGrid* DBGrid;
    QWidget* Panel2;
    TKVBDBGrid* GridDetail;
    QPushButton* SpeedButtonOK;
    QPushButton* SpeedButtonCancel;
    QPushButton* BitBtnIgnore;
    QPushButton* BitBtnAll;
    QPushButton* BitBtnUnAll;

    void BitBtnAllClick();
    void BitBtnUnAllClick();

protected:
    void keyPressEvent(QKeyEvent* Event) override;
    void showEvent(QShowEvent* Event) override;

private:
    void RefreshCount();
    void ApplyColumnWidths();

    IConnection* FConnection;
    TLookupPager FPager;
    std::string FDetailSQL;
    std::string FDetailLinkField;
    TClientDataSet* FMaster = nullptr;
    TClientDataSet* FDetail = nullptr;
    tarvix::dataset::DataSource FMasterSource;
    tarvix::dataset::DataSource FDetailSource;
    tarvix::text::IniFile* FColIni = nullptr;
};
