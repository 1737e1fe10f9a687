#pragma once

// The grid text file: a line of column names, one line per grid row (row 0 included), then
// "==END=="; every field followed by byte 7, lines ending CR LF, text in GB18030.

#include "zaru/core/zaru_global.h"

#include <QString>
#include <QStringList>

#include <vector>

inline constexpr char kGridFieldEnd = '\x07';
inline constexpr int kGridTextMaxFields = 81;

// The file's text (UTF-8 before encoding) for these names and rows.
ZARU_EXPORT QString ComposeGridText(const QStringList& Names, const std::vector<QStringList>& Rows);
// A field that would break its line: holds CR, LF or byte 7.
ZARU_EXPORT bool BreaksGridLine(const QString& Field);

struct TGridTextContent {
  QStringList Names;              // at most 81
  std::vector<QStringList> Lines; // until the end marker, an empty line or the end of the text
};
// Nothing when there is no first line.
ZARU_EXPORT bool ParseGridText(const QString& Text, TGridTextContent& Content);
