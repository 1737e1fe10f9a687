#pragma once

// The trees of the administration windows: read-only, selecting on a right click, keeping their
// selection visible and drawing from the shared pictures; departments nested by code
// containment, users hung below their department's node.

#include "zaru/core/interfaces/platformtypes.h"

#include <QString>

#include <functional>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;

// The pictures of the nodes.
enum class TAdminNodeKind { Department, User, FrozenUser, Role, Group, Menu };

void SetUpAdminTree(QTreeWidget* Tree);
// Before the tree's current node becomes another, however it is moved (a click, the keys, a right
// click, the program), MayChange is asked; a refusal keeps the node and its selection. Changed
// runs once it changed (in place of the tree's own signal, which no longer comes). A change made
// while the tree's signals are blocked is the program's own: neither asked nor reported.
void GuardCurrentNode(QTreeWidget* Tree, std::function<bool()> MayChange, std::function<void()> Changed);
void SetNodeKind(QTreeWidgetItem* Node, TAdminNodeKind Kind);
// The number a node stands for (role iNo, user iUserNo, menu iNo); -1 for a node without one.
int NodeNumber(const QTreeWidgetItem* Node);
void SetNodeNumber(QTreeWidgetItem* Node, int Number);

// One node "vCode|vDepartment" per department row, in the dataset's order, each below the nearest
// node on the way up from the one added last whose code occurs within its own. The nodes in
// dataset order.
std::vector<QTreeWidgetItem*> AddDepartmentNodes(QTreeWidget* Tree, TClientDataSet* Departments);

// Each user row as a child (text from TextOf, number iUserNo, picture by bIsUse) of the first
// department node whose text is DepartmentOf of the row; a user no department node matches is
// left out.
void AddUserNodes(const std::vector<QTreeWidgetItem*>& Departments, TClientDataSet* Users,
    const std::function<QString(TClientDataSet*)>& TextOf, const std::function<QString(TClientDataSet*)>& DepartmentOf);
