#pragma once

// The document grid's byte buffer: 1024 bytes with one reserved byte after them for a text's
// closing zero. Texts go in as their GB18030 bytes and a zero, integers as 16 bits, low byte
// first. Each operation advances the caller's position; one that would pass the end, or start
// before the buffer, changes nothing and answers false.

#include "zaru/core/zaru_global.h"

#include <QString>

#include <array>
#include <cstdint>

class ZARU_EXPORT TGridFileBuffer {
 public:
  static constexpr int Size = 1024;

  bool SetFileBufferS(int& Pos, const QString& Text);
  bool SetFileBufferI(int& Pos, int Value);
  bool GetFileBufferS(int& Pos, QString& Text) const;
  bool GetFileBufferI(int& Pos, int& Value) const;
  std::uint8_t Byte(int Index) const { return FBytes[std::size_t(Index)]; }

 private:
  std::array<std::uint8_t, Size + 1> FBytes{};
};
