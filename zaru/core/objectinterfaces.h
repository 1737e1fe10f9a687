#pragma once

// Forms and other objects offer interfaces by deriving from them besides QObject. The registry
// holds such objects as QObjects and asks them for interfaces through here.

#include "zaru/core/interfaces/iinterface.h"
#include "zaru/core/interfaces/platformtypes.h"
#include "zaru/core/zaru_global.h"

// An IInterface of the object, through which QueryInterface reaches all it offers; none when it
// derives from no declared interface.
ZARU_EXPORT IInterface* InterfaceOf(TObject* obj);

template <HasIID I>
InterfacePtr<I> ObjectSupports(TObject* obj) {
  return Supports<I>(InterfaceOf(obj));
}
