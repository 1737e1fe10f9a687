/*
 * Stores texts and 16-bit integers one after another at a position the caller carries from call to
 * call. Nothing in the bytes marks their kind, so reads must repeat the order and kinds of the
 * writes.
 */
#include "zaru/controls/grid/gridfilebuffer.h"

#include "platform/text/encoding.h"

#include <string>

bool TGridFileBuffer::SetFileBufferS(int& Pos, const QString& Text) {
  const std::string bytes = tarvix::text::toGb18030(Text.toStdString());
  // The closing zero is not counted: 1024 bytes at position 0 still fit, with the zero in the
  // reserved byte.
  if (Pos < 0 || Pos + int(bytes.size()) > Size) return false;
  for (std::size_t i = 0; i < bytes.size(); ++i) FBytes[std::size_t(Pos) + i] = std::uint8_t(bytes[i]);
  FBytes[std::size_t(Pos) + bytes.size()] = 0;
  Pos += int(bytes.size()) + 1;
  return true;
}

bool TGridFileBuffer::SetFileBufferI(int& Pos, int Value) {
  if (Pos < 0 || Pos + 2 > Size) return false;
  FBytes[std::size_t(Pos)] = std::uint8_t(Value & 0xFF);
  FBytes[std::size_t(Pos) + 1] = std::uint8_t((Value >> 8) & 0xFF);
  Pos += 2;
  return true;
}

bool TGridFileBuffer::GetFileBufferS(int& Pos, QString& Text) const {
  if (Pos < 0 || Pos > Size - 1) return false;
  std::string bytes;
  int p = Pos;
  while (p < Size && FBytes[std::size_t(p)] != 0) bytes += char(FBytes[std::size_t(p++)]);
  Text = QString::fromStdString(tarvix::text::fromGb18030(bytes));
  Pos = p < Size ? p + 1 : Size;
  return Pos < Size;
}

bool TGridFileBuffer::GetFileBufferI(int& Pos, int& Value) const {
  if (Pos < 0 || Pos + 2 > Size) return false;
  // Bytes 44 and 1 give 300; a stored -1 comes back as 65535.
  Value = FBytes[std::size_t(Pos)] + 256 * FBytes[std::size_t(Pos) + 1];
  Pos += 2;
  return true;
}
