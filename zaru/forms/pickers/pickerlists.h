#pragma once

// What the role, user and month pickers list, without widgets: the role tree and the
// department tree with its users (both nested by code as every code tree of the client), and the
// last twelve months.

#include "zaru/core/interfaces/platformtypes.h"
#include "zaru/core/zaru_global.h"

#include <cstdint>
#include <string>
#include <vector>

struct TPickerNode {
    std::string Text;
    int Parent = -1; // index of the parent node, -1 for a root
    bool IsUser = false; // a user under a department
    std::int32_t UserNo = 0;
};

class ZARU_EXPORT TPickerLists {
public:
    TPickerLists() = delete;

    // Departments shown cut to this many characters.
    static constexpr int kDepartmentTextLength = 50;

    // One node "code|name" per role (vGroupID, vGroupName), nested by code.
    static std::vector<TPickerNode> RoleNodes(TDataSet* Groups);
    // The departments (vCode, vDepartment) nested by code, each shown by its name cut to 50
    // characters; under them every user in use (bIsUse false), placed under the first department
    // whose full name is the user's vDepartment. A user whose department is missing is left out.
    static std::vector<TPickerNode> UserNodes(TDataSet* Departments, TDataSet* Users);
    // "yyyy-mm" of the month of Today and the eleven before it, newest first.
    static std::vector<std::string> Months(TDateTime Today);
};
