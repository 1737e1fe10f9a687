#pragma once

// The supplier centre: the generic centre over the suppliers, with their contacts and follow-ups.

#include "zaru/forms/centre/wcentrefm.h"

class TCust_SupplierCentreFm : public TWCentreFm {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TCust_SupplierCentreFm(QWidget* Parent = nullptr);

    IConnection* GetFormConnection() override;
    IServicesInterface* GetFormServices() override;
    void InitData() override;
};
