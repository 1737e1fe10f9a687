/*
 * Keeps a grid's column layout in a binary file. The layout is a 32-bit count, then for each
 * record the field name, the width and the caption, each text with its length in front; encoder
 * and decoder must agree on that order. RecordToSave and ColumnFromRecord adjust a column on its
 * way out and in.
 */
#include "zaru/controls/dbgrid/formatfile.h"

#include "platform/text/streamstrings.h"
#include "platform/text/textcompare.h"

#include <QFile>
#include <QSaveFile>

#include <stdexcept>

namespace {

// A length is checked against what is left before anything is allocated for it.
bool ReadString(tarvix::text::ByteStream& Stream, std::string& Text) {
  if (Stream.remaining() < 4) return false;
  const std::size_t at = Stream.position();
  const std::int32_t length = Stream.readInt32();
  if (length < 0 || std::size_t(length) > Stream.remaining()) return false;
  // loadStringFromStream reads the length itself, so the stream goes back to where the length
  // starts.
  Stream.seek(at);
  Text = tarvix::text::loadStringFromStream(Stream);
  return true;
}

}  // namespace

std::string EncodeFormatRecords(const std::vector<TFormatRecord>& Records) {
  tarvix::text::ByteStream stream;
  stream.writeInt32(std::int32_t(Records.size()));
  for (const TFormatRecord& r : Records) {
    tarvix::text::saveStringToStream(stream, r.FieldName);
    stream.writeInt32(r.Width);
    tarvix::text::saveStringToStream(stream, r.Caption);
  }
  return stream.bytes();
}

// When false comes back, Records may still hold what was read before the break, so use it only on
// true. Bytes after the last record are ignored.
bool DecodeFormatRecords(std::string_view Bytes, std::vector<TFormatRecord>& Records) {
  Records.clear();
  tarvix::text::ByteStream stream{std::string(Bytes)};
  if (stream.remaining() < 4) return false;
  const std::int32_t count = stream.readInt32();
  if (count < 0) return false;
  // The count comes from the file, so no memory is reserved for it; one that is too large fails at
  // the first record that is not there.
  for (std::int32_t i = 0; i < count; ++i) {
    TFormatRecord r;
    if (!ReadString(stream, r.FieldName) || stream.remaining() < 4) return false;
    r.Width = stream.readInt32();
    if (!ReadString(stream, r.Caption)) return false;
    Records.push_back(std::move(r));
  }
  return true;
}

void WriteFileBytes(const std::filesystem::path& File, const std::string& Bytes) {
  // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed write
  // leaves the earlier file as it was.
  QSaveFile file(QString::fromStdString(File.string()));
  if (!file.open(QIODevice::WriteOnly) || file.write(Bytes.data(), qint64(Bytes.size())) != qint64(Bytes.size()) ||
      !file.commit())
    throw std::runtime_error("无法写入文件：" + File.string() + "（" + file.errorString().toStdString() + "）");
}

void WriteFormatFile(const std::filesystem::path& File, const std::vector<TFormatRecord>& Records) {
  WriteFileBytes(File, EncodeFormatRecords(Records));
}

std::string ReadFileBytes(const std::filesystem::path& File) {
  QFile file(QString::fromStdString(File.string()));
  QByteArray bytes;
  if (file.open(QIODevice::ReadOnly)) bytes = file.readAll();
  // readAll returns an empty array both for an empty file and on an error, so the error state is
  // checked separately.
  if (!file.isOpen() || file.error() != QFileDevice::NoError)
    throw std::runtime_error("无法读取文件：" + File.string() + "（" + file.errorString().toStdString() + "）");
  return bytes.toStdString();
}

bool ReadFormatFile(const std::filesystem::path& File, std::vector<TFormatRecord>& Records) {
  Records.clear();
  std::string bytes;
  try {
    bytes = ReadFileBytes(File);
  } catch (const std::runtime_error&) {
    return false;
  }
  return DecodeFormatRecords(bytes, Records);
}

std::string StripSortMarks(std::string_view Caption) {
  static const std::string up = "↑", down = "↓";
  std::string text(Caption);
  // Erasing pulls the rest of the text to the same position, so the search goes on from there and
  // finds marks that stand side by side.
  for (const std::string* mark : {&up, &down})
    for (std::size_t at = text.find(*mark); at != std::string::npos; at = text.find(*mark, at))
      text.erase(at, mark->size());
  return text;
}

bool IsNotVisible(std::string_view Caption) { return tarvix::text::sameText(Caption, "NotVisible"); }

TFormatRecord RecordToSave(const std::string& FieldName, int Width, const std::string& Caption,
                           const TTitleCaptionFunc& TitleCaption) {
  std::string caption = StripSortMarks(Caption);
  // Compared after the marks are gone, so "QTY↑" still matches the field "QTY" and gets its title.
  if (caption == FieldName) caption = TitleCaption(FieldName);
  return {FieldName, Width, caption};
}

TFormatRecord ColumnFromRecord(const TFormatRecord& Record, const TTitleCaptionFunc& TitleCaption) {
  TFormatRecord column = Record;
  if (Record.Caption == Record.FieldName) column.Caption = TitleCaption(Record.FieldName);
  // Tested after the title lookup, so a "NotVisible" that TitleCaption returns sets the width to 0
  // as well.
  if (IsNotVisible(column.Caption)) column.Width = 0;
  return column;
}

std::string FormatFileBaseName(std::string_view FormatFileName, std::string_view Program, std::string_view Owner,
                               std::string_view Grid) {
  // A given name loses its folders, with either kind of slash: "a/b\orders" gives "orders.FMT".
  // Without one the three parts are joined, as in "P.O.G.FMT".
  if (!FormatFileName.empty()) {
    const std::size_t slash = FormatFileName.find_last_of("/\\");
    const std::string_view name = slash == std::string_view::npos ? FormatFileName : FormatFileName.substr(slash + 1);
    return std::string(name) + ".FMT";
  }
  return std::string(Program) + "." + std::string(Owner) + "." + std::string(Grid) + ".FMT";
}
