#pragma once

// A client dataset on disk, in a binary format of our own (the field dictionary's local cache is
// one). All numbers are little-endian:
//
//   magic     8 bytes   "TVXCDS01"
//   fields    uint32 count, then per field: uint32 name length and the name (UTF-8),
//             uint8 type (the ordinal of FieldType), int32 size, uint8 flags (bit 0: required)
//   records   uint32 count, then per record, per field: uint8 0 for null or 1 for a value,
//             followed by the value: integer types, Boolean (0 or 1), Currency and BCD (units of
//             1/10,000) as int64; Float, Date, Time and DateTime (days since 1899-12-30) as
//             float64; texts (UTF-8) and binary values as uint32 length and the bytes
//   checksum  uint64    FNV-1a over every byte before it
//
// A file is written to a temporary name and renamed over the target, so an interrupted save
// leaves the previous file whole.

#include "platform/dataset/fieldvalue.h"
#include "platform/dataset/recordstore.h"

#include <cstdint>
#include <filesystem>
#include <vector>

namespace tarvix::dataset {

struct DataSetFileContent {
    std::vector<FieldDef> fields;
    RecordStore records;
};

// Writes the given slots of `records`, in that order. Throws DataSetError.
void writeDataSetFile(const std::filesystem::path& file, const std::vector<FieldDef>& fields,
    const RecordStore& records, const std::vector<std::uint32_t>& slots);
// Throws DataSetError naming the file for a file that is missing, damaged or not of this format.
DataSetFileContent readDataSetFile(const std::filesystem::path& file);

} // namespace tarvix::dataset
