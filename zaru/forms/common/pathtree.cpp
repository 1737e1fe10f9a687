/*
 * Turns backslash-separated names into a flat list of tree nodes linked by parent index, and back
 * into a path. Parents always stand before their children, so a tree can be filled in one pass.
 */
#include "zaru/forms/common/pathtree.h"

std::vector<std::string> TPathTree::Parts(std::string_view Name)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    // Runs one past the end so that the last part is closed like the others.
    for (std::size_t i = 0; i <= Name.size(); ++i) {
        if (i < Name.size() && Name[i] != '\\')
            continue;
        std::string_view part = Name.substr(start, i - start);
        // Only leading blanks and dots go; a part left empty makes no level.
        while (!part.empty() && (part.front() == ' ' || part.front() == '.'))
            part.remove_prefix(1);
        if (!part.empty())
            parts.emplace_back(part);
        start = i + 1;
    }
    return parts;
}

std::vector<TPathTree::Node> TPathTree::Build(const std::vector<std::string>& SortedNames)
{
    std::vector<Node> nodes;
    std::string previous; // the full running path of the entry before, "A\B\"
    int last = -1; // the node added last, across entries
    for (const std::string& name : SortedNames) {
        std::string running;
        const std::vector<std::string> parts = Parts(name);
        for (std::size_t i = 0; i < parts.size(); ++i) {
            running += parts[i] + "\\";
            // The closing backslash keeps "A\B\" from matching "A\BC\". Only the entry just before
            // is compared, so names sharing a branch must be adjacent: "A\B", "C", "A\D" adds A
            // twice.
            if (previous.compare(0, running.size(), running) == 0)
                continue;
            const int level = static_cast<int>(i);
            int parent = -1;
            if (level > 0 && last >= 0) {
                if (level > nodes[last].Level) {
                    parent = last;
                } else {
                    int node = last;
                    // Climbs to a node of the same level and takes its parent: after "A\B", the C
                    // of "A\C" starts at B and lands under A.
                    while (node >= 0 && level < nodes[node].Level)
                        node = nodes[node].Parent;
                    parent = node >= 0 ? nodes[node].Parent : -1;
                }
            }
            nodes.push_back(Node {parts[i], parent, parent < 0 ? 0 : nodes[parent].Level + 1});
            last = static_cast<int>(nodes.size()) - 1;
        }
        previous = running;
    }
    return nodes;
}

std::string TPathTree::PathOf(const std::vector<Node>& Nodes, int Index)
{
    std::string path;
    // Climbs to the root, putting each text in front; a negative index gives an empty path.
    for (int node = Index; node >= 0; node = Nodes[node].Parent)
        path = path.empty() ? Nodes[node].Text : Nodes[node].Text + "\\" + path;
    return path;
}
