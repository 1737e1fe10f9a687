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

} // namespace tarvix::bench
