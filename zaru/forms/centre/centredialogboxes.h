#pragma once

// The bulk actions' questions asked with the framework's dialogs: owner, grant, share and the
// short message, each shown modally and read when it closes with OK.

#include "zaru/forms/centre/centredialogs.h"

class ZARU_EXPORT TCentreDialogBoxes : public TCentreDialogs {
public:
    std::optional<TTransOwnerAnswer> AskTransOwner(IConnection* Connection, int Selected, int Total) override;
    std::optional<TAssignAnswer> AskAssign(IConnection* Connection, int Selected, int Total) override;
    std::optional<TShareAnswer> AskShare(IConnection* Connection, int Selected, int Total) override;
    std::optional<TSMSAnswer> AskSMS(IServicesInterface* Services, const std::string& ReceiptType,
        const std::string& Greeting, bool HasMobile, int Selected, int Total) override;
};
