#pragma once

// One column of a report's view with the roles the report gives it.

#include "plugins/report/cube/cubesource.h"
#include "plugins/report/cube/fieldtypecode.h"

#include <functional>
#include <string>

// The caption the field dictionary gives a column name: "NotVisible" for a column it hides, the
// name itself for a column it does not know.
using TCaptionLookup = std::function<std::string(const std::string& FieldName)>;

class TDataCubeField {
public:
    std::string FieldName;
    std::string Caption;
    // "客户" for customer-number columns; stored and edited, not used by the view window.
    std::string LinkedRS;
    // Stored and edited, not used by the view window.
    std::string AppLink;
    bool ShowInDetail = true;
    bool ShowInStatistics = true;
    TFieldTypeCode DataType = 0;

    // A field for a view column: "R_" columns are not summed alone, "C_" columns are not listed
    // in the detail, customer-number columns link to the customer record set; an ASCII title takes
    // the dictionary's caption (none given: the title stays).
    static TDataCubeField CreateFromField(const TViewColumn& Column, const TCaptionLookup& Captions = {});

    bool IsText() const { return IsTextTypeCode(DataType); }
    bool IsNumeric() const { return IsNumericTypeCode(DataType); }
    bool IsDate() const { return IsDateTypeCode(DataType); }

    friend bool operator==(const TDataCubeField&, const TDataCubeField&) = default;
};
