#include "server/core/serverfunctions.h"

#include "platform/text/datetime.h"
#include "server/core/serversettings.h"

namespace tarvix::server {

using remote::CallContext;
using remote::Params;
using remote::Value;

void RegisterServerFunctions(remote::FunctionGroup& group, std::function<std::string()> casher,
                             std::function<void()> clear)
{
    group.add("GetRemoteCasher", {}, [casher = std::move(casher)](const Params&, CallContext&) {
        return Value("DBName=" + std::string(kDatabaseName) + ";Casher=" + casher());
    });
    group.add("ClearMem", {}, [clear = std::move(clear)](const Params&, CallContext&) {
        clear();
        return Value(true);
    });
    group.add("GetServerDate", {}, [](const Params&, CallContext&) {
        return Value(remote::DateTime::fromDays(text::now()));
    });
}

} // namespace tarvix::server
