#pragma once

// The report tree of the centre: report names whose parts are separated by "\" become folders
// and reports, read in name order.

#include <string>
#include <vector>

struct TReportTreeNode {
    std::string Text;
    int Parent = -1; // index of the parent node; -1 at the top
    int Level = 0;
};

class ReportTreeBuilder {
public:
    // One node per part that the previous name's path does not already hold, in order. Leading
    // blanks and points of each part are skipped; a folder is shared only while the names under
    // it follow one another, as they do in name order.
    static std::vector<TReportTreeNode> Build(const std::vector<std::string>& FileNames);
    // The report a node stands for: the texts from the top down, joined by "\".
    static std::string PathOf(const std::vector<TReportTreeNode>& Nodes, int Index);
};
