/*
 * Hands a failed guarded call's message from callee to caller and fills caller text buffers.
 * GuardedBody stores the message; GuardedCheck takes it on the same thread and throws it.
 */
#include "zaru/core/interfaces/iinterface.h"

#include <cstring>

namespace {
thread_local std::string lastGuardedError;
}

void SetGuardedErrorText(std::string text) { lastGuardedError = std::move(text); }

std::string TakeGuardedErrorText() {
  std::string text = std::move(lastGuardedError);
  // A moved-from string has unspecified content, so only this clear guarantees the next take finds
  // nothing.
  lastGuardedError.clear();
  return text;
}

void GuardedCheck(HRESULT hr) {
  if (Succeeded(hr)) return;
  std::string text = TakeGuardedErrorText();
  // Without a stored message the status is shown unsigned: E_UNEXPECTED gives 2147549183.
  if (text.empty()) text = "调用失败(" + std::to_string(static_cast<std::uint32_t>(hr)) + ")";
  throw EGuardedCallError(text);
}

void CopyToTextBuffer(std::string_view text, char* buffer, std::int32_t& len) noexcept {
  const std::int32_t capacity = len;
  len = static_cast<std::int32_t>(text.size());
  if (!buffer || capacity <= 0) return;
  // One byte stays reserved for the terminator: capacity 8 copies at most 7.
  std::size_t n = std::min<std::size_t>(text.size(), static_cast<std::size_t>(capacity - 1));
  // Never leave half a UTF-8 character behind: back off over continuation bytes.
  if (n < text.size())
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
}
