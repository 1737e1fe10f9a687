#pragma once

// The real server with the real provider, a demo user logged in, and a report view of six visits
// whose sums are worked out by hand in the tests.

#include "plugins/report/cube/cubesource.h"
#include "zaru/core/tests/serversession.h"

#include <string>
#include <vector>

class VisitsTest : public ServerTest {
protected:
    VisitsTest()
    {
        server_.exec("CREATE TABLE Rpt_Visit (iNo INTEGER PRIMARY KEY, vSeller VARCHAR(20), vWay VARCHAR(20), vCity "
                     "VARCHAR(20), "
                     "dDate DATETIME, iCust INTEGER, nAmount FLOAT)");
        server_.exec("INSERT INTO Rpt_Visit VALUES "
                     "(1, '张三', '电话', '北京', '2026-10-05 10:00:00', 1, 100),"
                     "(2, '张三', '拜访', '上海', '2026-11-02 09:00:00', 2, 50),"
                     "(3, '张三', '电话', '北''京', '2026-11-20 23:59:59', 1, 30),"
                     "(4, '李四', '电话', 'a]b', '2026-11-30 08:00:00', 3, 0),"
                     "(5, '李四', '拜访', '北京', '2026-12-01 00:00:00', 4, 20),"
                     "(6, '王五', '邮件', '上海', '2025-12-31 12:00:00', 2, 10)");
        // Made as the wizard's script page makes views: through the connection.
        connection_->ExecSQL(
            "CREATE VIEW View_SQLCube_拜访 AS SELECT vSeller AS 业务员, vWay AS 方式, vCity AS 城市, dDate AS 日期, "
            "iCust AS 客户编号, 1 AS 次数, nAmount AS R_金额 FROM Rpt_Visit");
    }

    TCubeUser User() const { return {global_.UserName, global_.Group, global_.DepartCode, global_.ControlDepart}; }

    // Every row of a statement through the provider, each value as text.
    std::vector<std::vector<std::string>> Rows(const std::string& sql)
    {
        const auto data = connection_->OpenQuery(sql);
        std::vector<std::vector<std::string>> rows;
        for (data->first(); !data->eof(); data->next()) {
            rows.emplace_back();
            for (std::size_t i = 0; i < data->fieldCount(); ++i)
                rows.back().push_back(data->field(i).asString());
        }
        return rows;
    }
    std::vector<std::string> Columns(const std::string& sql)
    {
        const auto data = connection_->OpenQuery(sql);
        std::vector<std::string> names;
        for (std::size_t i = 0; i < data->fieldCount(); ++i)
            names.push_back(data->field(i).fieldName());
        return names;
    }
};
