#pragma once

// The customer centre: every customer the user may see, with contacts and follow-ups below, and
// the rights menu as far as the user's function rights go. A transfer stays within the new
// owner's quota, and anyone may ask who owns a customer of a given name.

#include "zaru/forms/centre/wcentrefm.h"

class TCust_CentreFm : public TWCentreFm {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TCust_CentreFm(QWidget* Parent = nullptr);

    IConnection* GetFormConnection() override;
    IServicesInterface* GetFormServices() override;
    void InitData() override;
    bool CheckCanTrans(const std::string& NewOwner, const std::string& KeyList) override;

    // "查询客户的拥有者": the customers whose name or short name holds the search text, with
    // their owners.
    void SpeedButtonWhoClick();
};
