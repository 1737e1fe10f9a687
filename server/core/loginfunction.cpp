/*
 * Adds the login and logout calls to a group of remote functions. A login checks the name's
 * length, runs the stored procedure, reads the verdict from its first row, cuts out the password
 * column and, if accepted, swaps the caller's session for a new one before the reply is built.
 * Both handlers hold references, so the data module and the session table must outlive the group.
 */
#include "server/core/loginfunction.h"

#include "database/procedurecommon.h"
#include "platform/db/tsqltranslator.h"
#include "platform/text/sqlquote.h"
#include "server/core/dmsrvr.h"
#include "server/core/onlineusers.h"
#include "server/core/remotedataset.h"
#include "server/core/sessions.h"

namespace tarvix::server {

void RegisterLoginFunction(remote::FunctionGroup& group, TdmSrvr& dm, SessionTable& sessions)
{
    group.add("RemoteLogin", {"ServerAddr", "UserName", "Password", "ComputerName", "MacAddress", "ClientDate"},
        [&dm, &sessions](const remote::Params& p, remote::CallContext& context) -> remote::Value {
            // No user's name is that long: refused before any statement is made of it, however
            // long it is, and without quoting it.
            if (const std::string refusal = OnlineUserList::NameRefusal(p.text("UserName")); !refusal.empty()) {
                // The refusal has the same three-part reply as a real answer, with a one-row
                // result of Result = 0 and the text in Msg.
                db::ResultSet refused;
                refused.columns = {database::resultColumn("Result", db::FieldType::Boolean),
                    database::resultColumn("Msg", db::FieldType::Text, 200)};
                refused.rows.push_back({db::Value(0), db::Value(refusal)});
                remote::Record reply;
                reply.set("1", false);
                reply.set("2", refusal);
                reply.set("3", ToRemoteDataSet(refused));
                return reply;
            }
            // The arguments are passed by position, so their order here must stay that of the
            // procedure's parameters.
            const std::string statement = "Exec SP_Sys_UserLogin " + text::quoted(p.text("UserName")) + ","
                + text::quoted(p.text("Password")) + "," + text::quoted(p.text("ComputerName")) + ","
                + text::quoted(p.text("MacAddress"));
            db::ResultSet rows = *dm.Query(statement, {.clientText = true});
            bool accepted = false;
            // This text stands when the result has no row or no Result column; both count as a
            // refused login.
            std::string refusal = "登录过程没有返回结果";
            const int result = rows.columnIndex("Result");
            if (!rows.rows.empty() && result >= 0) {
                accepted = rows.rows.front()[result].asInteger() != 0;
                const int msg = rows.columnIndex("Msg");
                refusal = accepted || msg < 0 ? std::string() : rows.rows.front()[msg].asText();
            }
            // The client keeps the password the user typed; the stored one never travels.
            if (const int password = rows.columnIndex("vPassword"); password >= 0) {
                // The heading and the cell of every row go together, or the later cells would
                // stand under the wrong columns.
                rows.columns.erase(rows.columns.begin() + password);
                for (auto& row : rows.rows)
                    row.erase(row.begin() + password);
            }
            if (accepted) {
                // Looked up only after the removal, which shifts later columns: with vPassword at
                // 2, a vUserName at 3 is now at 2.
                const int user = rows.columnIndex("vUserName");
                // Reached only when accepted, so a refused login leaves the caller's present
                // session open.
                sessions.end(context.session);
                context.replySession = sessions.open(user >= 0 ? rows.rows.front()[user].asText() : p.text("UserName"));
            }
            remote::Record reply;
            reply.set("1", accepted);
            reply.set("2", refusal);
            reply.set("3", ToRemoteDataSet(rows));
            return reply;
        });

    group.add("RemoteLogout", {"UserName"}, [&sessions](const remote::Params&, remote::CallContext& context) {
        sessions.end(context.session);
        context.endSession = true;
        return remote::Value(true);
    });
}

} // namespace tarvix::server
