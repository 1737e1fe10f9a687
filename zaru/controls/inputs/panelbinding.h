#pragma once

// Moves values between a panel of input controls and the current record of a dataset. Each
// control names its column (controlhints.h; the lookup edit by its NoField, ValueField and
// CodeField); one table, by control class, says how each kind is saved, read, cleared and read
// as text. Controls are tested in the table's order, so a kind that derives from another comes
// first. TClientUtils::SavePanelData, ReadPanelData, ClearControl and GetInputValue are these.
//
// "Visible" and "enabled" are the control's own settings: hidden or disabled by code, not merely
// on a page that is not shown (yet), so a record is saved from pages the user never opened.
// Reading a record makes every bound control show that record: a check list unticks the items
// the field does not hold, radio buttons of other captions go off, an empty date empties a date
// edit (or unticks a picker's check box), so nothing of the record shown before stays to be
// saved into this one.

#include "zaru/core/interfaces/platformtypes.h"
#include "zaru/core/zaru_global.h"

#include <cstddef>
#include <string>

class TPanelBinding {
public:
    TPanelBinding() = delete;

    // The visible, enabled, bound controls of Panel (group boxes and panels entered) into the
    // current record, which the caller has put into edit or insert state. Key is never written
    // through a lookup edit's NoField. A control that fails shows "字段：" + field + " 保存错误！",
    // ends the walk of its panel, and the answer is false. A text its column cannot hold whole is
    // refused the same way, with TextTooLongMessage, rather than cut.
    ZARU_EXPORT static bool SavePanelData(TControl* Panel, TDataSet* DataSet, const std::string& Key);
    // The visible bound controls of Panel from the current record; " 读取错误！" on failure.
    ZARU_EXPORT static bool ReadPanelData(TControl* Panel, TDataSet* DataSet, const std::string& Key);
    // Empties the input controls of Panel, entering panels, group boxes, page controls and tab
    // sheets; true.
    ZARU_EXPORT static bool ClearControl(TControl* Panel);
    // The value of Form's control named ControlName as text; empty when there is none.
    ZARU_EXPORT static std::string GetInputValue(TForm* Form, const std::string& ControlName);
    // Caption + "共" + Size + "字符，已超过最大长度限制！": a text of that size (as its column
    // counts, a Chinese character two) is longer than the column holds.
    ZARU_EXPORT static std::string TextTooLongMessage(const std::string& Caption, std::size_t Size);
};
