#pragma once

// Where the registry's forms come from and how they reach the screen. Each step goes through a
// hook: the client shell hands over its MDI area, and tests open forms without blocking.

#include "zaru/core/interfaces/platformtypes.h"
#include "zaru/core/zaru_global.h"

#include <functional>
#include <stdexcept>
#include <string_view>

class QMdiArea;

// A registered class that cannot be made, or makes something other than was registered.
class ZARU_EXPORT EFormHostError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Makes an instance of a registered class. The default calls its invokable constructor.
using TObjectFactory = std::function<TObject*(TClass)>;
// Returns the previous factory; an empty one restores the default.
ZARU_EXPORT TObjectFactory SetObjectFactory(TObjectFactory factory);
// Raises EFormHostError when the class makes nothing.
ZARU_EXPORT TObject* CreateObjectOf(TClass cls);
// Raises EFormHostError when the class makes nothing or something that is not a form.
ZARU_EXPORT TForm* CreateFormOf(TClass cls);

// Forms created for the application: they keep a name unique among themselves (the class's,
// then "_1", "_2", ...), by which the registry finds them again. A freed form drops out.
ZARU_EXPORT void AdoptApplicationForm(TForm* form);
ZARU_EXPORT TForm* FindApplicationForm(std::string_view name);

// Shows a function form maximised and in front. Without a hook forms show as top-level windows.
using TMdiChildHook = std::function<void(TForm*)>;
ZARU_EXPORT TMdiChildHook SetMdiChildHook(TMdiChildHook hook);
ZARU_EXPORT void ShowMdiChild(TForm* form);
// The hook that makes forms children of an MDI area: a form already in it is brought back.
ZARU_EXPORT TMdiChildHook MdiAreaHook(QMdiArea* area);

// Runs a form modally and returns when it is closed. Without a hook a dialog runs its own loop
// and any other form runs application-modal until it hides.
using TModalHook = std::function<void(TForm*)>;
ZARU_EXPORT TModalHook SetModalHook(TModalHook hook);
ZARU_EXPORT void ShowModal(TForm* form);

// Closes a form, together with the MDI child window that holds it.
ZARU_EXPORT void CloseFormWindow(TForm* form);
