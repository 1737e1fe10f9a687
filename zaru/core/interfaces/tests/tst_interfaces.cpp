#include "zaru/core/interfaces/iexpress.h"
#include "zaru/core/interfaces/iinterface.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The vtable slot a pointer to a virtual member names (Itanium C++ ABI: 1 + byte offset).
template <class M>
std::ptrdiff_t SlotOf(M member) {
  struct Raw {
    std::uintptr_t ptr;
    std::ptrdiff_t adj;
  } raw;
  static_assert(sizeof(M) == sizeof(Raw));
  std::memcpy(&raw, &member, sizeof raw);
  return static_cast<std::ptrdiff_t>((raw.ptr - 1) / sizeof(void*));
}

TEST(InterfaceSlots, OperationsSitWhereTheContractNumbersThem) {
  struct Case {
    const char* name;
    std::ptrdiff_t slot;
    std::ptrdiff_t expected;
  };
  // Slots 0-2 are the base operations; operation n of an interface is slot n + 2.
  const Case cases[] = {
      {"IInterface.QueryInterface", SlotOf(&IInterface::QueryInterface), 0},
      {"IInterface._Release", SlotOf(&IInterface::_Release), 2},
      {"IExpress.GetValue (1)", SlotOf(&IExpress::GetValue), 1 + 2},
      {"IExpress.TransStrToList (2)", SlotOf(&IExpress::TransStrToList), 2 + 2},
      {"IExpress.ShowFormulaEditor (3)", SlotOf(&IExpress::ShowFormulaEditor), 3 + 2},
      {"IExpress.UnRegisterExFunc (5)", SlotOf(&IExpress::UnRegisterExFunc), 5 + 2},
  };
  for (const Case& c : cases) EXPECT_EQ(c.slot, c.expected) << c.name;
}

TEST(InterfaceGuids, ReadFromTheirPublishedText) {
  constexpr TGUID g = MakeGUID("{82CFC352-6E35-4DA8-B9A8-DE782D159CC2}");
  static_assert(g == IExpress::IID);
  EXPECT_EQ(g.D1, 0x82CFC352u);
  EXPECT_EQ(g.D2, 0x6E35u);
  EXPECT_EQ(g.D3, 0x4DA8u);
  const std::uint8_t d4[8] = {0xB9, 0xA8, 0xDE, 0x78, 0x2D, 0x15, 0x9C, 0xC2};
  EXPECT_EQ(std::memcmp(g.D4, d4, 8), 0);
  EXPECT_FALSE(IExpress::IID == IInterface::IID);
  EXPECT_THROW(MakeGUID("{82CFC352-6E35-4DA8-B9A8-DE782D159CC}"), std::invalid_argument);
  EXPECT_THROW(MakeGUID("{82CFC352-6E35-4DA8-B9A8-DE782D159CCG}"), std::invalid_argument);
}

class IParentX : public IInterface {
 public:
  static constexpr TGUID IID = MakeGUID("{11111111-2222-3333-4444-555555555555}");
  using Parent = IInterface;
  virtual HRESULT Ping(std::int32_t& out) noexcept = 0;

 protected:
  ~IParentX() = default;
};

class IChildX : public IParentX {
 public:
  static constexpr TGUID IID = MakeGUID("{66666666-7777-8888-9999-AAAAAAAAAAAA}");
  using Parent = IParentX;
  virtual HRESULT Fail(const char* message) noexcept = 0;

 protected:
  ~IChildX() = default;
};

class Thing final : public HostSingleton<IChildX> {
 public:
  HRESULT QueryInterface(const TGUID& iid, void** obj) noexcept override {
    return QueryInterfaceOf<IChildX>(this, iid, obj);
  }
  HRESULT Ping(std::int32_t& out) noexcept override {
    return GuardedBody([&] { out = 42; });
  }
  HRESULT Fail(const char* message) noexcept override {
    return GuardedBody([&] { throw std::runtime_error(message); });
  }
};

TEST(QueryInterface, AnswersParentsAndRefusesStrangers) {
  Thing thing;
  IInterface* base = static_cast<IChildX*>(&thing);
  EXPECT_EQ(Supports<IChildX>(base), static_cast<IChildX*>(&thing));
  EXPECT_EQ(Supports<IParentX>(base), static_cast<IParentX*>(&thing));
  EXPECT_EQ(Supports<IInterface>(base), base);
  void* obj = &thing;
  EXPECT_EQ(base->QueryInterface(IExpress::IID, &obj), E_NOINTERFACE);
  EXPECT_EQ(obj, nullptr);
  EXPECT_EQ(base->QueryInterface(IExpress::IID, nullptr), E_POINTER);
  // A caller holding only the parent's declaration reaches the same operation.
  std::int32_t v = 0;
  GuardedCheck(Supports<IParentX>(base)->Ping(v));
  EXPECT_EQ(v, 42);
}

TEST(GuardedCalls, RoundTripKeepsTheMessage) {
  Thing thing;
  HRESULT hr = thing.Fail("数据不存在，无法设置权限");
  EXPECT_EQ(hr, E_UNEXPECTED);
  try {
    GuardedCheck(hr);
    FAIL();
  } catch (const EGuardedCallError& e) {
    EXPECT_STREQ(e.what(), "数据不存在，无法设置权限");
  }
  // The message is taken once; a later success leaves nothing behind.
  EXPECT_EQ(TakeGuardedErrorText(), "");
  EXPECT_NO_THROW(GuardedCheck(S_OK));
}

TEST(TextBuffer, NeverWritesPastTheCapacity) {
  struct Case {
    const char* text;
    std::int32_t capacity;
    const char* written;
  };
  const Case cases[] = {
      {"abc", 10, "abc"},
      {"abc", 4, "abc"},
      {"abc", 3, "ab"},
      {"abc", 1, ""},
      {"中文", 4, "中"},  // 6 bytes; a cut inside 文 backs off to the character boundary
      {"中文", 3, ""},
  };
  for (const Case& c : cases) {
    char buffer[16];
    std::memset(buffer, 'X', sizeof buffer);
    std::int32_t len = c.capacity;
    CopyToTextBuffer(c.text, buffer, len);
    EXPECT_EQ(len, static_cast<std::int32_t>(std::strlen(c.text))) << c.text;
    EXPECT_STREQ(buffer, c.written) << c.text << " " << c.capacity;
    for (std::size_t i = static_cast<std::size_t>(c.capacity); i < sizeof buffer; ++i) ASSERT_EQ(buffer[i], 'X');
  }
  std::int32_t len = 0;
  CopyToTextBuffer("abc", nullptr, len);
  EXPECT_EQ(len, 3);
}

}  // namespace
