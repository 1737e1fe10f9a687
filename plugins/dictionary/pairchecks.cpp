/*
 * Marks pairs as required from two sources, the data set's field and the field dictionary, then
 * tests them all before a save. Marking has to come first, since CheckValid judges each pair by
 * its own settings.
 */
#include "plugins/dictionary/pairchecks.h"

#include "zaru/core/dataenvironment.h"
#include "zaru/core/dialogs.h"
#include "zaru/forms/fieldeditors/editinterface.h"

void RequireWhatTheRowRequires(const TPairList& Pairs, const std::string& TableName, const TClientDataSet& DataSet)
{
    for (const auto& [name, pair] : Pairs) {
        const tarvix::dataset::Field* field = DataSet.findField(name);
        bool required = field && field->required() && !field->readOnly();
        if (TDataEnvironment::FieldExists(TableName, name)) {
            const tarvix::dataset::Field& canBeNull = TDataEnvironment::FieldByName("bCanBeNull");
            // The dictionary can add a requirement but not lift one; a null bCanBeNull adds
            // nothing.
            required = required || (!canBeNull.isNull() && !canBeNull.asBoolean());
        }
        if (required)
            pair->SetCanBeNull(false);
    }
}

bool CheckPairsBeforeSaving(const TPairList& Pairs)
{
    for (const auto& [name, pair] : Pairs) {
        std::string message;
        if (!pair->CheckValid(message)) {
            MessageBoxDlg(message, "错误提示", TMsgDlgType::mtWarning, mbOK);
            pair->SetFocus();
            return false;
        }
    }
    return true;
}
