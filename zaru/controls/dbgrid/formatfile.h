#pragma once

// The column format file of a data-aware grid: which columns are shown, in which order, their
// widths and captions. Little-endian: a 32-bit count, then per column its field name, its width
// (32 bits; 0 for a column the user hid) and its caption, each string a 32-bit byte length and
// the GBK bytes. No header, version or checksum.
//
// The codec and the decisions about what is saved and loaded are here, without widgets; the
// field dictionary comes in as a function.

#include "zaru/core/zaru_global.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The dictionary caption of a field name: its caption, the name itself without a row, or
// "NotVisible".
using TTitleCaptionFunc = std::function<std::string(const std::string& FieldName)>;

struct TFormatRecord {
  std::string FieldName;
  std::int32_t Width = 0;
  std::string Caption;
  friend bool operator==(const TFormatRecord&, const TFormatRecord&) = default;
};

ZARU_EXPORT std::string EncodeFormatRecords(const std::vector<TFormatRecord>& Records);
// False when the bytes end early or hold a negative count or a length beyond what is left;
// Records then holds the records read before.
ZARU_EXPORT bool DecodeFormatRecords(std::string_view Bytes, std::vector<TFormatRecord>& Records);
// Written through a temporary file renamed over the old one, so a failed write leaves the old
// file whole. Throws std::runtime_error naming the file.
ZARU_EXPORT void WriteFileBytes(const std::filesystem::path& File, const std::string& Bytes);
ZARU_EXPORT void WriteFormatFile(const std::filesystem::path& File, const std::vector<TFormatRecord>& Records);
// The whole file; throws std::runtime_error naming the file when it cannot be read.
ZARU_EXPORT std::string ReadFileBytes(const std::filesystem::path& File);
// False when the file cannot be read or decoded; Records holds what was read.
ZARU_EXPORT bool ReadFormatFile(const std::filesystem::path& File, std::vector<TFormatRecord>& Records);

// Every "↑" and "↓" removed.
ZARU_EXPORT std::string StripSortMarks(std::string_view Caption);
ZARU_EXPORT bool IsNotVisible(std::string_view Caption);

// What a column writes: its caption without marks, or its dictionary caption when that leaves the
// bare field name.
ZARU_EXPORT TFormatRecord RecordToSave(const std::string& FieldName, int Width, const std::string& Caption,
                                       const TTitleCaptionFunc& TitleCaption);
// What a record loads as: its caption unless that is the bare field name (then the dictionary
// caption); a "NotVisible" caption in any letter case gives width 0.
ZARU_EXPORT TFormatRecord ColumnFromRecord(const TFormatRecord& Record, const TTitleCaptionFunc& TitleCaption);

// The file name inside the format folder: the file-name part of FormatFileName with ".FMT", or
// program "." owner "." grid ".FMT".
ZARU_EXPORT std::string FormatFileBaseName(std::string_view FormatFileName, std::string_view Program,
                                           std::string_view Owner, std::string_view Grid);

// Without a file, default columns keep their width up to this.
inline constexpr int kDefaultWidthCap = 128;
