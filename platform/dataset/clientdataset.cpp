/*
 * Keeps a table of records in memory with a cursor, filter, sort order and editing through a
 * buffer. A record lives in a numbered slot of the store; natural_ lists the live slots in the
 * order without an index, rank_ is its inverse, and view_ lists the slots that are shown, in
 * display order, with cursor_ pointing into it. Edits go to the edit buffer and reach the store in
 * post(), which then finds the record its new place in the view. Methods that move or rearrange
 * start with checkBrowseMode(), which ends a pending edit first. Changes are announced to the
 * attached sources through dataEvent().
 */
#include "platform/dataset/clientdataset.h"

#include "platform/dataset/dataseterror.h"
#include "platform/dataset/datasetfile.h"
#include "platform/text/textcompare.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <numeric>
#include <utility>

namespace tarvix::dataset {

namespace {

// Marks a deleted slot in rank_. kNowhere is its counterpart in viewPos_, for a slot the current
// view does not show.
constexpr std::uint32_t kDead = std::numeric_limits<std::uint32_t>::max();
constexpr std::uint32_t kNowhere = std::numeric_limits<std::uint32_t>::max();

// Shared by every dataset, so a bookmark of one never names a record of another.
std::uint32_t newEpoch()
{
    static std::atomic<std::uint32_t> next {1};
    std::uint32_t e = next.fetch_add(1);
    // 0 is never handed out, not even after the 32-bit counter has wrapped.
    return e == 0 ? next.fetch_add(1) : e;
}

bool isEditing(DataSetState state)
{
    return state == DataSetState::Edit || state == DataSetState::Insert;
}

} // namespace

ClientDataSet::~ClientDataSet()
{
    // All sources are detached before the first one hears of it, so no handler can reach the dying
    // dataset through another source.
    const std::vector<DataSource*> sources = std::move(sources_);
    sources_.clear();
    for (DataSource* s : sources)
        s->dataSet_ = nullptr;
    for (DataSource* s : sources)
        s->dataEvent(DataEvent::StateChanged, nullptr, 0);
}

// Fields --------------------------------------------------------------------------------------

Field* ClientDataSet::findField(std::string_view name) const
{
    for (const auto& f : fields_)
        if (text::sameText(f->fieldName(), name))
            return f.get();
    return nullptr;
}

Field& ClientDataSet::fieldByName(std::string_view name) const
{
    if (Field* f = findField(name))
        return *f;
    throw DataSetError("字段'" + std::string(name) + "'不存在");
}

std::vector<FieldDef> ClientDataSet::currentDefs() const
{
    std::vector<FieldDef> defs;
    defs.reserve(fields_.size());
    for (const auto& f : fields_)
        defs.push_back(f->definition());
    return defs;
}

// The order of the tests decides which record a field shows: the one being judged by the filter,
// then the row a RowReader has opened, then the edit buffer, then the record at the cursor. With
// nothing to show the value is null.
Variant ClientDataSet::fieldValue(const Field& field) const
{
    checkActive();
    const auto column = static_cast<std::size_t>(field.index());
    if (judging_)
        return store_.value(*judging_, column);
    if (readingRow_)
        return readingEditBuffer_ ? editBuffer_[column] : store_.value(readingSlot_, column);
    if (isEditing(state_))
        return editBuffer_[column];
    if (view_.empty())
        return {};
    return store_.value(view_[cursor_], column);
}

// The value must already be converted to the field's type, since post() stores the buffer without
// further checks. Only the buffer changes here, so cancel() can drop the edit without undoing
// anything.
void ClientDataSet::setFieldValue(Field& field, Variant kept)
{
    checkActive();
    if (judging_)
        throw DataSetError("过滤记录时不能修改字段'" + field.fieldName() + "'");
    if (readingRow_)
        throw DataSetError("显示其他记录时不能修改字段'" + field.fieldName() + "'");
    if (!isEditing(state_))
        throw DataSetError("数据集不在编辑或插入状态，不能修改字段'" + field.fieldName() + "'");
    if (field.readOnly())
        throw DataSetError("字段'" + field.displayLabel() + "'是只读的，不能修改");
    editBuffer_[static_cast<std::size_t>(field.index())] = std::move(kept);
    modified_ = true;
    dataEvent(DataEvent::RecordChanged, &field);
}

void ClientDataSet::fieldLayoutChanged()
{
    if (active())
        dataEvent(DataEvent::LayoutChanged);
}

// Opening and data ----------------------------------------------------------------------------

void ClientDataSet::checkActive() const
{
    if (!active())
        throw DataSetError("数据集未打开");
}

void ClientDataSet::createDataSet()
{
    if (active())
        throw DataSetError("数据集已打开，不能重新建立");
    std::vector<FieldType> types;
    for (const FieldDef& d : fieldDefs_)
        types.push_back(d.type);
    adopt(fieldDefs_, RecordStore(std::move(types)));
}

// Takes over new fields and records as a whole. Field objects are reused where name and type both
// match, so pointers to them stay good across a reload; the others are destroyed. If the filter
// handler throws in activate(), the new data is kept but the dataset stays closed.
void ClientDataSet::adopt(std::vector<FieldDef> defs, RecordStore store)
{
    checkFieldDefs(defs);
    // The index and filter must fit the new fields before anything is given up.
    viewFor(defs, filterText_, filterOptions_, indexName_, indexFieldNames_);

    close();
    std::vector<std::unique_ptr<Field>> fields;
    fields.reserve(defs.size());
    for (std::size_t i = 0; i < defs.size(); ++i) {
        auto same = std::find_if(fields_.begin(), fields_.end(), [&](const std::unique_ptr<Field>& f) {
            // Fields already taken over leave a null pointer in fields_, hence the test of f.
            return f && text::sameText(f->fieldName(), defs[i].name) && f->dataType() == defs[i].type;
        });
        if (same != fields_.end()) {
            (*same)->def_ = defs[i];
            (*same)->index_ = static_cast<int>(i);
            fields.push_back(std::move(*same));
        } else {
            fields.push_back(std::unique_ptr<Field>(new Field(*this, defs[i], static_cast<int>(i))));
        }
    }
    fields_ = std::move(fields);
    fieldDefs_ = std::move(defs);
    store_ = std::move(store);
    natural_.resize(store_.slotCount());
    // A freshly adopted store has no deleted slots, so natural order is simply 0, 1, 2 and so on,
    // and its inverse rank_ is the same list.
    std::iota(natural_.begin(), natural_.end(), 0u);
    rank_ = natural_;
    // A new epoch makes every bookmark into the former data invalid.
    epoch_ = newEpoch();
    activate();
}

void ClientDataSet::activate()
{
    View view = viewFor(currentDefs(), filterText_, filterOptions_, indexName_, indexFieldNames_);
    view.filtered = filtered_;
    // OnFilterRecord reads fields while the view is built, so the dataset counts as open.
    state_ = DataSetState::Browse;
    std::vector<std::uint32_t> records;
    try {
        // Built into a local list, so a throwing filter handler leaves the former view untouched.
        records = buildView(view);
    } catch (...) {
        state_ = DataSetState::Inactive;
        throw;
    }
    current_ = std::move(view);
    view_ = std::move(records);
    viewPosStale_ = true;
    cursor_ = 0;
    bof_ = true;
    eof_ = view_.empty();
    dataEvent(DataEvent::StateChanged);
    if (afterOpen)
        afterOpen(*this);
    if (!view_.empty() && afterScroll)
        afterScroll(*this);
}

void ClientDataSet::open()
{
    if (active())
        return;
    if (fields_.empty())
        throw DataSetError("数据集还没有字段，请先建立或载入数据");
    activate();
}

// A pending edit is dropped, not posted. Fields and records stay in memory, which is why open()
// can show them again.
void ClientDataSet::close()
{
    if (!active())
        return;
    state_ = DataSetState::Inactive;
    editBuffer_.clear();
    modified_ = false;
    dataEvent(DataEvent::StateChanged);
}

void ClientDataSet::emptyDataSet()
{
    checkBrowseMode();
    std::vector<FieldType> types;
    for (const auto& f : fields_)
        types.push_back(f->dataType());
    // The fields stay; only the records go, and the new epoch below ends their bookmarks.
    store_ = RecordStore(std::move(types));
    natural_.clear();
    rank_.clear();
    view_.clear();
    viewPosStale_ = true;
    epoch_ = newEpoch();
    cursor_ = 0;
    bof_ = eof_ = true;
    dataEvent(DataEvent::DataSetChanged);
}

void ClientDataSet::copyDataFrom(const ClientDataSet& source)
{
    if (&source == this)
        return;
    source.checkActive();
    // Copying by natural_ takes all live records, filtered out or not, in their natural order and
    // leaves deleted slots behind. An edit still pending in the source is not included.
    adopt(source.currentDefs(), source.store_.copySlots(source.natural_));
}

void ClientDataSet::load(RecordLoader&& records)
{
    records.dropRow();
    adopt(std::exchange(records.defs_, {}), std::exchange(records.store_, {}));
}

void ClientDataSet::saveToFile(const std::filesystem::path& file) const
{
    checkActive();
    // Writes every live record in natural order, regardless of filter and index. Values still in
    // the edit buffer are not part of it.
    writeDataSetFile(file, currentDefs(), store_, natural_);
}

void ClientDataSet::loadFromFile(const std::filesystem::path& file)
{
    // The file is read completely before adopt() runs, so a read error leaves the present data as
    // it was.
    DataSetFileContent content = readDataSetFile(file);
    adopt(std::move(content.fields), std::move(content.records));
}

// Cursor --------------------------------------------------------------------------------------

void ClientDataSet::checkBrowseMode()
{
    checkActive();
    if (judging_)
        throw DataSetError("过滤记录时不能移动记录或改变数据集");
    if (readingRow_)
        throw DataSetError("显示其他记录时不能移动记录或改变数据集");
    if (isEditing(state_)) {
        dataEvent(DataEvent::UpdateData);
        if (modified_)
            post();
        else
            cancel();
    }
}

std::optional<std::uint32_t> ClientDataSet::currentSlot() const
{
    // The edited slot is remembered separately from the cursor.
    if (state_ == DataSetState::Edit)
        return editSlot_;
    if (view_.empty())
        return std::nullopt;
    return view_[cursor_];
}

// The caller has already run checkBrowseMode() and beforeScroll, and the position must lie within
// view_.
void ClientDataSet::moveTo(std::size_t position, DataEvent event, int distance)
{
    cursor_ = position;
    bof_ = eof_ = false;
    dataEvent(event, nullptr, distance);
    if (afterScroll)
        afterScroll(*this);
}

void ClientDataSet::first()
{
    checkBrowseMode();
    if (beforeScroll)
        beforeScroll(*this);
    cursor_ = 0;
    bof_ = true;
    eof_ = view_.empty();
    dataEvent(DataEvent::DataSetChanged);
    if (afterScroll)
        afterScroll(*this);
}

void ClientDataSet::last()
{
    checkBrowseMode();
    if (beforeScroll)
        beforeScroll(*this);
    cursor_ = view_.empty() ? 0 : view_.size() - 1;
    eof_ = true;
    bof_ = view_.empty();
    dataEvent(DataEvent::DataSetChanged);
    if (afterScroll)
        afterScroll(*this);
}

// Returns how far the cursor really went. With 5 records and the cursor at 3, moveBy(4) aims at 7,
// stops at 4, sets eof_ and returns 1. From the last record moveBy(1) moves 0 and sets eof_, which
// is what ends a loop over the records.
int ClientDataSet::moveBy(int distance)
{
    checkBrowseMode();
    if (beforeScroll)
        beforeScroll(*this);
    // An empty view has both flags set and leaves here, so the code below can count on at least
    // one record.
    if (!((distance > 0 && !eof_) || (distance < 0 && !bof_)))
        return 0;
    bof_ = eof_ = false;
    int moved = distance;
    const long long lastPosition = static_cast<long long>(view_.size()) - 1;
    // Computed in 64 bits, because cursor plus distance could overflow an int.
    const long long target = static_cast<long long>(cursor_) + distance;
    if (target > lastPosition) {
        moved = static_cast<int>(lastPosition - static_cast<long long>(cursor_));
        cursor_ = static_cast<std::size_t>(lastPosition);
        eof_ = true;
    } else if (target < 0) {
        moved = -static_cast<int>(cursor_);
        cursor_ = 0;
        bof_ = true;
    } else {
        cursor_ = static_cast<std::size_t>(target);
    }
    dataEvent(DataEvent::DataSetScrolled, nullptr, moved);
    if (afterScroll)
        afterScroll(*this);
    return moved;
}

bool ClientDataSet::isEmpty() const
{
    // A record being inserted counts, though it is not in view_ yet.
    return !active() || (view_.empty() && state_ != DataSetState::Insert);
}

int ClientDataSet::recordCount() const
{
    checkActive();
    return static_cast<int>(view_.size());
}

// Counts from 1; -1 stands for closed, empty or inserting, when no stored record is current.
int ClientDataSet::recNo() const
{
    if (!active() || state_ == DataSetState::Insert || view_.empty())
        return -1;
    return static_cast<int>(cursor_) + 1;
}

void ClientDataSet::setRecNo(int recNo)
{
    checkBrowseMode();
    if (recNo == this->recNo())
        return;
    if (recNo < 1 || recNo > static_cast<int>(view_.size()))
        throw DataSetError(
            "记录号" + std::to_string(recNo) + "超出范围，共有" + std::to_string(view_.size()) + "条记录");
    if (beforeScroll)
        beforeScroll(*this);
    moveTo(static_cast<std::size_t>(recNo - 1), DataEvent::DataSetChanged, 0);
}

// Rows as shown --------------------------------------------------------------------------------

int ClientDataSet::shownRowCount() const
{
    if (!active())
        return 0;
    return static_cast<int>(view_.size()) + (state_ == DataSetState::Insert ? 1 : 0);
}

int ClientDataSet::shownCurrentRow() const
{
    if (!active())
        return -1;
    // A new record is shown before the cursor's record after insert(), and behind all others after
    // append() or in an empty view.
    if (state_ == DataSetState::Insert)
        return appending_ || view_.empty() ? static_cast<int>(view_.size()) : static_cast<int>(cursor_);
    return view_.empty() ? -1 : static_cast<int>(cursor_);
}

// Makes the fields read another shown row until the reader is destroyed. The former reading state
// is saved and put back, so readers may be nested as long as the inner one ends first. The checks
// come before any change, so a throwing constructor leaves nothing to restore.
ClientDataSet::RowReader::RowReader(const ClientDataSet& dataSet, int row)
    : dataSet_(dataSet)
    , previousActive_(dataSet.readingRow_)
    , previousEditBuffer_(dataSet.readingEditBuffer_)
    , previousSlot_(dataSet.readingSlot_)
{
    dataSet.checkActive();
    if (row < 0 || row >= dataSet.shownRowCount())
        throw DataSetError("第" + std::to_string(row + 1) + "行不在数据集显示的" + std::to_string(dataSet.shownRowCount())
            + "行之内");
    bool editBuffer = false;
    std::uint32_t slot = 0;
    auto place = static_cast<std::size_t>(row);
    // The inserted row exists only on screen, so rows below it lie one further down than in view_.
    // With 3 records and insert() at cursor 1, row 1 is the edit buffer, and rows 2 and 3 are view
    // positions 1 and 2.
    if (dataSet.state_ == DataSetState::Insert) {
        const auto inserted = static_cast<std::size_t>(dataSet.shownCurrentRow());
        if (place == inserted)
            editBuffer = true;
        else if (place > inserted)
            --place;
    }
    if (!editBuffer) {
        slot = dataSet.view_[place];
        // The row under edit shows what has been entered so far, not the stored values.
        editBuffer = dataSet.state_ == DataSetState::Edit && slot == dataSet.editSlot_;
    }
    dataSet.readingRow_ = true;
    dataSet.readingEditBuffer_ = editBuffer;
    dataSet.readingSlot_ = slot;
}

Bookmark ClientDataSet::RowReader::bookmark() const
{
    // A record not yet posted has no slot to point to, so its bookmark is null.
    if (dataSet_.readingEditBuffer_ && dataSet_.state_ == DataSetState::Insert)
        return {};
    const std::uint32_t slot = dataSet_.readingEditBuffer_ ? dataSet_.editSlot_ : dataSet_.readingSlot_;
    return Bookmark(slot, dataSet_.epoch_);
}

ClientDataSet::RowReader::~RowReader()
{
    dataSet_.readingRow_ = previousActive_;
    dataSet_.readingEditBuffer_ = previousEditBuffer_;
    dataSet_.readingSlot_ = previousSlot_;
}

// Bookmarks -----------------------------------------------------------------------------------

std::optional<std::size_t> ClientDataSet::viewPosition(std::uint32_t slot) const
{
    if (slot >= rank_.size() || rank_[slot] == kDead)
        return std::nullopt;
    if (viewPosStale_) {
        viewPos_.assign(store_.slotCount(), kNowhere);
        for (std::size_t i = 0; i < view_.size(); ++i)
            viewPos_[view_[i]] = static_cast<std::uint32_t>(i);
        viewPosStale_ = false;
    }
    if (viewPos_[slot] == kNowhere)
        return std::nullopt;
    return viewPos_[slot];
}

Bookmark ClientDataSet::bookmark() const
{
    if (!active() || state_ == DataSetState::Insert)
        return {};
    const auto slot = currentSlot();
    return slot ? Bookmark(*slot, epoch_) : Bookmark();
}

bool ClientDataSet::bookmarkValid(const Bookmark& bookmark) const
{
    // The epoch is compared before the slot, because the same slot number may stand for a
    // different record in other data.
    return active() && !bookmark.isNull() && bookmark.epoch_ == epoch_ && viewPosition(bookmark.slot_).has_value();
}

void ClientDataSet::gotoBookmark(const Bookmark& bookmark)
{
    checkBrowseMode();
    if (!bookmarkValid(bookmark))
        throw DataSetError("书签无效：它的记录已删除、已被过滤掉或不属于这份数据");
    if (beforeScroll)
        beforeScroll(*this);
    moveTo(*viewPosition(bookmark.slot_), DataEvent::DataSetChanged, 0);
}

// Gives any two bookmarks a fixed order: null ones first, then those in view by position, then the
// rest. The last group is ordered by epoch in the upper 32 bits and slot in the lower, so
// bookmarks that cannot be reached still compare consistently.
int ClientDataSet::compareBookmarks(const Bookmark& a, const Bookmark& b) const
{
    auto place = [&](const Bookmark& m) -> std::pair<int, std::uint64_t> {
        if (m.isNull())
            return {0, 0};
        if (m.epoch_ == epoch_)
            if (const auto p = viewPosition(m.slot_))
                return {1, *p};
        return {2, (std::uint64_t {m.epoch_} << 32) | m.slot_};
    };
    const auto pa = place(a);
    const auto pb = place(b);
    return pa < pb ? -1 : (pb < pa ? 1 : 0);
}

// Locate and lookup ---------------------------------------------------------------------------

std::vector<ClientDataSet::Key> ClientDataSet::keysFor(
    std::string_view keyFields, const std::vector<Variant>& keyValues) const
{
    const std::vector<std::string> names = splitFieldNames(keyFields);
    if (names.empty())
        throw DataSetError("没有给出查找的字段");
    if (names.size() != keyValues.size())
        throw DataSetError("查找的字段有" + std::to_string(names.size()) + "个，给出的值却有"
            + std::to_string(keyValues.size()) + "个");
    std::vector<Key> keys;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const Field& f = fieldByName(names[i]);
        if (isBlobType(f.dataType()))
            throw DataSetError("字段'" + f.fieldName() + "'是二进制数据，不能按它查找");
        keys.push_back({static_cast<std::size_t>(f.index()), toFieldValue(f.definition(), keyValues[i])});
    }
    return keys;
}

bool ClientDataSet::matches(std::uint32_t slot, const Key& key, LocateOptions options) const
{
    const bool null = store_.isNull(slot, key.column);
    // Null matches only null; from here on both sides have a value.
    if (key.value.isNull() || null)
        return key.value.isNull() && null;
    const Variant& v = key.value;
    switch (store_.storage(key.column)) {
    case RecordStore::Storage::Integer: {
        // Integer storage also holds booleans as 0 or 1 and currency as its whole units, so the
        // key is brought to the same form before comparing.
        const std::int64_t k = v.kind() == Variant::Kind::Boolean ? (v.asBoolean() ? 1 : 0)
            : v.kind() == Variant::Kind::Currency                 ? v.asCurrency().units
                                                                  : v.asInteger();
        return store_.integer(slot, key.column) == k;
    }
    case RecordStore::Storage::Real:
        return store_.real(slot, key.column) == (v.kind() == Variant::Kind::DateTime ? v.asDateTime() : v.asFloat());
    case RecordStore::Storage::Bytes: {
        std::string_view cell = store_.bytes(slot, key.column);
        const std::string_view k = v.asText();
        // With partialKey the cell is cut to the key's length: key "ab" matches the cell "abc". A
        // cell shorter than the key stays whole and does not match.
        if (options.partialKey && cell.size() > k.size())
            cell = cell.substr(0, k.size());
        return options.caseInsensitive ? text::sameText(cell, k) : cell == k;
    }
    }
    return false;
}

// Goes through view_ in display order, so filtered records are not found and the first match is
// the topmost one shown.
std::optional<std::size_t> ClientDataSet::find(const std::vector<Key>& keys, LocateOptions options) const
{
    for (std::size_t i = 0; i < view_.size(); ++i) {
        const std::uint32_t slot = view_[i];
        if (std::all_of(keys.begin(), keys.end(), [&](const Key& k) { return matches(slot, k, options); }))
            return i;
    }
    return std::nullopt;
}

bool ClientDataSet::locate(std::string_view keyFields, const std::vector<Variant>& keyValues, LocateOptions options)
{
    checkBrowseMode();
    const std::vector<Key> keys = keysFor(keyFields, keyValues);
    if (beforeScroll)
        beforeScroll(*this);
    const auto found = find(keys, options);
    // Without a match the cursor stays where it was, although beforeScroll has already been called
    // and a pending edit has ended.
    if (!found)
        return false;
    moveTo(*found, DataEvent::DataSetChanged, 0);
    return true;
}

bool ClientDataSet::locate(std::string_view keyField, const Variant& keyValue, LocateOptions options)
{
    return locate(keyField, std::vector<Variant> {keyValue}, options);
}

std::optional<std::vector<Variant>> ClientDataSet::lookup(
    std::string_view keyFields, const std::vector<Variant>& keyValues, std::string_view resultFields)
{
    checkBrowseMode();
    const std::vector<Key> keys = keysFor(keyFields, keyValues);
    // Result fields are resolved before the search, so an unknown name throws even when no record
    // matches.
    std::vector<std::size_t> columns;
    for (const std::string& name : splitFieldNames(resultFields))
        columns.push_back(static_cast<std::size_t>(fieldByName(name).index()));
    // Default options mean an exact search. The cursor does not move, but checkBrowseMode() above
    // may have posted or cancelled an edit.
    const auto found = find(keys, {});
    if (!found)
        return std::nullopt;
    std::vector<Variant> values;
    for (std::size_t c : columns)
        values.push_back(store_.value(view_[*found], c));
    return values;
}

// Editing -------------------------------------------------------------------------------------

void ClientDataSet::beginInsertAppend()
{
    checkBrowseMode();
    if (beforeInsert)
        beforeInsert(*this);
    if (beforeScroll)
        beforeScroll(*this);
}

// The caller has set cursor_, insertRank_ and appending_. Insert must be the state before
// onNewRecord runs, because setFieldValue() refuses default values in any other; if the handler
// throws, the dataset returns to Browse without the new record.
void ClientDataSet::endInsertAppend()
{
    editBuffer_.assign(fields_.size(), Variant());
    state_ = DataSetState::Insert;
    dataEvent(DataEvent::StateChanged);
    try {
        if (onNewRecord)
            onNewRecord(*this);
    } catch (...) {
        state_ = DataSetState::Browse;
        editBuffer_.clear();
        modified_ = false;
        dataEvent(DataEvent::StateChanged);
        throw;
    }
    // Defaults set for a new record are no change of the user's.
    modified_ = false;
    bof_ = eof_ = false;
    dataEvent(DataEvent::DataSetChanged);
    if (afterInsert)
        afterInsert(*this);
    if (afterScroll)
        afterScroll(*this);
}

void ClientDataSet::append()
{
    checkActive();
    beginInsertAppend();
    // The natural end, behind records the filter hides as well.
    insertRank_ = natural_.size();
    if (!view_.empty())
        cursor_ = view_.size() - 1;
    appending_ = true;
    endInsertAppend();
}

void ClientDataSet::insert()
{
    checkActive();
    beginInsertAppend();
    // The new record takes the rank of the current one and pushes it back. With an empty view
    // there is no neighbour to go by, so it goes to the natural end.
    insertRank_ = view_.empty() ? natural_.size() : rank_[view_[cursor_]];
    appending_ = false;
    endInsertAppend();
}

void ClientDataSet::edit()
{
    checkActive();
    if (isEditing(state_))
        return;
    // With nothing to edit, a new record is begun instead.
    if (view_.empty()) {
        insert();
        return;
    }
    checkBrowseMode();
    if (beforeEdit)
        beforeEdit(*this);
    editSlot_ = view_[cursor_];
    // The buffer is a full copy of the record, so post() can write all columns back without asking
    // which ones changed.
    editBuffer_.resize(fields_.size());
    for (std::size_t i = 0; i < fields_.size(); ++i)
        editBuffer_[i] = store_.value(editSlot_, i);
    state_ = DataSetState::Edit;
    modified_ = false;
    dataEvent(DataEvent::StateChanged);
    dataEvent(DataEvent::RecordChanged);
}

// Checks first and stores afterwards: a missing required value throws while the edit is still
// open, so the user can fill it in and post again. The sources hear of the result only when
// record, view and cursor agree again.
void ClientDataSet::post()
{
    checkActive();
    if (!isEditing(state_))
        throw DataSetError("数据集不在编辑或插入状态，没有可提交的记录");
    dataEvent(DataEvent::UpdateData);
    if (beforePost)
        beforePost(*this);
    if (!isEditing(state_))
        return; // the handler ended the edit itself
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        const Field& f = *fields_[i];
        // A read-only field is exempt, since setFieldValue() would not let anyone fill it.
        if (f.required() && !f.readOnly() && editBuffer_[i].isNull())
            throw DataSetError("字段'" + f.displayLabel() + "'必须有值");
    }
    // From here nothing can fail half-way: every value was converted when it was set.
    const bool inserting = state_ == DataSetState::Insert;
    std::uint32_t slot = editSlot_;
    if (inserting) {
        slot = store_.addSlot();
        // New entries start as deleted until insertNatural() gives them their rank.
        rank_.resize(store_.slotCount(), kDead);
        // The position was noted when the insert began; min() keeps it within natural_ should the
        // list have become shorter since.
        insertNatural(std::min(insertRank_, natural_.size()), slot);
    }
    for (std::size_t i = 0; i < fields_.size(); ++i)
        store_.set(slot, i, editBuffer_[i]);
    state_ = DataSetState::Browse;
    editBuffer_.clear();
    modified_ = false;
    const std::exception_ptr filterFailure = placePosted(slot, !inserting);
    bof_ = eof_ = view_.empty();
    dataEvent(DataEvent::StateChanged);
    dataEvent(DataEvent::DataSetChanged);
    // Passed on only now, when the record is stored and the sources have been told. afterPost is
    // not called in that case.
    if (filterFailure)
        std::rethrow_exception(filterFailure);
    if (afterPost)
        afterPost(*this);
}

// Moves a stored record to where filter and order now want it and lets the cursor follow. It
// returns the filter handler's error instead of throwing, so that post() can finish its work
// first.
std::exception_ptr ClientDataSet::placePosted(std::uint32_t slot, bool wasShown)
{
    // The record is taken out first: its new values may no longer fit its old place, and the
    // binary searches below need the rest to be sorted.
    if (wasShown) {
        const std::size_t at = cursor_ < view_.size() && view_[cursor_] == slot ? cursor_ : *viewPosition(slot);
        view_.erase(view_.begin() + static_cast<std::ptrdiff_t>(at));
        cursor_ = at;
    }
    viewPosStale_ = true;
    std::exception_ptr failure;
    bool shown = true;
    try {
        shown = passes(current_, slot);
    } catch (...) {
        // The record is stored; it stays in sight and the handler's error reaches the caller.
        failure = std::current_exception();
    }
    if (shown) {
        std::vector<std::uint32_t>::iterator at;
        // Without an index view_ ascends by rank. If the ranks 0, 2 and 5 are shown, a record of
        // rank 3 goes to position 2.
        if (current_.order.empty()) {
            at = std::lower_bound(view_.begin(), view_.end(), slot,
                [&](std::uint32_t a, std::uint32_t s) { return rank_[a] < rank_[s]; });
        } else {
            // With an index the order decides, and equal keys fall back to rank, so ties keep
            // their natural order.
            at = std::upper_bound(view_.begin(), view_.end(), slot, [&](std::uint32_t s, std::uint32_t b) {
                const int c = current_.order.compare(store_, s, b);
                return c < 0 || (c == 0 && rank_[s] < rank_[b]);
            });
        }
        cursor_ = static_cast<std::size_t>(at - view_.begin());
        view_.insert(at, slot);
    } else if (!view_.empty() && cursor_ >= view_.size()) {
        cursor_ = view_.size() - 1;
    }
    return failure;
}

// Every record from the position on moves up one rank. Inserting slot 3 at 1 turns the order 0, 1,
// 2 into 0, 3, 1, 2, so slot 1 now has rank 2.
void ClientDataSet::insertNatural(std::size_t position, std::uint32_t slot)
{
    natural_.insert(natural_.begin() + static_cast<std::ptrdiff_t>(position), slot);
    for (std::size_t i = position; i < natural_.size(); ++i)
        rank_[natural_[i]] = static_cast<std::uint32_t>(i);
}

void ClientDataSet::eraseNatural(std::uint32_t slot)
{
    const std::size_t position = rank_[slot];
    natural_.erase(natural_.begin() + static_cast<std::ptrdiff_t>(position));
    // Marked as deleted, so viewPosition() turns down bookmarks to it from now on.
    rank_[slot] = kDead;
    for (std::size_t i = position; i < natural_.size(); ++i)
        rank_[natural_[i]] = static_cast<std::uint32_t>(i);
}

void ClientDataSet::cancel()
{
    if (!isEditing(state_))
        return;
    state_ = DataSetState::Browse;
    editBuffer_.clear();
    modified_ = false;
    // Starting an insert cleared both flags, but an empty view must have them set again for
    // moveBy().
    if (view_.empty())
        bof_ = eof_ = true;
    dataEvent(DataEvent::StateChanged);
    dataEvent(DataEvent::DataSetChanged);
}

void ClientDataSet::deleteRecord()
{
    checkActive();
    // A record not yet posted is in neither store nor view, so dropping the buffer is all there is
    // to delete.
    if (state_ == DataSetState::Insert) {
        cancel();
        return;
    }
    if (judging_)
        throw DataSetError("过滤记录时不能删除记录");
    if (view_.empty())
        throw DataSetError("数据集中没有记录，不能删除");
    if (beforeDelete)
        beforeDelete(*this);
    if (beforeScroll)
        beforeScroll(*this);
    const bool wasEditing = state_ == DataSetState::Edit;
    const std::uint32_t slot = view_[cursor_];
    state_ = DataSetState::Browse;
    editBuffer_.clear();
    modified_ = false;
    // The view and the natural order give up the slot before its content is cleared, so no list
    // names an empty slot.
    view_.erase(view_.begin() + static_cast<std::ptrdiff_t>(cursor_));
    eraseNatural(slot);
    store_.clearSlot(slot);
    viewPosStale_ = true;
    if (view_.empty()) {
        cursor_ = 0;
        bof_ = eof_ = true;
    } else {
        // The cursor now points to the record that followed. After deleting the last of 3 at
        // position 2 it moves back to 1.
        cursor_ = std::min(cursor_, view_.size() - 1);
        bof_ = eof_ = false;
    }
    if (wasEditing)
        dataEvent(DataEvent::StateChanged);
    dataEvent(DataEvent::DataSetChanged);
    if (afterDelete)
        afterDelete(*this);
    if (afterScroll)
        afterScroll(*this);
}

// Fills the fields by position. There may be fewer values than fields, and null ones are skipped,
// so what onNewRecord has set stays in place.
void ClientDataSet::appendRecord(const std::vector<Variant>& values)
{
    checkActive();
    if (values.size() > fields_.size())
        throw DataSetError(
            "给出的值有" + std::to_string(values.size()) + "个，字段只有" + std::to_string(fields_.size()) + "个");
    append();
    try {
        for (std::size_t i = 0; i < values.size(); ++i)
            if (!values[i].isNull())
                fields_[i]->setAsVariant(values[i]);
        post();
    } catch (...) {
        // Does nothing if post() had already stored the record and only passed on a filter
        // handler's error; the record then stays.
        cancel();
        throw;
    }
}

// Views: filter and order ---------------------------------------------------------------------

const IndexDef* ClientDataSet::findIndexDef(std::string_view name) const
{
    for (const IndexDef& d : indexDefs_)
        if (text::sameText(d.name, name))
            return &d;
    return nullptr;
}

// Compiles filter and order without changing the dataset, so callers can use it to test a setting
// and let it throw. The filtered flag is left for the caller to set. A named index takes
// precedence over a list of field names.
ClientDataSet::View ClientDataSet::viewFor(const std::vector<FieldDef>& defs, std::string_view filterText,
    FilterOptions options, std::string_view indexName, std::string_view indexFieldNames) const
{
    View view;
    auto compiled = std::make_shared<const FilterExpression>(filterText, defs, options);
    if (!compiled->empty())
        view.filter = std::move(compiled);
    if (!indexName.empty()) {
        const IndexDef* def = findIndexDef(indexName);
        if (!def)
            throw DataSetError("索引'" + std::string(indexName) + "'不存在");
        view.order = RecordOrder(defs, def->fields, def->options, def->descFields);
    } else if (!indexFieldNames.empty()) {
        view.order = RecordOrder(defs, indexFieldNames);
    }
    return view;
}

bool ClientDataSet::passes(const View& view, std::uint32_t slot)
{
    // With filtering off, neither the expression nor the handler is asked.
    if (!view.filtered)
        return true;
    if (view.filter && !view.filter->accepts(store_, slot))
        return false;
    if (!onFilterRecord)
        return true;
    // Clears judging_ even when the handler throws. Otherwise the fields would go on showing the
    // judged record and every move would be refused.
    struct Judging {
        std::optional<std::uint32_t>& at;
        ~Judging() { at.reset(); }
    } judging {judging_};
    // From here the handler's field reads come from this slot, and checkBrowseMode() refuses
    // attempts to move.
    judging_ = slot;
    bool accept = true;
    onFilterRecord(*this, accept);
    return accept;
}

std::vector<std::uint32_t> ClientDataSet::buildView(const View& view)
{
    std::vector<std::uint32_t> records;
    if (!view.filtered) {
        records = natural_;
    } else {
        records.reserve(natural_.size());
        for (std::uint32_t slot : natural_)
            if (passes(view, slot))
                records.push_back(slot);
    }
    // No ranks are needed, as the records already come in natural order; reordered() starts from
    // the order of another index and has to pass them.
    if (!view.order.empty())
        view.order.sort(store_, records, nullptr);
    return records;
}

std::vector<std::uint32_t> ClientDataSet::reordered(const RecordOrder& order) const
{
    // The visible records, already filtered; ties keep the order without index.
    std::vector<std::uint32_t> records = view_;
    // An empty order makes all records equal, so rank_ alone decides and the natural order
    // returns.
    order.sort(store_, records, &rank_);
    return records;
}

void ClientDataSet::commitView(View view, std::vector<std::uint32_t> records, bool keepCurrent)
{
    // The current slot must be read before view_ is replaced, because cursor_ means something only
    // together with the old list.
    const std::optional<std::uint32_t> current = keepCurrent ? currentSlot() : std::nullopt;
    current_ = std::move(view);
    view_ = std::move(records);
    // Must be set before viewPosition() is asked below, or it would answer from the old view.
    viewPosStale_ = true;
    cursor_ = 0;
    if (current)
        cursor_ = viewPosition(*current).value_or(0);
    // Without a kept record the cursor is at the start, as after first().
    bof_ = !current || view_.empty();
    eof_ = view_.empty();
    dataEvent(DataEvent::DataSetChanged);
}

void ClientDataSet::setFilter(std::string_view text)
{
    if (text == filterText_)
        return;
    if (active()) {
        checkBrowseMode();
        View view = viewFor(currentDefs(), text, filterOptions_, indexName_, indexFieldNames_);
        view.filtered = filtered_;
        // With filtering off the text is only compiled, which still reports a mistake in it, and
        // the shown records and the cursor stay. With filtering on the view is rebuilt and starts
        // at its first record.
        std::vector<std::uint32_t> records = filtered_ ? buildView(view) : view_;
        // Assigned only after compiling and filtering have succeeded, so a failure leaves the old
        // filter in force.
        filterText_ = text;
        commitView(std::move(view), std::move(records), !filtered_);
        return;
    }
    filterText_ = text;
}

void ClientDataSet::setFiltered(bool filtered)
{
    if (filtered == filtered_)
        return;
    if (active()) {
        checkBrowseMode();
        // The copy brings the compiled filter and the order along; only the flag differs.
        View view = current_;
        view.filtered = filtered;
        std::vector<std::uint32_t> records = buildView(view);
        filtered_ = filtered;
        commitView(std::move(view), std::move(records), false);
        return;
    }
    filtered_ = filtered;
}

void ClientDataSet::setFilterOptions(FilterOptions options)
{
    if (options == filterOptions_)
        return;
    if (active()) {
        checkBrowseMode();
        View view = viewFor(currentDefs(), filterText_, options, indexName_, indexFieldNames_);
        view.filtered = filtered_;
        std::vector<std::uint32_t> records = filtered_ ? buildView(view) : view_;
        filterOptions_ = options;
        commitView(std::move(view), std::move(records), !filtered_);
        return;
    }
    filterOptions_ = options;
}

void ClientDataSet::addIndex(
    std::string_view name, std::string_view fields, IndexOptions options, std::string_view descFields)
{
    if (name.find_first_not_of(' ') == std::string_view::npos)
        throw DataSetError("索引必须有名字");
    if (findIndexDef(name))
        throw DataSetError("索引'" + std::string(name) + "'已存在");
    if (splitFieldNames(fields).empty())
        throw DataSetError("索引'" + std::string(name) + "'没有字段");
    // Built only for its checks and thrown away. On a closed dataset the fields are not yet known
    // for certain, so the definition is kept unchecked until it is used.
    if (active())
        RecordOrder(currentDefs(), fields, options, descFields);
    indexDefs_.push_back({std::string(name), std::string(fields), options, std::string(descFields)});
}

void ClientDataSet::deleteIndex(std::string_view name)
{
    // A copy: the name may be indexName() itself, which the next lines clear.
    const std::string doomed(name);
    const IndexDef* def = findIndexDef(doomed);
    if (!def)
        throw DataSetError("索引'" + doomed + "'不存在");
    if (text::sameText(def->name, indexName_))
        setIndexName({});
    // Searches by name again instead of using def, because setIndexName() may run handlers that
    // change the list.
    std::erase_if(indexDefs_, [&](const IndexDef& d) { return text::sameText(d.name, doomed); });
}

void ClientDataSet::clearIndexDefs()
{
    if (!indexName_.empty())
        setIndexName({});
    indexDefs_.clear();
}

void ClientDataSet::setIndexName(std::string_view name)
{
    const IndexDef* def = name.empty() ? nullptr : findIndexDef(name);
    if (!name.empty() && !def)
        throw DataSetError("索引'" + std::string(name) + "'不存在");
    // Keeps the spelling of the definition, so choosing the same index in different case counts as
    // no change.
    const std::string chosen = def ? def->name : std::string();
    if (chosen == indexName_ && indexFieldNames_.empty())
        return;
    if (active()) {
        checkBrowseMode();
        View view = current_;
        view.order = def ? RecordOrder(currentDefs(), def->fields, def->options, def->descFields) : RecordOrder();
        // The filter is not affected, so the shown records are only sorted anew and the cursor
        // stays on its record.
        std::vector<std::uint32_t> records = reordered(view.order);
        indexName_ = chosen;
        indexFieldNames_.clear();
        commitView(std::move(view), std::move(records), true);
        return;
    }
    indexName_ = chosen;
    indexFieldNames_.clear();
}

void ClientDataSet::setIndexFieldNames(std::string_view names)
{
    if (names == indexFieldNames_ && indexName_.empty())
        return;
    if (active()) {
        checkBrowseMode();
        View view = current_;
        // Constructed before any member changes, so a list of names it refuses leaves the former
        // order in force.
        view.order = RecordOrder(currentDefs(), names);
        std::vector<std::uint32_t> records = reordered(view.order);
        indexFieldNames_ = names;
        indexName_.clear();
        commitView(std::move(view), std::move(records), true);
        return;
    }
    indexFieldNames_ = names;
    indexName_.clear();
}

// Controls ------------------------------------------------------------------------------------

void ClientDataSet::attachSource(DataSource* source)
{
    sources_.push_back(source);
}

void ClientDataSet::detachSource(DataSource* source)
{
    std::erase(sources_, source);
}

// While controls are disabled events are dropped, not queued. The only thing remembered is that
// the layout changed or the dataset was closed, since enableControls() then has to send
// LayoutChanged.
void ClientDataSet::dataEvent(DataEvent event, Field* field, int distance)
{
    if (sources_.empty())
        return;
    if (disableCount_ > 0) {
        if (event == DataEvent::LayoutChanged || (event == DataEvent::StateChanged && state_ == DataSetState::Inactive))
            layoutWhileDisabled_ = true;
        return;
    }
    // Handlers may attach or detach sources, so the loop runs over a copy and skips a source that
    // has left the list meanwhile.
    const std::vector<DataSource*> sources = sources_;
    for (DataSource* s : sources)
        if (std::find(sources_.begin(), sources_.end(), s) != sources_.end())
            s->dataEvent(event, field, distance);
}

void ClientDataSet::disableControls()
{
    // Calls can be nested; only the outermost one notes the state to compare with later.
    if (disableCount_++ == 0) {
        stateWhenDisabled_ = state_;
        layoutWhileDisabled_ = false;
    }
}

void ClientDataSet::enableControls()
{
    // A surplus call is ignored, and after two calls of disableControls() only the second one here
    // goes on.
    if (disableCount_ == 0 || --disableCount_ > 0)
        return;
    if (stateWhenDisabled_ != state_)
        dataEvent(DataEvent::StateChanged);
    // One event makes up for all that were dropped. If data was reloaded meanwhile, the close in
    // between has set the flag and the sources get LayoutChanged. A dataset that was closed at
    // either end gets the StateChanged above alone.
    if (stateWhenDisabled_ != DataSetState::Inactive && state_ != DataSetState::Inactive)
        dataEvent(layoutWhileDisabled_ ? DataEvent::LayoutChanged : DataEvent::DataSetChanged);
}

} // namespace tarvix::dataset
