/*
 * Generates repeatable test rows and loads them into a dataset. wideRowPool makes kPool rows from
 * a fixed seed, and fillWideRows creates the dataset from wideRowDefinitions and appends the
 * pool's rows round and round, giving each its own iNo. Values are matched to fields by position,
 * so the definitions and the pool must keep the same column order. Callers make the pool once and
 * pass it in.
 */
#pragma once

// The rows the dataset and grid benchmarks share: twenty mixed columns, as a wide list window
// holds them, cycled from a pool made once so a fill measures the dataset and not the generator.

#include "platform/dataset/clientdataset.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tarvix::bench {

using namespace tarvix::dataset;

// Apart from iNo, row i equals row i + 4096; a million rows go through the pool about 244 times.
inline constexpr int kPool = 4096;

inline std::vector<FieldDef> wideRowDefinitions()
{
    return {
        {"iNo", FieldType::Integer, 0, true},
        {"iQty", FieldType::Integer},
        {"iSmall", FieldType::SmallInt},
        {"iBig", FieldType::LargeInt},
        {"bShare", FieldType::Boolean},
        {"nPrice", FieldType::Float},
        {"nRate", FieldType::Float},
        {"nWeight", FieldType::Float},
        {"mAmount", FieldType::Currency},
        {"mTax", FieldType::Currency},
        {"dCreated", FieldType::DateTime},
        {"dDue", FieldType::Date},
        {"dTime", FieldType::Time},
        {"vCode", FieldType::String, 10},
        {"vName", FieldType::String, 40},
        {"vCity", FieldType::String, 20},
        {"vAddress", FieldType::String, 100},
        {"vMemo", FieldType::Memo},
        {"vPhone", FieldType::String, 20},
        {"vTag", FieldType::FixedChar, 4},
    };
}

// One random number r feeds all columns of a row but the first. With r = 1234567, iQty is 567,
// vCode is C34567, vName is 黄客户4567 and vCity is 西安.
inline std::vector<std::vector<Variant>> wideRowPool()
{
    static const char* const cities[] = {"北京", "上海", "广州", "深圳", "杭州", "Chengdu", "武汉", "西安"};
    static const char* const surnames[] = {"张", "李", "王", "赵", "刘", "陈", "杨", "黄", "周", "吴"};
    std::uint64_t seed = 42;
    // A linear congruential generator whose unsigned product wraps modulo 2^64 by design. Its low
    // bits repeat with short periods, so the top 31 are used; they also fit a signed int.
    auto next = [&seed] {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<std::uint32_t>(seed >> 33);
    };
    std::vector<std::vector<Variant>> pool;
    for (int i = 0; i < kPool; ++i) {
        const std::uint32_t r = next();
        std::vector<Variant> row;
        // Only a placeholder: fillWideRows overwrites it with the row's number in the dataset.
        row.push_back(i);
        row.push_back(static_cast<int>(r % 1000));
        // The remainder stays below 30000, within the 32767 a 16-bit integer can hold.
        row.push_back(static_cast<int>(r % 30000));
        // Widened before the multiplication, since r * 1000 can reach about 2.1 trillion and would
        // wrap in 32 bits.
        row.push_back(static_cast<std::int64_t>(r) * 1000);
        row.push_back(r % 2 == 0);
        row.push_back((r % 100000) / 100.0);
        row.push_back((r % 997) / 1000.0);
        row.push_back((r % 5000) / 10.0);
        row.push_back(Currency{static_cast<std::int64_t>(r % 100'000'000)});
        row.push_back(Currency{static_cast<std::int64_t>(r % 1'000'000)});
        // The whole part is the day and the fraction the time: a remainder of 43200 seconds adds
        // 0.5, which is noon.
        row.push_back(Variant::dateTime(45000 + (r % 1000) + (r % 86400) / 86400.0));
        row.push_back(Variant::dateTime(45000 + (r % 365)));
        row.push_back(Variant::dateTime((r % 86400) / 86400.0));
        row.push_back(std::string("C").append(std::to_string(r % 100000)));
        row.push_back(std::string(surnames[r % 10]) + (r % 3 ? "客户" : "供应商") + std::to_string(r % 5000));
        row.push_back(cities[r % 8]);
        // The shift drops the three bits that chose vCity, so the city in the address differs from
        // it in many rows.
        row.push_back(std::string(cities[(r >> 3) % 8]) + "市某某区某某路" + std::to_string(r % 999) + "号");
        // Three rows in four have an empty memo, so nulls are part of the load.
        row.push_back(r % 4 ? Variant() : Variant("备注：长期合作，按月结算"));
        // The sum is at most 3999999998, which still fits 32 unsigned bits, and the leading 1
        // makes eleven digits.
        row.push_back(std::string("1").append(std::to_string(3000000000u + r % 999999999u)));
        row.push_back(r % 2 ? "A" : "VIP");
        pool.push_back(std::move(row));
    }
    return pool;
}

// The pool must hold at least kPool rows, because the index runs up to kPool - 1 whatever the
// pool's size.
inline void fillWideRows(ClientDataSet& ds, const std::vector<std::vector<Variant>>& pool, int rows)
{
    ds.fieldDefs() = wideRowDefinitions();
    ds.createDataSet();
    std::vector<Variant> row;
    for (int i = 0; i < rows; ++i) {
        // The row is copied so that setting iNo leaves the shared pool unchanged. The one vector
        // outside the loop keeps its storage between rows.
        row = pool[static_cast<std::size_t>(i % kPool)];
        row[0] = i;
        ds.appendRecord(row);
    }
}

} // namespace tarvix::bench
