#pragma once

// The centre's bulk actions over the selected records or every record of the current search:
// change owner, grant access, share, send a short message. Each asks its dialog, builds its
// statements (TCentreSQL) and runs them on the connection; an empty key set runs nothing, and
// the list is refreshed only after a statement ran.

#include "zaru/core/zaru_global.h"
#include "zaru/forms/centre/centredialogs.h"

#include <functional>
#include <string>

class IConnection;
class IServicesInterface;

class ZARU_EXPORT TCentreBulkActions {
public:
    struct TContext {
        IConnection* Connection = nullptr;
        IServicesInterface* Services = nullptr;
        std::string ReceiptType;
        std::string TableName;
        std::string KeyField;
        std::string UserName;
        std::string Groups; // the user's roles as the connection keeps them
        std::string RightsMacro;
        std::string Where; // the condition the list shows
        std::string Guide; // vGuide of the function row: the mobile list of one record
        std::string SelectedKeys; // "1,2,3"
        int SelectedCount = 0;
        int RecordTotal = 0;
        // The derived centre's say on a transfer (new owner, keys); may show its own refusal.
        std::function<bool(const std::string& NewOwner, const std::string& Keys)> CheckCanTrans;
        std::function<void()> RefreshPage;
    };

    TCentreBulkActions(TContext Context, TCentreDialogs& Dialogs);

    // The keys of a choice: the selected ones, or the subquery of every record listed.
    std::string Keys(bool All) const;
    void TransOwner();
    void AssignTo();
    void ShareState();
    // Greeting: the start of the message when one record is selected. The answer of the
    // database's procedure or of the server's message gateway is shown.
    void SendSMS(const std::string& Greeting, bool HasMobile);

private:
    TContext FContext;
    TCentreDialogs& FDialogs;
};
