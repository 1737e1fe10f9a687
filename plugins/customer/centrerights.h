#pragma once

// The rights menu of the customer and supplier centres, as far as the user's rights go: sharing,
// granting and transferring by the function rights the rights console gives, the list export for
// administrators only.

class TWCentreFm;

void ShowCentreRightsByUser(TWCentreFm& Centre);
