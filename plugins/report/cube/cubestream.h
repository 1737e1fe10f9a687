#pragma once

// The stored form of a report definition, little-endian, texts in GB18030:
//   String "VER2", Byte version (2), String ViewName, String ViewSQL, Byte HeaderFlag,
//   Int32 field count, per field: String key, String FieldName, String Caption, String LinkedRS,
//   String AppLink, Byte ShowInDetail, Byte ShowInStatistics, Byte DataType;
//   String MainDimension, String lists GroupFields, FilterFields, ControlFields, CrossColumns.
// Version 1 streams start with the version byte and carry no field section. Nothing else (no
// length, no checksum) is stored, so a damaged stream is known by its lengths and counts not
// fitting the bytes left.

#include "plugins/report/cube/datacubefield.h"
#include "zaru/core/interfaces/platformtypes.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

class TDataCube;

// A definition stream that ends early or carries a length or count it cannot hold.
class ECubeStreamError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Everything a stream holds, read before any of it reaches a cube.
struct TCubeDefinition {
    std::uint8_t Version = 2;
    std::string ViewName;
    std::string ViewSQL;
    std::uint8_t HeaderFlag = 0;
    std::vector<TDataCubeField> Fields; // only from version 2 on
    std::string MainDimension;
    std::vector<std::string> GroupFields;
    std::vector<std::string> FilterFields;
    std::vector<std::string> ControlFields;
    std::vector<std::string> CrossColumns;
};

// Reads a whole definition from the stream's position; on failure the position is restored.
TCubeDefinition ReadCubeDefinition(TStream& Stream);
void WriteCubeDefinition(TStream& Stream, const TCubeDefinition& Definition);
