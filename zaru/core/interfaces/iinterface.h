#pragma once

// The base of every interface that crosses a module boundary, and the rules all of them follow.
//
// - An interface is an abstract class without data and with a protected non-virtual destructor,
//   single inheritance only. Operations are declared in their contract order, so declaration order
//   is vtable slot order: QueryInterface, _AddRef, _Release take slots 0-2 and an interface's own
//   operations follow, continuing its parent's numbering.
// - Each interface names its GUID (`IID`) and its parent (`Parent`); both are compile-time only.
// - Passing classes:
//     native   ordinary C++ signatures (std::string is UTF-8, a wide string is QString,
//              method values are std::function); only modules built against this Zaru call them.
//     standard C types, text buffers, and std::string where the contract says string.
//     guarded  noexcept, an HRESULT status; the declared result is a trailing out-parameter.
//              The callee catches everything (GuardedBody) and stores the message; the caller
//              turns a failure back into an exception with the message intact (GuardedCheck).
//     In the signatures: Integer is std::int32_t, Boolean is bool, an input text buffer is
//     const char* and an output one char* with its length. Platform objects (platformtypes.h)
//     pass as pointers, except streams and string lists, which the callee fills: references.
//     A standard operation whose result is a string or an interface hands it back in a trailing
//     out-parameter `Result`.
// - Text buffers: the caller passes the buffer's capacity in bytes in the length parameter. The
//   callee never writes past it: it truncates at a character boundary, always terminates, and
//   returns the full length needed (without the terminator) in the same parameter, so a caller
//   can retry with enough room. See CopyToTextBuffer.
// - References: an interface handed out (a QueryInterface answer, an interface result) carries one
//   reference for the receiver, which InterfacePtr holds. The host singletons do not count
//   (HostSingleton); forms and components implementing interfaces are freed by their owners and
//   do not count either.

#include "zaru/core/zaru_global.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

using HRESULT = std::int32_t;
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
inline constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
inline constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFFu);

inline constexpr bool Succeeded(HRESULT hr) { return hr >= 0; }

struct TGUID {
  std::uint32_t D1 = 0;
  std::uint16_t D2 = 0;
  std::uint16_t D3 = 0;
  std::uint8_t D4[8] = {};

  friend constexpr bool operator==(const TGUID& a, const TGUID& b) {
    if (a.D1 != b.D1 || a.D2 != b.D2 || a.D3 != b.D3) return false;
    for (int i = 0; i < 8; ++i)
      if (a.D4[i] != b.D4[i]) return false;
    return true;
  }
};

namespace zaru_detail {
constexpr unsigned HexDigit(char c) {
  if (c >= '0' && c <= '9') return unsigned(c - '0');
  if (c >= 'A' && c <= 'F') return unsigned(c - 'A' + 10);
  if (c >= 'a' && c <= 'f') return unsigned(c - 'a' + 10);
  throw std::invalid_argument("not a hexadecimal digit in a GUID");
}
constexpr std::uint32_t Hex(std::string_view s, std::size_t from, std::size_t count) {
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < count; ++i) v = v * 16 + HexDigit(s[from + i]);
  return v;
}
}  // namespace zaru_detail

// Reads the registry form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" at compile time, so every GUID
// is written once, as it is published.
constexpr TGUID MakeGUID(std::string_view s) {
  if (s.size() != 38 || s[0] != '{' || s[9] != '-' || s[14] != '-' || s[19] != '-' || s[24] != '-' ||
      s[37] != '}')
    throw std::invalid_argument("malformed GUID text");
  TGUID g;
  g.D1 = zaru_detail::Hex(s, 1, 8);
  g.D2 = static_cast<std::uint16_t>(zaru_detail::Hex(s, 10, 4));
  g.D3 = static_cast<std::uint16_t>(zaru_detail::Hex(s, 15, 4));
  g.D4[0] = static_cast<std::uint8_t>(zaru_detail::Hex(s, 20, 2));
  g.D4[1] = static_cast<std::uint8_t>(zaru_detail::Hex(s, 22, 2));
  for (int i = 0; i < 6; ++i) g.D4[2 + i] = static_cast<std::uint8_t>(zaru_detail::Hex(s, 25 + 2 * i, 2));
  return g;
}

class ZARU_EXPORT IInterface {
 public:
  static constexpr TGUID IID = MakeGUID("{00000000-0000-0000-C000-000000000046}");

  virtual HRESULT QueryInterface(const TGUID& iid, void** obj) noexcept = 0;
  virtual std::int32_t _AddRef() noexcept = 0;
  virtual std::int32_t _Release() noexcept = 0;

 protected:
  ~IInterface() = default;
};
using IUnknown = IInterface;

// An interface declared without a GUID of its own (it would see its parent's) cannot be asked
// for; its parents still can. The GUIDs are compared, not their addresses: with the undefined
// behaviour sanitizer the compiler takes no address comparison as a constant.
template <class I>
concept HasIID = std::is_same_v<I, IInterface> || I::IID != I::Parent::IID;

// One counted reference to an interface or an implementer.
template <class I>
class InterfacePtr {
 public:
  InterfacePtr() noexcept = default;
  // Takes a reference of its own.
  explicit InterfacePtr(I* p) noexcept : p_(p) {
    if (p_) p_->_AddRef();
  }
  // Takes over a reference the caller already holds, such as a QueryInterface answer.
  static InterfacePtr Adopt(I* p) noexcept {
    InterfacePtr held;
    held.p_ = p;
    return held;
  }
  InterfacePtr(const InterfacePtr& other) noexcept : InterfacePtr(other.p_) {}
  InterfacePtr(InterfacePtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  InterfacePtr& operator=(InterfacePtr other) noexcept {
    std::swap(p_, other.p_);
    return *this;
  }
  ~InterfacePtr() { reset(); }

  void reset() noexcept {
    if (I* p = std::exchange(p_, nullptr)) p->_Release();
  }
  I* get() const noexcept { return p_; }
  I* operator->() const noexcept { return p_; }
  I& operator*() const noexcept { return *p_; }
  explicit operator bool() const noexcept { return p_ != nullptr; }
  friend bool operator==(const InterfacePtr& a, const I* b) noexcept { return a.p_ == b; }

 private:
  I* p_ = nullptr;
};

// The objects that live for the whole process (the function registry, the expression evaluator,
// the connection) answer the counting calls and are never freed through them.
template <class I>
class ZARU_EXPORT HostSingleton : public I {
 public:
  std::int32_t _AddRef() noexcept final { return 999; }
  std::int32_t _Release() noexcept final { return 1; }

 protected:
  ~HostSingleton() = default;
};

namespace zaru_detail {
template <class I, class Obj>
bool MatchChain(Obj* self, const TGUID& iid, void** out) {
  if constexpr (HasIID<I>) {
    if (I::IID == iid) {
      *out = static_cast<I*>(self);
      return true;
    }
  }
  if constexpr (!std::is_same_v<I, IInterface>)
    return MatchChain<typename I::Parent>(static_cast<I*>(self), iid, out);
  else
    return false;
}
}  // namespace zaru_detail

// QueryInterface for an implementer of the listed interfaces: each interface answers its own GUID
// and those of its parents, the first listed winning. An answer carries one reference (taken
// through the implementer's _AddRef) for the caller.
template <class... Interfaces, class Obj>
HRESULT QueryInterfaceOf(Obj* self, const TGUID& iid, void** obj) noexcept {
  if (!obj) return E_POINTER;
  *obj = nullptr;
  if (!(zaru_detail::MatchChain<Interfaces>(self, iid, obj) || ...)) return E_NOINTERFACE;
  self->_AddRef();
  return S_OK;
}

// Asks an object for an interface by the interface's own GUID; empty when it is not offered.
template <HasIID I>
InterfacePtr<I> Supports(IInterface* obj) noexcept {
  void* out = nullptr;
  if (!obj || obj->QueryInterface(I::IID, &out) != S_OK) return {};
  return InterfacePtr<I>::Adopt(static_cast<I*>(out));
}

// A guarded call failed inside the callee; the text is the callee's own message.
class ZARU_EXPORT EGuardedCallError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The message of the last failed guarded call on this thread (kept in Zaru, so it is one store
// for every module). Taking it clears it.
ZARU_EXPORT void SetGuardedErrorText(std::string text);
ZARU_EXPORT std::string TakeGuardedErrorText();

// Callee side: runs the body, turning any exception into E_UNEXPECTED with its message stored.
template <class Body>
HRESULT GuardedBody(Body&& body) noexcept {
  try {
    body();
    return S_OK;
  } catch (const std::exception& e) {
    SetGuardedErrorText(e.what());
  } catch (...) {
    SetGuardedErrorText("未知的错误");
  }
  return E_UNEXPECTED;
}

// Caller side: raises the callee's message again.
ZARU_EXPORT void GuardedCheck(HRESULT hr);

// Copies UTF-8 text into a caller buffer under the text-buffer rule above. `len` carries the
// capacity in (bytes, terminator included) and the full text length out.
ZARU_EXPORT void CopyToTextBuffer(std::string_view text, char* buffer, std::int32_t& len) noexcept;
