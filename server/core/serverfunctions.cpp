/*
 * Adds the calls that are answered from the server's own state to the function group, each as a
 * name, its parameter names and a lambda that turns the parameters into one Value. Registration
 * happens before the server starts; the lambdas run later on worker threads, against the shared
 * objects that ServerState refers to. A refusal leaves a lambda as a ServerError, whose text
 * becomes the caller's reply.
 */
#include "server/core/serverfunctions.h"

#include "platform/text/datetime.h"
#include "server/core/dmsrvr.h"
#include "server/core/globaldatasets.h"
#include "server/core/initexts.h"
#include "server/core/servererror.h"
#include "server/core/serversettings.h"
#include "server/core/usermessages.h"

namespace tarvix::server {

using remote::CallContext;
using remote::Params;
using remote::Value;

// The reference captures bind to the objects behind ServerState's reference members, not to the
// local state, so they stay valid after this returns; the two callbacks are copied into their
// lambdas.
void RegisterServerFunctions(remote::FunctionGroup& group, ServerState state)
{
    group.add("GetRemoteCasher", {}, [casher = state.casher](const Params&, CallContext&) {
        return Value("DBName=" + std::string(kDatabaseName) + ";Casher=" + casher());
    });
    group.add("ClearMem", {}, [clear = state.clear](const Params&, CallContext&) {
        clear();
        return Value(true);
    });
    group.add("GetServerDate", {},
        [](const Params&, CallContext&) { return Value(remote::DateTime::fromDays(text::now())); });

    group.add("GetIniText", {"FileName"}, [&texts = state.iniTexts](const Params& p, CallContext&) {
        return Value(texts.GetIniText(p.text("FileName")));
    });

    group.add(
        "GetUserMsg", {"UserName", "iNo"}, [&dm = state.dm, &messages = state.messages](const Params& p, CallContext&) {
            const std::string user = p.text("UserName");
            // Asking for messages also reports the user to onlineUsers(), before the lookup and
            // whether or not a message is waiting.
            dm.onlineUsers().SetOnlineUser(user);
            return Value(messages.GetUserMsg(user, p.integer("iNo")));
        });
    group.add("DelUserMsg", {"iNo", "UserName"}, [&messages = state.messages](const Params& p, CallContext&) {
        return Value(messages.DelUserMsg(p.integer("iNo")));
    });

    group.add("GetGlobalData", {"ID", "Filter"}, [&globalData = state.globalData](const Params& p, CallContext&) {
        const std::string id = p.text("ID");
        auto data = globalData.GetGlobalData(id, p.text("Filter"));
        if (!data)
            throw ServerError("没有名为" + id + "的全局数据集");
        return Value(std::move(*data));
    });

    group.add("GetCustomData", {"Action", "Dataset"}, [&texts = state.iniTexts](const Params& p, CallContext&) {
        // An action without text in the Ini cache is answered with a default Value; one with text
        // would need a script run and is refused.
        if (texts.GetIniFileText(p.text("Action")).empty())
            return Value();
        throw ServerError("服务器没有脚本引擎，无法执行脚本：" + p.text("Action"));
    });
}

} // namespace tarvix::server
