#pragma once

// Customer displays and receipt printers. Declared so the slot count is fixed; nothing implements
// or calls the operations yet, and the host services hand out none.

#include "zaru/core/interfaces/iinterface.h"

#include <cstdint>

// Text alignment on a receipt printer.
enum TPosAlign : std::uint8_t { paLeft, paCenter, paRight };

// Published without a GUID: it is reached only as a result, never asked for.
class ZARU_EXPORT IPosDevice : public IInterface {
 public:
  using Parent = IInterface;

  virtual void Reserved1() = 0;
  virtual void Reserved2() = 0;
  virtual void Reserved3() = 0;
  virtual void Reserved4() = 0;
  virtual void Reserved5() = 0;
  virtual void Reserved6() = 0;
  virtual void Reserved7() = 0;
  virtual void Reserved8() = 0;
  virtual void Reserved9() = 0;
  virtual void Reserved10() = 0;
  virtual void Reserved11() = 0;
  virtual void Reserved12() = 0;
  virtual void Reserved13() = 0;
  virtual void Reserved14() = 0;
  virtual void Reserved15() = 0;
  virtual void Reserved16() = 0;
  virtual void Reserved17() = 0;
  virtual void Reserved18() = 0;
  virtual void Reserved19() = 0;
  virtual void Reserved20() = 0;

 protected:
  ~IPosDevice() = default;
};
