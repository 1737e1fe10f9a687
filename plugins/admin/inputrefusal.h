#pragma once

// A window's input check, shown: a refusal gets its box and moves the focus to the control it
// names.

#include "plugins/admin/logic/inputchecks.h"

class QWidget;

// True when the check passed.
bool AcceptInput(QWidget* Form, const TInputCheck& Check);
