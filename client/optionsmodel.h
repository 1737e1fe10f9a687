#pragma once

// The general options of the options window: which rows of Sys_Options it shows, the value each
// takes when its row is missing, and how the edited values are saved, one statement an option,
// each value quoted. What the user changed is saved, and so is every option whose row was
// missing, with the value the window showed for it; a stored value the window cannot show as it
// is (a yes/no option holding neither "是" nor "否", a number that is none) stays stored.

#include <map>
#include <set>
#include <string>
#include <vector>

class IConnection;

namespace tarvix::dataset {
class ClientDataSet;
}

struct TOptionField {
  enum class TKind { Text, Number, YesNo };
  const char* Name;
  const char* Label;
  TKind Kind;
  const char* Missing;  // the value when the row is missing
  const char* Hint;
};

// In the order the window lays them out.
const std::vector<TOptionField>& OptionFields();
// The order options are saved in.
const std::vector<std::string>& OptionSaveOrder();

// The number box's value when its row is missing or holds no integer.
inline constexpr int DefaultSMSCharControl = 500;

using TOptionValues = std::map<std::string, std::string>;

// Every field's value from the rows of "select * from Sys_Options" (vKeyName, vKeyValue).
TOptionValues ReadOptionValues(tarvix::dataset::ClientDataSet& Rows);
// The number box's value: the text as an integer, DefaultSMSCharControl when that fails.
int NumberOptionValue(const std::string& Text);

// The options of the window that have no row in "select * from Sys_Options".
std::set<std::string> MissingOptionNames(tarvix::dataset::ClientDataSet& Rows);

// The options to save: those whose edited value differs from the value the window showed when it
// opened, and those whose row was missing (the readers would otherwise go on without the value
// the window showed).
TOptionValues OptionValuesToSave(const TOptionValues& Shown, const TOptionValues& Edited,
                                 const std::set<std::string>& Missing);

// The statement that stores one option: an update when its row exists, else an insert.
std::string OptionSaveStatement(const std::string& Name, const std::string& Value, bool RowExists);
// Saves the values in the save order, each after reading Sys_Options afresh to see whether its
// row exists. The first failing statement raises.
void SaveOptionValues(IConnection* Connection, const TOptionValues& Values);
