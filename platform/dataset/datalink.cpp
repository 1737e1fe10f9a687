/*
 * Carries dataset events to bound controls. A source registers itself with its dataset and holds
 * plain pointers to its links, while links add and remove themselves, so both ends must be updated
 * together. A state change goes through followState, which caches two flags and calls the hooks
 * when a flag really differs; other events reach a hook if the cached active flag is set.
 */
#include "platform/dataset/datalink.h"

#include "platform/dataset/clientdataset.h"

#include <algorithm>

namespace tarvix::dataset {

DataSource::DataSource(ClientDataSet* dataSet)
{
    setDataSet(dataSet);
}

DataSource::~DataSource()
{
    setDataSet(nullptr);
    // Runs over a copy because setDataSource(nullptr) erases the link from links_ while the loop
    // is still going.
    for (DataLink* link : std::vector<DataLink*>(links_))
        link->setDataSource(nullptr);
}

void DataSource::setDataSet(ClientDataSet* dataSet)
{
    if (dataSet_ == dataSet)
        return;
    if (dataSet_)
        dataSet_->detachSource(this);
    dataSet_ = dataSet;
    if (dataSet_)
        dataSet_->attachSource(this);
    dataEvent(DataEvent::StateChanged, nullptr, 0);
}

DataSetState DataSource::state() const
{
    return dataSet_ ? dataSet_->state() : DataSetState::Inactive;
}

void DataSource::dataEvent(DataEvent event, Field* field, int distance)
{
    // A control may unbind itself, or another, while it handles the event.
    const std::vector<DataLink*> links = links_;
    // A link in the snapshot may already be destroyed, so its pointer is looked up in the live
    // list before it is used. Links added meanwhile miss this event.
    for (DataLink* link : links)
        if (std::find(links_.begin(), links_.end(), link) != links_.end())
            link->dataEvent(event, field, distance);
}

DataLink::~DataLink()
{
    if (source_)
        std::erase(source_->links_, this);
}

void DataLink::setDataSource(DataSource* source)
{
    if (source_ == source)
        return;
    if (source_)
        std::erase(source_->links_, this);
    source_ = source;
    if (source_)
        source_->links_.push_back(this);
    followState();
}

ClientDataSet* DataLink::dataSet() const
{
    return source_ ? source_->dataSet() : nullptr;
}

void DataLink::followState()
{
    const DataSetState state = source_ ? source_->state() : DataSetState::Inactive;
    const bool active = state != DataSetState::Inactive;
    const bool editing = state == DataSetState::Edit || state == DataSetState::Insert;
    // The flag is stored before its hook runs, so a hook that asks active() or editing() gets the
    // new answer.
    if (active != active_) {
        active_ = active;
        activeChanged();
    }
    if (editing != editing_) {
        editing_ = editing;
        editingChanged();
    }
}

void DataLink::dataEvent(DataEvent event, Field* field, int distance)
{
    if (event == DataEvent::StateChanged) {
        followState();
        return;
    }
    if (!active_)
        return;
    switch (event) {
    case DataEvent::DataSetChanged:
        dataSetChanged();
        break;
    case DataEvent::DataSetScrolled:
        dataSetScrolled(distance);
        break;
    case DataEvent::LayoutChanged:
        layoutChanged();
        break;
    case DataEvent::RecordChanged:
        recordChanged(field);
        break;
    case DataEvent::UpdateData:
        updateData();
        break;
    case DataEvent::StateChanged:
        break;
    }
}

} // namespace tarvix::dataset
