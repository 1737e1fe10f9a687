#pragma once

// A decomposition of a report's summary cell by one field: each value's share of the cell in
// percent, in a data-aware grid over a dataset of the frame's own.

#include "platform/dataset/datalink.h"
#include "zaru/core/interfaces/platformtypes.h"

#include <QFrame>

#include <functional>
#include <memory>
#include <string>

class IConnection;
class TKVBDBGrid;

class TDBGridFrame : public QFrame {
    Q_OBJECT
public:
    // The dataset is made through the connection and goes with the frame.
    TDBGridFrame(IConnection* Connection, QWidget* Parent = nullptr);
    ~TDBGridFrame() override;

    // The field the frame decomposes by.
    std::string Key;
    // The where clause of its last query.
    std::string SavedWhere;
    TClientDataSet* DataSet() const { return FDataSet.get(); }
    // The frame and the where clause of the row double-clicked.
    std::function<void(TDBGridFrame* Frame, const std::string& Where)> OnDblClick;

    // Opens the statement into the frame's dataset and shows it.
    void Open(const std::string& SQL);
    // Shows nothing until the next Open.
    void Clear();

    TKVBDBGrid* DBGrid;

private:
    IConnection* FConnection;
    std::unique_ptr<TClientDataSet> FDataSet;
    tarvix::dataset::DataSource FDataSource;
};
