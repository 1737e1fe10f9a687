/*
 * Turns role and department datasets into flat node lists whose parent indexes describe a tree,
 * and computes a run of month names. Rows are first copied out of the dataset, then TreeParents
 * finds the nesting from the codes, and users are appended after all departments.
 */
#include "zaru/forms/pickers/pickerlists.h"

#include "platform/dataset/clientdataset.h"
#include "platform/text/datetime.h"
#include "zaru/core/clientutils.h"
#include "zaru/core/expr/exprtext.h"

#include <cstdio>

namespace {

std::vector<TClientUtils::TTreeRow> codeRows(TDataSet* rows, const char* code, const char* name)
{
    std::vector<TClientUtils::TTreeRow> list;
    if (!rows)
        return list;
    for (rows->first(); !rows->eof(); rows->next())
        list.push_back({rows->fieldByName(code).asString(), rows->fieldByName(name).asString()});
    // Leaves the caller's dataset on its first row instead of at the end; a null dataset has
    // already returned an empty list.
    rows->first();
    return list;
}

} // namespace

std::vector<TPickerNode> TPickerLists::RoleNodes(TDataSet* Groups)
{
    const auto rows = codeRows(Groups, "vGroupID", "vGroupName");
    const std::vector<int> parents = TClientUtils::TreeParents(rows);
    std::vector<TPickerNode> nodes;
    for (std::size_t i = 0; i < rows.size(); ++i)
        nodes.push_back({rows[i].Code + "|" + rows[i].Name, parents[i]});
    return nodes;
}

std::vector<TPickerNode> TPickerLists::UserNodes(TDataSet* Departments, TDataSet* Users)
{
    const auto rows = codeRows(Departments, "vCode", "vDepartment");
    const std::vector<int> parents = TClientUtils::TreeParents(rows);
    std::vector<TPickerNode> nodes;
    for (std::size_t i = 0; i < rows.size(); ++i)
        nodes.push_back({exprtext::CopyChars(rows[i].Name, 1, kDepartmentTextLength), parents[i]});
    if (!Users)
        return nodes;
    for (Users->first(); !Users->eof(); Users->next()) {
        if (Users->fieldByName("bIsUse").asBoolean())
            continue;
        const std::string department = Users->fieldByName("vDepartment").asString();
        // Departments fill the nodes from 0 in row order, so i is also the parent index. The full
        // name is compared because the node text may be cut, and the break keeps a user from
        // appearing twice when two departments share a name.
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (rows[i].Name != department)
                continue;
            nodes.push_back({Users->fieldByName("vUserName").asString(), static_cast<int>(i), true,
                Users->fieldByName("iUserNo").asInteger()});
            break;
        }
    }
    Users->first();
    return nodes;
}

std::vector<std::string> TPickerLists::Months(TDateTime Today)
{
    const tarvix::text::DateTimeParts parts = tarvix::text::decodeDateTime(Today);
    std::vector<std::string> months;
    int year = parts.year;
    int month = parts.month;
    for (int i = 0; i < 12; ++i) {
        char text[16];
        std::snprintf(text, sizeof text, "%04d-%02d", year, month);
        months.emplace_back(text);
        // Crosses the year boundary: after 2024-01 the month drops to 0 and becomes 12 of 2023,
        // giving 2023-12 next.
        if (--month == 0) {
            month = 12;
            --year;
        }
    }
    return months;
}
