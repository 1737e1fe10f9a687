#pragma once

// What a customer-style editor writes and asks when a record turns into a record of another
// business object: the links of its conversion menu, the test that a conversion is not made twice
// (in either direction), and the statement that records it.

#include "zaru/core/interfaces/platformtypes.h"
#include "zaru/core/zaru_global.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class ZARU_EXPORT TCustTrans {
public:
    TCustTrans() = delete;

    struct TItem {
        std::string Caption; // the conversion's name, vTransName
        std::string Link; // the target editor's link
    };

    // One item per function row with a non-empty vTransName; none when the record has no key,
    // there are no rows or no such column, or the first row's name is empty.
    static std::vector<TItem> Items(
        TDataSet* FunctionRows, const std::string& ReceiptType, std::int32_t KeyNo, const std::string& DatasetName);
    static std::string Link(
        const std::string& AppLink, const std::string& ReceiptType, std::int32_t KeyNo, const std::string& DatasetName);
    // A row when the conversion named Caption was made from this record, or from Caption to it.
    static std::string RepeatSQL(const std::string& ReceiptType, std::int32_t KeyNo, const std::string& Caption);
    // The record of a conversion; with DeleteAfterTrans "是" the database's procedure, which also
    // retires the origin.
    static std::string RecordSQL(const std::string& DeleteAfterTrans, const std::string& OriginType,
        std::int32_t OriginNo, const std::string& ReceiptType, std::int32_t KeyNo);
    // The origin's key as the link carries it: a whole number, or none.
    static std::optional<std::int32_t> OriginKey(const std::string& Text);
};
