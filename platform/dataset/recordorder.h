#pragma once

#include "platform/dataset/fieldvalue.h"
#include "platform/dataset/recordstore.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarvix::dataset {

struct IndexOptions {
    bool descending = false; // every field descending
    bool caseInsensitive = false; // texts compare with ASCII letters folded

    friend bool operator==(const IndexOptions&, const IndexOptions&) = default;
};

// A named sort order of a client dataset: fields separated by ";", the ones also named in
// descFields sorting descending.
struct IndexDef {
    std::string name;
    std::string fields;
    IndexOptions options;
    std::string descFields;

    friend bool operator==(const IndexDef&, const IndexDef&) = default;
};

// The field names of a ";"-separated list, blanks around each name dropped.
std::vector<std::string> splitFieldNames(std::string_view names);

// An order resolved against a field list: compares two records key by key. Null sorts first in
// ascending order, texts in GBK byte order, numbers and dates by value.
class RecordOrder {
public:
    RecordOrder() = default;
    // Throws DataSetError for an unknown field or one that cannot be sorted on (binary values).
    RecordOrder(const std::vector<FieldDef>& fields, std::string_view names, IndexOptions options = {},
        std::string_view descFields = {});

    bool empty() const { return keys_.empty(); }
    int compare(const RecordStore& store, std::uint32_t a, std::uint32_t b) const;
    // Sorts the slots; equal keys keep the order `rank` gives them (slot -> place), or their
    // present order without one.
    void sort(
        const RecordStore& store, std::vector<std::uint32_t>& slots, const std::vector<std::uint32_t>* rank) const;

private:
    struct Key {
        std::size_t column;
        RecordStore::Storage storage;
        bool descending;
        bool caseInsensitive;
    };
    std::vector<Key> keys_;
};

// Index of the field of that name (letter case not significant), or -1.
int fieldIndexOf(const std::vector<FieldDef>& fields, std::string_view name);

} // namespace tarvix::dataset
