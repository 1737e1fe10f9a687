#include "server/core/loginfunction.h"

#include "platform/db/tsqltranslator.h"
#include "platform/text/sqlquote.h"
#include "server/core/dmsrvr.h"
#include "server/core/remotedataset.h"

namespace tarvix::server {

void RegisterLoginFunction(remote::FunctionGroup& group, TdmSrvr& dm)
{
    group.add("RemoteLogin", {"ServerAddr", "UserName", "Password", "ComputerName", "MacAddress", "ClientDate"},
              [&dm](const remote::Params& p, remote::CallContext&) -> remote::Value {
                  const std::string statement =
                      "Exec SP_Sys_UserLogin " + text::quoted(p.text("UserName")) + "," +
                      text::quoted(p.text("Password")) + "," + text::quoted(p.text("ComputerName")) + "," +
                      text::quoted(p.text("MacAddress"));
                  const db::ResultSet rows = dm.QueryRows(db::stripDoubleQuotes(statement));
                  bool accepted = false;
                  std::string refusal = "登录过程没有返回结果";
                  const int result = rows.columnIndex("Result");
                  if (!rows.rows.empty() && result >= 0) {
                      accepted = rows.rows.front()[result].asInteger() != 0;
                      const int msg = rows.columnIndex("Msg");
                      refusal = accepted || msg < 0 ? std::string() : rows.rows.front()[msg].asText();
                  }
                  remote::Record reply;
                  reply.set("1", accepted);
                  reply.set("2", refusal);
                  reply.set("3", ToRemoteDataSet(rows));
                  return reply;
              });
}

} // namespace tarvix::server
