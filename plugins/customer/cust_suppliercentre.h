#pragma once

// The supplier centre: the generic centre over the suppliers, with their contacts and follow-ups,
// the rights menu as far as the user's rights go (as in the customer centre) and a column layout of
// its own.

#include "zaru/forms/centre/wcentrefm.h"

class TCust_SupplierCentreFm : public TWCentreFm {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TCust_SupplierCentreFm(QWidget* Parent = nullptr);

    IConnection* GetFormConnection() override;
    IServicesInterface* GetFormServices() override;
    void InitData() override;
};
