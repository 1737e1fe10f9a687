/*
 * Runs the four bulk actions of a centre window on one pattern: ask the dialog, turn the answer
 * into a key expression, have TCentreSQL build the text, execute it. Cancelling the dialog or an
 * empty key expression ends an action before it touches the database. The window's state is taken
 * over once in the constructor, so later changes of selection or search need a new object. The
 * dialogs are held by reference and must outlive it.
 */
#include "zaru/forms/centre/centrebulkactions.h"

#include "platform/dataset/clientdataset.h"
#include "zaru/core/clientutils.h"
#include "zaru/core/dialogs.h"
#include "zaru/core/interfaces/databaseinterface.h"
#include "zaru/forms/centre/centresql.h"
#include "zaru/forms/common/userlist.h"

TCentreBulkActions::TCentreBulkActions(TContext Context, TCentreDialogs& Dialogs)
    : FContext(std::move(Context))
    , FDialogs(Dialogs)
{ }

// Both forms fit inside "in (...)": a list such as "1,2,3", or a subquery that the database
// evaluates. The subquery text is never empty, so the callers' empty tests only stop a choice of
// selected records with nothing selected.
std::string TCentreBulkActions::Keys(bool All) const
{
    return All ? TCentreSQL::AllKeys(FContext.KeyField, FContext.RightsMacro, FContext.Where) : FContext.SelectedKeys;
}

void TCentreBulkActions::TransOwner()
{
    const auto answer = FDialogs.AskTransOwner(FContext.Connection, FContext.SelectedCount, FContext.RecordTotal);
    if (!answer)
        return;
    const std::string keys = Keys(answer->All);
    if (keys.empty())
        return;
    // An unset hook permits the transfer. A refusal ends here silently, so any message has to come
    // from the hook.
    if (FContext.CheckCanTrans && !FContext.CheckCanTrans(answer->NewOwner, keys))
        return;
    const std::string condition
        = TCentreSQL::TransCondition(FContext.KeyField, keys, FContext.UserName, FContext.Groups);
    // The audit must run before the update: it copies vOwner from the table as the old owner, and
    // the shared condition also tests vOwner. After the update it would log the new owner or miss
    // the rows.
    if (TClientUtils::GetOptionValue(FContext.Services, "TransRecord", "") == "是")
        FContext.Connection->ExecSQL(TCentreSQL::TransAuditSQL(FContext.ReceiptType, FContext.TableName,
            FContext.KeyField, answer->NewOwner, FContext.UserName, condition));
    FContext.Connection->ExecSQL(TCentreSQL::TransUpdateSQL(FContext.TableName, answer->NewOwner, condition));
    if (FContext.RefreshPage)
        FContext.RefreshPage();
}

void TCentreBulkActions::AssignTo()
{
    const auto answer = FDialogs.AskAssign(FContext.Connection, FContext.SelectedCount, FContext.RecordTotal);
    if (!answer)
        return;
    // Appending nobody would build no statements and merely refresh the list, hence the message.
    // Overwriting with nobody passes, because that clears the grants.
    if (answer->Append && TUserList::Names(answer->Users).empty()) {
        ShowMessage("尚未选定授权用户，没有追加任何授权!");
        return;
    }
    const std::string keys = Keys(answer->All);
    if (keys.empty())
        return;
    const std::vector<std::string> statements
        = TCentreSQL::AssignSQL(FContext.TableName, FContext.KeyField, keys, answer->Users, answer->Append);
    // Overwriting gives one statement; appending gives one per picked user, each executed
    // separately.
    for (const std::string& sql : statements)
        FContext.Connection->ExecSQL(sql);
    if (FContext.RefreshPage)
        FContext.RefreshPage();
}

void TCentreBulkActions::ShareState()
{
    const auto answer = FDialogs.AskShare(FContext.Connection, FContext.SelectedCount, FContext.RecordTotal);
    if (!answer)
        return;
    const std::string keys = Keys(answer->All);
    if (keys.empty())
        return;
    FContext.Connection->ExecSQL(TCentreSQL::ShareSQL(FContext.TableName, FContext.KeyField, keys, answer->Share));
    if (FContext.RefreshPage)
        FContext.RefreshPage();
}

void TCentreBulkActions::SendSMS(const std::string& Greeting, bool HasMobile)
{
    // An option stored as empty counts as "DB" too. Only the exact text "HTTP" selects the
    // gateway; every other value ends at the stored procedure.
    std::string type = TClientUtils::GetOptionValue(FContext.Services, "SMSType", "DB");
    if (type.empty())
        type = "DB";
    const auto answer = FDialogs.AskSMS(
        FContext.Services, FContext.ReceiptType, Greeting, HasMobile, FContext.SelectedCount, FContext.RecordTotal);
    if (!answer)
        return;
    const std::string keys = Keys(answer->All);
    if (keys.empty())
        return;
    if (type == "HTTP") {
        std::string condition = FContext.Where;
        std::string mobiles;
        if (!answer->All) {
            condition = FContext.KeyField + " in (" + keys + ")";
            // No comma means a single key: "17" runs the guide query for its mobiles, "17,18"
            // leaves mobiles empty.
            if (keys.find(',') == std::string::npos && !FContext.Guide.empty()) {
                const auto rows = FContext.Connection->OpenQuery(
                    TCentreSQL::GuideMobilesSQL(FContext.Guide, keys, FContext.UserName));
                if (rows && rows->active() && !rows->isEmpty() && rows->fieldCount() > 0)
                    mobiles = rows->field(0).asString();
            }
        }
        std::string reply;
        FContext.Connection->SendSMS(FContext.ReceiptType, FContext.TableName, FContext.RightsMacro, condition, mobiles,
            answer->Text, FContext.UserName, answer->ToFirst, answer->ToContacts, reply);
        ShowMessage(reply);
        return;
    }
    const auto result = FContext.Connection->OpenQuery(TCentreSQL::SMSProcSQL(FContext.ReceiptType, FContext.TableName,
        answer->Text, answer->ToFirst, answer->ToContacts, keys, FContext.UserName));
    // A missing, closed or empty result, or one without vResult, shows no message.
    const tarvix::dataset::Field* text
        = result && result->active() && !result->isEmpty() ? result->findField("vResult") : nullptr;
    if (text)
        ShowMessage(text->asString());
}
