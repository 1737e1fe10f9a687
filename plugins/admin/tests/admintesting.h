#pragma once

// The administration windows on the real server, logged in as admin through Brellin: the
// plug-in's services answered by the real function registry, the action columns "新增" and
// "修改", links the windows navigate to noted, and a few rows every test starts from.

#include "plugins/base/interfacedclient.h"
#include "zaru/core/crmfunctions.h"
#include "zaru/core/formhost.h"
#include "zaru/core/tests/registrytesting.h"
#include "zaru/core/tests/serversession.h"

#include <QTest>
#include <QTreeWidget>

#include <string>
#include <vector>

class AdminTest : public ServerTest {
protected:
    AdminTest()
    {
        TCRMFunctions* registry = TCRMFunctions::GetInstance();
        TCRMFunctions::SetGetConnectionProc(GlobalConnectionProc());
        TCRMFunctions::SetGetOptionValueFunc(
            [](const std::string& name) { return name == "ActionRights" ? std::string("Insert=新增;Edit=修改") : ""; });
        TCRMFunctions::SetExtraAppLinkExecuteProc([this](TObject*, const std::string& link, const std::string& params) {
            links.push_back(link + "?" + params);
        });
        SetPlugInServices(registry);

        // The demo's own row of the customer centre, and its action rights, give way to the one
        // these tests grant on.
        server_.exec("DELETE FROM Sys_Functions WHERE vFunctionName = '业务.客户中心'");
        server_.exec("DELETE FROM Sys_ActionRight WHERE vFunctionName = '业务.客户中心'");
        server_.exec("INSERT INTO Sys_Functions (vFunctionName, vAlias, vOrder, vAllowedGroups, vAllowedUsers) VALUES "
                     "('业务.客户中心', '业务.客户中心', '20.10', 'A0C2', ''),"
                     "('业务.跟进记录', '业务.跟进记录', '20.20', 'A0B1', ',li,lily,'),"
                     "('其他.计算器', '其他.计算器', '30.10', 'A0B1C2', ',lily,')");
        server_.exec("INSERT INTO Sys_Group (vGroupID, vGroupName, vDescript) VALUES ('C2', '客服', '')");
    }

    ~AdminTest() override
    {
        SetModalHook({});
        ClearRegistrySlots();
        SetPlugInServices(nullptr);
        // The fixture's own hook answers messages again.
        SetMessageDialogHook([this](const TMessageDialogRequest& r) {
            messages_.push_back(r.Msg);
            return mrOk;
        });
    }

    std::string value(const std::string& sql) { return scalar(sql).asText(); }
    std::string allowedGroups(const std::string& function)
    {
        return value("SELECT vAllowedGroups FROM Sys_Functions WHERE vFunctionName = '" + function + "'");
    }
    std::string allowedUsers(const std::string& function)
    {
        return value("SELECT vAllowedUsers FROM Sys_Functions WHERE vFunctionName = '" + function + "'");
    }
    std::int64_t count(const std::string& sql) { return scalar(sql).asInteger(); }
    bool messaged(const std::string& text) const
    {
        return std::find(messages_.begin(), messages_.end(), text) != messages_.end();
    }

    // The first node of the tree with that text; none when there is none.
    static QTreeWidgetItem* Find(QTreeWidget* tree, const QString& text)
    {
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if ((*it)->text(0) == text)
                return *it;
        return nullptr;
    }

    std::vector<std::string> links;
};
