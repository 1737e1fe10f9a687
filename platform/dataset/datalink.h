#pragma once

#include <cstdint>
#include <vector>

namespace tarvix::dataset {

class ClientDataSet;
class DataLink;
class Field;

enum class DataSetState : std::uint8_t { Inactive, Browse, Edit, Insert };

// What a dataset tells the controls bound to it.
enum class DataEvent : std::uint8_t {
    StateChanged, // opened, closed, or entered or left editing
    DataSetChanged, // records or order changed, or the cursor jumped
    DataSetScrolled,
    LayoutChanged, // the field list or a field's display settings changed
    RecordChanged, // a field of the record being edited changed
    UpdateData, // about to post: controls hand over what they hold
};

// Stands between one dataset and the controls that show it, as the platform's data source: a
// window binds its grid and edits to one source and may put another dataset behind it.
class DataSource {
public:
    explicit DataSource(ClientDataSet* dataSet = nullptr);
    ~DataSource();
    DataSource(const DataSource&) = delete;
    DataSource& operator=(const DataSource&) = delete;

    ClientDataSet* dataSet() const { return dataSet_; }
    void setDataSet(ClientDataSet* dataSet);
    DataSetState state() const;

private:
    friend class ClientDataSet;
    friend class DataLink;

    void dataEvent(DataEvent event, Field* field, int distance);

    ClientDataSet* dataSet_ = nullptr;
    std::vector<DataLink*> links_;
};

// The hooks a grid or a bound control overrides to follow a dataset through a data source. Only
// an active link hears about data; activeChanged and editingChanged follow the dataset's state.
class DataLink {
public:
    DataLink() = default;
    virtual ~DataLink();
    DataLink(const DataLink&) = delete;
    DataLink& operator=(const DataLink&) = delete;

    DataSource* dataSource() const { return source_; }
    void setDataSource(DataSource* source);
    ClientDataSet* dataSet() const;
    bool active() const { return active_; }
    bool editing() const { return editing_; }

protected:
    virtual void activeChanged() { }
    virtual void editingChanged() { }
    virtual void dataSetChanged() { }
    // As the platform's link: a scroll or a layout change counts as a data-set change unless
    // the control wants to tell them apart.
    virtual void dataSetScrolled(int /*distance*/) { dataSetChanged(); }
    virtual void layoutChanged() { dataSetChanged(); }
    virtual void recordChanged(Field* /*field*/) { }
    virtual void updateData() { }

private:
    friend class DataSource;

    void dataEvent(DataEvent event, Field* field, int distance);
    void followState();

    DataSource* source_ = nullptr;
    bool active_ = false;
    bool editing_ = false;
};

} // namespace tarvix::dataset
