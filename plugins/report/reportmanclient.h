#pragma once

// The report plug-in's client: the three functions it registers with the host, and the view
// source its cubes read.

#include "plugins/base/describedclient.h"
#include "plugins/base/pluginexports.h"
#include "plugins/report/cube/cubesource.h"

#include <string>

// Registers "报表管理.报表中心" (the report centre, app://OpenReport), "报表管理.报表编辑" (the
// wizard, app://EditCube, Action=Create by default) and "报表管理.*数据导出" (the right to export
// report grids; its link is answered by the wizard's function).
class TReportManClient final : public TDescribedPlugInClient {
public:
    TReportManClient();

    // The view's select text for the logged-in user, as " (" + text + ") v ".
    std::string GetViewSQL(const std::string& ViewName) const;
};

// The logged-in user, whose values fill the views' placeholders.
TCubeUser LoggedInCubeUser();
