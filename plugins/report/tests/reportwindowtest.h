#pragma once

// The report windows on the real server: the six visits of the cube tests, two stored reports
// over them, the plug-in's services answered by the real function registry, today fixed, and
// every message, navigation and global record set call the windows make noted.

#include "plugins/report/cube/datacube.h"
#include "plugins/report/cube/reportstore.h"
#include "plugins/report/cube/tests/visitsfixture.h"
#include "plugins/report/reportmanclient.h"
#include "zaru/controls/controlhooks.h"
#include "zaru/core/crmfunctions.h"
#include "zaru/core/formhost.h"
#include "zaru/core/tests/registrytesting.h"

#include <QTest>

#include <set>
#include <string>
#include <vector>

class ReportWindowTest : public VisitsTest {
protected:
    ReportWindowTest()
    {
        TCRMFunctions* registry = TCRMFunctions::GetInstance();
        TCRMFunctions::SetGetConnectionProc(GlobalConnectionProc());
        TCRMFunctions::SetCheckRightsFunc([this](const std::string& name) { return rights.count(name) > 0; });
        TCRMFunctions::SetUpdateGlobalDatasetByFilterProc(
            [this](const std::string& name, const std::string& caption, const std::string& command) {
                filtered.push_back({name, caption, command});
            });
        TCRMFunctions::SetLocateGlobalDatasetProc(
            [this](const char* name, const char* key) { located.push_back(std::string(name) + "=" + key); });
        TCRMFunctions::SetExtraAppLinkExecuteProc([this](TObject*, const std::string& link, const std::string& params) {
            links.push_back(link + "?" + params);
        });
        TCRMFunctions::SetCloseFormProc([](TForm* form) {
            form->close();
            return true;
        });
        SetPlugInServices(registry);
        SetTodayHook([] { return QDate(2026, 11, 15); });

        // 拜访统计: per salesperson, crossed by way, filtered by city, one month at a time,
        // decomposed by city, related to the customer centre.
        ConnectionCubeSource source(connection_, User());
        TDataCube visits(&source);
        visits.ViewName = "View_SQLCube_拜访";
        visits.SyncFields(source.ViewColumns(visits.ViewName));
        visits.MainDimension = "业务员";
        visits.CrossColumns = {"次数.方式"};
        visits.FilterFields = {"城市"};
        visits.ControlFields = {"日期"};
        visits.GroupFields = {"城市"};
        ReportStore store(connection_);
        store.Save(visits, "拜访统计", true, "admin", "客户=CustomerCentre|iCustomerNo=客户编号");
        // 按方式: per way, filtered by way, owned by manager and shared.
        TDataCube ways(&source);
        ways.ViewName = visits.ViewName;
        ways.Fields = visits.Fields;
        ways.MainDimension = "方式";
        ways.FilterFields = {"方式"};
        store.Save(ways, "分析\\按方式", true, "manager", "");
        connection_->ExecSQL("update Sys_FileBase set bShare=1 where vFileName='分析\\按方式'");
    }

    ~ReportWindowTest() override
    {
        ClearRegistrySlots();
        SetPlugInServices(nullptr);
        SetTodayHook({});
    }

    // The summary's rows: the first column's value -> the column's value.
    std::map<std::string, std::string> SummaryColumn(TClientDataSet* summary, const std::string& column)
    {
        std::map<std::string, std::string> values;
        for (summary->first(); !summary->eof(); summary->next())
            values[summary->field(0).asString()] = summary->fieldByName(column).asString();
        return values;
    }

    std::set<std::string> rights {"报表管理.报表中心", "报表管理.报表编辑", "报表管理.*数据导出"};
    struct Filtered {
        std::string Name, Caption, Command;
    };
    std::vector<Filtered> filtered;
    std::vector<std::string> located;
    std::vector<std::string> links;
};
