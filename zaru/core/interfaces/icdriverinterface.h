#pragma once

// Card readers. Declared so the slot count is fixed; nothing implements or calls the operations
// yet, and the host services hand out none.

#include "zaru/core/interfaces/iinterface.h"

class ZARU_EXPORT IICDriver : public IInterface {
 public:
  static constexpr TGUID IID = MakeGUID("{55E5EA43-AC54-4BB3-9D7F-788E25FE2869}");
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

 protected:
  ~IICDriver() = default;
};
