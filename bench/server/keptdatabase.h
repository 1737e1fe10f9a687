#pragma once

// A benchmark's database of many rows, made once beside the benchmark and kept between runs:
// a new system database that `fill` adds its rows to, marked complete only when filled.

#include "bench/server/benchfloor.h"
#include "database/databasefile.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>

namespace tarvix::bench {

inline db::ConnectionSettings keptDatabase(
    const std::string& name, int rows, const std::function<void(db::Connection&)>& fill)
{
    const auto folder = dataFolder() / name;
    const auto settings = database::databaseSettings(folder);
    const auto made = folder / "complete";
    if (std::filesystem::exists(made))
        return settings;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::cerr << "making " << rows << " rows in " << folder << " ...\n";
    auto connection = database::openDatabase(settings);
    fill(*connection);
    connection->execute("ANALYZE");
    std::ofstream(made) << rows;
    return settings;
}

// A million customers, as the list benchmarks page through them.
inline db::ConnectionSettings customerDatabase()
{
    constexpr int kCustomers = 1'000'000;
    return keptDatabase("customers-1m", kCustomers, [](db::Connection& connection) {
        connection.execute("DELETE FROM Cust_Customer");
        connection.execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
            + std::to_string(kCustomers)
            + ") "
              "INSERT INTO Cust_Customer (vCustomerName, vShortName, vCustomerKind, vOwner, vTel, vCity, dCreateDate) "
              "SELECT char(19968 + (i * 7919) % 20902) || char(19968 + (i * 104729) % 20902) || '贸易公司' || i, "
              "char(19968 + (i * 7919) % 20902) || i, '潜在客户', 'sales', '010-' || i, '北京', "
              "'2026-01-01 10:00:00' FROM n");
    });
}

} // namespace tarvix::bench
