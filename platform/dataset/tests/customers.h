#pragma once

// The sample most dataset tests share: six customers with every kind of value and some nulls.

#include "platform/dataset/clientdataset.h"

#include <string>
#include <vector>

namespace tarvix::dataset::testing {

// 2024-01-05 as the platform's date-time.
inline constexpr double kJan5 = 45296.0;

inline void makeCustomers(ClientDataSet& ds)
{
    ds.fieldDefs() = {
        {"iNo", FieldType::Integer, 0, true},
        {"vName", FieldType::String, 20},
        {"vCity", FieldType::String, 10},
        {"nCredit", FieldType::Float},
        {"mBalance", FieldType::Currency},
        {"dCreated", FieldType::DateTime},
        {"bShare", FieldType::Boolean},
        {"备注", FieldType::Memo},
    };
    ds.createDataSet();
    const Variant none;
    ds.appendRecord({1, "张三", "北京", 100.5, Currency {12'345'000}, Variant::dateTime(kJan5), true, "老客户"});
    ds.appendRecord({2, "李四", "上海", none, Currency {0}, Variant::dateTime(kJan5 + 36 + 10.5 / 24), false, none});
    ds.appendRecord({3, "王五", "北京", 300.0, Currency {-202'500}, none, true, none});
    ds.appendRecord({4, "alice", "shanghai", 50.0, Currency {999'900}, Variant::dateTime(kJan5 - 5), false, "新客户"});
    ds.appendRecord({5, "Bob", "北京", 75.0, none, Variant::dateTime(kJan5), true, none});
    ds.appendRecord({6, "O'Neil", none, 0.0, Currency {10'000}, none, false, none});
    ds.first();
}

// The iNo of every visible record in view order; leaves the cursor on the first record.
inline std::vector<int> keys(ClientDataSet& ds)
{
    std::vector<int> out;
    for (ds.first(); !ds.eof(); ds.next())
        out.push_back(ds.fieldByName("iNo").asInteger());
    ds.first();
    return out;
}

inline int currentKey(ClientDataSet& ds)
{
    return ds.fieldByName("iNo").asInteger();
}

} // namespace tarvix::dataset::testing
