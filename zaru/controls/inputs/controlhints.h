#pragma once

// The two texts every input control carries for the editors: TextHint and Hint name a control's
// column and caption (which of the two does what depends on the control's kind). They are data
// only, kept as the object's properties "TextHint" and "Hint", so designed forms (.ui files) and
// controls of other families (the lookup edit, the platform's date edit) carry them alike. They
// are never shown: users would read column names.

#include "zaru/core/zaru_global.h"

#include <string>
#include <string_view>

class QObject;
class QWidget;

ZARU_EXPORT std::string TextHintOf(const QObject* Control);
ZARU_EXPORT void SetTextHint(QObject* Control, std::string_view Text);
ZARU_EXPORT std::string HintOf(const QObject* Control);
ZARU_EXPORT void SetHint(QObject* Control, std::string_view Text);

// A control's own settings, as designed or set by code: hidden (hide(), setVisible(false)) or
// disabled (setEnabled(false)). A control merely on a page or form not shown (yet), or inside a
// disabled container, is neither, as the editors go by what a page holds, not by what is on the
// screen.
ZARU_EXPORT bool HiddenByCode(const QWidget* Control);
ZARU_EXPORT bool DisabledByCode(const QWidget* Control);
