#pragma once

// The report plug-in's client: the three functions it registers with the host, and the view
// source its cubes read.

#include "plugins/base/pluginexports.h"
#include "plugins/report/cube/cubesource.h"

#include <string>

class TReportManClient final : public TPlugInClient {
public:
    void GetClientAppLink(char* Buf, std::int32_t& Len) override;
    void GetClientName(char* Buf, std::int32_t& Len) override;
    void GetClientVersion(char* Buf, std::int32_t& Len) override;
    // "报表管理.报表中心" (the report centre, app://OpenReport), "报表管理.报表编辑" (the wizard,
    // app://EditCube, Action=Create by default) and "报表管理.*数据导出" (the right to export report
    // grids; its link is answered by the wizard's function).
    void RegisterToHost(IServicesInterface* Services, TObject* PlugIn) override;
    void UnregisterFromHost(IServicesInterface* Services) override;

    // The view's select text for the logged-in user, as " (" + text + ") v ".
    std::string GetViewSQL(const std::string& ViewName) const;
};

// The logged-in user, whose values fill the views' placeholders.
TCubeUser LoggedInCubeUser();
