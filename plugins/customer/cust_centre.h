#pragma once

// The customer centre: every customer the user may see, with contacts and follow-ups below, and
// the rights menu as far as the user's function rights go.

#include "zaru/forms/centre/wcentrefm.h"

class TCust_CentreFm : public TWCentreFm {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TCust_CentreFm(QWidget* Parent = nullptr);

    IConnection* GetFormConnection() override;
    IServicesInterface* GetFormServices() override;
    void InitData() override;
};
