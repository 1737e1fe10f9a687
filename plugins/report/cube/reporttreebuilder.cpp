/*
 * Turns an ordered list of report names into a flat vector of nodes linked by parent index, and
 * turns a node back into its path. Build compares each name only with the one before it, so the
 * input order decides which folders are shared. A parent is stored before its children, and
 * indexes are used because the vector may move its elements as it grows.
 */
#include "plugins/report/cube/reporttreebuilder.h"

#include <vector>

namespace {

std::vector<std::string> Parts(const std::string& Name)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t at = Name.find('\\', start);
        std::string part = Name.substr(start, at == std::string::npos ? std::string::npos : at - start);
        // A part of nothing but blanks and points becomes empty, since erasing up to npos clears
        // it, but it still takes its place in the result.
        part.erase(0, part.find_first_not_of(" ."));
        parts.push_back(std::move(part));
        if (at == std::string::npos)
            break;
        start = at + 1;
    }
    return parts;
}

} // namespace

std::vector<TReportTreeNode> ReportTreeBuilder::Build(const std::vector<std::string>& FileNames)
{
    std::vector<TReportTreeNode> nodes;
    std::string previous; // the previous name's full path, each part followed by "\"
    int last = -1; // the node added last
    for (const std::string& name : FileNames) {
        const std::vector<std::string> parts = Parts(name);
        std::string path;
        for (std::size_t level = 0; level < parts.size(); ++level) {
            // The closing "\" makes the comparison work on whole parts: "Sale\" is not a prefix of
            // "Sales\". A name equal to the previous one, or to one of its folders, adds no node.
            path += parts[level] + "\\";
            // The previous name holds this part when its path begins with the path so far.
            if (previous.compare(0, path.size(), path) == 0)
                continue;
            TReportTreeNode node {parts[level], -1, static_cast<int>(level)};
            if (level == 0 || last < 0) {
                node.Level = 0;
            } else if (static_cast<int>(level) > nodes[static_cast<std::size_t>(last)].Level) {
                node.Parent = last;
            } else {
                // Climbs from the last node to one on the same level and takes its parent. After
                // "A\B\C", the name "A\D" starts at C on level 2, climbs to B on level 1 and puts
                // D under A.
                int sibling = last;
                while (sibling >= 0 && nodes[static_cast<std::size_t>(sibling)].Level > static_cast<int>(level))
                    sibling = nodes[static_cast<std::size_t>(sibling)].Parent;
                node.Parent = sibling >= 0 ? nodes[static_cast<std::size_t>(sibling)].Parent : -1;
            }
            node.Level = node.Parent < 0 ? 0 : nodes[static_cast<std::size_t>(node.Parent)].Level + 1;
            nodes.push_back(node);
            last = static_cast<int>(nodes.size()) - 1;
        }
        previous = path;
    }
    return nodes;
}

// Climbs from the node to the top, putting each text in front: C, then "B\C", then "A\B\C". An
// index outside the vector gives an empty path.
std::string ReportTreeBuilder::PathOf(const std::vector<TReportTreeNode>& Nodes, int Index)
{
    std::string path;
    for (int i = Index; i >= 0 && static_cast<std::size_t>(i) < Nodes.size();
         i = Nodes[static_cast<std::size_t>(i)].Parent)
        path = Nodes[static_cast<std::size_t>(i)].Text + (path.empty() ? "" : "\\" + path);
    return path;
}
