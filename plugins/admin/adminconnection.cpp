/*
 * Hands the administration windows the host's connection and services, both reached through
 * GetPlugInServices(), and uses that connection to ask the database about a user.
 */
#include "plugins/admin/adminconnection.h"

#include "platform/dataset/clientdataset.h"
#include "platform/text/sqlquote.h"
#include "plugins/base/interfacedclient.h"
#include "zaru/core/dialogs.h"

#include <stdexcept>

IConnection* AdminConnection()
{
    InterfacePtr<IConnection> connection;
    if (IServicesInterface* services = GetPlugInServices())
        services->GetConnection("", connection);
    if (!connection)
        throw std::runtime_error("系统管理模块没有数据库连接");
    // The host's one connection lives until the process ends.
    return connection.get();
}

IServicesInterface* AdminServices()
{
    return GetPlugInServices();
}

bool CheckUserData(const std::string& UserName)
{
    // The name stands inside a quoted SQL literal, so its quotes are doubled.
    const auto rows
        = AdminConnection()->OpenQuery("Exec CheckUserData '" + tarvix::text::quotesDoubled(UserName) + "'");
    rows->first();
    // No row counts as a refusal, but without a message.
    const bool allowed = !rows->eof() && rows->field(0).asBoolean();
    if (!allowed && !rows->eof() && rows->fieldCount() > 1)
        ShowMessage(rows->field(1).asString());
    return allowed;
}
