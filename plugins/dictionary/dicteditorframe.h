#pragma once

// One page of the dictionary editor: a dictionary table's rows in a read-only grid, and above it
// a label/editor pair per column with a toolbar to add, edit, copy, save, cancel and delete rows
// and to grant users access to a row.

#include "platform/dataset/clientdataset.h"
#include "platform/dataset/datalink.h"
#include "plugins/dictionary/dicteditorlogic.h"
#include "plugins/dictionary/pairplacing.h"
#include "zaru/core/interfaces/platformtypes.h"

#include <QWidget>

#include <memory>
#include <string>
#include <utility>
#include <vector>

class IConnection;
class QAction;
class QLabel;
class QMenu;
class QScrollArea;
class QSplitter;
class QToolBar;
class QToolButton;
class TEditInterface;
class TKVBDBGrid;

class TDictEditorFrame : public QWidget {
    Q_OBJECT

public:
    TDictEditorFrame(IConnection* Connection, QWidget* Parent = nullptr);
    ~TDictEditorFrame() override;

    // The table's rows and a pair per column; raises when the table cannot be read.
    void OpenTable(const std::string& TableName);
    // Reopens the rows (while browsing) and goes back to the row that was current.
    void RefreshData();

    void BtnNewClick();
    void BtnEditClick();
    void BtnCopyClick();
    void BtnSaveClick();
    void BtnCancelClick();
    void BtnDeleteClick();
    void NAssignClick();

    TFrameMode Mode() const { return FMode; }
    const std::string& TableName() const { return FTableName; }
    const std::string& KeyField() const { return FKeyField; }
    TClientDataSet* DataSet() const { return FData.get(); }
    int PairCount() const { return static_cast<int>(FPairs.size()); }
    TEditInterface* PairAt(int Index) const { return FPairs.at(static_cast<std::size_t>(Index)).second.get(); }
    TEditInterface* PairOf(const std::string& ColumnName) const;

    QToolBar* ToolBar;
    QAction* BtnNew;
    QAction* BtnEdit;
    QAction* BtnDelete;
    QAction* BtnCopy;
    QAction* BtnSave;
    QAction* BtnCancel;
    QToolButton* BtnRights;
    QAction* BtnRightsAction;
    QMenu* RightsMenu;
    QAction* NAssign;
    QAction* NShare;
    QAction* NTrans;
    QAction* NPosition;
    // Says why a table without a key cannot be saved.
    QLabel* LabelNoKey;
    QAction* LabelNoKeyAction;
    QSplitter* Splitter;
    QScrollArea* ScrollBox;
    QWidget* Canvas;
    TKVBDBGrid* DBGrid;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void SetMode(TFrameMode Mode);
    void UpdateButtons();
    // The current record in the pairs (browsing only: a record being edited keeps what was typed).
    void ShowRecord();
    void SizeGrid();
    void FitCanvas();
    std::string CurrentKeyValue() const;

    IConnection* FConnection;
    std::unique_ptr<TClientDataSet> FData;
    tarvix::dataset::DataSource FSource;
    std::string FTableName;
    std::string FKeyField;
    TPairList FPairs;
    TFrameMode FMode = TFrameMode::Browse;
};
