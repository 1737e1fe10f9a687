#pragma once

// The client's end of the real system for tests: the real Brellin, loaded by TGlobal by its
// stored file name from the staged client folder, connected to a server on loopback, and a login
// that fills the user's context as the login window does.

#include "platform/dataset/clientdataset.h"
#include "zaru/core/global.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>

namespace tarvix::test {

// TGlobal's connection through Brellin to 127.0.0.1:port.
inline IConnection* connectThroughBrellin(TGlobal& global, int port, const std::string& clientBin)
{
    TGlobal::SetProgramFolder(clientBin);
    global.SetDllFileName("Brellin.dll");
    global.Server = "127.0.0.1";
    global.Port = std::to_string(port);
    global.CreateConnection();
    return global.GetConnection();
}

// Logs in and puts the user's data into the context; false when the server refuses.
inline bool loginThroughBrellin(TGlobal& global, IConnection* connection, const std::string& user,
    const std::string& password)
{
    TDataSet* data = connection->NewClientDataSet(nullptr);
    const bool accepted
        = connection->RemoteLogin(data, global.Server, user, password, "PC1", "00-11-22-33-44-55", "2026-03-05");
    if (accepted) {
        global.UserName = data->fieldByName("vUserName").asString();
        global.Name = data->fieldByName("vName").asString();
        global.DepartCode = data->fieldByName("vDepartCode").asString();
        global.Department = data->fieldByName("vDepartment").asString();
        std::string group = data->fieldByName("vGroup").asString();
        group.erase(std::remove(group.begin(), group.end(), ';'), group.end());
        global.Group = group;
        global.ControlDepart = data->fieldByName("vControlDepart").asString();
        UserNoVar = data->fieldByName("iUserNo").asInteger();
        UserNameVar = global.Name;
        szUserCode = global.UserName;
    }
    delete data;
    return accepted;
}

// The connection is never freed; pointed elsewhere it lets go of its kept-alive link, so a server
// stopping need not wait for that link to idle out.
inline void dropKeptLink(TGlobal& global, IConnection* connection)
{
    const std::string port = std::exchange(global.Port, std::to_string(0));
    try {
        connection->GetRemoteCasher();
    } catch (const std::exception&) {
    }
    global.Port = port;
}

} // namespace tarvix::test
