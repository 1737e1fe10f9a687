#pragma once

// What the role and user pickers share: a page holding the check tree, the buttons "确定"
// (default) and "取消", and the tree filled from picker nodes, expanded.

#include "zaru/forms/pickers/pickerlists.h"

#include <vector>

class QDialog;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

void LayOutPicker(QDialog* Dialog, const char* PageCaption, QTreeWidget* Tree, QPushButton*& Ok, QPushButton*& Cancel);
// Every node with a check box; user nodes carry their user number as data.
std::vector<QTreeWidgetItem*> FillCheckTree(QTreeWidget* Tree, const std::vector<TPickerNode>& Nodes);
