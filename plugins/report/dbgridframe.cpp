/*
 * Runs a query through the connection into a dataset of its own and shows the rows in a grid
 * without editing. Open attaches the grid once the data is there, Clear detaches it and closes the
 * data.
 */
#include "plugins/report/dbgridframe.h"

#include "platform/dataset/clientdataset.h"
#include "zaru/controls/dbgrid/kvbdbgrid.h"
#include "zaru/core/interfaces/databaseinterface.h"

#include <QVBoxLayout>

TDBGridFrame::TDBGridFrame(IConnection* Connection, QWidget* Parent)
    : QFrame(Parent)
    , FConnection(Connection)
    , FDataSet(Connection->NewClientDataSet(nullptr))
{
    setProperty("TarvixFrame", true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    DBGrid = new TKVBDBGrid(this);
    DBGrid->setObjectName("DBGrid");
    DBGrid->SetDBOptions(DBGrid->DBOptions() & ~dgEditing);
    layout->addWidget(DBGrid);
    FDataSource.setDataSet(FDataSet.get());
    DBGrid->OnDblClick = [this](QObject*) {
        if (OnDblClick && FDataSet->active())
            OnDblClick(this, SavedWhere);
    };
}

TDBGridFrame::~TDBGridFrame()
{
    // The grid is a child widget and dies in the base destructor, after FDataSource and FDataSet
    // are gone, so it must let go of them here.
    DBGrid->SetDataSource(nullptr);
}

void TDBGridFrame::Clear()
{
    DBGrid->SetDataSource(nullptr);
    FDataSet->close();
    SavedWhere.clear();
}

void TDBGridFrame::Open(const std::string& SQL)
{
    FConnection->RefreshQuery(FDataSet.get(), SQL);
    if (!DBGrid->GetDataSource())
        DBGrid->SetDataSource(&FDataSource);
}
