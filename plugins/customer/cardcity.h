#pragma once

// What the customer and the supplier card share: the city picked in the province/city tree, read
// from and stored into vCityCode, vProvince and vCity, and the web address tidied when the user
// leaves its box.

#include "zaru/core/interfaces/platformtypes.h"

class QLineEdit;
class QString;
class TTreeComboBox;

namespace CardCity {

// The first node whose text is Text.
void SelectCityNode(TTreeComboBox* Tree, const QString& Text);
// The node of the record's vCityCode.
void ReadCity(TTreeComboBox* Tree, TDataSet* Record);
// With a node picked: its text, its province and city.
void SaveCity(TTreeComboBox* Tree, TDataSet* Record);
void TidyWebAddressOnLeaving(QLineEdit* Edit);

} // namespace CardCity
