#pragma once

// What the centre's bulk actions ask the user: the new owner, the users to grant, the sharing
// state and the text of a short message, each for the selected records or all of the search.
// The centre only reads the answers; the dialogs that collect them come in through this seam.

#include "zaru/core/zaru_global.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class IConnection;
class IServicesInterface;

struct TTransOwnerAnswer {
    std::string NewOwner;
    bool All = false;
};

struct TAssignAnswer {
    std::string Users; // as the user picker gives them: "a;b;"
    bool All = false;
    bool Append = true; // "追加"; false: "覆盖"
};

struct TShareAnswer {
    bool Share = true; // "共享"; false: "不共享"
    bool All = false;
};

struct TSMSAnswer {
    std::string Text;
    bool All = false;
    bool ToFirst = false; // the first target, named after the receipt type
    bool ToContacts = false; // "联系人"
};

class ZARU_EXPORT TCentreDialogs {
public:
    virtual ~TCentreDialogs() = default;
    // Each answers nothing when the user cancels.
    virtual std::optional<TTransOwnerAnswer> AskTransOwner(IConnection* Connection, int Selected, int Total) = 0;
    virtual std::optional<TAssignAnswer> AskAssign(IConnection* Connection, int Selected, int Total) = 0;
    virtual std::optional<TShareAnswer> AskShare(IConnection* Connection, int Selected, int Total) = 0;
    virtual std::optional<TSMSAnswer> AskSMS(IServicesInterface* Services, const std::string& ReceiptType,
        const std::string& Greeting, bool HasMobile, int Selected, int Total)
        = 0;
};

// The dialogs new centre windows use: the framework's own.
ZARU_EXPORT std::shared_ptr<TCentreDialogs> DefaultCentreDialogs();
