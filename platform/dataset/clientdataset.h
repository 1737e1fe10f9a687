#pragma once

// The client dataset: an in-memory table with a cursor. Every window, grid and conversion of
// the client, and the server's cached datasets, work on it. Plain C++, so the server links it.
//
// Platform behaviours the rest of the system relies on, kept here on purpose:
// - Field names are looked up without regard to ASCII letter case; fieldByName of an unknown
//   name raises, findField answers nothing.
// - first() sets Bof and last() Eof; next() past the last record sets Eof and stays there,
//   prior() before the first sets Bof; an empty view has both. BeforeScroll fires on every move
//   asked for, AfterScroll only when the cursor could move (next() at Eof fires BeforeScroll
//   alone); locate() fires BeforeScroll, and AfterScroll when it finds the record.
// - Moving, locating, looking up, appending, inserting, sorting and filtering first leave a
//   pending edit: a modified record is posted, an unmodified one cancelled.
// - append() and insert() fire BeforeInsert, BeforeScroll, OnNewRecord, AfterInsert,
//   AfterScroll; values set in OnNewRecord do not count as changes. edit() on an empty view
//   inserts. insert() puts the record before the current one, append() after the last (in the
//   order without index).
// - post(): bound controls hand over their text (UpdateData), BeforePost, the required-field
//   check (read-only fields exempt), then the record is stored and AfterPost fires. Posting
//   outside edit or insert state raises. A failed post stores nothing: the state, the record
//   count and the stored rows stay as they were and the typed values stay in the edit buffer.
// - cancel() in browse state does nothing; deleteRecord() while inserting cancels the insert.
// - A posted record takes its place in the current index and leaves the view when it no longer
//   passes the filter.
// - recordCount() counts the records visible through the filter; recNo() is 1-based in the
//   current order and -1 while inserting or when there is no record.
// - Empty text written to a text or binary field leaves it null; a null field reads as "", 0,
//   false or the zero date. Texts longer than a String field's size are cut at the size
//   counted in GBK bytes (a Chinese character is two); WideString sizes count UTF-16 units.
// - With filtered() the Filter text and OnFilterRecord both decide; OnFilterRecord sees the
//   dataset positioned on the record it judges. OnFilterRecord takes effect only while
//   filtered() is on and when the view is next built (switching filtered off and on).
// - Indexes: named definitions (fields, descending fields, descending and case-insensitive
//   options) chosen by indexName, or an ascending order given by indexFieldNames; setting one
//   clears the other. Sorting is stable: equal keys keep the order without index. Texts sort in
//   GBK byte order (Chinese by pinyin), numbers and dates by value, null first.
// - Changing the index keeps the current record; changing the filter in force goes to the first
//   record. Neither fires scroll events, so a grid that sorts fires AfterScroll itself.
// - Bookmarks name records, not positions: they survive sorting and filtering, and turn invalid
//   when their record is deleted or the data is replaced.
// - Data links are muted while controls are disabled; the outermost enableControls() sends
//   one state, data-set or layout notification.
// Deliberate differences:
// - close() keeps the rows and open() shows them again; createDataSet(), copyDataFrom(),
//   loadFromFile() and emptyDataSet() replace them.
// - appendRecord() is all or nothing: a value that does not convert or a post that fails
//   leaves no half-filled record behind, where the platform stayed in insert state.
// - A memo shows its text, not "(MEMO)": the server sends texts without a declared size as
//   memos.

#include "platform/dataset/datalink.h"
#include "platform/dataset/field.h"
#include "platform/dataset/filterexpression.h"
#include "platform/dataset/recordloader.h"
#include "platform/dataset/recordorder.h"
#include "platform/dataset/recordstore.h"

#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvix::dataset {

struct LocateOptions {
    bool caseInsensitive = false; // texts compare with ASCII letters folded
    bool partialKey = false; // a text key matches texts that start with it
};

// A record of a dataset, held across sorting and filtering. A default one names no record.
class Bookmark {
public:
    Bookmark() = default;
    bool isNull() const { return epoch_ == 0; }
    friend bool operator==(const Bookmark&, const Bookmark&) = default;

private:
    friend class ClientDataSet;
    Bookmark(std::uint32_t slot, std::uint32_t epoch)
        : slot_(slot)
        , epoch_(epoch)
    { }

    std::uint32_t slot_ = 0;
    std::uint32_t epoch_ = 0; // which data the slot belongs to
};

class ClientDataSet {
public:
    using Event = std::function<void(ClientDataSet&)>;
    using FilterRecordEvent = std::function<void(ClientDataSet&, bool& accept)>;

    ClientDataSet() = default;
    ~ClientDataSet();
    ClientDataSet(const ClientDataSet&) = delete;
    ClientDataSet& operator=(const ClientDataSet&) = delete;

    // Events: one handler each, replaced by assigning another. A Before… handler that throws
    // stops the operation.
    Event beforePost;
    Event afterPost;
    Event beforeInsert;
    Event afterInsert;
    Event onNewRecord;
    Event beforeEdit;
    Event beforeDelete;
    Event afterDelete;
    Event beforeScroll;
    Event afterScroll;
    Event afterOpen;
    FilterRecordEvent onFilterRecord;

    // Field definitions are used by createDataSet(); afterwards they describe the fields.
    std::vector<FieldDef>& fieldDefs() { return fieldDefs_; }
    const std::vector<FieldDef>& fieldDefs() const { return fieldDefs_; }
    // Opens an empty dataset with one field per definition. Refused while open.
    void createDataSet();
    void open();
    void close();
    bool active() const { return state_ != DataSetState::Inactive; }
    DataSetState state() const { return state_; }
    // Drops every record; fields, index and filter stay.
    void emptyDataSet();

    std::size_t fieldCount() const { return fields_.size(); }
    Field& field(std::size_t index) const { return *fields_.at(index); }
    Field* findField(std::string_view name) const;
    Field& fieldByName(std::string_view name) const;

    void first();
    void last();
    void next() { moveBy(1); }
    void prior() { moveBy(-1); }
    // Returns the distance actually moved.
    int moveBy(int distance);
    bool bof() const { return bof_; }
    bool eof() const { return eof_; }
    bool isEmpty() const;
    int recordCount() const;
    int recNo() const;
    void setRecNo(int recNo);

    // Rows as a grid shows them: the records of the view and, while inserting, the new record at
    // its place (before the record it was inserted at, after the last when appended).
    int shownRowCount() const;
    // The current record's place among those rows, from 0; -1 when there is none.
    int shownCurrentRow() const;

    // Points field reads at another of those rows while it lives, without moving the cursor or
    // firing an event; the record being edited or inserted reads its edit buffer. Meant for
    // painting the records around the current one: writes and moves are refused meanwhile.
    class RowReader {
    public:
        // Throws DataSetError for a closed dataset or a row outside the rows shown.
        RowReader(const ClientDataSet& dataSet, int row);
        ~RowReader();
        RowReader(const RowReader&) = delete;
        RowReader& operator=(const RowReader&) = delete;
        // The record of the row; none for the record being inserted.
        Bookmark bookmark() const;

    private:
        const ClientDataSet& dataSet_;
        bool previousActive_;
        bool previousEditBuffer_;
        std::uint32_t previousSlot_;
    };

    Bookmark bookmark() const;
    bool bookmarkValid(const Bookmark& bookmark) const;
    void gotoBookmark(const Bookmark& bookmark);
    // Order of two bookmarks in the current view: negative, 0 or positive. Null bookmarks come
    // first, then records in view order, then records outside the view.
    int compareBookmarks(const Bookmark& a, const Bookmark& b) const;

    // Moves to the first record, in the current order, whose fields (";"-separated) hold the
    // values; a null value matches a null field. Values are read as each field's type.
    bool locate(std::string_view keyFields, const std::vector<Variant>& keyValues, LocateOptions options = {});
    bool locate(std::string_view keyField, const Variant& keyValue, LocateOptions options = {});
    // The result fields of the record locate() would find, without moving; nothing when none.
    std::optional<std::vector<Variant>> lookup(
        std::string_view keyFields, const std::vector<Variant>& keyValues, std::string_view resultFields);

    void append();
    void insert();
    void edit();
    void post();
    void cancel();
    void deleteRecord();
    bool modified() const { return modified_; }
    // Appends a record holding the values in field order (fewer values leave the rest null).
    void appendRecord(const std::vector<Variant>& values);

    const std::string& filter() const { return filterText_; }
    // An open dataset checks the text at once; a text that does not parse raises FilterError
    // and leaves the filter as it was.
    void setFilter(std::string_view text);
    bool filtered() const { return filtered_; }
    void setFiltered(bool filtered);
    FilterOptions filterOptions() const { return filterOptions_; }
    void setFilterOptions(FilterOptions options);

    const std::vector<IndexDef>& indexDefs() const { return indexDefs_; }
    void addIndex(
        std::string_view name, std::string_view fields, IndexOptions options = {}, std::string_view descFields = {});
    // Deleting the current index returns to the order without index.
    void deleteIndex(std::string_view name);
    void clearIndexDefs();
    const std::string& indexName() const { return indexName_; }
    void setIndexName(std::string_view name);
    const std::string& indexFieldNames() const { return indexFieldNames_; }
    void setIndexFieldNames(std::string_view names);

    // The fields and every record of `source` (filter or not, in its order without index) become
    // this dataset's own; nothing is shared afterwards. This dataset keeps its index and filter
    // settings, which must fit the new fields.
    void copyDataFrom(const ClientDataSet& source);
    // The loader's fields and records replace this dataset's, as copyDataFrom() would put them;
    // the loader is left empty. A row the loader was still filling is not taken.
    void load(RecordLoader&& records);

    // The file format is described in datasetfile.h. A file that cannot be read changes nothing.
    void saveToFile(const std::filesystem::path& file) const;
    void loadFromFile(const std::filesystem::path& file);

    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return disableCount_ > 0; }

private:
    friend class Field;
    friend class DataSource;

    struct View {
        bool filtered = false;
        std::shared_ptr<const FilterExpression> filter;
        RecordOrder order;
    };

    struct Key {
        std::size_t column;
        Variant value;
    };

    // Fields read and write through these.
    Variant fieldValue(const Field& field) const;
    void setFieldValue(Field& field, Variant kept);
    void fieldLayoutChanged();

    void attachSource(DataSource* source);
    void detachSource(DataSource* source);
    void dataEvent(DataEvent event, Field* field = nullptr, int distance = 0);

    void checkActive() const;
    void checkBrowseMode();
    void beginInsertAppend();
    void endInsertAppend();
    std::optional<std::uint32_t> currentSlot() const;
    std::vector<FieldDef> currentDefs() const;

    void adopt(std::vector<FieldDef> defs, RecordStore store);
    void activate();
    const IndexDef* findIndexDef(std::string_view name) const;
    View viewFor(const std::vector<FieldDef>& defs, std::string_view filterText, FilterOptions options,
        std::string_view indexName, std::string_view indexFieldNames) const;
    std::vector<std::uint32_t> buildView(const View& view);
    std::vector<std::uint32_t> reordered(const RecordOrder& order) const;
    bool passes(const View& view, std::uint32_t slot);
    void commitView(View view, std::vector<std::uint32_t> records, bool keepCurrent);
    std::exception_ptr placePosted(std::uint32_t slot, bool wasShown);
    void insertNatural(std::size_t position, std::uint32_t slot);
    void eraseNatural(std::uint32_t slot);
    std::optional<std::size_t> viewPosition(std::uint32_t slot) const;
    void moveTo(std::size_t position, DataEvent event, int distance);

    std::vector<Key> keysFor(std::string_view keyFields, const std::vector<Variant>& keyValues) const;
    std::optional<std::size_t> find(const std::vector<Key>& keys, LocateOptions options) const;
    bool matches(std::uint32_t slot, const Key& key, LocateOptions options) const;

    std::vector<FieldDef> fieldDefs_;
    std::vector<std::unique_ptr<Field>> fields_;
    RecordStore store_;
    std::uint32_t epoch_ = 0;

    // Live records in their order without index, and each slot's place in it (kDead once deleted).
    std::vector<std::uint32_t> natural_;
    std::vector<std::uint32_t> rank_;
    // The records visible through the filter, in index order; the cursor is a place in it.
    std::vector<std::uint32_t> view_;
    mutable std::vector<std::uint32_t> viewPos_; // slot -> place in view_, rebuilt on demand
    mutable bool viewPosStale_ = true;
    std::size_t cursor_ = 0;
    bool bof_ = true;
    bool eof_ = true;

    DataSetState state_ = DataSetState::Inactive;
    std::vector<Variant> editBuffer_;
    std::uint32_t editSlot_ = 0;
    std::size_t insertRank_ = 0;
    bool modified_ = false;
    std::optional<std::uint32_t> judging_; // the record OnFilterRecord is looking at
    bool appending_ = false;                // the record being inserted goes after the last
    // The row a RowReader points reads at: a stored record, or the edit buffer.
    mutable bool readingRow_ = false;
    mutable bool readingEditBuffer_ = false;
    mutable std::uint32_t readingSlot_ = 0;

    std::string filterText_;
    bool filtered_ = false;
    FilterOptions filterOptions_;
    std::vector<IndexDef> indexDefs_;
    std::string indexName_;
    std::string indexFieldNames_;
    View current_;

    std::vector<DataSource*> sources_;
    int disableCount_ = 0;
    DataSetState stateWhenDisabled_ = DataSetState::Inactive;
    bool layoutWhileDisabled_ = false;
};

} // namespace tarvix::dataset
