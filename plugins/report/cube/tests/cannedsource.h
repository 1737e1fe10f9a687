#pragma once

// A cube source answering from tables the test fills, recording every statement it is asked:
// for the golden texts of the statements, which need cross values the test chooses. The same
// statements also run against the real server in tst_cubesql.

#include "plugins/report/cube/cubesource.h"

#include <map>
#include <string>
#include <vector>

class CannedCubeSource final : public CubeSource {
public:
    std::vector<TViewColumn> ViewColumns(const std::string& ViewName) override
    {
        Asked.push_back("columns " + ViewName);
        if (FailColumns)
            throw std::runtime_error("视图不存在");
        return Columns;
    }
    std::vector<std::string> ColumnValues(const std::string& SQL) override
    {
        Asked.push_back(SQL);
        for (const auto& [part, values] : Values)
            if (SQL.find(part) != std::string::npos)
                return values;
        return {};
    }
    std::vector<std::optional<std::string>> AllColumnValues(const std::string& SQL) override
    {
        const std::vector<std::string> values = ColumnValues(SQL);
        return {values.begin(), values.end()};
    }
    std::string ViewText(const std::string& ViewName) override
    {
        Asked.push_back("text " + ViewName);
        return Text;
    }
    TCubeUser User() const override { return Who; }

    std::vector<TViewColumn> Columns;
    // The values of the first statement holding the key.
    std::map<std::string, std::vector<std::string>> Values;
    std::string Text;
    TCubeUser Who {"sales", "B1", "0201", ""};
    bool FailColumns = false;
    std::vector<std::string> Asked;
};
